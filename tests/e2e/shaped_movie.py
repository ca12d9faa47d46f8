#!/usr/bin/env python3
"""Writes the movies of the shaped-window end-to-end tests.

  shaped_movie.py OUT [--size W H] [--circle CX CY R RRGGBBAA]...
                  [--rect X Y W H RRGGBBAA]... [--line X1 Y1 X2 Y2 RRGGBB]...
                  [--text X Y TEXT]... [--command FRAME COMMAND ARGUMENTS]...
                  [--background RRGGBB] [--frames N] [--rate FPS]
                  [--bounds-label LABEL XMIN XMAX YMIN YMAX]

Sizes and places are in pixels. The stage has a background colour (black
unless --background RRGGBB; the shaped window leaves it transparent); every
circle, rectangle, line
and text is placed on frame 1 and stays. A --command raises
FSCommand:COMMAND with ARGUMENTS as the first action of that frame
(counting from 1); the last frame stops the movie. --bounds-label adds a
labelled frame after it whose actions set the root's xMin, xMax, yMin and
yMax (a bounds function for "rur.event.spritebound")."""
import argparse
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, TWIPS, Bits, action_fscommand, frame_header, place, swf_file, tag  # noqa: E402
from swfgen import rect as swf_rect  # noqa: E402


def signed_bits(*values):
    return max(max(abs(v) for v in values).bit_length() + 1, 2)


def rect(xmin, xmax, ymin, ymax):
    return swf_rect(xmin, xmax, ymin, ymax, signed_bits)


def rgba(text):
    value = int(text, 16)
    if len(text) == 6:
        return bytes([value >> 16 & 255, value >> 8 & 255, value & 255, 255])
    return bytes([value >> 24 & 255, value >> 16 & 255, value >> 8 & 255, value & 255])


def polygon_shape(shape_id, points, fill=None, line=None, line_width=TWIPS):
    """DefineShape3 of one closed or open path through points (twips)."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    pad = line_width
    body = struct.pack('<H', shape_id) + rect(min(xs) - pad, max(xs) + pad, min(ys) - pad, max(ys) + pad)
    if fill:
        body += bytes([1, 0]) + fill
    else:
        body += bytes([0])
    if line:
        body += bytes([1]) + struct.pack('<H', line_width) + line
    else:
        body += bytes([0])
    fill_bits, line_bits = (1 if fill else 0), (1 if line else 0)
    b = Bits()
    b.put(fill_bits, 4)
    b.put(line_bits, 4)
    # Style change: move to the first point, pick the styles.
    b.put(0, 1)
    b.put(0, 1)
    b.put(1 if line else 0, 1)
    b.put(1 if fill else 0, 1)
    b.put(0, 1)
    b.put(1, 1)
    x0, y0 = points[0]
    n = signed_bits(x0, y0)
    b.put(n, 5)
    b.signed(x0, n)
    b.signed(y0, n)
    if fill:
        b.put(1, fill_bits)
    if line:
        b.put(1, line_bits)
    x, y = x0, y0
    for px, py in points[1:]:
        dx, dy = px - x, py - y
        n = max(signed_bits(dx, dy), 2)
        b.put(1, 1)
        b.put(1, 1)
        b.put(n - 2, 4)
        b.put(1, 1)  # general line
        b.signed(dx, n)
        b.signed(dy, n)
        x, y = px, py
    b.put(0, 6)  # end of shape
    return tag(32, body + b.flush())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--size', nargs=2, type=int, default=[200, 200])
    parser.add_argument('--circle', nargs=4, action='append', default=[])
    parser.add_argument('--rect', nargs=5, action='append', default=[])
    parser.add_argument('--line', nargs=5, action='append', default=[])
    parser.add_argument('--text', nargs=3, action='append', default=[])
    parser.add_argument('--command', nargs=3, action='append', default=[])
    parser.add_argument('--background', default='000000')
    parser.add_argument('--frames', type=int, default=1)
    parser.add_argument('--bounds-label', nargs=5, metavar=('LABEL', 'XMIN', 'XMAX', 'YMIN', 'YMAX'))
    parser.add_argument('--rate', type=float, default=12.0)
    o = parser.parse_args()

    width, height = o.size
    frames = max(o.frames, max([int(c[0]) for c in o.command] or [1]))
    body = frame_header(rect(0, width * TWIPS, 0, height * TWIPS), o.rate, frames + (1 if o.bounds_label else 0))
    body += tag(9, bytes.fromhex(o.background))
    next_id, depth = 1, 1
    for cx, cy, r, colour in o.circle:
        cx, cy, r = float(cx) * TWIPS, float(cy) * TWIPS, float(r) * TWIPS
        points = [(round(cx + r * math.cos(2 * math.pi * i / 64)), round(cy + r * math.sin(2 * math.pi * i / 64)))
                  for i in range(64)]
        body += polygon_shape(next_id, points + [points[0]], fill=rgba(colour)) + place(next_id, depth)
        next_id, depth = next_id + 1, depth + 1
    for x, y, w, h, colour in o.rect:
        x, y, w, h = (int(v) * TWIPS for v in (x, y, w, h))
        points = [(x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y)]
        body += polygon_shape(next_id, points, fill=rgba(colour)) + place(next_id, depth)
        next_id, depth = next_id + 1, depth + 1
    for x1, y1, x2, y2, colour in o.line:
        points = [(round(float(x1) * TWIPS), round(float(y1) * TWIPS)), (round(float(x2) * TWIPS), round(float(y2) * TWIPS))]
        body += polygon_shape(next_id, points, line=rgba(colour)) + place(next_id, depth)
        next_id, depth = next_id + 1, depth + 1
    if o.text:
        font = next_id
        next_id += 1
        body += tag(48, struct.pack('<HBBB', font, 0, 1, 5) + b'Arial' + struct.pack('<HH', 0, 2))
        for x, y, text in o.text:
            x, y = int(x) * TWIPS, int(y) * TWIPS
            edit = struct.pack('<H', next_id) + rect(x, x + 160 * TWIPS, y, y + 30 * TWIPS)
            edit += bytes([0x80 | 0x08 | 0x04 | 0x01, 0]) + struct.pack('<HH', font, 20 * TWIPS)
            edit += bytes([255, 0, 0, 255]) + b'\0' + text.encode('latin-1') + b'\0'
            body += tag(37, edit) + place(next_id, depth)
            next_id, depth = next_id + 1, depth + 1
    for frame in range(1, frames + 1):
        actions = b''.join(action_fscommand(c, a, 'latin-1') for f, c, a in o.command if int(f) == frame)
        if frame == frames:
            actions += b'\x07'  # stop
        if actions:
            body += tag(12, actions + b'\0')
        body += SHOW_FRAME
    if o.bounds_label:
        # A labelled frame after the last one (never played): its actions set
        # the root's xMin, xMax, yMin and yMax, for the bounds function.
        label, *values = o.bounds_label
        body += tag(43, label.encode('latin-1') + b'\0')
        actions = b''
        for name, value in zip(('xMin', 'xMax', 'yMin', 'yMax'), values):
            pushed = b'\0' + name.encode() + b'\0' + b'\0' + value.encode() + b'\0'
            actions += b'\x96' + struct.pack('<H', len(pushed)) + pushed + b'\x1d'
        body += tag(12, actions + b'\0') + SHOW_FRAME
    body += END
    with open(o.out, 'wb') as out:
        out.write(swf_file(body, version=6))


if __name__ == '__main__':
    main()
