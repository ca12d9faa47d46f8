#!/usr/bin/env python3
"""Writes examples/plugin/clock.swf: a dark stage with one bar, whose first
frame asks the clock plug-in for the time ("exec", "vcommand:clock show").

Uses the python3 standard library only:  python3 examples/plugin/make_clock_swf.py [out.swf]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, TWIPS, action_fscommand, frame_header, place, rect, rect_shape, swf_file, tag  # noqa: E402

WIDTH, HEIGHT = 240, 80


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'clock.swf')
    body = frame_header(rect(0, WIDTH * TWIPS, 0, HEIGHT * TWIPS), 12, 1)
    body += tag(9, bytes([0x20, 0x24, 0x30]))  # SetBackgroundColor
    body += rect_shape(1, 20 * TWIPS, 30 * TWIPS, 220 * TWIPS, 50 * TWIPS, (0xE0, 0xB0, 0x40))
    body += place(1, 1)
    body += tag(12, action_fscommand('exec', 'vcommand:clock show') + bytes([0x07, 0x00]))  # ... Stop, end
    body += SHOW_FRAME + END
    with open(out, 'wb') as f:
        f.write(swf_file(body))


if __name__ == '__main__':
    main()
