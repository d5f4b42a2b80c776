#!/usr/bin/env bash
# The main job: sets everything up, builds every Windows output and says what
# was built and where.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$ROOT/scripts/setup-deps.sh"
. "$ROOT/scripts/build-lib.sh"
configure_and_build_win
echo
echo "Windows outputs (32-bit, static, in $ROOT/build/win):"
cd "$ROOT/build/win"
find . -path ./CMakeFiles -prune -o -path ./wine -prune -o -path ./googletest -prune -o -path ./lib -prune -o \
     -type f \( -name '*.exe' -o -name '*.dll' \) -printf '%P\t%s bytes\n' | sort | column -t -s $'\t'
