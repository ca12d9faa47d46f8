#!/usr/bin/env python3
"""Writes engine.ico, the engine's own icon (MAINICON): a blue disc with a
white chevron, as 16, 32 and 48 pixel 32-bit images. Packed programs may
replace it with the author's icon."""
import math
import struct
import sys


def image(size):
    rows = []
    for y in range(size):
        row = b""
        for x in range(size):
            cx, cy = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
            r = math.hypot(cx, cy)
            alpha = max(0.0, min(1.0, (0.47 - r) * size))
            # The chevron: two strokes meeting at the bottom centre.
            u = abs(cx)
            stroke = abs((0.25 - cy) - 2.2 * u * 0.5 - 0.02) < 0.07 and -0.22 < cy < 0.25
            if stroke:
                bgr = (255, 255, 255)
            else:
                shade = 0.75 + 0.25 * (0.5 - cy)
                bgr = (int(200 * shade), int(110 * shade), int(30 * shade))
            row += bytes(bgr) + bytes([int(alpha * 255)])
        rows.append(row)
    pixels = b"".join(reversed(rows))  # bottom-up
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # alpha decides; the AND mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main(path):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "engine.ico")
