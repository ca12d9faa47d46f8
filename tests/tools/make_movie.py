#!/usr/bin/env python3
"""make_movie.py: writes a small test movie for the end-to-end tests.

  make_movie.py OUT [--twips W H] [--version N] [--rate FPS] [--compressed]
                    [--background RRGGBB] [--fscommand COMMAND ARGUMENTS]...

One frame: a SetBackgroundColor tag, a DoAction with each FSCommand as a
getURL action, ShowFrame, End.
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, action_fscommand, rect, swf_file, tag  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--twips', nargs=2, type=int, default=[8000, 6000])
    parser.add_argument('--version', type=int, default=6)
    parser.add_argument('--rate', type=float, default=12.0)
    parser.add_argument('--compressed', action='store_true')
    parser.add_argument('--background', default='336699')
    parser.add_argument('--fscommand', nargs=2, action='append', default=[])
    options = parser.parse_args()

    width, height = options.twips
    body = rect(0, width, 0, height)
    body += struct.pack('<HH', int(options.rate * 256) & 0xFFFF, 1)
    body += tag(9, bytes.fromhex(options.background))
    if options.fscommand:
        actions = b''.join(action_fscommand(command, arguments) for command, arguments in options.fscommand)
        body += tag(12, actions + b'\0')
    body += SHOW_FRAME + END
    with open(options.out, 'wb') as out:
        out.write(swf_file(body, version=options.version, compressed=options.compressed))


if __name__ == '__main__':
    main()
