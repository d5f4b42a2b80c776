# Sourced by the run scripts: configure and build the two trees.
# ROOT must be set. Build trees: build/win (cross) and build/native.
# Each function answers non-zero, with the build's own errors on screen,
# when configuring or building fails.

# build_tree DIR NAME: ninja in DIR without its progress lines. The status
# is ninja's own, not the filter's.
build_tree() {
  local -
  set -o pipefail
  if ninja -C "$1" 2>&1 | { grep -v '^\[' || true; }; then return 0; fi
  echo "the $2 build failed" >&2
  return 1
}

configure_and_build_win() {
  if [ ! -f "$ROOT/build/win/build.ninja" ]; then
    cmake -S "$ROOT" -B "$ROOT/build/win" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-i686.cmake" "$@" >/dev/null ||
      { echo "configuring the Windows build failed" >&2; return 1; }
  fi
  build_tree "$ROOT/build/win" Windows
}

# The native tree is built with clang, AddressSanitizer and UBSan (it exists
# for the packaging tool, the sanitizers and the fuzzers).
configure_and_build_native() {
  if [ ! -f "$ROOT/build/native/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build/native" -G Ninja \
      -DSETUP_SANITIZERS=ON -DSETUP_FUZZERS=ON "$@" >/dev/null ||
      { echo "configuring the native build failed" >&2; return 1; }
  fi
  build_tree "$ROOT/build/native" native
}
