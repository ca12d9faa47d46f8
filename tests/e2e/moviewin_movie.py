#!/usr/bin/env python3
"""Writes the small movies the movie-window end-to-end tests play.

  moviewin_movie.py OUT --size W H [--version V] [--background RRGGBB]
                        [--rect X Y W H RRGGBB]... [--padding BYTES] [--compressed]

--padding appends one tag the player does not know (code 777) holding that
many bytes, so a test can make a movie of any size that still plays;
--compressed writes it zlib-packed (CWS)."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, frame_header, place, rect, rect_shape, swf_file, tag  # noqa: E402


def pixel_rect_shape(shape_id, x, y, w, h, rgb):
    return rect_shape(shape_id, x * 20, y * 20, (x + w) * 20, (y + h) * 20, rgb)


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
    parser.add_argument('--compressed', action='store_true')
    args = parser.parse_args()

    tags = tag(9, bytes(colour(args.background)))
    for index, (x, y, w, h, rgb) in enumerate(args.rect, start=1):
        tags += pixel_rect_shape(index, int(x), int(y), int(w), int(h), colour(rgb))
        tags += place(index, index, matrix=False)
    if args.padding:
        tags += tag(777, bytes(args.padding))
    tags += SHOW_FRAME + END
    width, height = args.size
    stage = rect(0, width * 20, 0, height * 20)
    with open(args.out, 'wb') as out:
        out.write(swf_file(frame_header(stage, 12, 1) + tags, version=args.version, compressed=args.compressed))


if __name__ == '__main__':
    main()
