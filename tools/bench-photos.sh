#!/usr/bin/env bash
# tools/bench-photos.sh [WIDTHxHEIGHT ...]
#
# Decodes and fits a camera's photo (24 megapixels, 6000x4000) to a screen,
# as JPEG, HEIC and PNG, with the engine's decoders (petal-photo-fit) and with
# vipsthumbnail (libvips: shrink-on-load, autorotation), in turn, several
# rounds, and prints per screen size and format the median (min..max) wall
# time, CPU time and peak RSS of each, with the ratio of the medians, petal /
# vips. vips writes its result in its own raw format, so neither side pays
# for an encoder.
#
# Sizes default to 1920x1080 and 3840x2160. Environment:
#   ROUNDS   rounds per size and format (default 5)
#   BUILD    the benchmark build (default build-bench, configured and built if missing)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-5}
build=${BUILD:-$root/build-bench}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)

for tool in convert heif-enc vipsthumbnail python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed (tools/install-deps.sh --bench)" >&2; exit 2; }
done
fit=$build/bench/petal-photo-fit
if [ ! -x "$fit" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPETAL_BENCH=ON >/dev/null
    ninja -C "$build" petal-photo-fit
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-photos.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A picture with detail everywhere (a blurred plasma), as a camera's JPEG,
# a phone's HEIC and a PNG.
convert -size 6000x4000 plasma:fractal -blur 0x1 -quality 90 "$work/photo.jpg"
convert "$work/photo.jpg" PNG24:"$work/photo.png"
heif-enc -q 80 "$work/photo.png" -o "$work/photo.heic" >/dev/null

python3 - "$rounds" "$fit" "$work" "${sizes[@]}" <<'EOF'
import os, statistics, subprocess, sys, time

rounds, fit, work, sizes = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]

def run(command):
    # Wall time, user + sys time and peak RSS of one run, from the kernel's accounting.
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"{command[0]} failed on {command[1]}")
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024

def cell(values, unit, scale=1):
    v = [x * scale for x in values]
    return f"{statistics.median(v):.0f} {unit} ({min(v):.0f}..{max(v):.0f})"

for size in sizes:
    print(f"\n{size}: median (min..max) of {rounds} rounds, in turn")
    print("| photo | figure | petal | vipsthumbnail | petal / vips |")
    print("|---|---|---|---|---|")
    for name in ("photo.jpg", "photo.heic", "photo.png"):
        path = os.path.join(work, name)
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(run([fit, path, size]))
            theirs.append(run(["vipsthumbnail", path, "--size", size, "-o", os.path.join(work, "out.v")]))
        for i, (figure, unit, scale) in enumerate((("wall", "ms", 1000), ("CPU", "ms", 1000), ("peak RSS", "MB", 1))):
            a = [r[i] for r in ours]
            b = [r[i] for r in theirs]
            ratio = statistics.median(a) / statistics.median(b)
            print(f"| {name} | {figure} | {cell(a, unit, scale)} | {cell(b, unit, scale)} | {ratio:.2f}x |")
EOF
