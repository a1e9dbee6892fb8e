#!/usr/bin/env python3
"""Writes the hand-made bad pictures of malformed/: each one must be refused as a whole."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "malformed")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, idat=True):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    if idat:
        out += chunk(b"IDAT", zlib.compress(b"\0" * 16))
    return out + chunk(b"IEND", b"")


def bmp(width, height, offset=54, data=b""):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, offset) + info + data


def gif_code_size(size):
    return (b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
            + b"," + struct.pack("<HHHHB", 0, 0, 2, 2, 0) + bytes([size]) + b"\x02\x4c\x01\0;")


def tiff(width, height):
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 4, 1, height), (279, 4, 1, 1)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
        ifd += struct.pack("<HHI", tag, kind, count) + packed
    return b"II*\0" + struct.pack("<I", 8) + ifd + b"\0\0\0\0"


def pcx(xmin, ymin, xmax, ymax, bytes_per_line):
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, xmin, ymin, xmax, ymax, 72, 72)
    head += b"\0" * 48 + struct.pack("<BBHH", 0, 1, bytes_per_line, 1) + b"\0" * 58
    return head + b"\x00" * 16


def tga_colour_map(length):
    return struct.pack("<BBBHHBHHHHBB", 0, 1, 1, 0, length, 24, 0, 0, 4, 4, 8, 0) + b"\0" * 32


def ico_sizes():
    # One entry whose picture lies past the end of the file.
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, 1064, 0x7FFF0000)


FILES = {
    "png_size_past_limits.png": png(0x7FFFFFFF, 0x7FFFFFFF),
    "png_zero_width.png": png(0, 4),
    "bmp_size_past_limits.bmp": bmp(1 << 20, 1 << 20),
    "bmp_pixels_past_the_end.bmp": bmp(4, 4, offset=0x7FFF0000),
    "gif_code_size_too_large.gif": gif_code_size(13),
    "tif_zero_width.tif": tiff(0, 4),
    "tif_size_past_limits.tif": tiff(0x7FFFFFFF, 0x7FFFFFFF),
    "pcx_window_upside_down.pcx": pcx(10, 10, 2, 2, 4),
    "tga_colour_map_past_the_end.tga": tga_colour_map(65535),
    "jpg_no_frame.jpg": b"\xff\xd8\xff\xd9",
    "ico_picture_past_the_end.ico": ico_sizes(),
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
