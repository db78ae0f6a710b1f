"""Helpers for the scripts that make photos: the pictures convert reads,
EXIF orientation blocks and the chunks and markers that carry them."""
import struct
import zlib


def write_pnm(path, w, h, rows, alpha=False):
    """Rows of RGB (or, with alpha, RGBA) bytes as a PPM (a PAM) for convert to encode."""
    with open(path, "wb") as f:
        if alpha:
            f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h))
        else:
            f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(b"".join(rows))


def exif(orientation):
    """A little-endian TIFF structure with one IFD entry: Orientation."""
    return (b"II*\0" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) +
            struct.pack("<I", 0))


def jpeg_with_exif(data, orientation):
    """The JPEG with an APP1 EXIF block right after its start."""
    block = b"Exif\0\0" + exif(orientation)
    return data[:2] + b"\xFF\xE1" + struct.pack(">H", len(block) + 2) + block + data[2:]


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png_with_exif(data, orientation):
    """The PNG with an eXIf chunk right after its IHDR."""
    return data[:33] + png_chunk(b"eXIf", exif(orientation)) + data[33:]
