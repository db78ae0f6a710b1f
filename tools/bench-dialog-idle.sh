#!/usr/bin/env bash
# tools/bench-dialog-idle.sh [WIDTHxHEIGHT]
#
# On a private Xvfb screen (default 1920x1080), in turn, several rounds:
#   - petal /s until the centre of the screen shows its first picture;
#   - petal /c until its dialog is painted (the screen's middle column shows
#     the dialog's face and caption);
# and then, the saver showing one picture with the longest interval, the CPU
# it spends a second between changes (every thread, over IDLE_SECONDS) beside
# that of a loop that only sleeps in poll() for 100 ms at a time, run at the
# same moment: what ten wakeups a second cost on this machine with no work.
# Each figure is the median with the spread (min..max); the dialog's time is
# also given against the saver's, as the ratio of the medians.
#
# Environment:
#   PETAL          the petal binary (default build/release/petal, built if missing)
#   ROUNDS         rounds of the two start-ups (default 5)
#   IDLE_ROUNDS    rounds of the idle measure (default 3)
#   IDLE_SECONDS   length of one idle measure (default 60)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
petal=${PETAL:-$root/build/release/petal}
rounds=${ROUNDS:-5}
idle_rounds=${IDLE_ROUNDS:-3}
idle_seconds=${IDLE_SECONDS:-60}
size=${1:-1920x1080}
w=${size%x*} h=${size#*x}

for tool in Xvfb convert python3 iconv cc; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed" >&2; exit 2; }
done
if [ ! -x "$petal" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target petal
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-dialog-idle.XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The floor: a process that wakes ten times a second and does nothing.
cat > "$work/sleeper.c" <<'EOF'
#include <poll.h>
#include <unistd.h>
int main(void) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    struct pollfd fd = {fds[0], POLLIN, 0};
    for (;;) poll(&fd, 1, 100);
}
EOF
cc -O2 -o "$work/sleeper" "$work/sleeper.c"

# One picture the size of the screen, a gradient with a patch of its colour
# in the middle, which is what the poll looks for.
mkdir -p "$work/pictures" "$work/windows" "$work/runtime"
chmod 700 "$work/runtime"
convert -size "${w}x${h}" "gradient:#202020-#e0e0e0" -fill "#33cc66" \
    -draw "rectangle $((w / 2 - 40)),$((h / 2 - 40)) $((w / 2 + 40)),$((h / 2 + 40))" \
    -type TrueColor "BMP3:$work/pictures/PIC0.BMP"
write_control_ini() {  # INTERVAL_INDEX
    {
        printf '[Screen Saver.ペタリナ]\r\n待ち時間=%d\r\n切替色が黒=1\r\nPWProtected=0\r\n総数=1\r\n' "$1"
        printf '組み合わせ1=D:\\PIC0.BMP,ブラインドワイプ\r\n'
        printf 'おまかせモード=0\r\n曲数=0\r\nＢＧＭセレクト=0\r\n音量=3\r\nランダム表示=0\r\n'
    } | iconv -f UTF-8 -t CP932 > "$work/windows/CONTROL.INI"
}

# Starts a command and polls the screen: prints the milliseconds until what
# is waited for shows ("picture" or "dialog"), or, for "idle", the CPU in
# microseconds a second of the command and of the sleeper, and the command's
# wakeups a second, over SECONDS after its first picture.
measure() {  # DISPLAY WHAT SECONDS SLEEPER COMMAND...
    python3 - "$@" <<'EOF'
import ctypes, os, subprocess, sys, time

display, what, seconds, sleeper = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
command = sys.argv[5:]

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
dpy = x11.XOpenDisplay(display.encode())
if not dpy:
    sys.exit("cannot open display " + display)
root = x11.XDefaultRootWindow(dpy)
width, height = x11.XDisplayWidth(dpy, 0), x11.XDisplayHeight(dpy, 0)

class XImage(ctypes.Structure):  # the leading fields of Xlib's XImage
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_uint32)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]

def column():
    # The root window's contents include every mapped window over it.
    image = x11.XGetImage(dpy, root, width // 2, 0, 1, height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        return []
    im = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    step = im.bytes_per_line // 4  # 32 bits a pixel at depth 24
    pixels = [im.data[y * step] & 0xFFFFFF for y in range(height)]
    x11.XFree(ctypes.cast(im.data, ctypes.c_void_p))
    x11.XFree(image)
    return pixels

def shows_picture(pixels):
    return len(pixels) == height and pixels[height // 2] == 0x33CC66

def shows_dialog(pixels):
    # The dialog's white face and its caption, both: the dialog's window
    # comes onto the screen once it is painted.
    return pixels.count(0xFFFFFF) >= 100 and pixels.count(0x000080) >= 8

def cpu_us(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that has just ended
    return total / 1e3

def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                total += sum(int(l.split()[1]) for l in f if l.startswith("voluntary_ctxt_switches"))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total

def stop(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()

start = time.monotonic()
proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                        env=dict(os.environ, DISPLAY=display))
try:
    wanted = shows_dialog if what == "dialog" else shows_picture
    while not wanted(column()):
        if proc.poll() is not None:
            sys.exit(f"{command[0]} ended ({proc.returncode}) before it showed its {what}")
        if time.monotonic() - start > 30:
            sys.exit(f"{command[0]} showed no {what} in 30 s")
        time.sleep(0.001)
    shown = time.monotonic()
    if what != "idle":
        print(f"{(shown - start) * 1000:.1f}")
        sys.exit(0)
    # The start-up's last work settles; then both are measured side by side.
    time.sleep(2)
    floor = subprocess.Popen([sleeper])
    try:
        time.sleep(0.5)
        t0, c0, f0, s0 = time.monotonic(), cpu_us(proc.pid), cpu_us(floor.pid), switches(proc.pid)
        time.sleep(seconds)
        t1, c1, f1, s1 = time.monotonic(), cpu_us(proc.pid), cpu_us(floor.pid), switches(proc.pid)
    finally:
        stop(floor)
    if proc.poll() is not None:
        sys.exit(f"{command[0]} ended during the idle measure")
    span = t1 - t0
    print(f"{(c1 - c0) / span:.1f} {(f1 - f0) / span:.1f} {(s1 - s0) / span:.2f}")
finally:
    stop(proc)
EOF
}

summary() {  # NAME FILE COLUMN UNIT
    python3 - "$@" <<'EOF'
import statistics, sys
name, path, col, unit = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
with open(path) as f:
    v = [float(line.split()[col]) for line in f if line.strip()]
print(f"| {name} | {statistics.median(v):.1f} {unit} ({min(v):.1f}..{max(v):.1f}) |")
EOF
}

ratio() {  # NAME FILE_A FILE_B
    python3 - "$@" <<'EOF'
import statistics, sys
def median(path):
    with open(path) as f:
        return statistics.median(float(line.split()[0]) for line in f if line.strip())
print(f"| {sys.argv[1]} | {median(sys.argv[2]) / median(sys.argv[3]):.2f}x |")
EOF
}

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

echo "petal: $petal"
echo "screen: $size, rounds: $rounds, idle: $idle_rounds x $idle_seconds s"
echo "load average at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
run() {  # the saver's command with its own settings and lock
    XDG_RUNTIME_DIR="$work/runtime" PETAL_WINDIR="$work/windows" PETAL_DRIVES="D=$work/pictures" "$@"
}
: > "$work/saver.txt"
: > "$work/dialog.txt"
: > "$work/idle.txt"
for round in $(seq "$rounds"); do
    write_control_ini 0
    run measure "$display" picture 0 "$work/sleeper" "$petal" /s >> "$work/saver.txt"
    run measure "$display" dialog 0 "$work/sleeper" "$petal" /c >> "$work/dialog.txt"
    echo "  round $round: /s $(tail -n 1 "$work/saver.txt") ms, /c $(tail -n 1 "$work/dialog.txt") ms" >&2
done
for round in $(seq "$idle_rounds"); do
    write_control_ini 7
    run measure "$display" idle "$idle_seconds" "$work/sleeper" "$petal" /s >> "$work/idle.txt"
    echo "  idle round $round: $(tail -n 1 "$work/idle.txt") (petal us/s, sleeper us/s, petal wakeups/s)" >&2
done
echo "load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"

echo
echo "| figure | median (min..max) |"
echo "|---|---|"
summary "petal /s until its first picture" "$work/saver.txt" 0 ms
summary "petal /c until its dialog is painted" "$work/dialog.txt" 0 ms
ratio "/c until painted against /s until its first picture" "$work/dialog.txt" "$work/saver.txt"
summary "idle between changes: petal's CPU a second" "$work/idle.txt" 0 us
summary "the same of a loop that only wakes every 100 ms" "$work/idle.txt" 1 us
summary "petal's wakeups a second" "$work/idle.txt" 2 ""
