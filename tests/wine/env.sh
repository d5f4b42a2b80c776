# Sourced by the bench scripts: the environment of one test prefix.
# wine_env WINE_DIR PREFIX   (PREFIX is win64 or win32, or a copy of one at
#                             another screen resolution: win32-144dpi)
wine_env() {
  export WINEPREFIX="$1/$2"
  case "$2" in
    win32|win32-[0-9]*dpi) export WINEARCH=win32 ;;
    win64|win64-[0-9]*dpi) export WINEARCH=win64 ;;
    *) echo "unknown prefix '$2' (win64, win32, or one of them with -NNNdpi)" >&2; return 2 ;;
  esac
  export WINEDEBUG=${WINEDEBUG:--all}
  # Wine reads host file names in the caller's locale: a shell without one
  # (a fresh machine's root shell has no LANG) turns "Café" into "CafC)".
  # The bench never inherits the caller's locale; a test that needs another
  # system language names it in SETUP_TEST_LANG.
  unset LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
  export LANG=${SETUP_TEST_LANG:-C.UTF-8}
  # No Mono/Gecko installers, and no desktop entries written on the host.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# wine_display DIR: the bench's Xvfb display (recorded in DIR by xvfb.sh),
# for every Windows program of the bench: see cmake/SetupTests.cmake.
wine_display() {
  [ -s "$1/xvfb.display" ] || { echo "no Xvfb display recorded in $1" >&2; return 1; }
  export DISPLAY=":$(cat "$1/xvfb.display")"
}

# wine_create_prefix LOG: makes the prefix WINEPREFIX names afresh, with no
# crash dialog (a crash must end the crashed program, never wait), and marks
# it ready. Its output goes to LOG and is shown when it fails.
wine_create_prefix() {
  local log=$1 started
  echo "creating the prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  started=$(date +%s)
  wineboot -i </dev/null >"$log" 2>&1 || { cat "$log"; return 1; }
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >>"$log" 2>&1 || { cat "$log"; return 1; }
  wineserver -w
  touch "$WINEPREFIX/.ready"
  echo "created in $(( $(date +%s) - started )) s"
}
