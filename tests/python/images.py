"""Just enough of PNG (indexed) and BMP (4-bit) to read the pictures back:
each gives the palette as 0xRRGGBB ints and the pixels' indexes, top row
first."""
import struct
import zlib

import numpy as np


def _unfilter(rows, stride):
    out = np.zeros((len(rows), stride), dtype=np.int32)
    for y, (kind, line) in enumerate(rows):
        up = out[y - 1] if y else np.zeros(stride, dtype=np.int32)
        cur = out[y]
        if kind in (0, 2):  # no byte depends on its left neighbour: a whole row at once
            cur[:] = (line + (up if kind == 2 else 0)) & 0xFF
            continue
        for x in range(stride):
            a = int(cur[x - 1]) if x else 0
            b = int(up[x])
            c = int(up[x - 1]) if x else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = a
            elif kind == 2:
                pred = b
            elif kind == 3:
                pred = (a + b) // 2
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
            else:
                raise ValueError(f"filter type {kind}")
            cur[x] = (line[x] + pred) & 0xFF
    return out.astype(np.uint8)


def read_png(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            assert colour_type == 3, "not an indexed PNG"
        elif kind == b"PLTE":
            palette = [r << 16 | g << 8 | b for r, g, b in zip(body[0::3], body[1::3], body[2::3])]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows = [(raw[y * (stride + 1)], np.frombuffer(raw, np.uint8, stride, y * (stride + 1) + 1)) for y in range(height)]
    packed = _unfilter(rows, stride)
    bits = np.unpackbits(packed, axis=1).reshape(height, stride * 8 // depth, depth)
    weights = 1 << np.arange(depth - 1, -1, -1)
    return palette, (bits * weights).sum(axis=2)[:, :width]


def read_bmp(data):
    assert data[:2] == b"BM", "not a bitmap"
    offset, = struct.unpack("<I", data[10:14])
    width, height, _, depth = struct.unpack("<iiHH", data[18:30])
    assert depth == 4
    palette = [r << 16 | g << 8 | b for b, g, r, _ in struct.iter_unpack("<4B", data[54:70])]
    stride = (width * 4 + 31) // 32 * 4
    rows = np.frombuffer(data, np.uint8, stride * height, offset).reshape(height, stride)
    nibbles = np.stack([rows >> 4, rows & 15], axis=2).reshape(height, stride * 2)
    return palette, nibbles[::-1, :width]


def read_picture(path):
    data = open(path, "rb").read()
    return read_png(data) if str(path).lower().endswith(".png") else read_bmp(data)
