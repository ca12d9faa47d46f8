#!/usr/bin/env python3
"""Writes a movie that sets variables and raises FSCommands on given frames.

  window_movie.py OUT [--size W H] [--frames N] [--loop-from F] ACTION...

Each ACTION is FRAME:set:NAME=VALUE (a movie variable) or
FRAME:fs:COMMAND=ARGUMENTS (a getURL "FSCommand:COMMAND" with ARGUMENTS as
its target); a frame's actions run in the order given. The movie has N
frames (at least the last one named) at 12 frames a second; after the last
it goes back to frame F and plays on, or stops without --loop-from. The
stage is one opaque rectangle, so a shaped window shows all of it."""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, action_fscommand, frame_header, place, rect, rect_shape, swf_file, tag  # noqa: E402


def push_strings(*texts):
    body = b''.join(b'\x00' + t.encode('latin-1') + b'\x00' for t in texts)
    return b'\x96' + struct.pack('<H', len(body)) + body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--size', nargs=2, type=int, default=[200, 150])
    parser.add_argument('--frames', type=int, default=1)
    parser.add_argument('--loop-from', type=int, default=0)
    parser.add_argument('actions', nargs='*')
    args = parser.parse_intermixed_args()

    per_frame = {}
    for item in args.actions:
        frame, kind, rest = item.split(':', 2)
        name, _, value = rest.partition('=')
        if kind == 'set':
            code = push_strings(name, value) + b'\x1d'
        elif kind == 'fs':
            code = action_fscommand(name, value, 'latin-1')
        else:
            raise SystemExit('unknown action kind ' + kind)
        per_frame.setdefault(int(frame), b'')
        per_frame[int(frame)] += code
    frames = max([args.frames] + list(per_frame))

    width, height = args.size
    # A shaped window shows only what the movie draws: one opaque rectangle over the whole stage.
    tags = tag(9, bytes([0x20, 0x40, 0xC0]))
    tags += rect_shape(1, 0, 0, width * 20, height * 20, (0xC0, 0x40, 0x20)) + place(1, 1, matrix=False)
    for frame in range(1, frames + 1):
        code = per_frame.get(frame, b'')
        if frame == frames:
            if args.loop_from:
                code += b'\x81\x02\x00' + struct.pack('<H', args.loop_from - 1) + b'\x06'
            else:
                code += b'\x07'
        if code:
            tags += tag(12, code + b'\x00')
        tags += SHOW_FRAME
    tags += END
    stage = rect(0, width * 20, 0, height * 20)
    with open(args.out, 'wb') as out:
        out.write(swf_file(frame_header(stage, 12, frames) + tags, version=6))


if __name__ == '__main__':
    main()
