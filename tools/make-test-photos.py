#!/usr/bin/env python3
"""Makes the photos the tests show, in tests/data/photos (committed; the
suite needs none of the tools below). Run it again only to change the set.

Needs ImageMagick's convert, cwebp and webpmux (webp), heif-enc
(libheif-examples), avifenc (libavif-bin) and Little CMS (liblcms2-2);
tools/install-deps.sh --photos installs them.

The set:
  quad-N.jpg       N = 1..8: a 64x48 picture of four quadrants (red at the
                   top left, green top right, blue bottom left, white bottom
                   right) stored so that EXIF orientation N shows it upright
  quad-6.png, quad-6.webp   the same with orientation 6, in eXIf and EXIF chunks
  quad.heic, quad.avif      the quadrants at 128x96; quad-irot.avif,
                   quad-imir.avif and quad-irot-imir.avif stored turned or
                   mirrored, upright by the file's own rotation and mirroring
  quad-progressive.jpg, quad-cmyk.jpg, quad-grey.png, quad-16bit.png,
  quad-palette.png (the white quadrant transparent), quad-interlaced.png,
  quad-lossy.webp, quad-lossless.webp
  quad-p3.jpg      the quadrants in Display P3, with that profile embedded
  detail.{jpg,png,webp}   320x240: gradients and one-pixel stripes, for the
                   comparison with a reference shrink
  detail-cut.{jpg,png,webp}  the first half of each file
  detail-corrupt.{jpg,png}   bytes overwritten in the middle of the pixels
  unreadable.jpg   a JPEG start followed by noise
  bomb.png, bomb.jpg   headers that promise 60000 x 60000 pixels
"""
import ctypes
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

from photo_files import exif, jpeg_with_exif, png_chunk, png_with_exif, write_pnm

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "photos")

RED, GREEN, BLUE, WHITE = (220, 30, 30), (30, 200, 30), (30, 30, 220), (240, 240, 240)


def quad(w, h, alpha=False):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            c = (RED if x < w // 2 else GREEN) if y < h // 2 else (BLUE if x < w // 2 else WHITE)
            row += bytes(c)
            if alpha:
                row.append(0 if c == WHITE else 255)
        rows.append(bytes(row))
    return rows


def detail(w, h):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            if x >= w // 2 and y >= h // 2:
                v = 255 if (x + y // 8) % 2 else 0  # one-pixel stripes
                c = (v, v, v)
            else:
                c = (x * 255 // w, y * 255 // h, (x + y) * 255 // (w + h))
            row += bytes(c)
        rows.append(bytes(row))
    return rows


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def rotated(tmp, src, orientation):
    """The file that EXIF orientation N turns back into src."""
    undo = {1: [], 2: ["-flop"], 3: ["-rotate", "180"], 4: ["-flip"], 5: ["-transpose"],
            6: ["-rotate", "270"], 7: ["-transverse"], 8: ["-rotate", "90"]}[orientation]
    out = os.path.join(tmp, "stored-%d.ppm" % orientation)
    run("convert", src, *undo, out)
    return out


def profiles(tmp):
    """sRGB and Display P3 (P3 primaries, D65, the sRGB curve), made by Little CMS."""
    lcms = ctypes.CDLL("liblcms2.so.2")

    class xyY(ctypes.Structure):
        _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]

    lcms.cmsBuildParametricToneCurve.restype = ctypes.c_void_p
    lcms.cmsBuildParametricToneCurve.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_double)]
    lcms.cmsCreateRGBProfile.restype = ctypes.c_void_p
    lcms.cmsCreateRGBProfile.argtypes = [ctypes.POINTER(xyY), ctypes.POINTER(xyY * 3), ctypes.POINTER(ctypes.c_void_p * 3)]
    lcms.cmsCreate_sRGBProfile.restype = ctypes.c_void_p
    lcms.cmsSaveProfileToFile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    params = (ctypes.c_double * 5)(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045)
    curve = lcms.cmsBuildParametricToneCurve(None, 4, params)
    white = xyY(0.3127, 0.3290, 1.0)
    primaries = (xyY * 3)(xyY(0.680, 0.320, 1.0), xyY(0.265, 0.690, 1.0), xyY(0.150, 0.060, 1.0))
    curves = (ctypes.c_void_p * 3)(curve, curve, curve)
    p3 = lcms.cmsCreateRGBProfile(ctypes.byref(white), ctypes.byref(primaries), ctypes.byref(curves))
    srgb = lcms.cmsCreate_sRGBProfile()
    paths = os.path.join(tmp, "srgb.icc"), os.path.join(tmp, "p3.icc")
    lcms.cmsSaveProfileToFile(srgb, paths[0].encode())
    lcms.cmsSaveProfileToFile(p3, paths[1].encode())
    return paths


def main():
    os.makedirs(OUT, exist_ok=True)
    random.seed(22)
    with tempfile.TemporaryDirectory() as tmp:
        out = lambda name: os.path.join(OUT, name)
        q = os.path.join(tmp, "quad.ppm")
        write_pnm(q, 64, 48, quad(64, 48))
        qa = os.path.join(tmp, "quad.pam")
        write_pnm(qa, 64, 48, quad(64, 48, alpha=True), alpha=True)
        big = os.path.join(tmp, "quad-big.ppm")
        write_pnm(big, 128, 96, quad(128, 96))

        plain = os.path.join(tmp, "plain.jpg")
        for n in range(1, 9):
            run("convert", rotated(tmp, q, n), "-strip", "-quality", "90", plain)
            with open(plain, "rb") as f, open(out("quad-%d.jpg" % n), "wb") as g:
                g.write(jpeg_with_exif(f.read(), n))
        stored6 = rotated(tmp, q, 6)
        run("convert", stored6, "-strip", os.path.join(tmp, "s6.png"))
        with open(os.path.join(tmp, "s6.png"), "rb") as f, open(out("quad-6.png"), "wb") as g:
            g.write(png_with_exif(f.read(), 6))
        with open(os.path.join(tmp, "exif6"), "wb") as f:
            f.write(exif(6))
        run("convert", stored6, os.path.join(tmp, "s6.png"))
        run("cwebp", "-quiet", "-q", "90", os.path.join(tmp, "s6.png"), "-o", os.path.join(tmp, "s6.webp"))
        run("webpmux", "-set", "exif", os.path.join(tmp, "exif6"), os.path.join(tmp, "s6.webp"), "-o", out("quad-6.webp"))

        bigpng = os.path.join(tmp, "big.png")
        run("convert", big, "PNG24:" + bigpng)
        run("heif-enc", "-q", "80", bigpng, "-o", out("quad.heic"))
        run("avifenc", "--min", "10", "--max", "20", bigpng, out("quad.avif"))
        # irot 1 turns the picture a quarter anticlockwise when shown, so it is stored a quarter clockwise.
        run("convert", big, "-rotate", "90", "PNG24:" + os.path.join(tmp, "big-cw.png"))
        run("avifenc", "--min", "10", "--max", "20", "--irot", "1", os.path.join(tmp, "big-cw.png"), out("quad-irot.avif"))
        # imir 1 exchanges left and right; irot 1 then imir 0 turns a quarter
        # anticlockwise, then exchanges top and bottom.
        run("convert", big, "-flop", "PNG24:" + os.path.join(tmp, "big-flop.png"))
        run("avifenc", "--min", "10", "--max", "20", "--imir", "1", os.path.join(tmp, "big-flop.png"), out("quad-imir.avif"))
        run("convert", big, "-flip", "-rotate", "90", "PNG24:" + os.path.join(tmp, "big-flip-cw.png"))
        run("avifenc", "--min", "10", "--max", "20", "--irot", "1", "--imir", "0", os.path.join(tmp, "big-flip-cw.png"),
            out("quad-irot-imir.avif"))

        run("convert", q, "-strip", "-interlace", "JPEG", "-quality", "90", out("quad-progressive.jpg"))
        run("convert", q, "-strip", "-colorspace", "CMYK", "-quality", "90", out("quad-cmyk.jpg"))
        run("convert", q, "-strip", "-colorspace", "Gray", "-define", "png:color-type=0", out("quad-grey.png"))
        run("convert", q, "-strip", "-depth", "16", "PNG48:" + out("quad-16bit.png"))
        run("convert", qa, "-strip", "PNG8:" + out("quad-palette.png"))
        run("convert", q, "-strip", "-interlace", "PNG", out("quad-interlaced.png"))
        qpng = os.path.join(tmp, "quad.png")
        run("convert", q, qpng)
        run("cwebp", "-quiet", "-q", "80", qpng, "-o", out("quad-lossy.webp"))
        run("cwebp", "-quiet", "-lossless", qpng, "-o", out("quad-lossless.webp"))
        srgb, p3 = profiles(tmp)
        run("convert", q, "-strip", "-profile", srgb, "-profile", p3, "-quality", "95", out("quad-p3.jpg"))

        d = os.path.join(tmp, "detail.ppm")
        write_pnm(d, 320, 240, detail(320, 240))
        run("convert", d, "-strip", "-quality", "95", "-sampling-factor", "1x1", out("detail.jpg"))
        run("convert", d, "-strip", out("detail.png"))
        run("convert", d, os.path.join(tmp, "detail.png"))
        run("cwebp", "-quiet", "-lossless", os.path.join(tmp, "detail.png"), "-o", out("detail.webp"))
        for ext in ("jpg", "png", "webp"):
            with open(out("detail." + ext), "rb") as f:
                data = f.read()
            with open(out("detail-cut." + ext), "wb") as f:
                f.write(data[: len(data) // 2])
            if ext != "webp":
                broken = bytearray(data)
                middle = len(data) // 2
                for i in range(middle, middle + 64):
                    broken[i] = random.randrange(256)
                with open(out("detail-corrupt." + ext), "wb") as f:
                    f.write(bytes(broken))
        with open(out("unreadable.jpg"), "wb") as f:
            f.write(b"\xFF\xD8\xFF" + bytes(random.randrange(256) for _ in range(200)))

        # Headers that promise 60000 x 60000 pixels: an IHDR of that size,
        # and a small JPEG whose frame header says so.
        ihdr = struct.pack(">IIBBBBB", 60000, 60000, 8, 2, 0, 0, 0)
        with open(out("bomb.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(b"\0" * 64)) +
                    png_chunk(b"IEND", b""))
        with open(plain, "rb") as f:
            jpeg = bytearray(f.read())
        sof = jpeg.index(b"\xFF\xC0")
        jpeg[sof + 5:sof + 9] = struct.pack(">HH", 60000, 60000)
        with open(out("bomb.jpg"), "wb") as f:
            f.write(bytes(jpeg))
    total = sum(os.path.getsize(os.path.join(OUT, n)) for n in os.listdir(OUT))
    print("%d files, %d bytes in %s" % (len(os.listdir(OUT)), total, OUT))


if __name__ == "__main__":
    sys.exit(main())
