#!/usr/bin/env bash
# The setup executable built from the stub lists exactly the packed tree and
# extracts identical bytes, under Wine; building is reproducible, replaces a
# package that is present, and setup-pack.exe builds the same bytes.
#   stub_test.sh RUN_SH WINE_DIR PREFIX SETUP_EXE FIXTURE_DIR HOST_PACK PACK_EXE WORK_DIR
set -u
run=$1 wine_dir=$2 prefix=$3 setup=$4 fixture=$5 host_pack=$6 pack_exe=$7 work=$8/$3
fail() { echo "FAIL: $*"; exit 1; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
"$run" "$wine_dir" "$prefix" "$setup" "$(winpath "$work/out")" >"$work/log" 2>&1
rc=$?
cat "$work/log"
[ $rc -eq 0 ] || fail "the stub exited with $rc"
for line in "checksum ok" "marker ok" "version ok" "in image ok" "extract ok"; do
  grep -qx "$line" "$work/log" || fail "no '$line'"
done

# The package is read where it lies in the file: the process's private
# memory never grows by anything like the package's size.
package_bytes=$(sed -n 's/^package bytes //p' "$work/log")
peak=$(sed -n 's/^peak private bytes //p' "$work/log")
[ -n "$package_bytes" ] && [ -n "$peak" ] && [ "$peak" -lt "$package_bytes" ] ||
  fail "peak private bytes $peak not below the package's $package_bytes"

# The listing, as a set, is the fixture tree: files with sizes, empty dirs.
top=$(basename "$fixture")
(cd "$(dirname "$fixture")" &&
  { find "$top" -type f -printf '%s \\%p\n'
    find "$top" -type d -empty -printf '<dir> \\%p\\\n'; } | tr '/' '\\' | LC_ALL=C sort) >"$work/expected"
grep -E '^([0-9]+|<dir>) \\' "$work/log" | LC_ALL=C sort >"$work/listed"
diff "$work/expected" "$work/listed" || fail "listing differs from the packed tree"
[ -s "$work/listed" ] || fail "empty listing"
diff -r "$fixture" "$work/out/$top" || fail "extracted tree differs"

# Reproducible, and a present package is replaced (the setup as its own stub).
stub_dir=$(dirname "$setup")
"$host_pack" build --stub "$stub_dir/package_stub.exe" "$fixture" -o "$work/again.exe" || fail "rebuild"
cmp "$setup" "$work/again.exe" || fail "two builds differ"
"$host_pack" build --stub "$setup" "$fixture" -o "$work/twice.exe" || fail "build over a setup"
"$host_pack" list "$work/twice.exe" | LC_ALL=C sort >"$work/twice.list" || fail "list twice.exe"
"$host_pack" list "$setup" | LC_ALL=C sort >"$work/setup.list" || fail "list setup"
diff "$work/setup.list" "$work/twice.list" || fail "rebuilt package differs"

# setup-pack.exe writes the same executable under Wine.
"$run" "$wine_dir" "$prefix" "$pack_exe" build --stub "$(winpath "$stub_dir/package_stub.exe")" \
  "$(winpath "$fixture")" -o "$(winpath "$work/wine.exe")" || fail "setup-pack.exe build"
cmp "$setup" "$work/wine.exe" || fail "setup-pack.exe built other bytes"
rm -rf "$work"
echo "stub test passed"
