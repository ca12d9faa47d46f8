#!/usr/bin/env python3
"""Writes success.swf: the small version-6 movie the installation page shows
once the player works (a white stage with a green bar). Run it again after
changing the drawing; the .swf beside it is what the engine embeds."""
import os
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
                self.acc = 0
                self.count = 0

    def signed(self, value, width):
        self.put(value & ((1 << width) - 1), width)

    def flush(self):
        if self.count:
            self.out.append(self.acc << (8 - self.count))
            self.acc = 0
            self.count = 0
        return bytes(self.out)


def rect(xmin, xmax, ymin, ymax):
    width = max(v.bit_length() for v in (xmin, xmax, ymin, ymax)) + 1
    bits = Bits()
    bits.put(width, 5)
    for v in (xmin, xmax, ymin, ymax):
        bits.signed(v, width)
    return bits.flush()


def tag(code, body):
    if len(body) < 63:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 63, len(body)) + body


def bar_shape(shape_id, left, top, right, bottom, rgb):
    body = struct.pack('<H', shape_id) + rect(left, right, top, bottom)
    body += bytes([1, 0x00]) + bytes(rgb)  # one solid fill
    body += bytes([0])                      # no line styles
    bits = Bits()
    bits.put(1, 4)  # fill bits
    bits.put(0, 4)  # line bits
    # Style change: move to (left, top) with fill style 1 as FillStyle0.
    bits.put(0, 1)
    bits.put(0b00011, 5)  # StateFillStyle1 | StateMoveTo
    move_bits = max(abs(v).bit_length() for v in (left, top)) + 1
    bits.put(move_bits, 5)
    bits.signed(left, move_bits)
    bits.signed(top, move_bits)
    bits.put(1, 1)  # fill style 1
    for dx, dy in ((right - left, 0), (0, bottom - top), (left - right, 0), (0, top - bottom)):
        nbits = max(abs(dx).bit_length(), abs(dy).bit_length()) + 1
        bits.put(1, 1)  # edge
        bits.put(1, 1)  # straight
        bits.put(nbits - 2, 4)
        if dx and dy:
            bits.put(1, 1)
            bits.signed(dx, nbits)
            bits.signed(dy, nbits)
        else:
            bits.put(0, 1)
            bits.put(1 if dx == 0 else 0, 1)  # vertical line flag
            bits.signed(dx if dx else dy, nbits)
    bits.put(0, 6)  # end of shape
    body += bits.flush()
    return tag(2, body)


def movie():
    width, height = 550 * 20, 400 * 20
    tags = tag(9, bytes([0xFF, 0xFF, 0xFF]))
    tags += bar_shape(1, 100 * 20, 170 * 20, 450 * 20, 230 * 20, (0x20, 0xA0, 0x40))
    tags += tag(26, bytes([0x02]) + struct.pack('<HH', 1, 1))  # place shape 1 at depth 1
    tags += tag(1, b'')
    tags += tag(0, b'')
    rest = rect(0, width, 0, height) + struct.pack('<HH', 12 << 8, 1) + tags
    return b'FWS' + bytes([6]) + struct.pack('<I', 8 + len(rest)) + rest


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'success.swf'), 'wb') as out:
        out.write(movie())
