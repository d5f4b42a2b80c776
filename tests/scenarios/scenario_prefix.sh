#!/usr/bin/env bash
# The clean machines of the end-to-end scenarios: a prefix per Windows,
# copied from a template that is made once per build tree, so that every
# run of the scenarios starts from a machine nothing else has touched.
#   scenario_prefix.sh up   DIR BENCH_DIR win64|win32   fresh copy, warm wineserver
#   scenario_prefix.sh down DIR BENCH_DIR win64|win32   stop it, remove the copy
# BENCH_DIR is the bench's own Wine directory, which records the Xvfb display.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../wine/env.sh"
[ $# -eq 4 ] || { echo "usage: scenario_prefix.sh up|down DIR BENCH_DIR win64|win32" >&2; exit 2; }
action=$1 dir=$2 bench=$3 prefix=$4
wine_env "$dir" "$prefix" || exit 2
copy=$WINEPREFIX
template=$dir/template-$prefix
mkdir -p "$dir"

case "$action" in
  up)
    if [ ! -f "$template/.ready" ]; then
      WINEPREFIX=$template wine_create_prefix "$dir/$prefix-boot.log" || exit 1
    fi
    export WINEPREFIX=$copy
    wineserver -k </dev/null >/dev/null 2>&1
    rm -rf "$copy"
    started=$(date +%s%N)
    cp -a --reflink=auto "$template" "$copy" || exit 1
    echo "copied the $prefix template in $(( ($(date +%s%N) - started) / 1000000 )) ms"
    # run.sh looks for the display beside the prefix.
    cp "$bench/xvfb.display" "$dir/xvfb.display" && wine_display "$dir" || exit 1
    wineserver -p60 </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    echo "$prefix scenarios: ready"
    ;;
  down)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$copy"
    ;;
  *)
    echo "unknown action '$action'" >&2; exit 2 ;;
esac
