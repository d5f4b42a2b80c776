#!/usr/bin/env bash
# A virtual display for the tests that open windows.
#   xvfb.sh up DIR     start Xvfb, record its display number in DIR/xvfb.display
#   xvfb.sh down DIR   stop it
set -u
[ $# -eq 2 ] || { echo "usage: xvfb.sh up|down DIR" >&2; exit 2; }
dir=$2
mkdir -p "$dir"
case "$1" in
  up)
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # Xvfb picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/xvfb.pid"
    read -r display <"$fifo"
    rm -f "$fifo"
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    echo "$display" >"$dir/xvfb.display"
    echo "Xvfb on :$display"
    ;;
  down)
    [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
    rm -f "$dir/xvfb.pid" "$dir/xvfb.display"
    exit 0
    ;;
  *) echo "unknown action '$1'" >&2; exit 2 ;;
esac
