#!/usr/bin/env python3
"""Makes the bundled demo: pictures in each kind the engine reads, photos
among them (one stored sideways, upright by its EXIF orientation, and one
larger than any screen), a short waltz as background music, and the
CONTROL.INI that lists them.

The files are committed; run this again only to change them. The photos
need ImageMagick's convert and cwebp (tools/install-deps.sh --photos)."""

import math
import os
import struct
import subprocess
import sys
import tempfile

from photo_files import jpeg_with_exif, write_pnm

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")


def bmp(path, width, height, bpp, rows, palette=None, compression=0, data=None):
    """Writes a bottom-up BMP. rows: top-down list of byte strings (unpadded)
    for uncompressed files; data: the compressed stream otherwise."""
    if data is None:
        stride = (len(rows[0]) + 3) & ~3
        data = b"".join(r.ljust(stride, b"\0") for r in reversed(rows))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in (palette or []))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(data), 2835, 2835,
                       len(palette or []), 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def clamp(v):
    return max(0, min(255, int(v)))


def sunset(x, y, w, h):
    """A sky that goes from deep blue to orange, a sun, and a dark sea."""
    t = y / h
    horizon = 0.62
    if t < horizon:
        k = t / horizon
        r, g, b = 30 + 225 * k, 40 + 120 * k, 120 - 60 * k
        d = math.hypot(x - w * 0.68, y - h * 0.5) / (h * 0.12)
        if d < 1:
            r, g, b = 255, 230 - 40 * d, 120
        elif d < 2.5:
            glow = (2.5 - d) / 1.5
            r, g, b = r + (255 - r) * glow * 0.6, g + (200 - g) * glow * 0.5, b
    else:
        k = (t - horizon) / (1 - horizon)
        wave = math.sin(x * 0.05 + y * 0.3) * 12
        r, g, b = 60 - 40 * k + wave, 50 - 30 * k + wave, 90 - 40 * k + wave
        if abs(x - w * 0.68) < (h * 0.12) * (1 - k) and int(y) % 6 < 3:
            r, g, b = 240, 170, 90
    return clamp(r), clamp(g), clamp(b)


def petals(x, y, w, h):
    """Pink cherry petals on a pale green ground."""
    r, g, b = 200 + 30 * (y / h), 230, 190
    cx, cy = w / 2, h / 2
    a = math.atan2(y - cy, x - cx)
    d = math.hypot(x - cx, y - cy) / (min(w, h) * 0.42)
    petal = 0.55 + 0.45 * abs(math.cos(2.5 * a))
    if d < petal:
        k = d / petal
        r, g, b = 250 - 20 * k, 170 + 60 * k, 200 + 20 * k
    if d < 0.12:
        r, g, b = 250, 220, 80
    return clamp(r), clamp(g), clamp(b)


def rgb24_rows(w, h, f):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            r, g, b = f(x, y, w, h)
            row += bytes((b, g, r))
        rows.append(bytes(row))
    return rows


def quantise(w, h, f):
    """An 8-bit picture with a 6x7x6 colour cube of its own."""
    palette = [(r * 51, g * 42, b * 51) for r in range(6) for g in range(7) for b in range(6)]
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            r, g, b = f(x, y, w, h)
            row.append((round(r / 51) * 7 + round(g / 42.5)) * 6 + round(b / 51))
        rows.append(bytes(row))
    return palette, rows


def run_at(row, i):
    """How many values from i on are the same, at most 255."""
    run = 1
    while i + run < len(row) and run < 255 and row[i + run] == row[i]:
        run += 1
    return run


def rle8(rows):
    out = bytearray()
    for row in reversed(rows):
        i = 0
        while i < len(row):
            run = run_at(row, i)
            if run >= 3 or len(row) - i < 3:
                out += bytes((run, row[i]))
                i += run
                continue
            j = i
            while j < len(row) and j - i < 255 and not (j + 2 < len(row) and row[j] == row[j + 1] == row[j + 2]):
                j += 1
            lit = row[i:j]
            if len(lit) < 3:
                for v in lit:
                    out += bytes((1, v))
            else:
                out += bytes((0, len(lit))) + lit + (b"\0" if len(lit) % 2 else b"")
            i = j
        out += b"\0\0"
    out[-2:] = b"\0\1"
    return bytes(out)


def rle4(rows):
    """Encoded runs of one or two alternating colours; rows of nibbles."""
    out = bytearray()
    for row in reversed(rows):
        i = 0
        while i < len(row):
            run = run_at(row, i)
            out += bytes((run, (row[i] << 4) | row[i]))
            i += run
        out += b"\0\0"
    out[-2:] = b"\0\1"
    return bytes(out)


def stripes_drawing(w, h):
    """A flat drawing in sixteen colours: hills, a sun and a house."""
    palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
               (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
               (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            c = 14  # sky
            if math.hypot(x - w * 0.8, y - h * 0.2) < h * 0.1:
                c = 11
            hill = h * 0.6 + math.sin(x / w * 6.3) * h * 0.08
            if y > hill:
                c = 10 if y < hill + h * 0.05 else 2
            if w * 0.2 < x < w * 0.4 and h * 0.45 < y < h * 0.7:
                c = 15 if not (w * 0.27 < x < w * 0.33 and y > h * 0.58) else 1
            if w * 0.18 < x < w * 0.42 and h * 0.35 < y <= h * 0.45 and abs(x - w * 0.3) < (y - h * 0.35) * 1.4:
                c = 9
            row.append(c)
        rows.append(row)
    return palette, rows


def flat_big(w, h):
    """A large flat drawing: bands of colour with a circle, mostly long runs."""
    palette = [(20 + i * 9, 40 + i * 5, 120 + i * 4) for i in range(24)] + [(255, 240, 200), (250, 120, 150)]
    rows = []
    for y in range(h):
        band = min(23, y * 24 // h)
        row = bytearray([band]) * w
        cx, cy, rad = w * 0.5, h * 0.5, h * 0.3
        dy = y - cy
        if abs(dy) < rad:
            half = int(math.sqrt(rad * rad - dy * dy))
            for x in range(int(cx - half), int(cx + half)):
                row[x] = 24 if (x // 40 + y // 40) % 2 else 25
        rows.append(bytes(row))
    return palette, rows


def ppm(path, w, h, f, alpha=None):
    """A picture as a PPM (or, with alpha(x, y, w, h), a PAM) for convert to encode."""
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            row += bytes(f(x, y, w, h))
            if alpha:
                row.append(alpha(x, y, w, h))
        rows.append(bytes(row))
    write_pnm(path, w, h, rows, alpha is not None)


def round_petal_alpha(x, y, w, h):
    """Opaque inside an ellipse, transparent outside it, with a soft edge."""
    d = math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
    return clamp((1.0 - d) * 40 * 255)


def photos(pictures):
    """HARBOUR.JPG, stored a quarter turn anticlockwise with EXIF orientation 6
    (shown turned back upright); NIGHT.JPG, 8192 x 5120, larger than any
    screen; GARDEN.PNG, transparent round its petals; LEAVES.WEBP."""
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "harbour.ppm")
        ppm(source, 1440, 1080, sunset)
        sideways = os.path.join(tmp, "harbour.jpg")
        subprocess.run(["convert", source, "-rotate", "270", "-strip", "-quality", "88", sideways], check=True)
        with open(sideways, "rb") as f, open(os.path.join(pictures, "HARBOUR.JPG"), "wb") as g:
            g.write(jpeg_with_exif(f.read(), 6))
        subprocess.run(["convert", "-size", "8192x5120", "gradient:#0a1030-#304880", "-fill", "#fff4d0",
                        "-draw", "circle 5600,1700 5600,2350", "-fill", "#101820",
                        "-draw", "polygon 0,5120 0,3900 1800,3300 3600,3800 5400,3200 8192,3700 8192,5120",
                        "-strip", "-quality", "85", os.path.join(pictures, "NIGHT.JPG")], check=True)
        source = os.path.join(tmp, "garden.pam")
        ppm(source, 800, 600, petals, round_petal_alpha)
        subprocess.run(["convert", source, "-strip", os.path.join(pictures, "GARDEN.PNG")], check=True)
        source = os.path.join(tmp, "leaves.ppm")
        ppm(source, 960, 640, petals)
        png = os.path.join(tmp, "leaves.png")
        subprocess.run(["convert", source, png], check=True)
        subprocess.run(["cwebp", "-quiet", "-q", "80", png, "-o", os.path.join(pictures, "LEAVES.WEBP")], check=True)


def waltz(path, seconds=8, rate=22050):
    """A little waltz in 3/4: a bass note and a two-note chord each bar, a melody over it."""
    notes = {"C4": 261.63, "D4": 293.66, "E4": 329.63, "F4": 349.23, "G4": 392.0, "A4": 440.0, "B4": 493.88,
             "C5": 523.25, "D5": 587.33, "E5": 659.25, "G3": 196.0, "C3": 130.81, "F3": 174.61}
    melody = ["E5", "D5", "C5", "G4", "A4", "B4", "C5", "E5", "D5", "C5", "B4", "C5"]
    bass = ["C3", "G3", "F3", "G3"]
    beat = seconds / len(melody)
    samples = bytearray()
    for n in range(int(seconds * rate)):
        t = n / rate
        i = int(t / beat)
        tb = t - i * beat
        env = math.exp(-3.0 * tb)
        v = 0.35 * env * math.sin(2 * math.pi * notes[melody[i % len(melody)]] * t)
        bar = int(t / (beat * 3))
        tbar = t - bar * beat * 3
        v += 0.25 * math.exp(-2.0 * tbar) * math.sin(2 * math.pi * notes[bass[bar % len(bass)]] * t)
        samples.append(clamp(128 + 100 * v))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(samples), b"WAVE", b"fmt ", 16, 1, 1, rate, rate,
                         1, 8, b"data", len(samples))
    with open(path, "wb") as f:
        f.write(header + samples)


def main():
    pictures = os.path.join(ROOT, "PICTURES")
    music = os.path.join(ROOT, "MUSIC")
    windows = os.path.join(ROOT, "windows")
    for d in (pictures, music, windows):
        os.makedirs(d, exist_ok=True)

    bmp(os.path.join(pictures, "SUNSET.BMP"), 640, 480, 24, rgb24_rows(640, 480, sunset))
    palette, rows = quantise(600, 420, petals)
    bmp(os.path.join(pictures, "PETALS.BMP"), 600, 420, 8, rows, palette)
    palette, rows = quantise(320, 240, sunset)
    bmp(os.path.join(pictures, "EVENING.RLE"), 320, 240, 8, None, palette, compression=1, data=rle8(rows))
    palette, rows = stripes_drawing(512, 384)
    bmp(os.path.join(pictures, "HOUSE.RLE"), 512, 384, 4, None, palette, compression=2, data=rle4(rows))
    bmp(os.path.join(pictures, "BLOSSOM.DIB"), 320, 200, 24, rgb24_rows(320, 200, petals))
    palette, rows = flat_big(2400, 1500)
    bmp(os.path.join(pictures, "MOON.BMP"), 2400, 1500, 8, None, palette, compression=1, data=rle8(rows))
    photos(pictures)
    waltz(os.path.join(music, "WALTZ.WAV"))

    ini = "\r\n".join([
        "; The demo's settings. petal reads and writes the section below.",
        "[Screen Saver.ペタリナ]",
        "待ち時間=0",
        "切替色が黒=1",
        "PWProtected=0",
        "総数=10",
        "組み合わせ1=D:\\PICTURES\\SUNSET.BMP,ブラインドワイプ",
        "組み合わせ2=D:\\PICTURES\\PETALS.BMP,ウィンクワイプ",
        "組み合わせ3=D:\\PICTURES\\EVENING.RLE,階段状ワイプ",
        "組み合わせ4=D:\\PICTURES\\HOUSE.RLE,スクロール",
        "組み合わせ5=D:\\PICTURES\\BLOSSOM.DIB,スタンダード",
        "組み合わせ6=D:\\PICTURES\\MOON.BMP,ブラインドワイプ",
        "組み合わせ7=D:\\PICTURES\\HARBOUR.JPG,ウィンクワイプ",
        "組み合わせ8=D:\\PICTURES\\NIGHT.JPG,階段状ワイプ",
        "組み合わせ9=D:\\PICTURES\\GARDEN.PNG,スクロール",
        "組み合わせ10=D:\\PICTURES\\LEAVES.WEBP,スタンダード",
        "おまかせモード=0",
        "曲数=1",
        "曲1=D:\\MUSIC\\WALTZ.WAV,花のワルツ",
        "ＢＧＭセレクト=1",
        "音量=3",
        "ランダム表示=0",
        "",
    ])
    with open(os.path.join(windows, "CONTROL.INI"), "wb") as f:
        f.write(ini.encode("cp932"))


if __name__ == "__main__":
    sys.exit(main())
