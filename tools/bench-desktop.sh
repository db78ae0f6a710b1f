#!/usr/bin/env bash
# tools/bench-desktop.sh [WIDTHxHEIGHT ...]
#
# Runs the saver and feh side by side on a private Xvfb screen, in turn,
# several rounds, on the same generated pictures, and prints per screen size:
#   - CPU per picture change: the program's user + sys time from its first
#     picture to a second after its last change, divided by the changes seen,
#     of every thread, those that ended during the run too (the process's own
#     count in /proc/PID/stat, in clock ticks);
#   - time to the first picture: from starting the program until the centre of
#     the screen shows the first picture (the screen is polled);
#   - peak RSS (VmHWM) and RSS (VmRSS) at the end of the run, after the changes.
# Each figure is given as median and spread (min..max), with the ratio of the
# medians, petal / feh. Both show pictures the size of the screen without a
# window manager, at the pace the saver really keeps with its shortest
# interval: the first change after 10 seconds, then one every interval and
# the length of the effect (11.5 seconds for the blind wipe, whose 16 steps
# take a tick each), which feh is given as its slide delay. With the
# defaults a round takes about eight minutes a size.
#
# Sizes default to 1920x1080 and 3840x2160. Environment:
#   PETAL          the petal binary (default build/release/petal, built if missing)
#   ROUNDS         rounds per size (default 3)
#   CHANGES        picture changes per run (default 20)
#   PETAL_EFFECT   the saver's effect for every picture (default ブラインドワイプ)
#   PHOTOS         when set, that many 6000x4000 JPEG photos (a camera's 24
#                  megapixels) instead of three screen-sized bitmaps; both
#                  programs fit them to the screen
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
petal=${PETAL:-$root/build/release/petal}
rounds=${ROUNDS:-3}
changes=${CHANGES:-20}
effect=${PETAL_EFFECT:-ブラインドワイプ}
# The ticks of 100 ms from a change's first step to its last with the effect.
case $effect in
    ブラインドワイプ | ウィンクワイプ | スクロール) effect_ticks=15 ;;
    階段状ワイプ) effect_ticks=159 ;;
    スタンダード) effect_ticks=1 ;;
    *) echo "$0: unknown effect $effect" >&2; exit 2 ;;
esac
# The saver's shortest interval, 10 s: the first change comes after it, each
# later one after it and the change before.
interval=10
period=$(python3 -c "print($interval + $effect_ticks / 10)")
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)

for tool in Xvfb feh convert python3 iconv; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed" >&2; exit 2; }
done
if [ ! -x "$petal" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target petal
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-desktop.XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Three pictures: a gradient (so decoding is real work) with a solid patch of
# the picture's own colour in the middle, which is what the poll looks for.
# With PHOTOS, the three pictures are photos of 6000x4000 (the patch in
# proportion), copied to make as many as asked for.
colours=(33cc66 cc6633 6633cc)
count=${PHOTOS:-3}
make_pictures() {  # WIDTH HEIGHT DIR
    local w=$1 h=$2 dir=$3 i patch=40 ext=BMP format=BMP3 quality=()
    if [ -n "${PHOTOS:-}" ]; then
        w=6000 h=4000 patch=200 ext=JPG format=JPG quality=(-quality 90)
    fi
    mkdir -p "$dir"
    for i in 0 1 2; do
        convert -size "${w}x${h}" "gradient:#202020-#e0e0e0" -rotate $((i * 90)) \
            -resize "${w}x${h}!" -fill "#${colours[i]}" \
            -draw "rectangle $((w / 2 - patch)),$((h / 2 - patch)) $((w / 2 + patch)),$((h / 2 + patch))" \
            -type TrueColor "${quality[@]}" "$format:$dir/PIC$i.$ext"
    done
    for i in $(seq 3 $((count - 1))); do cp "$dir/PIC$((i % 3)).$ext" "$dir/PIC$i.$ext"; done
    pictures=()
    for i in $(seq 0 $((count - 1))); do pictures+=("$dir/PIC$i.$ext"); done
}

write_control_ini() {  # DIR
    local ext=BMP
    [ -n "${PHOTOS:-}" ] && ext=JPG
    {
        printf '[Screen Saver.ペタリナ]\r\n待ち時間=0\r\n切替色が黒=1\r\nPWProtected=0\r\n総数=%d\r\n' "$count"
        for i in $(seq 0 $((count - 1))); do printf '組み合わせ%d=D:\\PIC%d.%s,%s\r\n' $((i + 1)) "$i" "$ext" "$effect"; done
        printf 'おまかせモード=0\r\n曲数=0\r\nＢＧＭセレクト=0\r\n音量=0\r\nランダム表示=0\r\n'
    } | iconv -f UTF-8 -t CP932 > "$1/CONTROL.INI"
}

# Starts one program, polls the centre of the screen and its /proc entry, and
# prints "first_ms cpu_ms_per_change peak_kb changes rss_kb".
measure() {  # DISPLAY PERIOD_S CHANGES COMMAND...
    python3 - "$@" <<'EOF'
import ctypes, os, subprocess, sys, time

display, period, want = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
command = sys.argv[4:]
colours = {0x33cc66, 0xcc6633, 0x6633cc}

def colour_of(pixel):
    # The patch's colour, within what a photo's compression changes of it.
    for c in colours:
        if all(abs(((pixel >> s) & 0xFF) - ((c >> s) & 0xFF)) <= 12 for s in (0, 8, 16)):
            return c
    return pixel

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(ctypes.c_void_p)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
dpy = x11.XOpenDisplay(display.encode())
if not dpy:
    sys.exit("cannot open display " + display)
root = x11.XDefaultRootWindow(dpy)
cx, cy = x11.XDisplayWidth(dpy, 0) // 2, x11.XDisplayHeight(dpy, 0) // 2

class XImage(ctypes.Structure):  # the leading fields of Xlib's XImage
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_uint32))]

def centre():
    # The root window's contents include every mapped window over it.
    image = x11.XGetImage(dpy, root, cx, cy, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        return None
    im = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    pixel = im.data[0] & 0xFFFFFF
    x11.XFree(ctypes.cast(im.data, ctypes.c_void_p))
    x11.XFree(image)
    return colour_of(pixel)

def cpu_ms(pid):
    # user + sys of the whole process: every thread, those that have ended
    # too, in clock ticks (over twenty changes a tick is half a millisecond
    # a change).
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")

def status_kb(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0

start = time.monotonic()
proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                        env=dict(os.environ, DISPLAY=display))
try:
    shown = None
    while shown not in colours:
        if proc.poll() is not None:
            sys.exit(f"{command[0]} ended ({proc.returncode}) before its first picture")
        if time.monotonic() - start > 30:
            sys.exit(f"{command[0]} showed no picture in 30 s")
        shown = centre()
        time.sleep(0.002)
    first = time.monotonic()
    cpu0 = cpu_ms(proc.pid)
    # The run lasts until the changes asked for have reached the centre of the
    # screen, and a second more for the last one to finish, so it holds whole
    # changes only (or ends after twice their time, counting what it saw).
    seen, last, done = 0, shown, None
    while time.monotonic() - first < period * want * 2:
        pixel = centre()
        if pixel in colours and pixel != last:
            seen, last = seen + 1, pixel
            if seen == want:
                done = time.monotonic()
        if done and time.monotonic() - done > 1:
            break
        time.sleep(0.05)
    cpu1, peak, rss = cpu_ms(proc.pid), status_kb(proc.pid, "VmHWM"), status_kb(proc.pid, "VmRSS")
finally:
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
if seen == 0:
    sys.exit(f"{command[0]} made no change in the run")
print(f"{(first - start) * 1000:.1f} {(cpu1 - cpu0) / seen:.1f} {peak} {seen} {rss}")
EOF
}

summary() {  # NAME FILE_PETAL FILE_FEH COLUMN UNIT DIVISOR
    python3 - "$@" <<'EOF'
import statistics, sys
name, fp, ff, col, unit, div = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], float(sys.argv[6])
def values(path):
    with open(path) as f:
        return [float(line.split()[col]) / div for line in f if line.strip()]
p, f = values(fp), values(ff)
mp, mf = statistics.median(p), statistics.median(f)
ratio = f"{mp / mf:.2f}x" if mf else "-"
print(f"| {name} | {mp:.1f} {unit} ({min(p):.1f}..{max(p):.1f}) | {mf:.1f} {unit} ({min(f):.1f}..{max(f):.1f}) | {ratio} |")
EOF
}

echo "petal: $petal"
echo "feh:   $(feh --version | head -n 1)"
echo "rounds: $rounds, changes per run: $changes, petal's effect: $effect, a change every $period s"
if [ -n "${PHOTOS:-}" ]; then echo "pictures: $PHOTOS JPEG photos of 6000x4000"; else echo "pictures: three screen-sized bitmaps"; fi
for size in "${sizes[@]}"; do
    w=${size%x*} h=${size#*x}
    dir="$work/$size"
    make_pictures "$w" "$h" "$dir/pictures"
    mkdir -p "$dir/windows"

    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${w}x${h}x24" -br -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    display=
    for _ in $(seq 100); do
        display=$(head -n 1 "$work/display" 2>/dev/null || true)
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
    display=":$display"

    : > "$dir/petal.txt"
    : > "$dir/feh.txt"
    for round in $(seq "$rounds"); do
        # A fresh CONTROL.INI each run, so nothing the saver writes carries over.
        write_control_ini "$dir/windows"
        # A lock of its own: a saver that others run on this machine (their
        # tests) would otherwise make this one end at once.
        mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
        XDG_RUNTIME_DIR="$work/runtime" PETAL_WINDIR="$dir/windows" PETAL_DRIVES="D=$dir/pictures" \
            measure "$display" "$period" "$changes" "$petal" /s >> "$dir/petal.txt"
        measure "$display" "$period" "$changes" feh -F --hide-pointer --slideshow-delay "$period" \
            "${pictures[@]}" >> "$dir/feh.txt"
        echo "  $size round $round: petal $(tail -n 1 "$dir/petal.txt"), feh $(tail -n 1 "$dir/feh.txt") (first ms, cpu ms/change, peak kB, changes, kB at the end)" >&2
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=

    echo
    echo "$size: median (min..max) of $rounds rounds"
    echo "| figure | petal | feh | petal / feh |"
    echo "|---|---|---|---|"
    summary "CPU per picture change" "$dir/petal.txt" "$dir/feh.txt" 1 ms 1
    summary "time to the first picture" "$dir/petal.txt" "$dir/feh.txt" 0 ms 1
    summary "peak RSS" "$dir/petal.txt" "$dir/feh.txt" 2 MB 1024
    summary "RSS at the end" "$dir/petal.txt" "$dir/feh.txt" 4 MB 1024
done
