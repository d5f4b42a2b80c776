#!/usr/bin/env bash
# The main job: sets everything up, builds every Windows output and says what
# each is and where it is. Fails, with the compiler's errors, when the build
# fails.
set -euo pipefail
# A bare environment (env -i) leaves PATH unexported: the tools started
# below (apt, dpkg, cmake) need it.
export PATH="${PATH:-/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin}"
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$ROOT/scripts/setup-deps.sh"
. "$ROOT/scripts/build-lib.sh"
configure_and_build_win

# show PATH WHAT: one output, its size and what it is for
show() {
  [ -f "$ROOT/$1" ] || { echo "missing output: $1" >&2; exit 1; }
  printf '  %-48s %9d bytes  %s\n' "$1" "$(stat -c %s "$ROOT/$1")" "$2"
}
echo
echo "Outputs (.exe: 32-bit Windows programs, static, for Windows 7 SP1 and later):"
show build/win/tools/setup-pack/setup-pack.exe \
  "packaging tool for Windows: pack, list, extract, build, show-script"
show build/win/host-tools/tools/setup-pack/setup-pack \
  "the same tool for this Linux host (used by the build)"
show build/win/src/app/setup_stub.exe \
  "the setup program without a package: setup-pack build --stub turns it into a Setup.exe"
show build/win/tests/app/setup_ui_five.exe \
  "a test setup of five actions (installs under Program Files\\SetupUiTest; see README)"
show build/win/tools/relay/qRelay.exe \
  "relay tool, shipped beside certutil in a package's PackageFiles\\CertToReg"
stub=$(stat -c %s "$ROOT/build/win/src/app/setup_stub.exe")
echo "The setup program without a package: $stub bytes ($(( (stub + 1023) / 1024 )) KiB; goal: at most 400 KiB, 409,600 bytes)."
show build/win/examples/sample-product/SampleProduct-Setup.exe \
  "the sample product's setup (every action kind; see README, \"The sample product\")"

# The deliverables, together in dist/.
dist="$ROOT/dist"
rm -rf "$dist"
mkdir -p "$dist"
cp "$ROOT/build/win/src/app/setup_stub.exe" "$dist/setup_stub.exe"
cp "$ROOT/build/win/host-tools/tools/setup-pack/setup-pack" "$dist/setup-pack"
cp "$ROOT/build/win/tools/setup-pack/setup-pack.exe" "$dist/setup-pack.exe"
cp "$ROOT/build/win/tools/relay/qRelay.exe" "$dist/qRelay.exe"
cp "$ROOT/build/win/examples/sample-product/SampleProduct-Setup.exe" "$dist/SampleProduct-Setup.exe"
echo
echo "Deliverables in dist/: $(cd "$dist" && ls | tr '\n' ' ')"
cat <<HOWTO
To install the sample product under Wine (a prefix of your own; a display):
  export WINEPREFIX=\$HOME/.wine-sample WINEDEBUG=-all
  wine "$dist/SampleProduct-Setup.exe"        # the dialog; add /S for a silent run
  wine "C:\\Program Files (x86)\\Sample Maker\\Sample Product\\SampleProduct-uninstall.exe"
(a new prefix is 64-bit; in a 32-bit one, WINEARCH=win32, it is "C:\\Program Files\\...").
HOWTO
tests=$(find "$ROOT/build/win/tests" -name '*.exe' -not -path '*/wine/*' | wc -l)
echo "The $tests test programs under build/win/tests are run by scripts/run-tests.sh."
