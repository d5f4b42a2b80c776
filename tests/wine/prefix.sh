#!/usr/bin/env bash
# The Wine prefixes of the test bench, created on demand in the build tree.
#   prefix.sh up   WINE_DIR PREFIX   create if needed, start a warm wineserver
#   prefix.sh down WINE_DIR PREFIX   stop that wineserver and what runs under it
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
[ $# -eq 3 ] || { echo "usage: prefix.sh up|down WINE_DIR win64|win32" >&2; exit 2; }
action=$1 dir=$2 prefix=$3
wine_env "$dir" "$prefix" || exit 2
mkdir -p "$dir"

case "$action" in
  up)
    if [ ! -f "$WINEPREFIX/.ready" ]; then
      wine_create_prefix "$dir/$prefix-boot.log" || exit 1
    fi
    # Kept alive for the run (and a minute after its last client, should the
    # run be cut short before "down").
    wineserver -p60 </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    echo "$prefix: $(wine cmd /c ver </dev/null 2>/dev/null | tr -d '\r' | grep -v '^$') ready"
    ;;
  down)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "unknown action '$action'" >&2; exit 2 ;;
esac
