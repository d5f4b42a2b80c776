#!/usr/bin/env bash
# The Wine prefixes of the test bench, created on demand in the build tree.
#   prefix.sh up   WINE_DIR PREFIX   create if needed, start a warm wineserver
#   prefix.sh down WINE_DIR PREFIX   stop that wineserver and what runs under it
# PREFIX win32-144dpi (any base and resolution) is a copy of the win32 prefix,
# which must be up already, whose screen has 144 pixels per inch.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
[ $# -eq 3 ] || { echo "usage: prefix.sh up|down WINE_DIR win64|win32" >&2; exit 2; }
action=$1 dir=$2 prefix=$3
wine_env "$dir" "$prefix" || exit 2
mkdir -p "$dir"

# Copies the base prefix into $WINEPREFIX and sets its resolution. The
# system DLLs (most of a prefix's size) are hard links: Wine only reads
# them. Everything else is copied, the registry above all, which Wine
# rewrites by replacing its files.
copy_prefix_at_dpi() {
  local base="$dir/${prefix%%-*}" dpi=${prefix#*-}
  dpi=${dpi%dpi}
  [ -f "$base/.ready" ] || { echo "the ${prefix%%-*} prefix is not up: $base" >&2; return 1; }
  echo "copying ${prefix%%-*} to $WINEPREFIX at $dpi DPI"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX" || return 1
  tar -C "$base" --exclude=./.ready --exclude=./drive_c/windows/system32 -cf - . |
    tar -C "$WINEPREFIX" -xf - || return 1
  cp -al "$base/drive_c/windows/system32" "$WINEPREFIX/drive_c/windows/" || return 1
  # Wine takes the screen's resolution from the user's desktop settings.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >"$dir/$prefix-boot.log" 2>&1 || { cat "$dir/$prefix-boot.log"; return 1; }
  wineserver -w
}

case "$action" in
  up)
    case "$prefix" in
      *-*dpi)
        # Made again when its base was.
        if [ "$dir/${prefix%%-*}/.ready" -nt "$WINEPREFIX/.ready" ]; then
          rm -f "$WINEPREFIX/.ready"
        fi
        if [ ! -f "$WINEPREFIX/.ready" ]; then
          started=$(date +%s)
          copy_prefix_at_dpi || exit 1
          touch "$WINEPREFIX/.ready"
          echo "copied in $(( $(date +%s) - started )) s"
        fi
        ;;
    esac
    if [ ! -f "$WINEPREFIX/.ready" ]; then
      wine_create_prefix "$dir/$prefix-boot.log" || exit 1
    fi
    # Kept alive for the run (and a minute after its last client, should the
    # run be cut short before "down"). Its programs have the display.
    wine_display "$dir" || exit 1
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
