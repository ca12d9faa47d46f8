#!/usr/bin/env python3
"""Writes a small movie whose first frame raises the given FSCommands.

  commands_movie.py OUT [--quit-at FRAME | --every-frame FRAMES [--rate FPS]] COMMAND=ARGUMENTS...

Each COMMAND=ARGUMENTS pair becomes one getURL "FSCommand:COMMAND" action
with ARGUMENTS as its target, in the order given, on the first frame. With
--quit-at the movie plays on (12 frames a second) and raises "quit" on that
frame; with --every-frame each of FRAMES frames raises them all and the
movie loops at --rate frames a second; otherwise it stops on its first frame."""
import argparse
import struct


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def frame_rect(width_twips, height_twips):
    # 5-bit field width, then xmin, xmax, ymin, ymax.
    nbits = max(width_twips.bit_length(), height_twips.bit_length()) + 1
    values = [0, width_twips, 0, height_twips]
    bits = format(nbits, "05b") + "".join(format(v, "0%db" % nbits) for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def get_url(url, target):
    body = url.encode("latin-1") + b"\0" + target.encode("latin-1") + b"\0"
    return b"\x83" + struct.pack("<H", len(body)) + body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--quit-at", type=int, default=0)
    parser.add_argument("--every-frame", type=int, default=0)
    parser.add_argument("--rate", type=float, default=12.0)
    parser.add_argument("commands", nargs="*")
    args = parser.parse_intermixed_args()

    actions = b""
    for pair in args.commands:
        command, _, arguments = pair.partition("=")
        actions += get_url("FSCommand:" + command, arguments)
    stop = b"\x07\x00"  # Stop, end of actions

    tags = tag(9, bytes([0x20, 0x40, 0x60]))  # SetBackgroundColor
    frames = max(args.quit_at, args.every_frame, 1)
    if args.every_frame:
        for _ in range(args.every_frame):
            tags += tag(12, actions + b"\x00") + tag(1, b"")
    elif args.quit_at <= 1:
        tags += tag(12, actions + stop) + tag(1, b"")  # DoAction, ShowFrame
    else:
        tags += tag(12, actions + b"\x00") + tag(1, b"")
        for _ in range(args.quit_at - 2):
            tags += tag(1, b"")
        tags += tag(12, get_url("FSCommand:quit", "") + stop) + tag(1, b"")
    tags += tag(0, b"")

    body = frame_rect(4000, 3000) + struct.pack("<HH", int(args.rate * 256), frames) + tags
    with open(args.out, "wb") as out:
        out.write(b"FWS" + bytes([6]) + struct.pack("<I", 8 + len(body)) + body)


if __name__ == "__main__":
    main()
