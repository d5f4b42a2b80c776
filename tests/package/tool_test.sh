#!/usr/bin/env bash
# setup-pack pack -> list -> extract round trips and its refusals.
#   tool_test.sh WORK_DIR CODEPAGE NAME_IN_CODEPAGE NAME_NOT_IN_CODEPAGE TOOL...
# TOOL is the native tool, or the bench's run.sh with setup-pack.exe; paths
# given to it go through `arg` (Z: paths under Wine).
set -u
work=$1 codepage=$2 good_name=$3 bad_name=$4; shift 4
tool=("$@")
under_wine=0; [[ "${tool[-1]}" == *.exe ]] && under_wine=1
arg() { if [ $under_wine = 1 ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi; }
sp() { "${tool[@]}" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
fail() { echo "FAIL: $*"; exit 1; }
expect() {  # expect CODE WHAT -- ARGS...
  local code=$1 what=$2; shift 3
  out=$(sp "$@"); rc=$?
  [ $rc -eq "$code" ] || fail "$what: exit $rc, wanted $code: $out"
}

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
tree=$work/src/PackageFiles
mkdir -p "$tree/Empty Dir" "$tree/App 1.0/bin/x64" "$tree/$good_name dir"
printf '<Setup/>' >"$tree/SetupScript.xml"
printf 'no extension' >"$tree/LICENSE"
: >"$tree/zero.dat"
head -c 300000 /dev/urandom >"$tree/App 1.0/bin/x64/core64.dll"
printf 'spaces' >"$tree/read me now.txt"
printf 'named' >"$tree/$good_name dir/$good_name.txt"
printf 'n' >"$tree/$(printf 'n%.0s' $(seq 255))"  # the longest a host file name gets
printf 'port' >"$tree/COM10.txt"  # near misses of device names are ordinary files
printf 'ext' >"$tree/x.con"

expect 0 "pack" -- pack "$(arg "$tree")" -o "$(arg "$work/a.pkg")" --codepage "$codepage"
expect 0 "pack again" -- pack "$(arg "$tree/")" -o "$(arg "$work/b.pkg")" --codepage "$codepage"
cmp "$work/a.pkg" "$work/b.pkg" || fail "two packs of one tree differ"

(cd "$work/src" && { find PackageFiles -type f -printf '%s \\%p\n'
                     find PackageFiles -type d -empty -printf '<dir> \\%p\\\n'; } |
   tr '/' '\\' | LC_ALL=C sort) >"$work/expected"
listing=$(sp list "$(arg "$work/a.pkg")") || fail "list: $listing"
printf '%s\n' "$listing" | sed -E 's/^ +//; s/  / /' | LC_ALL=C sort >"$work/listed"
diff "$work/expected" "$work/listed" || fail "listing differs from the tree"

expect 0 "extract" -- extract "$(arg "$work/a.pkg")" "$(arg "$work/out")"
diff -r "$work/src/PackageFiles" "$work/out/PackageFiles" || fail "extracted tree differs"
expect 0 "extract twice" -- extract "$(arg "$work/a.pkg")" "$(arg "$work/out")"
expect 0 "extract one" -- extract "$(arg "$work/a.pkg")" "$(arg "$work/one")" --only '\packagefiles\license'
[ "$(cd "$work/one" && find . | LC_ALL=C sort | tr '\n' ' ')" = ". ./PackageFiles ./PackageFiles/LICENSE " ] ||
  fail "--only wrote more than one file"
expect 1 "extract a missing entry" -- extract "$(arg "$work/a.pkg")" "$(arg "$work/none")" --only '\PackageFiles\nothing'

# Refusals: exit 1, one line naming the file (and saying why), nothing written.
refuse() {  # refuse WHAT NAME [file|dir] [CODEPAGE] [REASON]
  local kind=${3:-file} page=${4:-$codepage} reason=${5:-}
  rm -rf "$work/bad" && mkdir -p "$work/bad/PackageFiles"
  if [ "$kind" = dir ]; then
    mkdir "$work/bad/PackageFiles/$2" && printf x >"$work/bad/PackageFiles/$2/inside"
  else
    printf x >"$work/bad/PackageFiles/$2"
  fi
  out=$(sp pack "$(arg "$work/bad/PackageFiles")" -o "$(arg "$work/bad.pkg")" --codepage "$page"); rc=$?
  [ $rc -eq 1 ] || fail "$1: exit $rc: $out"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$1: not one line: $out"
  [[ "$out" == *"$2"* ]] || fail "$1: the message does not name the file: $out"
  [[ "$out" == *"$reason"* ]] || fail "$1: the message does not say '$reason': $out"
  [ ! -e "$work/bad.pkg" ] || fail "$1: a package was written"
}
refuse "name outside the code page" "$bad_name"
# Windows would write these to a device, or fold two names into one.
for name in aux.h nul.txt COM1 con 'CONOUT$' 'conin$.log' CON.txt.bak 'nul .txt' LPT9 Prn \
            'trailing.' 'trailing ' 'both. '; do
  for kind in file dir; do
    refuse "device name '$name' ($kind)" "$name" $kind "$codepage" "not allowed on Windows"
  done
done
for name in 'COM¹' 'lpt².txt' 'LPT³'; do  # superscript digits exist in code page 1252
  refuse "device name '$name'" "$name" file 1252 "not allowed on Windows"
done
if [ $under_wine = 0 ]; then
  refuse "name with a colon" "a:b"
  refuse "name with a backslash" 'a\b'
fi

expect 2 "no arguments" -- pack
expect 2 "unknown option" -- list "$(arg "$work/a.pkg")" --bogus
expect 2 "bad code page" -- pack "$(arg "$tree")" -o "$(arg "$work/c.pkg")" --codepage 437
for command in pack list extract build; do expect 0 "$command --help" -- "$command" --help; done
printf 'not a package at all' >"$work/junk"
expect 1 "list junk" -- list "$(arg "$work/junk")"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "list junk: not one line: $out"
expect 1 "list a missing file" -- list "$(arg "$work/missing")"
rm -rf "$work"
echo "tool test passed"
