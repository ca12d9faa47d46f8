"""Small SWF writing pieces shared by the scripts that generate our demo,
resource and test movies. Standard library only.

Import it from a script with its folder on sys.path, e.g.
  sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'swf'))
"""
import struct
import zlib

TWIPS = 20


class Bits:
    """Most-significant-bit-first writer, as SWF bit fields are."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, width):
        for i in range(width - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def signed(self, value, width):
        self.put(value & ((1 << width) - 1), width)

    def flush(self):
        """Pads the last byte with zero bits and returns everything written."""
        if self.count:
            self.out.append(self.acc << (8 - self.count))
            self.acc = self.count = 0
        return bytes(self.out)


def bits_for(*values):
    """Width of a signed field as magnitude bits plus a sign bit."""
    return max(abs(v).bit_length() for v in values) + 1


def twos_width(*values):
    """Smallest two's-complement width that holds every value."""
    width = 1
    for v in values:
        while not (-(1 << (width - 1)) <= v < (1 << (width - 1))):
            width += 1
    return width


def rect(xmin, xmax, ymin, ymax, rule=bits_for):
    """RECT record; rule gives the field width for the four values."""
    width = rule(xmin, xmax, ymin, ymax)
    bits = Bits()
    bits.put(width, 5)
    for v in (xmin, xmax, ymin, ymax):
        bits.signed(v, width)
    return bits.flush()


def tag(code, body):
    """Record header (short form below 63 bytes, long form otherwise) and body."""
    if len(body) < 63:
        return struct.pack('<H', (code << 6) | len(body)) + body
    return struct.pack('<HI', (code << 6) | 63, len(body)) + body


SHOW_FRAME = tag(1, b'')
END = tag(0, b'')


def frame_header(stage_rect, rate, frames):
    """The frame size, rate (8.8 fixed point) and frame count after the signature."""
    return stage_rect + struct.pack('<HH', int(rate * 256), frames)


def swf_file(body, version=6, compressed=False):
    """Signature, version and file length (uncompressed) before body, which is
    everything after the first eight bytes; zlib-packed when compressed."""
    signature = b'CWS' if compressed else b'FWS'
    stored = zlib.compress(body) if compressed else body
    return signature + bytes([version]) + struct.pack('<I', 8 + len(body)) + stored


def place(character, depth, matrix=True):
    """PlaceObject2 of a new character at a depth (with an identity matrix unless matrix is False)."""
    if matrix:
        return tag(26, bytes([0x06]) + struct.pack('<HH', depth, character) + bytes([0]))
    return tag(26, bytes([0x02]) + struct.pack('<HH', depth, character))


def action_fscommand(command, arguments, encoding='utf-8'):
    """A getURL action of "FSCommand:" + command (for a DoAction body)."""
    url = b'FSCommand:' + command.encode(encoding) + b'\0' + arguments.encode(encoding) + b'\0'
    return bytes([0x83]) + struct.pack('<H', len(url)) + url


def rect_shape(shape_id, left, top, right, bottom, rgb, fill=None):
    """DefineShape of an axis-aligned rectangle (twips) with one fill: solid rgb,
    or the fill style record given (a gradient or bitmap fill)."""
    body = struct.pack('<H', shape_id) + rect(left, right, top, bottom)
    body += bytes([1]) + (fill if fill is not None else bytes([0x00]) + bytes(rgb))
    body += bytes([0])                      # no line styles
    bits = Bits()
    bits.put(1, 4)                          # fill index bits
    bits.put(0, 4)                          # line index bits
    # Style change: move to (left, top), fill style 1 as FillStyle0.
    bits.put(0, 1)
    bits.put(0b00011, 5)
    move = bits_for(left, top)
    bits.put(move, 5)
    bits.signed(left, move)
    bits.signed(top, move)
    bits.put(1, 1)
    for dx, dy in ((right - left, 0), (0, bottom - top), (left - right, 0), (0, top - bottom)):
        n = bits_for(dx, dy)
        bits.put(1, 1)                      # edge
        bits.put(1, 1)                      # straight
        bits.put(n - 2, 4)
        bits.put(0, 1)                      # not a general line
        bits.put(1 if dx == 0 else 0, 1)    # vertical
        bits.signed(dx if dx else dy, n)
    bits.put(0, 6)                          # end of shape
    return tag(2, body + bits.flush())


def matrix(scale_x=1.0, scale_y=1.0, tx=0, ty=0):
    """MATRIX record: scale (as 16.16 fixed point) and translation in twips; no rotation."""
    bits = Bits()
    sx, sy = int(round(scale_x * 65536)), int(round(scale_y * 65536))
    bits.put(1, 1)
    width = twos_width(sx, sy)
    bits.put(width, 5)
    bits.signed(sx, width)
    bits.signed(sy, width)
    bits.put(0, 1)                          # no rotation
    width = twos_width(tx, ty) if (tx or ty) else 0
    bits.put(width, 5)
    if width:
        bits.signed(tx, width)
        bits.signed(ty, width)
    return bits.flush()


def radial_gradient_fill(centre_x, centre_y, radius, stops):
    """A radial gradient fill style (RGB stops as (ratio, (r, g, b))) over the circle given in twips."""
    scale = radius * 2 / 32768
    body = bytes([0x12]) + matrix(scale, scale, centre_x, centre_y)
    body += bytes([len(stops)])
    for ratio, rgb in stops:
        body += bytes([ratio]) + bytes(rgb)
    return body


def bits_lossless(bitmap_id, width, height, rgb_rows):
    """DefineBitsLossless of 24-bit pixels: rgb_rows is a list of rows of (r, g, b)."""
    raw = bytearray()
    for row in rgb_rows:
        for r, g, b in row:
            raw += bytes([0, r, g, b])
    return tag(20, struct.pack('<HBHH', bitmap_id, 5, width, height) + zlib.compress(bytes(raw)))


def edit_text(text_id, left, top, right, bottom, font_id, height, rgba, text):
    """DefineEditText: read-only, no selection, the text in a device font of height twips."""
    body = struct.pack('<H', text_id) + rect(left, right, top, bottom)
    body += bytes([0x80 | 0x08 | 0x04 | 0x01, 0x10 | 0x20])   # text, read-only, colour, font; no select, layout
    body += struct.pack('<HH', font_id, height) + bytes(rgba)
    body += bytes([2]) + struct.pack('<HHHh', 0, 0, 0, 0)     # centred
    body += b'\0' + text.encode('utf-8') + b'\0'             # no variable, the text
    return tag(37, body)


def input_text(text_id, left, top, right, bottom, font_id, height, rgba, variable):
    """DefineEditText: an empty, bordered input field bound to a variable, in a device font of height twips."""
    body = struct.pack('<H', text_id) + rect(left, right, top, bottom)
    body += bytes([0x04 | 0x01, 0x08])                       # colour, font; a border
    body += struct.pack('<HH', font_id, height) + bytes(rgba)
    body += variable.encode('utf-8') + b'\0'
    return tag(37, body)


def device_font(font_id, name):
    """DefineFont2 with a name and no glyphs: text in it is drawn by the system."""
    encoded = name.encode('utf-8')
    return tag(48, struct.pack('<HBBB', font_id, 0, 1, len(encoded)) + encoded + struct.pack('<HH', 0, 2))
