#!/usr/bin/env bash
# Builds petal and runs the saver on the bundled demo: its pictures, its
# music and its CONTROL.INI, in a window covering the screen. Any key, click
# or movement of the mouse ends it. Without a display it runs the demo on the
# headless host instead and leaves snapshots in build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j "$(nproc)" --target petal petal-sim

demo="$PWD/demo"
# The demo's windows directory is copied, so the run never changes the bundled files;
# the copy maps drive D: to the demo.
windir="$PWD/build/demo/windows"
mkdir -p "$windir"
cp "$demo/windows/CONTROL.INI" "$windir/"
printf '[petal]\r\nD=%s\r\n' "$demo" >> "$windir/CONTROL.INI"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  PETAL_WINDIR="$windir" exec build/release/petal /s
fi

echo "No display: running the demo headless for 60 virtual seconds."
script="$PWD/build/demo/demo.script"
: > "$script"
for t in 5000 15000 25000 35000 45000 55000; do
  echo "$t snapshot $PWD/build/demo/demo-$t.bmp" >> "$script"
done
# petal-sim ends with 124 when the time runs out with the saver still running:
# that is the demo's normal end. Any other failure (a crash) stops the script.
status=0
build/release/petal-sim --windir "$windir" --script "$script" --until 60000 -- /s || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
  echo "petal-sim failed (exit $status)" >&2
  exit "$status"
fi
echo "Snapshots: build/demo/demo-*.bmp"
