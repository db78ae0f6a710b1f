#!/usr/bin/env bash
# Installs the Debian packages petal needs to build, test and run, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libx11-dev libxext-dev libxinerama-dev libasound2-dev unifont groff-base
  googletest libgtest-dev libgmock-dev
  xvfb xdotool openbox xscreensaver libxfixes-dev libxss-dev x11-xserver-utils
  desktop-file-utils libxml2-utils dpkg-dev file
  libjpeg62-turbo-dev libpng-dev libwebp-dev libheif-dev libavif-dev liblcms2-dev
  libturbojpeg0-dev libspng-dev
)
# --bench: the benchmarks and their peers; --photos: what
# tools/make-test-photos.py makes the tests' photos with.
case "${1:-}" in
  --bench) packages+=(libbenchmark-dev libsdl2-image-dev libstb-dev clang libclang-rt-dev
                      imagemagick feh libvips-tools libheif-examples) ;;
  --photos) packages+=(imagemagick webp libheif-examples libavif-bin liblcms2-2) ;;
esac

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
