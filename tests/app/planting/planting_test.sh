#!/usr/bin/env bash
# No DLL beside the setup program is loaded in place of a system DLL: a
# silent installation of SETUP_EXE runs in a folder
# holding a decoy of every DLL it loads or might load (DECOY_DIR), with Wine
# told to prefer such files, as Windows would for DLLs it does not map from
# the system directory itself. Also: the program imports only DLLs that
# Windows always maps from the system directory.
#   planting_test.sh WINE_DIR PREFIX SETUP_EXE PROBE_EXE DECOY_DIR OBJDUMP WORK_DIR
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../wine/env.sh"
wine_dir=$1 prefix=$2 setup=$3 probe=$4 decoys=$5 objdump=$6 work=$7/$2
fail() { echo "FAIL: $*"; exit 1; }

# Windows' known DLLs in every version from 7 to 11 (ntdll always): these it
# maps from the system directory whatever lies beside a program. Everything
# else the program uses is delay-loaded from the system directory.
allowed="advapi32 clbcatq comdlg32 gdi32 imm32 kernel32 msctf msvcrt normaliz nsi ntdll ole32
         oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32"
imports_of() { "$objdump" -p "$1" | sed -n 's/^\tDLL Name: \(.*\)\.[dD][lL][lL]$/\1/p' | tr 'A-Z' 'a-z' | sort -u; }
setup_imports=$(imports_of "$setup")
[ -n "$setup_imports" ] || fail "no imports read from $setup"
echo "imports: $(echo $setup_imports)"
for dll in $setup_imports; do
  case " $(echo $allowed) " in *" $dll "*) ;; *) fail "$setup imports $dll.dll, which Windows may take from the setup's folder" ;; esac
done
# The probe's start measures what Wine loads for these imports.
probe_imports=$(imports_of "$probe")
for dll in $setup_imports; do
  echo "$probe_imports" | grep -qx "$dll" || fail "the probe does not import $dll.dll as setup does"
done

wine_env "$wine_dir" "$prefix" || exit 2
[ -f "$WINEPREFIX/.ready" ] || fail "prefix $WINEPREFIX is not set up"
[ -s "$wine_dir/xvfb.display" ] || fail "no Xvfb display recorded in $wine_dir"
export DISPLAY=":$(cat "$wine_dir/xvfb.display")"
names=$(cd "$decoys" && ls *.dll | sed 's/\.dll$//')
[ -n "$names" ] || fail "no decoys in $decoys"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$(echo $names | tr ' ' ',')=n,b"

plant() {  # plant DIR: a fresh folder with every decoy
  rm -rf "$1" && mkdir -p "$1" && cp "$decoys"/*.dll "$1"/ || fail "cannot plant in $1"
}
loaded() {  # loaded DIR: the decoys loaded from DIR, by name
  (cd "$1" && ls | sed -n 's/\.[dD][lL][lL]\.\(static\|dynamic\)$//p' | tr 'A-Z' 'a-z' | sort -u)
}
run() {  # run EXE ARGS...: the low byte of its exit code
  wine "$@" </dev/null >"$work/run.log" 2>&1
  local rc=$?
  tr -d '\r' <"$work/run.log"
  return $rc
}

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"

# What Wine itself loads from a program's folder before the program runs
# (Windows maps these from its known DLLs): allowed below.
plant "$work/start"
cp "$probe" "$work/start/probe.exe"
run "$work/start/probe.exe" || fail "the probe did not run"
baseline=$(loaded "$work/start")
echo "Wine loads from the folder at start: $(echo $baseline)"

# Every other decoy is found by a program that asks for it by name: a setup
# that loaded one would leave its mark.
plant "$work/proof"
cp "$probe" "$work/proof/probe.exe"
others=$(comm -23 <(echo "$names" | tr 'A-Z' 'a-z' | sort -u) <(echo "$baseline"))
run "$work/proof/probe.exe" $(for n in $others; do echo "$n.dll"; done) || fail "the probe could not load the decoys"
missing=$(comm -23 <(echo "$others") <(loaded "$work/proof"))
[ -z "$missing" ] || fail "decoys that left no mark when loaded: $(echo $missing)"

# The product's folder, gone before the run so that only this run can
# have installed its last file.
install_dirs=("$WINEPREFIX/drive_c/Program Files (x86)/SetupUiTest/Planted"
              "$WINEPREFIX/drive_c/Program Files/SetupUiTest/Planted")
rm -rf "${install_dirs[@]}"
plant "$work/setup"
cp "$setup" "$work/setup/Setup.exe"
run "$work/setup/Setup.exe" /S || fail "the silent installation exited with $?"
[ -f "${install_dirs[0]}/installed.txt" ] || [ -f "${install_dirs[1]}/installed.txt" ] ||
  fail "the silent installation did not install installed.txt"
extra=$(comm -23 <(loaded "$work/setup") <(echo "$baseline"))
[ -z "$extra" ] || fail "setup loaded from its folder: $(echo $extra)"
rm -rf "${install_dirs[@]}"

rm -rf "$work"
echo "planting test passed: $(echo $others | wc -w) decoys beside setup, none loaded"
