#!/usr/bin/env bash
# tools/bench-memory.sh [WIDTHxHEIGHT ...]
#
# The saver's memory over a long run: petal-sim shows twenty pictures the
# size of the screen for two hours of virtual time (a change every ten
# seconds and the effect's length, each effect in turn, some six hundred
# changes), once in listed and once in random order.
# Printed per screen size: what a screen image takes, the peak RSS of each
# run (the kernel's count for the ended process), the live objects at the
# end of each (they stay as at the start: nothing leaks), and the bound the
# saver keeps to: three and a half screen images and 20 MB (the current and
# the next picture copies and the screen; the rest is the program itself).
# Exits 1 when a run goes over it.
#
# Sizes default to 640x480 1024x768 1920x1080 3840x2160. Environment:
#   PETAL_SIM   the petal-sim binary (default build/release/petal-sim, built if missing)
#   PICTURES    pictures in the list (default 20)
#   UNTIL_MS    virtual length of a run (default 7200000, two hours)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sim=${PETAL_SIM:-$root/build/release/petal-sim}
pictures=${PICTURES:-20}
until_ms=${UNTIL_MS:-7200000}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(640x480 1024x768 1920x1080 3840x2160)

for tool in python3 iconv; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed" >&2; exit 2; }
done
if [ ! -x "$sim" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target petal-sim
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The effects by their stored names, one picture after another.
effects=(ブラインドワイプ ウィンクワイプ 階段状ワイプ スクロール スタンダード)

write_control_ini() {  # FILE RANDOM_ORDER
    {
        printf '[Screen Saver.ペタリナ]\r\n待ち時間=0\r\n切替色が黒=1\r\nPWProtected=0\r\n総数=%d\r\n' "$pictures"
        for ((i = 0; i < pictures; i++)); do
            printf '組み合わせ%d=D:\\PIC%d.BMP,%s\r\n' $((i + 1)) "$i" "${effects[i % ${#effects[@]}]}"
        done
        printf 'おまかせモード=0\r\n曲数=0\r\nＢＧＭセレクト=0\r\n音量=0\r\nランダム表示=%d\r\n' "$2"
    } | iconv -f UTF-8 -t CP932 > "$1"
}

# 24-bit pictures of the screen's size, each of its own colours.
make_pictures() {  # WIDTH HEIGHT DIR
    python3 - "$1" "$2" "$pictures" "$3" <<'EOF'
import struct, sys
w, h, n, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
stride = (w * 3 + 3) & ~3
for i in range(n):
    row = bytes((x * 7 + i * 40) & 0xFF for x in range(w * 3)).ljust(stride, b"\0")
    with open(f"{out}/PIC{i}.BMP", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 2835, 2835, 0, 0))
        f.write(row * h)
EOF
}

# Runs petal-sim to the end of the run; prints its peak RSS in kB and the
# live objects it counted at the end.
run() {  # SIZE WINDIR PICTURES_DIR
    python3 - "$sim" "$@" "$until_ms" <<'EOF'
import os, subprocess, sys
sim, size, windir, pics, until = sys.argv[1:6]
proc = subprocess.Popen([sim, "--screen", size, "--windir", windir, "--drive", f"D={pics}",
                         "--until", until, "--counters", "--", "/s"], stderr=subprocess.PIPE, text=True)
out = proc.stderr.read()
_, status, usage = os.wait4(proc.pid, 0)
if os.waitstatus_to_exitcode(status) != 124:
    sys.exit(f"petal-sim ended with {os.waitstatus_to_exitcode(status)} before the end of the run")
counters = out.strip().splitlines()[-1].removeprefix("counters ")
print(usage.ru_maxrss, counters)
EOF
}

over=0
echo "petal-sim: $sim"
echo "pictures: $pictures, virtual run: $until_ms ms"
echo
echo "| screen | screen image | peak RSS, listed order | peak RSS, random order | bound (3.5 images + 20 MB) |"
echo "|---|---|---|---|---|"
for size in "${sizes[@]}"; do
    w=${size%x*} h=${size#*x}
    dir="$work/$size"
    mkdir -p "$dir/pics" "$dir/listed" "$dir/random"
    make_pictures "$w" "$h" "$dir/pics"
    write_control_ini "$dir/listed/CONTROL.INI" 0
    write_control_ini "$dir/random/CONTROL.INI" 1
    read -r listed listed_counters < <(run "$size" "$dir/listed" "$dir/pics")
    read -r random random_counters < <(run "$size" "$dir/random" "$dir/pics")
    python3 - "$size" "$w" "$h" "$listed" "$random" <<'EOF' || over=1
import sys
size, w, h, listed, random = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
image = w * h * 4 / 2**20
bound = 3.5 * image + 20
print(f"| {size} | {image:.1f} MB | {listed / 1024:.1f} MB | {random / 1024:.1f} MB | {bound:.1f} MB |")
sys.exit(0 if max(listed, random) / 1024 <= bound else 1)
EOF
    echo "  $size live at the end: listed $listed_counters; random $random_counters" >&2
done
exit "$over"
