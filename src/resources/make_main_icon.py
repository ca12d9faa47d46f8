#!/usr/bin/env python3
"""Writes main.ico: the program's icon "MAINICON" (32 x 32 and 16 x 16, 32-bit
with alpha): a blue disc with a white play triangle. Run it again after
changing the drawing; the .ico beside it is what the engine embeds."""
import os
import struct


def pixels(size):
    rows = []
    centre = (size - 1) / 2
    radius = size / 2 - 0.5
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - centre, y - centre
            inside = dx * dx + dy * dy <= radius * radius
            # The triangle points right: from a third of the width to its two thirds.
            tx = (x - size * 0.36) / (size * 0.36)
            triangle = 0 <= tx <= 1 and abs(dy) <= (1 - tx) * size * 0.26
            if not inside:
                row.append((0, 0, 0, 0))
            elif triangle:
                row.append((255, 255, 255, 255))
            else:
                shade = int(200 - 90 * (y / size))
                row.append((30, 90, shade, 255))
        rows.append(row)
    return rows


def image(size):
    # A DIB of twice the height (colour then mask), rows bottom-up, BGRA.
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((b, g, r, a)) for row in reversed(pixels(size)) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b'\0' * (mask_row * size)
    return header + colour + mask


def icon_file(sizes):
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


if __name__ == '__main__':
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'main.ico')
    with open(path, 'wb') as f:
        f.write(icon_file([32, 16]))
