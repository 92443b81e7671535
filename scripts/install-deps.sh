#!/usr/bin/env bash
# Installs the Debian packages the program needs to build ("build") or to build and test ("test").
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev-bin
  libxml2-dev libwbxml2-dev libgdk-pixbuf-2.0-dev
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  xvfb xauth fonts-noto-cjk imagemagick xdotool desktop-file-utils clang-format
)

packages=("${build_packages[@]}")
[ "${1:-build}" = test ] && packages+=("${test_packages[@]}")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
