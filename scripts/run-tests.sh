#!/usr/bin/env bash
# Sets everything up, builds both trees and runs every test: native tests
# natively, Windows tests under Wine in the win64 and win32 prefixes.
# Extra arguments go to ctest (for example -R base_tests).
set -euo pipefail
# A bare environment (env -i) leaves PATH unexported: the tools started
# below (apt, dpkg, cmake) need it.
export PATH="${PATH:-/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin}"
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
started=$(date +%s)
bash "$ROOT/scripts/setup-deps.sh"
. "$ROOT/scripts/build-lib.sh"
echo "== building (Windows, cross)"
configure_and_build_win
echo "== building (native, sanitizers)"
configure_and_build_native
echo "== built in $(( $(date +%s) - started )) s"

# One test run over both trees, so that one summary ends the output.
cat >"$ROOT/build/CTestTestfile.cmake" <<'TESTS'
subdirs("native")
subdirs("win")
TESTS
cd "$ROOT/build"
ctest -j2 --output-on-failure --no-label-summary "$@"
