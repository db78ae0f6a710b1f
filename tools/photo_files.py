"""Helpers for the scripts that make photos: EXIF orientation blocks and
the chunks and markers that carry them."""
import struct
import zlib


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
