#!/usr/bin/env python3
"""Writes examples/demo.swf: a teal disc carrying a coral disc and a white
highlight, on a stage whose background colour the engine keys out, so only
the discs show; plus one FSCommand that adds an item to the context menu.

Uses the python3 standard library only:  python3 examples/make_demo_swf.py [out.swf]
"""
import math
import struct
import sys

TWIPS = 20
STAGE = 320                     # pixels, square
BACKGROUND = (0xFF, 0x00, 0xFF)  # keyed out by the engine (key colour "none")
DISCS = [                        # (centre x, centre y, radius in pixels, colour), back to front
    (160, 160, 150, (0x2B, 0x9E, 0x8F)),
    (206, 200, 62, (0xF2, 0x6B, 0x5B)),
    (104, 106, 30, (0xFF, 0xFF, 0xFF)),
]


class Bits:
    """Most-significant-bit-first writer, as SWF bit fields are."""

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

    def align(self):
        if self.count:
            self.put(0, 8 - self.count)
        return bytes(self.out)


def signed_width(*values):
    """Bits a two's-complement field needs to hold every value."""
    width = 1
    for v in values:
        while not (-(1 << (width - 1)) <= v < (1 << (width - 1))):
            width += 1
    return width


def rect(xmin, xmax, ymin, ymax):
    bits = Bits()
    width = signed_width(xmin, xmax, ymin, ymax)
    bits.put(width, 5)
    for v in (xmin, xmax, ymin, ymax):
        bits.signed(v, width)
    return bits.align()


def tag(code, body):
    if len(body) < 63:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 0x3F, len(body)) + body


def disc_shape(shape_id, cx, cy, radius, rgb):
    """DefineShape: a circle of eight quadratic curves, filled with fill style 1
    on the right of its clockwise outline (y grows downwards)."""
    body = struct.pack('<H', shape_id)
    body += rect(cx - radius, cx + radius, cy - radius, cy + radius)
    body += bytes([1, 0x00]) + bytes(rgb)   # one solid fill
    body += bytes([0])                      # no line styles
    bits = Bits()
    bits.put(1, 4)                          # fill index bits
    bits.put(0, 4)                          # line index bits
    # Style change: move to the rightmost point, select fill style 1.
    start = (cx + radius, cy)
    bits.put(0, 1)
    bits.put(0b00101, 5)                    # new styles 0, line 0, fill1 1, fill0 0, move 1
    width = signed_width(*start)
    bits.put(width, 5)
    bits.signed(start[0], width)
    bits.signed(start[1], width)
    bits.put(1, 1)                          # fill style 1
    control_radius = radius / math.cos(math.pi / 8)
    x, y = start
    for k in range(8):
        mid = (k + 0.5) * math.pi / 4
        end = (k + 1) * math.pi / 4
        cx1 = round(cx + control_radius * math.cos(mid))
        cy1 = round(cy + control_radius * math.sin(mid))
        ax = round(cx + radius * math.cos(end))
        ay = round(cy + radius * math.sin(end))
        deltas = (cx1 - x, cy1 - y, ax - cx1, ay - cy1)
        width = max(2, signed_width(*deltas))
        bits.put(1, 1)                      # edge
        bits.put(0, 1)                      # curved
        bits.put(width - 2, 4)
        for d in deltas:
            bits.signed(d, width)
        x, y = ax, ay
    bits.put(0, 6)                          # end of shape
    body += bits.align()
    return tag(2, body)


def place(shape_id, depth):
    """PlaceObject2: a new character at a depth, identity matrix."""
    return tag(26, bytes([0x06]) + struct.pack('<HH', depth, shape_id) + bytes([0x00]))


def fscommand(command, argument):
    """DoAction with one getURL of "FSCommand:" + command."""
    payload = b'FSCommand:' + command.encode() + b'\0' + argument.encode() + b'\0'
    actions = bytes([0x83]) + struct.pack('<H', len(payload)) + payload + bytes([0x00])
    return tag(12, actions)


def movie():
    size = STAGE * TWIPS
    tags = tag(9, bytes(BACKGROUND))
    for index, (x, y, radius, rgb) in enumerate(DISCS, start=1):
        tags += disc_shape(index, x * TWIPS, y * TWIPS, radius * TWIPS, rgb)
        tags += place(index, index)
    tags += fscommand('addmenuitems', 'About this demo')
    tags += tag(1, b'')                     # ShowFrame
    tags += tag(0, b'')                     # End
    header_rest = rect(0, size, 0, size) + struct.pack('<HH', 24 << 8, 1)
    version = 6
    length = 8 + len(header_rest) + len(tags)
    return b'FWS' + bytes([version]) + struct.pack('<I', length) + header_rest + tags


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else __file__.rsplit('/', 1)[0] + '/demo.swf'
    with open(out, 'wb') as f:
        f.write(movie())


if __name__ == '__main__':
    main()
