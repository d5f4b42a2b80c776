#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's registry only,
# and fetches the TinyXML and libpng source packages for the Windows build.
# Idempotent: when everything is present it only checks and returns.
#
# Usage: scripts/setup-deps.sh            (as root, from anywhere)
# Result: packages installed; sources unpacked under third_party/ (git-ignored).
set -euo pipefail
# A bare environment (env -i) leaves PATH unexported: the tools started
# below (apt, dpkg, cmake) need it.
export PATH="${PATH:-/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin}"

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
THIRD=$ROOT/third_party
STATE=$THIRD/.apt            # private sources list and lists directory
STAMP=$THIRD/.deps-ok

die() { echo "setup-deps: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || die "must run as root (installs Debian packages)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils
  mingw-w64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
  libz-mingw-w64-dev
  wine wine64 wine32:i386
  xvfb xauth libnss3-tools fonts-wqy-microhei openssl osslsigncode locales
  googletest libtinyxml-dev libpng-dev zlib1g-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
)

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

# --- 1. Debian packages -----------------------------------------------------
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup-deps: adding the i386 architecture (for wine32)"
  dpkg --add-architecture i386
  rm -f "$STAMP"
fi

mapfile -t todo < <(missing_packages)
if [ ${#todo[@]} -gt 0 ]; then
  echo "setup-deps: installing ${todo[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || die "apt-get update failed (is Debian's registry reachable?)"
  for p in "${todo[@]}"; do
    apt-cache show "$p" >/dev/null 2>&1 || die "package '$p' is not in the configured Debian registry"
  done
  apt-get install -y -qq --no-install-recommends "${todo[@]}" >/dev/null \
    || die "apt-get install failed for: ${todo[*]}"
  mapfile -t still < <(missing_packages)
  [ ${#still[@]} -eq 0 ] || die "still missing after install: ${still[*]}"
fi

# --- 2. Source packages for the Windows build ---------------------------------
# A private sources list and lists directory leave the machine's apt set-up alone.
APT_PRIVATE_OPTS=()
private_opts() {
  APT_PRIVATE_OPTS=(-o Dir::Etc::SourceList="$STATE/sources.list" \
          -o Dir::Etc::SourceParts=/dev/null \
          -o Dir::State::Lists="$STATE/lists" \
          -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
          -o APT::Get::List-Cleanup=0 \
          -o APT::Sandbox::User=root)  # the files are root's: no "unsandboxed" warning
}
private_apt() { private_opts; apt-get "${APT_PRIVATE_OPTS[@]}" "$@"; }
private_apt_cache() { private_opts; apt-cache "${APT_PRIVATE_OPTS[@]}" "$@"; }

prepare_private_apt() {
  [ -f "$STATE/lists/.updated" ] && return 0
  mkdir -p "$STATE/lists/partial"
  local mirror=http://deb.debian.org/debian security=http://deb.debian.org/debian-security
  local KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$STATE/sources.list" <<LIST
deb-src [signed-by=$KEYRING] $mirror bookworm main
deb-src [signed-by=$KEYRING] $mirror bookworm-updates main
deb-src [signed-by=$KEYRING] $security bookworm-security main
LIST
  private_apt update -qq || die "apt-get update of the private source list failed"
  touch "$STATE/lists/.updated"
}

# fetch_source PACKAGE DIRNAME: unpack the newest version that actually downloads
fetch_source() {
  local pkg=$1 dir=$2 v
  if [ -f "$THIRD/$dir/.version" ]; then
    echo "setup-deps: $pkg $(cat "$THIRD/$dir/.version") (already unpacked)"
    return 0
  fi
  prepare_private_apt
  local versions
  versions=$(private_apt_cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u -r -V)
  [ -n "$versions" ] || die "no source versions of '$pkg' listed"
  local work=$THIRD/.src-$pkg
  for v in $versions; do
    rm -rf "$work"; mkdir -p "$work"
    if (cd "$work" && private_apt source -qq --download-only "$pkg=$v" >/dev/null 2>&1); then
      local dsc
      dsc=$(ls "$work"/*.dsc | head -n1)
      (cd "$work" && dpkg-source --no-check -x "$dsc" unpacked >/dev/null) \
        || die "dpkg-source could not unpack $pkg $v"
      rm -rf "${THIRD:?}/$dir"
      mv "$work/unpacked" "$THIRD/$dir"
      echo "$v" >"$THIRD/$dir/.version"
      rm -rf "$work"
      echo "setup-deps: $pkg $v (downloaded and unpacked)"
      return 0
    fi
    echo "setup-deps: $pkg $v did not download, trying an older version" >&2
  done
  rm -rf "$work"
  die "no version of source package '$pkg' could be downloaded"
}

mkdir -p "$THIRD"
fetch_source tinyxml tinyxml
fetch_source libpng1.6 libpng

# --- 3. Locales --------------------------------------------------------------
# Wine takes the system language from LANG; a locale the host lacks silently
# gives English. The dialog tests run in setup's three languages, and in
# German as a language setup has no messages of its own for.
LOCALES=(zh_CN en_US zh_TW de_DE)
for l in "${LOCALES[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "$l.utf8"; then
    echo "setup-deps: generating the locale $l.UTF-8"
    localedef -i "$l" -c -f UTF-8 "$l.UTF-8" || die "localedef could not generate $l.UTF-8"
  fi
done

[ -d /usr/src/googletest/googletest ] || die "/usr/src/googletest is missing (package googletest)"
touch "$STAMP"
echo "setup-deps: all dependencies present"
