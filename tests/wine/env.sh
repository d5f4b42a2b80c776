# Sourced by the bench scripts: the environment of one test prefix.
# wine_env WINE_DIR PREFIX   (PREFIX is win64 or win32)
wine_env() {
  export WINEPREFIX="$1/$2"
  case "$2" in
    win32) export WINEARCH=win32 ;;
    win64) export WINEARCH=win64 ;;
    *) echo "unknown prefix '$2' (win64 or win32)" >&2; return 2 ;;
  esac
  export WINEDEBUG=${WINEDEBUG:--all}
  # No Mono/Gecko installers, and no desktop entries written on the host.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
