#!/usr/bin/env bash
# Installs the Debian packages petal needs to build, test and run, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libx11-dev libxext-dev libasound2-dev unifont groff-base
  googletest libgtest-dev libgmock-dev
  xvfb xdotool openbox xscreensaver x11-xserver-utils libxfixes-dev libxss-dev
  desktop-file-utils libxml2-utils dpkg-dev file
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev libsdl2-image-dev libstb-dev clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
