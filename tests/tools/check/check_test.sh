#!/usr/bin/env bash
# setup-pack check on a clean product and on broken copies of it, one defect
# each, each with the finding it must give and the script line it names.
#   check_test.sh WORK_DIR PRODUCT_DIR [--stub STUB.exe] TOOL...
# TOOL is the native tool, or the bench's run.sh with setup-pack.exe; paths
# given to it go through `arg` (Z: paths under Wine).
set -u
work=$1 product=$2; shift 2
stub=
if [ "${1:-}" = --stub ]; then stub=$2; shift 2; fi
tool=("$@")
under_wine=0; [[ "${tool[-1]}" == *.exe ]] && under_wine=1
arg() { if [ $under_wine = 1 ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi; }
sp() { "${tool[@]}" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work" && mkdir -p "$work" || { echo "cannot make $work"; exit 1; }
script=PackageFiles/SetupScript.xml
logo="PackageFiles/ProgramFiles(x86)/TQV Zari Manager BANK(Tindrel)/Res/Logo_Long.png"

# The clean product: as a directory, as a package and as a setup.
clean() {  # clean WHAT PATH
  out=$(sp check "$(arg "$2")"); rc=$?
  [ $rc -eq 0 ] && [ "$out" = "0 errors, 0 warnings" ] || fail "clean $1: exit $rc: $out"
}
clean directory "$product/PackageFiles"
sp pack "$(arg "$product/PackageFiles")" -o "$(arg "$work/product.pkg")" >/dev/null ||
  fail "pack the product"
clean package "$work/product.pkg"
if [ -n "$stub" ]; then
  sp build --stub "$(arg "$stub")" "$(arg "$product/PackageFiles")" \
     -o "$(arg "$work/Setup.exe")" >/dev/null || fail "build the product"
  clean setup "$work/Setup.exe"
fi

# defect NAME EXIT LINE SEVERITY 'TEXT' EDIT
# Copies the product, runs EDIT in the copy's PackageFiles, checks that the
# check exits with EXIT and reports "LINE: SEVERITY: ...TEXT" (LINE "-": a
# finding about the package as a whole).
defect() {
  local name=$1 code=$2 line=$3 severity=$4 text=$5 edit=$6
  local copy=$work/$name
  rm -rf "$copy" && cp -r "$product" "$copy"
  (cd "$copy/PackageFiles" && eval "$edit") || { fail "$name: the edit failed"; return; }
  out=$(sp check "$(arg "$copy/PackageFiles")"); rc=$?
  [ $rc -eq "$code" ] || fail "$name: exit $rc, wanted $code: $out"
  local where="SetupScript.xml:$line: $severity: "
  [ "$line" = - ] && where="PackageFiles: $severity: "
  printf '%s\n' "$out" | grep -F "$where" | grep -qF -- "$text" ||
    fail "$name: no '$where...$text' in: $out"
}
sub() { perl -0pi -e "$1" SetupScript.xml; }  # one substitution in the script

defect not-well-formed 1 9 error 'not well-formed XML at row 9' \
  'sub "s|</SetupInfo>|</Setupinfo>|"'
defect unknown-encoding 0 1 warning 'none of utf-8, gbk, gb18030 and gb2312' \
  'sub "s|encoding=\"utf-8\"|encoding=\"latin-9\"|"'
defect not-utf8 1 5 error 'is not UTF-8 text' \
  'sub "s|Check Product</ProductName>|Check \\xFF Product</ProductName>|"'
defect not-gbk 1 5 error 'is not GBK text' \
  'iconv -f utf-8 -t gbk SetupScript.xml >gbk.xml && mv gbk.xml SetupScript.xml &&
   sub "s|encoding=\"utf-8\"|encoding=\"gbk\"|; s|Check Product</ProductName>|Check \\xFF Product</ProductName>|"'
defect undefined-macro 1 53 error 'undefined macro "$(AppDri)"' \
  'sub "s|\\\$\\(AppDir\\)\\\\App.exe\" CmpVer|\\\$(AppDri)\\\\App.exe\" CmpVer|"'
defect self-reference 1 7 error '"$(Major)" still expands after 64 passes' \
  'sub "s|<Major>2</Major>|<Major>\\\$(Major)</Major>|"'
defect endless-chain 1 11 error '"$(Minor)" still expands after 64 passes' \
  'sub "s|<Major>2</Major>|<Major>\\\$(Minor)</Major><Minor>\\\$(Major)</Minor>|"'
defect no-product-code 1 3 error '"ProductCode" is missing' \
  'sub "s|    <ProductCode>.*?</ProductCode>\n||"'
defect three-part-version 1 7 error '"Version" is "2.4.0", not a four-part version' \
  'sub "s|\\\$\\(Major\\).4.0.17|\\\$(Major).4.0|"'
defect no-finish-text 1 23 error '"IDS_BTN_FININSH" has no text for zh_tw: setup closes' \
  'sub "s|<zh_tw>完成</zh_tw></IDS_BTN_FININSH>|</IDS_BTN_FININSH>|"'
defect no-welcome-text 0 15 warning '"IDS_WELCOME_INSTALL" has no text for zh_cn, en_us, zh_tw' \
  'sub "s|    <IDS_WELCOME_INSTALL>.*?</IDS_WELCOME_INSTALL>\n||"'
defect install-list-spelled-out 1 2 error 'no "Action" list named "Insall"' \
  'sub "s|<Action name=\"Insall\">|<Action name=\"Install\">|"'
defect no-uninstall-list 1 2 error 'no "Action" list named "Uninstall"' \
  'sub "s|<Action name=\"Uninstall\">|<Action>|"'
defect second-install-list 0 75 warning 'a second "Action" list named "Insall"' \
  'sub "s|</Config>|  <Action name=\"Insall\"/>\n</Config>|"'
defect no-descriptions 1 2 error 'no "ActionDescString" section' \
  'sub "s|ActionDescString>|ActionDescStrings>|g"'
defect too-many-sections 1 2 error '"Config" has 130 child elements' \
  'sub "s|<Config>|\"<Config>\" . \"<Extra/>\" x 124|e"'
defect unknown-kind 1 52 error '"KillProces" is no action kind' \
  'sub "s|<KillProcess Name|<KillProces Name|"'
defect required-missing 1 53 error '"Dest" of File is missing' \
  'sub "s| Dest=\"\\\$\\(AppDir\\)\\\\App.exe\"||"'
defect required-empty 1 60 error '"Src" of RunRegFile is empty' \
  'sub "s|<RunRegFile Src=\".*?\"|<RunRegFile Src=\"\"|"'
defect not-a-boolean 0 53 warning '"CmpVer" of File is "yes"; it takes "true" or "false"' \
  'sub "s|CmpVer=\"true\"|CmpVer=\"yes\"|"'
defect letter-case 0 53 warning '"cmpver" is not read by File (did you mean "CmpVer"?' \
  'sub "s|CmpVer=\"true\"|cmpver=\"true\"|"'
defect os-value 0 54 warning '"os" of File is "os32"; it takes empty or "os64"' \
  'sub "s|Register=\"true\" os=\"os64\"|Register=\"true\" os=\"os32\"|"'
defect not-a-number 0 56 warning '"Index" of CreateShortcut is "first"; it takes a decimal number' \
  'sub "s|Index=\"0\"|Index=\"first\"|"'
defect root-key 1 59 error '"Root" of AddRegister is "HKCU"; it takes HKEY_CLASSES_ROOT' \
  'sub "s|Root=\"HKEY_CURRENT_USER\"|Root=\"HKCU\"|"'
defect value-type 1 57 error '"ValueType" of AddRegister is "REG_EXPAND_SZ"' \
  'sub "s|ValueType=\"REG_SZ\"|ValueType=\"REG_EXPAND_SZ\"|"'
defect no-value-type 1 58 error '"ValueType" of AddRegister is missing' \
  'sub "s| ValueType=\"REG_DWORD\"||"'
defect dword-data 0 58 warning '"ValueData" of AddRegister is "three"; it takes a decimal number' \
  'sub "s|ValueData=\"3\"|ValueData=\"three\"|"'
defect binary-data 1 59 error 'it takes pairs of hexadecimal digits for REG_BINARY' \
  'sub "s|ValueData=\"0aff10\"|ValueData=\"0aff1\"|"'
defect store-empty 1 62 error '"StoreName" of RegCertFile is empty' \
  'sub "s|StoreName=\"ROOT\"/>|StoreName=\"\"/>|"'
defect task-interval 1 63 error '"Interval" of SetAppTaskScheduler is "soon"' \
  'sub "s|Interval=\"60\"|Interval=\"soon\"|"'
defect task-program 1 63 error '"AppPath" of SetAppTaskScheduler is missing' \
  'sub "s| AppPath=\".*?\"||"'
defect task-param-empty 1 63 error '"Param" of SetAppTaskScheduler is empty' \
  'sub "s|Param=\"/update\"|Param=\"\"|"'
defect task-type 1 68 error '"Type" of SetAppTaskScheduler is "Remove"; it takes Create, Delete' \
  'sub "s|Type=\"Delete\"|Type=\"Remove\"|"'
defect kill-by-nothing 1 67 error 'KillProcess needs "Name" or a non-zero "Pid"' \
  'sub "s|(Uninstall\">\n    <KillProcess) Name=\"App.exe\"|\$1 Pid=\"0\"|"'
defect cert-type 1 69 error '"CertType" of UnRegCert is "DSA"; it takes RSA, SM2 or both' \
  'sub "s{CertType=\"RSA\\|SM2\"}{CertType=\"DSA\"}"'
defect no-template 1 35 error 'no template for "RunRegFile": setup stops at the first such action' \
  'sub "s|    <RunRegFile><zh_cn>.*?</RunRegFile>\n||"'
defect template-language 0 42 warning 'the template for "AddRegister" has no text for zh_tw' \
  'sub "s|<zh_tw>寫入 \\\$\\[path\\]</zh_tw>||"'
defect template-of-no-kind 0 50 warning 'template for "CopyFile", which is no action kind' \
  'sub "s|(  </ActionDescString>)|    <CopyFile><en_us>x</en_us></CopyFile>\n\$1|"'
defect file-not-packed 1 62 error \
  'Missing.cer" in the extraction directory, but the package holds no such file' \
  'sub "s|certs\\\\Root.cer|certs\\\\Missing.cer|"'
defect folder-not-packed 1 55 error 'but the package holds no such folder' \
  'sub "s|Plugins\\\\\\*\" Dest|Plugin\\\\*\" Dest|"'
defect no-logo 0 - warning 'the package has no logo' \
  'rm "${logo#PackageFiles/}"'
defect logo-not-png 0 - warning 'is not a PNG' \
  'printf "GIF89a" >"${logo#PackageFiles/}"'

# A setup built from a broken product reports as its directory does; one
# whose package has a byte changed after the build no longer matches its
# digest.
if [ -n "$stub" ]; then
  perl -e 'local $/; open my $p, "<", $ARGV[0] or die; my $pkg = <$p>;
           open my $s, "+<", $ARGV[1] or die; binmode $s; my $exe = <$s>;
           my $at = index($exe, $pkg); die "package not found" if $at < 0;
           $at += int(length($pkg) / 2); seek $s, $at, 0;
           print $s chr(ord(substr($exe, $at, 1)) ^ 1); close $s' \
    "$work/product.pkg" "$work/Setup.exe" || fail "cannot change a byte of the setup's package"
  out=$(sp check "$(arg "$work/Setup.exe")"); rc=$?
  [ $rc -eq 1 ] && printf '%s\n' "$out" | grep -qF 'error: the package does not match its digest' ||
    fail "damaged setup: exit $rc: $out"
  sp build --stub "$(arg "$stub")" "$(arg "$work/root-key/PackageFiles")" \
     -o "$(arg "$work/Broken.exe")" >/dev/null || fail "build the broken product"
  out=$(sp check "$(arg "$work/Broken.exe")"); rc=$?
  [ $rc -eq 1 ] && printf '%s\n' "$out" | grep -qF 'SetupScript.xml:59: error: "Root"' ||
    fail "broken setup: exit $rc: $out"
fi

out=$(sp check "$(arg "$work/none")"); rc=$?
[ $rc -eq 1 ] || fail "a missing product: exit $rc: $out"
out=$(sp check); rc=$?
[ $rc -eq 2 ] || fail "no argument: exit $rc: $out"

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "setup-pack check: all cases passed"
