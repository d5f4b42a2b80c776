# Sourced by the run scripts: configure and build the two trees.
# ROOT must be set. Build trees: build/win (cross) and build/native.

configure_and_build_win() {
  if [ ! -f "$ROOT/build/win/build.ninja" ]; then
    cmake -S "$ROOT" -B "$ROOT/build/win" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-i686.cmake" "$@" >/dev/null
  fi
  ninja -C "$ROOT/build/win" | grep -v '^\[' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the Windows build failed" >&2; return 1; }
}

# The native tree is built with clang, AddressSanitizer and UBSan (it exists
# for the packaging tool, the sanitizers and the fuzzers).
configure_and_build_native() {
  if [ ! -f "$ROOT/build/native/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build/native" -G Ninja \
      -DSETUP_SANITIZERS=ON -DSETUP_FUZZERS=ON "$@" >/dev/null
  fi
  ninja -C "$ROOT/build/native" | grep -v '^\[' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the native build failed" >&2; return 1; }
}
