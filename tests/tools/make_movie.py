#!/usr/bin/env python3
"""make_movie.py: writes a small test movie for the end-to-end tests.

  make_movie.py OUT [--twips W H] [--version N] [--rate FPS] [--compressed]
                    [--background RRGGBB] [--fscommand COMMAND ARGUMENTS]...

One frame: a SetBackgroundColor tag, a DoAction with each FSCommand as a
getURL action, ShowFrame, End.
"""
import argparse
import struct
import zlib


def bits(fields):
    text = ''.join(format(value, '0%db' % width) for value, width in fields)
    text += '0' * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))


def tag(code, body):
    if len(body) < 63:
        return struct.pack('<H', code << 6 | len(body)) + body
    return struct.pack('<HI', code << 6 | 63, len(body)) + body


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
    nbits = max(max(width, height).bit_length(), 1)
    body = bits([(nbits, 5), (0, nbits), (width, nbits), (0, nbits), (height, nbits)])
    body += struct.pack('<HH', int(options.rate * 256) & 0xFFFF, 1)
    body += tag(9, bytes.fromhex(options.background))
    if options.fscommand:
        actions = b''
        for command, arguments in options.fscommand:
            payload = b'FSCommand:' + command.encode() + b'\0' + arguments.encode() + b'\0'
            actions += struct.pack('<BH', 0x83, len(payload)) + payload
        body += tag(12, actions + b'\0')
    body += tag(1, b'') + tag(0, b'')
    length = len(body) + 8
    signature = b'CWS' if options.compressed else b'FWS'
    stored = zlib.compress(body) if options.compressed else body
    with open(options.out, 'wb') as out:
        out.write(signature + bytes([options.version]) + struct.pack('<I', length) + stored)


if __name__ == '__main__':
    main()
