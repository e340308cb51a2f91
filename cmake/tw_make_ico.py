#!/usr/bin/env python3
"""Build tool: packs PNG pictures into a Windows icon file (.ico).

    tw_make_ico.py [--dib] OUT.ico IN.png...

By default the entries are the PNG images themselves, the form Windows reads since Vista.
With --dib they are unpacked into 32-bit device-independent bitmaps, which the system
shows without starting its image decoders (the program's own pictures, loaded at start).
"""
import struct
import sys
import zlib


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def png_rgba(data):
    """The pixels of an 8-bit RGB or RGBA PNG, not interlaced, as rows of RGBA bytes."""
    width, height = png_size(data)
    depth, colour, _, _, interlace = struct.unpack(">BBBBB", data[24:29])
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise SystemExit("only 8-bit RGB or RGBA pictures, not interlaced")
    packed = b""
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        if kind == b"IDAT":
            packed += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(packed)
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    rows = []
    prior = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = row[x - bpp] if x >= bpp else 0
            b = prior[x]
            c = prior[x - bpp] if x >= bpp else 0
            if kind == 1:
                row[x] = (row[x] + a) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + b) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[x] = (row[x] + pred) & 0xFF
            elif kind != 0:
                raise SystemExit("a PNG row with an unknown filter")
        if bpp == 3:
            rgba = bytearray()
            for x in range(width):
                rgba += row[3 * x:3 * x + 3] + b"\xff"
            rows.append(rgba)
        else:
            rows.append(row)
        prior = row
    return width, height, rows


def dib_entry(data):
    """BITMAPINFOHEADER, BGRA pixels bottom-up, then the 1-bit mask (set where clear)."""
    width, height, rows = png_rgba(data)
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return width, height, header + bytes(pixels) + bytes(mask)


def main():
    args = sys.argv[1:]
    dib = bool(args) and args[0] == "--dib"
    if dib:
        args = args[1:]
    if len(args) < 2:
        raise SystemExit("usage: tw_make_ico.py [--dib] OUT.ico IN.png...")
    images = []
    for path in args[1:]:
        data = open(path, "rb").read()
        if dib:
            images.append(dib_entry(data))
        else:
            w, h = png_size(data)
            images.append((w, h, data))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for w, h, data in images:
        if w > 256 or h > 256:
            raise SystemExit("an icon picture is at most 256 x 256")
        # 0 stands for 256.
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(args[0], "wb") as out:
        out.write(header + entries + b"".join(d for _, _, d in images))


if __name__ == "__main__":
    main()
