#!/usr/bin/env python3
"""Writes examples/demo.swf: a teal disc carrying a coral disc and a white
highlight, each shaded with a radial gradient, a band patterned with a small
bitmap and the product's name as text, on a stage whose background colour
the engine keys out, so only the discs show; plus one FSCommand that adds an
item to the context menu.

Uses the python3 standard library only:  python3 examples/make_demo_swf.py [out.swf]
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'swf'))
from swfgen import (END, SHOW_FRAME, TWIPS, Bits, action_fscommand, bits_lossless, device_font,  # noqa: E402
                    edit_text, frame_header, matrix, place, radial_gradient_fill, rect, rect_shape, swf_file, tag,
                    twos_width)

STAGE = 320                     # pixels, square
BACKGROUND = (0xFF, 0x00, 0xFF)  # keyed out by the engine (key colour "none")
DISCS = [                        # (centre x, centre y, radius in pixels, colour), back to front
    (160, 160, 150, (0x2B, 0x9E, 0x8F)),
    (206, 200, 62, (0xF2, 0x6B, 0x5B)),
    (104, 106, 30, (0xFF, 0xFF, 0xFF)),
]


def lighter(rgb, amount):
    return tuple(min(255, c + int((255 - c) * amount)) for c in rgb)


def darker(rgb, amount):
    return tuple(int(c * (1 - amount)) for c in rgb)


def disc_shape(shape_id, cx, cy, radius, rgb):
    """DefineShape: a circle of eight quadratic curves, filled with fill style 1
    on the right of its clockwise outline (y grows downwards): a radial gradient
    lit from the upper left, light to the colour to a darker rim."""
    body = struct.pack('<H', shape_id)
    body += rect(cx - radius, cx + radius, cy - radius, cy + radius, twos_width)
    light = (cx - radius // 3, cy - radius // 3)
    body += bytes([1]) + radial_gradient_fill(light[0], light[1], radius * 4 // 3,
                                              [(0, lighter(rgb, 0.55)), (150, rgb), (255, darker(rgb, 0.35))])
    body += bytes([0])                      # no line styles
    bits = Bits()
    bits.put(1, 4)                          # fill index bits
    bits.put(0, 4)                          # line index bits
    # Style change: move to the rightmost point, select fill style 1.
    start = (cx + radius, cy)
    bits.put(0, 1)
    bits.put(0b00101, 5)                    # new styles 0, line 0, fill1 1, fill0 0, move 1
    width = twos_width(*start)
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
        width = max(2, twos_width(*deltas))
        bits.put(1, 1)                      # edge
        bits.put(0, 1)                      # curved
        bits.put(width - 2, 4)
        for d in deltas:
            bits.signed(d, width)
        x, y = ax, ay
    bits.put(0, 6)                          # end of shape
    body += bits.flush()
    return tag(2, body)


BAND = (90, 266, 230, 282)  # pixels: left, top, right, bottom, near the big disc's foot
BITMAP_ID, BAND_ID, FONT_ID, TEXT_ID = 10, 11, 12, 13


def band_shape():
    """A rectangle filled with the bitmap repeated, each bitmap pixel 3 pixels wide."""
    left, top, right, bottom = (v * TWIPS for v in BAND)
    fill = bytes([0x42]) + struct.pack('<H', BITMAP_ID) + matrix(3 * TWIPS, 3 * TWIPS, left, top)
    return rect_shape(BAND_ID, left, top, right, bottom, None, fill)


def band_bitmap():
    """6x6 pixels: a diagonal stripe in two tones of sand."""
    rows = []
    for y in range(6):
        rows.append([(0xF4, 0xD3, 0x5E) if (x + y) % 6 < 3 else (0xE0, 0x9F, 0x3E) for x in range(6)])
    return bits_lossless(BITMAP_ID, 6, 6, rows)


def fscommand(command, argument):
    """DoAction with one getURL of "FSCommand:" + command."""
    return tag(12, action_fscommand(command, argument) + bytes([0x00]))


def movie():
    size = STAGE * TWIPS
    tags = tag(9, bytes(BACKGROUND))
    for index, (x, y, radius, rgb) in enumerate(DISCS, start=1):
        tags += disc_shape(index, x * TWIPS, y * TWIPS, radius * TWIPS, rgb)
        tags += place(index, index)
    tags += band_bitmap() + band_shape() + place(BAND_ID, len(DISCS) + 1)
    tags += device_font(FONT_ID, 'Arial')
    tags += edit_text(TEXT_ID, 150 * TWIPS, 40 * TWIPS, 300 * TWIPS, 80 * TWIPS, FONT_ID, 28 * TWIPS,
                      (0xFF, 0xFF, 0xFF, 0xFF), 'Vorlane')
    tags += place(TEXT_ID, len(DISCS) + 2)
    tags += fscommand('addmenuitems', 'About this demo')
    tags += SHOW_FRAME + END
    stage = rect(0, size, 0, size, twos_width)
    return swf_file(frame_header(stage, 24, 1) + tags, version=6)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else __file__.rsplit('/', 1)[0] + '/demo.swf'
    with open(out, 'wb') as f:
        f.write(movie())


if __name__ == '__main__':
    main()
