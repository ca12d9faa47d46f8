#!/usr/bin/env python3
"""Writes a movie that raises FSCommands on the frames given, for the menu
and tray end-to-end tests.

  menus_movie.py OUT [FRAME:COMMAND=ARGUMENTS]...

Each argument becomes a getURL "FSCommand:COMMAND" action with ARGUMENTS as
its target on frame FRAME (1 = the first; 12 frames a second). The movie
stops on its last frame."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, action_fscommand, frame_header, rect, swf_file, tag  # noqa: E402

STOP = b'\x07'


def main():
    out, specs = sys.argv[1], sys.argv[2:]
    frames = {}
    for spec in specs:
        frame, _, command = spec.partition(':')
        name, _, arguments = command.partition('=')
        frames.setdefault(int(frame), []).append((name, arguments))
    last = max(frames, default=1)
    tags = tag(9, bytes((0x20, 0x40, 0x60)))
    for number in range(1, last + 1):
        actions = b''.join(action_fscommand(name, arguments) for name, arguments in frames.get(number, []))
        if number == last:
            actions += STOP
        if actions:
            tags += tag(12, actions + b'\x00')
        tags += SHOW_FRAME
    tags += END
    with open(out, 'wb') as stream:
        stream.write(swf_file(frame_header(rect(0, 200 * 20, 0, 150 * 20), 12, last) + tags))


if __name__ == '__main__':
    main()
