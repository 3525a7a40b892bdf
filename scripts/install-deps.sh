#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

BUILD_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  nlohmann-json3-dev libbrotli-dev libpng-dev libboost-url1.81-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libnotify-dev
  libayatana-appindicator3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev
)
TEST_PACKAGES=(
  xvfb xauth x11-utils dbus dbus-x11 gnome-keyring libsecret-tools
  python3-gi python3-cairo gir1.2-glib-2.0 gir1.2-gtk-3.0 xdotool imagemagick openssl
  desktop-file-utils
  openbox iproute2
)

want=("${BUILD_PACKAGES[@]}")
if [ "${1:-}" = "--tests" ]; then want+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
