#!/usr/bin/env bash
# The main job: sets everything up, builds every Windows output and says what
# was built and where.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$ROOT/scripts/setup-deps.sh"
. "$ROOT/scripts/build-lib.sh"
configure_and_build_win
list_outputs() {  # list_outputs FIND-ARGS...: path and size of the .exe/.dll found
  find "$@" -type f \( -name '*.exe' -o -name '*.dll' \) -printf '%p\t%s\n' | sort |
    awk -F'\t' '{ printf "  %-56s %10d bytes\n", $1, $2 }'
}
cd "$ROOT/build/win"
echo
echo "Windows outputs (32-bit, static), in $ROOT/build/win:"
echo "Tools:"
list_outputs tools
echo "Test programs and their helpers (run under Wine by scripts/run-tests.sh):"
list_outputs tests -path tests/package/stub_fixture -prune -o
