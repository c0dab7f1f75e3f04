#!/usr/bin/env python3
"""Builds tarnex.ico from the rendered logo PNGs.

The Windows icon group holds seven images: 48, 32 and 16 pixels with a
256-colour palette for old shells, and 256, 48, 32 and 16 pixels in 32-bit
colour with alpha. General-purpose converters write every entry at one depth,
so the file is put together here. Formats: ICONDIR/ICONDIRENTRY as in the
Windows SDK documentation of icon resources; the 256-pixel entry is stored
as PNG, the others as BMP DIBs (height doubled, colour rows then AND mask).

Usage: make_ico.py <dir with tarnex-N.png> <output.ico>
"""
import struct
import sys
import zlib


def read_png(path):
    """Decodes a non-interlaced 8-bit RGBA or RGB PNG into rows of RGBA tuples."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA, non-interlaced")
        elif kind == b"IDAT":
            idat += body
    channels = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        ftype, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        px = [tuple(line[x * channels:(x + 1) * channels]) for x in range(width)]
        rows.append([p if channels == 4 else p + (255,) for p in px])
    return width, height, rows, data


def and_mask(rows, width):
    """1 bit per pixel, set where the pixel is transparent; rows bottom-up, 32-bit aligned."""
    out = b""
    row_bytes = ((width + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(row_bytes)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def dib_header(width, height, bpp, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bpp, 0, 0, 0, 0, colours, 0)


def bmp32(width, height, rows):
    pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    return dib_header(width, height, 32, 0) + pixels + and_mask(rows, width)


def median_cut(colours, count):
    """Splits the opaque colours into at most `count` boxes; returns their averages."""
    boxes = [list(colours)]
    while len(boxes) < count:
        best, spread, channel = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for c in range(3):
                values = [p[c] for p in box]
                if max(values) - min(values) > spread:
                    best, spread, channel = i, max(values) - min(values), c
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda p: p[channel])
        half = len(box) // 2
        boxes += [box[:half], box[half:]]
    return [tuple(sum(p[c] for p in box) // len(box) for c in range(3)) for box in boxes]


def bmp8(width, height, rows):
    opaque = [p[:3] for row in rows for p in row if p[3] >= 128]
    palette = median_cut(opaque or [(0, 0, 0)], 255)
    palette.insert(0, (0, 0, 0))  # index 0 sits under the transparent pixels
    cache = {}

    def index(p):
        if p[3] < 128:
            return 0
        key = p[:3]
        if key not in cache:
            cache[key] = min(range(1, len(palette)),
                             key=lambda i: sum((palette[i][c] - key[c]) ** 2 for c in range(3)))
        return cache[key]

    palette += [(0, 0, 0)] * (256 - len(palette))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    row_bytes = ((width + 3) // 4) * 4
    pixels = b""
    for row in reversed(rows):
        line = bytes(index(p) for p in row)
        pixels += line + bytes(row_bytes - len(line))
    return dib_header(width, height, 8, 256) + pal + pixels + and_mask(rows, width)


def main():
    src, out = sys.argv[1], sys.argv[2]
    entries = []  # (size, bpp, payload)
    for size in (48, 32, 16):
        w, h, rows, _ = read_png(f"{src}/tarnex-{size}.png")
        entries.append((size, 8, bmp8(w, h, rows)))
    for size in (256, 48, 32, 16):
        w, h, rows, raw = read_png(f"{src}/tarnex-{size}.png")
        entries.append((size, 32, raw if size == 256 else bmp32(w, h, rows)))
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(head) + 16 * len(entries)
    directory, blobs = b"", b""
    for size, bpp, payload in entries:
        dim = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, bpp, len(payload), offset)
        blobs += payload
        offset += len(payload)
    with open(out, "wb") as f:
        f.write(head + directory + blobs)


if __name__ == "__main__":
    main()
