#!/usr/bin/env bash
# setup-pack with one directory of many files: it packs, lists, and finds a
# name that differs only in letter case, each within a CPU-time limit that
# work growing with the square of the files passes many times over.
#   large_directory_test.sh WORK_DIR FILES CPU_SECONDS SETUP_PACK
set -u
work=$1 files=$2 cpu=$3 tool=$4
fail() { echo "FAIL: $*"; rm -rf "$work"; exit 1; }
limited() { (ulimit -t "$cpu" && "$tool" "$@" 2>&1); }

rm -rf "$work" && mkdir -p "$work/PackageFiles" || fail "cannot make $work"
(cd "$work/PackageFiles" && seq -f 'file%07g.dat' 1 "$files" | xargs touch) || fail "cannot create the files"

out=$(limited pack "$work/PackageFiles" -o "$work/a.pkg"); rc=$?
[ $rc -eq 0 ] || fail "pack: exit $rc (over $cpu CPU seconds when above 128): $out"
listed=$(limited list "$work/a.pkg" | grep -c 'PackageFiles\\file')
[ "$listed" -eq "$files" ] || fail "list: $listed entries, wanted $files"

clash=file$(printf '%07d' $((files / 2))).dat
touch "$work/PackageFiles/${clash^^}"
out=$(limited pack "$work/PackageFiles" -o "$work/b.pkg"); rc=$?
[ $rc -eq 1 ] || fail "pack with a letter-case clash: exit $rc: $out"
[[ "$out" == *"differs only in letter case"* && "${out,,}" == *"$clash"* ]] ||
  fail "the message does not name the clash: $out"
[ ! -e "$work/b.pkg" ] || fail "a package was written despite the clash"
rm -rf "$work"
echo "large directory test passed"
