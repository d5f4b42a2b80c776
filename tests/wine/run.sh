#!/usr/bin/env bash
# Runs one Windows program of the test bench in a prefix.
#   run.sh [--gtest] WINE_DIR PREFIX PROGRAM [ARGS...]
# With --gtest the run passes only when the program exits with 0 and
# GoogleTest reports that every test passed, and that at least one ran:
# Windows exit codes reach Linux cut to 8 bits, so a crash code ending in 00
# would otherwise read as success.
# Every program gets the bench's display (the xvfb fixture).
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
gtest=0
if [ "${1:-}" = --gtest ]; then gtest=1; shift; fi
[ $# -ge 3 ] || { echo "usage: run.sh [--gtest] WINE_DIR win64|win32 PROGRAM [ARGS...]" >&2; exit 2; }
dir=$1 prefix=$2; shift 2
export SETUP_TEST_PREFIX=$prefix   # tells a test which Windows it runs on
wine_env "$dir" "$prefix" || exit 2
[ -f "$WINEPREFIX/.ready" ] || { echo "prefix $WINEPREFIX is not set up" >&2; exit 1; }
wine_display "$dir" || exit 1

# Output goes through a file: Wine's helper processes inherit the standard
# handles, and must not keep the test runner's pipes open after the test.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
wine "$@" </dev/null >"$out" 2>&1 &
child=$!
trap 'kill -KILL $child 2>/dev/null; cat "$out"; rm -f "$out"; exit 124' TERM INT
wait $child
rc=$?
tr -d '\r' <"$out"
if [ $rc -eq 0 ] && [ $gtest = 1 ]; then
  if ! tr -d '\r' <"$out" | grep -q '^\[  PASSED  \]' || tr -d '\r' <"$out" | grep -q '^\[  FAILED  \]'; then
    echo "run.sh: exit code 0 but GoogleTest did not report success" >&2
    rc=1
  elif tr -d '\r' <"$out" | grep -q '^\[  PASSED  \] 0 tests'; then
    # A filter that names no test (a renamed test, a stale program) runs
    # nothing and reports success.
    echo "run.sh: no test ran" >&2
    rc=1
  fi
fi
exit $rc
