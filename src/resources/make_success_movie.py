#!/usr/bin/env python3
"""Writes success.swf: the small version-6 movie the installation page shows
once the player works (a white stage with a green bar). Run it again after
changing the drawing; the .swf beside it is what the engine embeds."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, frame_header, place, rect, rect_shape, swf_file, tag  # noqa: E402


def movie():
    width, height = 550 * 20, 400 * 20
    tags = tag(9, bytes([0xFF, 0xFF, 0xFF]))
    tags += rect_shape(1, 100 * 20, 170 * 20, 450 * 20, 230 * 20, (0x20, 0xA0, 0x40))
    tags += place(1, 1, matrix=False)
    tags += SHOW_FRAME + END
    return swf_file(frame_header(rect(0, width, 0, height), 12, 1) + tags, version=6)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'success.swf'), 'wb') as out:
        out.write(movie())
