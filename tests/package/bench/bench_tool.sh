#!/usr/bin/env bash
# Throughput of `setup-pack pack` and `setup-pack build` on the benchmark
# payload, median of ROUNDS runs; with --large also a 100 MB package
# (built, listed and extracted, and checked byte for byte).
#   bench_tool.sh SETUP_PACK STUB.exe PAYLOAD_DIR [ROUNDS] [--large]
set -eu
tool=$1 stub=$2 payload=$3 rounds=${4:-11} large=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bytes=$(du -sb --apparent-size "$payload" | cut -f1)

median_ms() {  # median_ms COMMAND...: runs it ROUNDS times
  local times=()
  for _ in $(seq "$rounds"); do
    local start=$(date +%s%N)
    "$@" >/dev/null
    times+=($(( ($(date +%s%N) - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (rounds + 1) / 2 ))p"
}
report() {  # report NAME MICROSECONDS BYTES
  awk -v n="$1" -v us="$2" -v b="$3" 'BEGIN { printf "%-8s median %8.2f ms  %7.1f MB/s\n", n, us / 1000, b / us }'
}

report pack "$(median_ms "$tool" pack "$payload" -o "$work/p.pkg")" "$bytes"
report build "$(median_ms "$tool" build --stub "$stub" "$payload" -o "$work/s.exe")" "$bytes"

if [ "$large" = --large ]; then
  big=$work/big/PackageFiles
  mkdir -p "$big"
  cp -r "$payload"/. "$big/"
  head -c 95000000 /dev/urandom >"$big/large.bin"
  start=$(date +%s%N)
  "$tool" build --stub "$stub" "$big" -o "$work/big.exe"
  echo "100 MB build: $(( ($(date +%s%N) - start) / 1000000 )) ms, $(stat -c %s "$work/big.exe") bytes"
  "$tool" list "$work/big.exe" | grep -c . | sed 's/^/100 MB list: entries /'
  "$tool" extract "$work/big.exe" "$work/out"
  diff -r "$big" "$work/out/PackageFiles" && echo "100 MB extract: identical"
fi
