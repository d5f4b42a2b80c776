#!/usr/bin/env bash
# Memory of a silent install (a benchmark, not a test): the peak private
# bytes of our setup with the comparison's payload, minus those of the same
# setup with an empty package (the script without its files), each the
# median of RUNS runs in a scratch WOW64 prefix under Xvfb.
#   tests/scenarios/bench/memory.sh      # after compare_peers.sh made build/peers/ours
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/tests/wine/env.sh"
BENCH_OUT=${BENCH_OUT:-$root/build/peers}
RUNS=${RUNS:-7}
ours=$BENCH_OUT/ours
pack=$root/build/win/host-tools/tools/setup-pack/setup-pack
probe=$root/build/win/tests/scenarios/peak_memory.exe
[ -f "$ours/ours.exe" ] || { echo "run compare_peers.sh first" >&2; exit 1; }
[ -f "$probe" ] || { echo "build peak_memory (ninja -C build/win peak_memory)" >&2; exit 1; }

empty=$BENCH_OUT/ours-empty
rm -rf "$empty"
mkdir -p "$empty/PackageFiles"
grep -v '<File ' "$ours/PackageFiles/SetupScript.xml" >"$empty/PackageFiles/SetupScript.xml"
"$pack" build --stub "$root/build/win/src/app/setup_stub.exe" "$empty/PackageFiles" \
  -o "$empty/empty.exe" --codepage 1252

scratch=$(mktemp -d /tmp/setup-memory.XXXXXX)
trap 'WINEPREFIX=$scratch/win64 wineserver -k 2>/dev/null; "$root/tests/wine/xvfb.sh" down "$scratch" >/dev/null; rm -rf "$scratch"' EXIT
wine_env "$scratch" win64
wine_create_prefix "$scratch/boot.log" >/dev/null
"$root/tests/wine/xvfb.sh" up "$scratch" >/dev/null
export DISPLAY=":$(cat "$scratch/xvfb.display")"
wineserver -p
wine cmd /c exit >/dev/null 2>&1

reset() {
  rm -rf "$WINEPREFIX/drive_c/Program Files (x86)/BenchProduct"
  wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchProduct' /f /reg:32 \
    >/dev/null 2>&1 || true
}
measure() {   # setup.exe -> one line of private bytes per run
  for _ in $(seq "$RUNS"); do
    reset
    wine "$probe" "$(winepath -w "$1")" /S | tr -d '\r' | tee -a "$BENCH_OUT/memory-runs.txt" |
      awk '/^private_bytes_peak/ {print $2}'
  done
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
: >"$BENCH_OUT/memory-runs.txt"
full=$(measure "$ours/ours.exe" | median)
bare=$(measure "$empty/empty.exe" | median)
payload=$(find "$BENCH_OUT/payload/PackageFiles" -type f -printf "%s\n" | awk "{s += \$1} END {print s}")
echo "(each run's figures: $BENCH_OUT/memory-runs.txt)"
echo "peak private bytes, median of $RUNS silent installs:"
echo "  with the payload ($payload bytes): $full"
echo "  with an empty package:            $bare"
echo "  difference: $((full - bare)) bytes = $(awk -v d=$((full - bare)) -v p="$payload" 'BEGIN {printf "%.3f", d / p}') of the payload (goal: at most 0.1)"
