#!/usr/bin/env bash
# deb_test.sh CPACK BUILD-DIR
# Makes the Debian package of the build with cpack and checks what it holds
# and what it depends on. Skipped (77) where cpack or dpkg-deb is missing.
set -euo pipefail
cpack=$1
build=$2
command -v "$cpack" > /dev/null && command -v dpkg-deb > /dev/null || { echo "no cpack or dpkg-deb"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $NF}' > "$work/files"
for f in bin/petal lib/petal/petal-photos.so share/petal/PETAL.HLP share/man/man1/petal.1 share/applications/petal.desktop \
         share/applications/screensavers/petal.desktop share/xscreensaver/config/petal.xml \
         share/petal/demo/windows/CONTROL.INI share/petal/demo/PICTURES/SUNSET.BMP; do
  grep -qx "./usr/$f" "$work/files" || fail "the package does not hold /usr/$f: $(cat "$work/files")"
done
! grep -q 'petal-sim' "$work/files" || fail "the package holds petal-sim"

[ "$(dpkg-deb -f "$deb" Package)" = petal ] || fail "the package is not named petal"
depends=$(dpkg-deb -f "$deb" Depends)
# Linked, found by dpkg-shlibdeps; loaded when the music first plays; the font.
for p in libsdl2-2.0-0 libsdl2-mixer-2.0-0 unifont libc6; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends does not name $p: $depends"
done
description=$(dpkg-deb -f "$deb" Description)
[ "$(printf '%s\n' "$description" | wc -l)" -gt 3 ] || fail "the description is only a summary: $description"

# The screen-saver entry names the program where the package puts it.
dpkg-deb -x "$deb" "$work/root"
grep -qxF 'Exec="/usr/bin/petal" /s --root' "$work/root/usr/share/applications/screensavers/petal.desktop" ||
  fail "the packaged screen-saver entry does not run /usr/bin/petal: $(cat "$work/root/usr/share/applications/screensavers/petal.desktop")"
"$work/root/usr/bin/petal" --help | grep -q '^usage: petal' || fail "the packaged petal does not run"
echo "packaged $(basename "$deb")"
