#!/usr/bin/env python3
"""Helpers of pack_resources.sh, independent of the packer's own code:
  icon OUT.ico             writes a test icon: 16 green, 32 red, 48 blue (bitmaps), 256 yellow (PNG)
  same-icon A.ico B.ico    both icon files hold the same images (sizes and bytes)
  version FILE KEY=VALUE.. the raw version resource holds these strings, and
                           file-version=a.b.c.d / product-version=a.b.c.d in its fixed part
"""
import struct
import sys
import zlib

SIZES = [(16, (0, 255, 0)), (32, (255, 0, 0)), (48, (0, 0, 255))]


def bitmap(size, rgb):
    pixels = bytes([rgb[2], rgb[1], rgb[0], 255]) * (size * size)
    mask = bytes(((size + 31) // 32) * 4 * size)
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0) + pixels + mask


def png(size, rgb):
    raw = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_icon(path):
    images = [(s, bitmap(s, c)) for s, c in SIZES] + [(256, png(256, (255, 255, 0)))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(d for _, d in images)
    open(path, "wb").write(out)


def read_icon(path):
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1, path
    images = []
    for i in range(count):
        w, h, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append((w, h, bits, data[offset:offset + size]))
    return sorted(images)


def check_version(path, expected):
    data = open(path, "rb").read()
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    assert fixed >= 0, "no fixed file info"
    words = struct.unpack_from("<IIII", data, fixed + 8)
    def text(ms, ls):
        return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    found = {"file-version": text(words[0], words[1]), "product-version": text(words[2], words[3])}
    for item in expected:
        key, value = item.split("=", 1)
        if key in found:
            assert found[key] == value, (key, found[key], value)
            continue
        needle = (key + "\0").encode("utf-16-le")
        at = data.find(needle)
        assert at >= 0, "no string " + key
        at += len(needle)
        at += (-at) % 4
        end = data.find(b"\0\0", at)
        while end % 2:
            end = data.find(b"\0\0", end + 1)
        got = data[at:end].decode("utf-16-le")
        assert got == value, (key, got, value)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "icon":
        write_icon(sys.argv[2])
    elif command == "same-icon":
        a, b = read_icon(sys.argv[2]), read_icon(sys.argv[3])
        assert a == b, "the icons differ: %s / %s" % ([i[:3] for i in a], [i[:3] for i in b])
    elif command == "version":
        check_version(sys.argv[2], sys.argv[3:])
    else:
        sys.exit("unknown command " + command)
