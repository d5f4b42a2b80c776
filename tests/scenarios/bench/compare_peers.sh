#!/usr/bin/env bash
# The comparison with other installers (a benchmark, not a test): our
# setup program joins the NSIS and MSI peers of ../shared/bench/peers as
# the peer "ours", a Setup.exe of the project's payload and SetupScript.xml
# here, timed by the same harness (silent installs under Wine, beside the
# no-op and one-window floors). Needs the peers' packages
# (../shared/bench/peers/install-deps.sh) and a built build/win.
#   tests/scenarios/bench/compare_peers.sh            # table: build/peers/results/latest/summary.md
# Environment: BENCH_OUT (build/peers), PEERS_DIR (the harness), and the
# harness's own knobs (RUNS, ROUNDS, ONLY...).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
export BENCH_OUT=${BENCH_OUT:-$root/build/peers}
peers=${PEERS_DIR:-$root/../shared/bench/peers}
[ -x "$peers/run-peers.sh" ] || { echo "no bench harness in $peers (set PEERS_DIR)" >&2; exit 1; }
pack=$root/build/win/host-tools/tools/setup-pack/setup-pack
stub=$root/build/win/src/app/setup_stub.exe
[ -x "$pack" ] && [ -f "$stub" ] || { echo "build build/win first (bash scripts/run-main.sh)" >&2; exit 1; }

[ -f "$BENCH_OUT/peers/nsis-off.exe" ] || "$peers/build-peers.sh"

# Our package: the payload, with its own SetupScript.xml moved to bench\ and
# ours in its place.
ours=$BENCH_OUT/ours
rm -rf "$ours"
mkdir -p "$ours"
cp -a "$BENCH_OUT/payload/PackageFiles" "$ours/PackageFiles"
mkdir "$ours/PackageFiles/bench"
mv "$ours/PackageFiles/SetupScript.xml" "$ours/PackageFiles/bench/SetupScript.xml"
cp "$here/SetupScript.xml" "$ours/PackageFiles/SetupScript.xml"
"$pack" check "$ours/PackageFiles" | tail -n 1
"$pack" build --stub "$stub" "$ours/PackageFiles" -o "$ours/ours.exe" --codepage 1252

# Timed twice: "/S", the silent mode with its hidden dialog, and "/QUIET",
# the unattended run deployment tools use (as msiexec's "/qn").
EXTRA_PEERS="ours|$ours/ours.exe|/S|BenchProduct|BenchProduct;ours-quiet|$ours/ours.exe|/QUIET|BenchProduct|BenchProduct" \
  "$peers/run-peers.sh"
