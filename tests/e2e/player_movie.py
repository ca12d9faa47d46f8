#!/usr/bin/env python3
"""Writes the movies of the player-call interception end-to-end tests.

  player_movie.py OUT [--sound] FRAME...

Each FRAME is one frame's steps, separated by ";":
  load URL          loadVariables(URL) into _level0
  report NAME       FSCommand "got" with the value of the variable NAME
  fs COMMAND ARGS   FSCommand COMMAND with ARGS (the rest of the step)
  sound             starts the movie's sound (--sound defines it)
  goto FRAME        plays on from FRAME (counting from 1)
The movie plays at 12 frames a second and stops on its last frame unless
that frame goes elsewhere."""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'swf'))
from swfgen import END, SHOW_FRAME, action_fscommand, frame_header, rect, swf_file, tag  # noqa: E402

SOUND_ID = 1


def push_strings(*texts):
    body = b''.join(b'\x00' + text.encode('latin-1') + b'\0' for text in texts)
    return b'\x96' + struct.pack('<H', len(body)) + body


def get_url2(flags):
    return b'\x9a' + struct.pack('<H', 1) + bytes([flags])


def step_actions(step):
    word, _, rest = step.strip().partition(' ')
    if word == 'load':
        # As authoring tools write it: load-variables is the high bit.
        return push_strings(rest, '_level0') + get_url2(0x80)
    if word == 'report':
        return push_strings('FSCommand:got', rest) + b'\x1c' + get_url2(0x00)
    if word == 'goto':
        return b'\x81' + struct.pack('<HH', 2, int(rest) - 1) + b'\x06'
    if word == 'fs':
        command, _, arguments = rest.partition(' ')
        return action_fscommand(command, arguments, encoding='latin-1')
    raise SystemExit('unknown step: ' + step)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--sound', action='store_true')
    parser.add_argument('frames', nargs='+')
    args = parser.parse_args()

    tags = tag(9, bytes([0x20, 0x60, 0xA0]))
    if args.sound:
        # Uncompressed little-endian 16-bit mono at 44 kHz: 441 samples of 1000.
        samples = struct.pack('<h', 1000) * 441
        tags += tag(14, struct.pack('<HBI', SOUND_ID, (3 << 4) | (3 << 2) | (1 << 1), 441) + samples)
    for index, frame in enumerate(args.frames):
        actions = b''
        for step in filter(None, (s.strip() for s in frame.split(';'))):
            if step == 'sound':
                tags += tag(15, struct.pack('<HB', SOUND_ID, 0))
            else:
                actions += step_actions(step)
        if index == len(args.frames) - 1 and 'goto' not in frame:
            actions += b'\x07'  # Stop
        if actions:
            tags += tag(12, actions + b'\0')
        tags += SHOW_FRAME
    tags += END
    stage = rect(0, 200 * 20, 0, 150 * 20)
    with open(args.out, 'wb') as out:
        out.write(swf_file(frame_header(stage, 12, len(args.frames)) + tags, version=6))


if __name__ == '__main__':
    main()
