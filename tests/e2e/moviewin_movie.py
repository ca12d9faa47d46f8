#!/usr/bin/env python3
"""Writes the small movies the movie-window end-to-end tests play.

  moviewin_movie.py OUT --size W H [--version V] [--background RRGGBB]
                        [--rect X Y W H RRGGBB]... [--padding BYTES]

--padding appends one tag the player does not know (code 777) holding that
many bytes, so a test can make a movie of any size that still plays."""
import argparse
import struct


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, width):
        for i in range(width - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def signed(self, value, width):
        self.put(value & ((1 << width) - 1), width)

    def flush(self):
        if self.count:
            self.out.append(self.acc << (8 - self.count))
            self.acc = self.count = 0
        return bytes(self.out)


def bits_for(*values):
    return max(abs(v).bit_length() for v in values) + 1


def rect(xmin, xmax, ymin, ymax):
    width = bits_for(xmin, xmax, ymin, ymax)
    bits = Bits()
    bits.put(width, 5)
    for v in (xmin, xmax, ymin, ymax):
        bits.signed(v, width)
    return bits.flush()


def tag(code, body):
    if len(body) < 63:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 63, len(body)) + body


def rect_shape(shape_id, x, y, w, h, rgb):
    left, top, right, bottom = x * 20, y * 20, (x + w) * 20, (y + h) * 20
    body = struct.pack('<H', shape_id) + rect(left, right, top, bottom)
    body += bytes([1, 0x00]) + bytes(rgb) + bytes([0])
    bits = Bits()
    bits.put(1, 4)
    bits.put(0, 4)
    bits.put(0, 1)
    bits.put(0b00011, 5)  # FillStyle0 and MoveTo
    move = bits_for(left, top)
    bits.put(move, 5)
    bits.signed(left, move)
    bits.signed(top, move)
    bits.put(1, 1)
    for dx, dy in ((right - left, 0), (0, bottom - top), (left - right, 0), (0, top - bottom)):
        n = bits_for(dx, dy)
        bits.put(1, 1)
        bits.put(1, 1)
        bits.put(n - 2, 4)
        bits.put(0, 1)
        bits.put(1 if dx == 0 else 0, 1)
        bits.signed(dx if dx else dy, n)
    bits.put(0, 6)
    return tag(2, body + bits.flush())


def colour(text):
    value = int(text, 16)
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--size', nargs=2, type=int, required=True)
    parser.add_argument('--version', type=int, default=6)
    parser.add_argument('--background', default='FFFFFF')
    parser.add_argument('--rect', nargs=5, action='append', default=[])
    parser.add_argument('--padding', type=int, default=0)
    args = parser.parse_args()

    tags = tag(9, bytes(colour(args.background)))
    for index, (x, y, w, h, rgb) in enumerate(args.rect, start=1):
        tags += rect_shape(index, int(x), int(y), int(w), int(h), colour(rgb))
        tags += tag(26, bytes([0x02]) + struct.pack('<HH', index, index))
    if args.padding:
        tags += tag(777, bytes(args.padding))
    tags += tag(1, b'') + tag(0, b'')
    width, height = args.size
    rest = rect(0, width * 20, 0, height * 20) + struct.pack('<HH', 12 << 8, 1) + tags
    with open(args.out, 'wb') as out:
        out.write(b'FWS' + bytes([args.version]) + struct.pack('<I', 8 + len(rest)) + rest)


if __name__ == '__main__':
    main()
