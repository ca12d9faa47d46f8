#!/usr/bin/env python3
"""Prints what a SWF movie holds: its tags frame by frame, nested sprites, and
its ActionScript 1/2 actions disassembled. Standard library only.

usage: tools/swf/swfdis.py movie.swf [--no-actions] [--shapes]
"""
import lzma
import struct
import sys
import zlib

TAG_NAMES = {
    0: "End", 1: "ShowFrame", 2: "DefineShape", 4: "PlaceObject", 5: "RemoveObject", 6: "DefineBits",
    7: "DefineButton", 8: "JPEGTables", 9: "SetBackgroundColor", 10: "DefineFont", 11: "DefineText",
    12: "DoAction", 13: "DefineFontInfo", 14: "DefineSound", 15: "StartSound", 17: "DefineButtonSound",
    18: "SoundStreamHead", 19: "SoundStreamBlock", 20: "DefineBitsLossless", 21: "DefineBitsJPEG2",
    22: "DefineShape2", 23: "DefineButtonCxform", 24: "Protect", 26: "PlaceObject2", 28: "RemoveObject2",
    32: "DefineShape3", 33: "DefineText2", 34: "DefineButton2", 35: "DefineBitsJPEG3",
    36: "DefineBitsLossless2", 37: "DefineEditText", 39: "DefineSprite", 43: "FrameLabel",
    45: "SoundStreamHead2", 46: "DefineMorphShape", 48: "DefineFont2", 56: "ExportAssets",
    57: "ImportAssets", 58: "EnableDebugger", 59: "DoInitAction", 60: "DefineVideoStream",
    61: "VideoFrame", 62: "DefineFontInfo2", 64: "EnableDebugger2", 65: "ScriptLimits",
    66: "SetTabIndex", 69: "FileAttributes", 70: "PlaceObject3", 71: "ImportAssets2",
    73: "DefineFontAlignZones", 74: "CSMTextSettings", 75: "DefineFont3", 76: "SymbolClass",
    77: "Metadata", 78: "DefineScalingGrid", 82: "DoABC", 83: "DefineShape4", 84: "DefineMorphShape2",
    86: "DefineSceneAndFrameLabelData", 87: "DefineBinaryData", 88: "DefineFontName", 89: "StartSound2",
    90: "DefineBitsJPEG4", 91: "DefineFont4",
}

ACTION_NAMES = {
    0x04: "NextFrame", 0x05: "PrevFrame", 0x06: "Play", 0x07: "Stop", 0x08: "ToggleQuality",
    0x09: "StopSounds", 0x0A: "Add", 0x0B: "Subtract", 0x0C: "Multiply", 0x0D: "Divide", 0x0E: "Equals",
    0x0F: "Less", 0x10: "And", 0x11: "Or", 0x12: "Not", 0x13: "StringEquals", 0x14: "StringLength",
    0x15: "StringExtract", 0x17: "Pop", 0x18: "ToInteger", 0x1C: "GetVariable", 0x1D: "SetVariable",
    0x20: "SetTarget2", 0x21: "StringAdd", 0x22: "GetProperty", 0x23: "SetProperty", 0x24: "CloneSprite",
    0x25: "RemoveSprite", 0x26: "Trace", 0x27: "StartDrag", 0x28: "EndDrag", 0x29: "StringLess",
    0x2A: "Throw", 0x2B: "CastOp", 0x2C: "ImplementsOp", 0x30: "RandomNumber", 0x31: "MBStringLength",
    0x32: "CharToAscii", 0x33: "AsciiToChar", 0x34: "GetTime", 0x35: "MBStringExtract",
    0x36: "MBCharToAscii", 0x37: "MBAsciiToChar", 0x3A: "Delete", 0x3B: "Delete2", 0x3C: "DefineLocal",
    0x3D: "CallFunction", 0x3E: "Return", 0x3F: "Modulo", 0x40: "NewObject", 0x41: "DefineLocal2",
    0x42: "InitArray", 0x43: "InitObject", 0x44: "TypeOf", 0x45: "TargetPath", 0x46: "Enumerate",
    0x47: "Add2", 0x48: "Less2", 0x49: "Equals2", 0x4A: "ToNumber", 0x4B: "ToString",
    0x4C: "PushDuplicate", 0x4D: "StackSwap", 0x4E: "GetMember", 0x4F: "SetMember", 0x50: "Increment",
    0x51: "Decrement", 0x52: "CallMethod", 0x53: "NewMethod", 0x54: "InstanceOf", 0x55: "Enumerate2",
    0x60: "BitAnd", 0x61: "BitOr", 0x62: "BitXor", 0x63: "BitLShift", 0x64: "BitRShift",
    0x65: "BitURShift", 0x66: "StrictEquals", 0x67: "Greater", 0x68: "StringGreater", 0x69: "Extends",
    0x81: "GotoFrame", 0x83: "GetURL", 0x87: "StoreRegister", 0x88: "ConstantPool", 0x8A: "WaitForFrame",
    0x8B: "SetTarget", 0x8C: "GoToLabel", 0x8D: "WaitForFrame2", 0x8E: "DefineFunction2", 0x8F: "Try",
    0x94: "With", 0x96: "Push", 0x99: "Jump", 0x9A: "GetURL2", 0x9B: "DefineFunction", 0x9D: "If",
    0x9E: "Call", 0x9F: "GotoFrame2",
}

CLIP_EVENTS = [
    (1 << 0, "load"), (1 << 1, "enterFrame"), (1 << 2, "unload"), (1 << 3, "mouseMove"),
    (1 << 4, "mouseDown"), (1 << 5, "mouseUp"), (1 << 6, "keyDown"), (1 << 7, "keyUp"),
    (1 << 8, "data"), (1 << 9, "initialize"), (1 << 10, "press"), (1 << 11, "release"),
    (1 << 12, "releaseOutside"), (1 << 13, "rollOver"), (1 << 14, "rollOut"), (1 << 15, "dragOver"),
    (1 << 16, "dragOut"), (1 << 17, "keyPress"), (1 << 18, "construct"),
]


class Reader:
    def __init__(self, data, pos=0, end=None):
        self.data = data
        self.pos = pos
        self.end = len(data) if end is None else end
        self.bitbuf = 0
        self.bitcount = 0

    def u8(self):
        v = self.data[self.pos]
        self.pos += 1
        return v

    def u16(self):
        v = struct.unpack_from("<H", self.data, self.pos)[0]
        self.pos += 2
        return v

    def s16(self):
        v = struct.unpack_from("<h", self.data, self.pos)[0]
        self.pos += 2
        return v

    def u32(self):
        v = struct.unpack_from("<I", self.data, self.pos)[0]
        self.pos += 4
        return v

    def string(self):
        end = self.data.index(b"\0", self.pos)
        s = self.data[self.pos:end].decode("utf-8", "replace")
        self.pos = end + 1
        return s

    def align(self):
        self.bitcount = 0

    def ub(self, n):
        v = 0
        for _ in range(n):
            if self.bitcount == 0:
                self.bitbuf = self.u8()
                self.bitcount = 8
            self.bitcount -= 1
            v = (v << 1) | ((self.bitbuf >> self.bitcount) & 1)
        return v

    def sb(self, n):
        v = self.ub(n)
        if n and v & (1 << (n - 1)):
            v -= 1 << n
        return v

    def rect(self):
        self.align()
        n = self.ub(5)
        r = [self.sb(n) for _ in range(4)]
        self.align()
        return r

    def matrix(self):
        self.align()
        m = {}
        if self.ub(1):
            n = self.ub(5)
            m["sx"], m["sy"] = self.sb(n) / 65536, self.sb(n) / 65536
        if self.ub(1):
            n = self.ub(5)
            m["r0"], m["r1"] = self.sb(n) / 65536, self.sb(n) / 65536
        n = self.ub(5)
        m["tx"], m["ty"] = self.sb(n), self.sb(n)
        self.align()
        return m

    def cxform(self, alpha):
        self.align()
        has_add, has_mul = self.ub(1), self.ub(1)
        n = self.ub(4)
        count = 4 if alpha else 3
        out = {}
        if has_mul:
            out["mul"] = [self.sb(n) for _ in range(count)]
        if has_add:
            out["add"] = [self.sb(n) for _ in range(count)]
        self.align()
        return out


def fmt_push(r, end, pool):
    items = []
    while r.pos < end:
        t = r.u8()
        if t == 0:
            items.append(repr(r.string()))
        elif t == 1:
            items.append(repr(struct.unpack_from("<f", r.data, r.pos)[0]))
            r.pos += 4
        elif t == 2:
            items.append("null")
        elif t == 3:
            items.append("undefined")
        elif t == 4:
            items.append("r%d" % r.u8())
        elif t == 5:
            items.append("true" if r.u8() else "false")
        elif t == 6:
            hi, lo = struct.unpack_from("<II", r.data, r.pos)
            r.pos += 8
            items.append(repr(struct.unpack("<d", struct.pack("<II", lo, hi))[0]))
        elif t == 7:
            items.append(str(struct.unpack_from("<i", r.data, r.pos)[0]))
            r.pos += 4
        elif t == 8:
            i = r.u8()
            items.append("c%d:%r" % (i, pool[i] if i < len(pool) else "?"))
        elif t == 9:
            i = r.u16()
            items.append("c%d:%r" % (i, pool[i] if i < len(pool) else "?"))
        else:
            items.append("?type%d" % t)
            break
    return ", ".join(items)


def disasm(data, start, end, indent, out, pool=None):
    pool = pool if pool is not None else []
    r = Reader(data, start, end)
    while r.pos < end:
        at = r.pos - start
        code = r.u8()
        if code == 0:
            out.append("%s%04x End" % (indent, at))
            continue
        length = r.u16() if code >= 0x80 else 0
        body = r.pos
        name = ACTION_NAMES.get(code, "Unknown0x%02x" % code)
        arg = ""
        nested = None
        try:
            if code == 0x96:
                arg = fmt_push(Reader(data, body), body + length, pool)
            elif code == 0x88:
                rr = Reader(data, body)
                n = rr.u16()
                pool[:] = [rr.string() for _ in range(n)]
                arg = ", ".join("c%d:%r" % (i, s) for i, s in enumerate(pool))
            elif code in (0x99, 0x9D):
                off = struct.unpack_from("<h", data, body)[0]
                arg = "-> %04x" % (body + length - start + off)
            elif code == 0x81:
                arg = str(struct.unpack_from("<H", data, body)[0])
            elif code in (0x8C, 0x8B):
                arg = repr(Reader(data, body).string())
            elif code == 0x83:
                rr = Reader(data, body)
                arg = "%r %r" % (rr.string(), rr.string())
            elif code == 0x9A:
                arg = "flags=%d" % data[body]
            elif code == 0x9F:
                flags = data[body]
                arg = "play=%d" % (flags & 1) + (" bias=%d" % struct.unpack_from("<H", data, body + 1)[0] if flags & 2 else "")
            elif code == 0x8A:
                arg = "frame=%d skip=%d" % (struct.unpack_from("<H", data, body)[0], data[body + 2])
            elif code == 0x8D:
                arg = "skip=%d" % data[body]
            elif code == 0x87:
                arg = "r%d" % data[body]
            elif code == 0x9B:
                rr = Reader(data, body)
                fname = rr.string()
                n = rr.u16()
                params = [rr.string() for _ in range(n)]
                size = rr.u16()
                arg = "%s(%s) size=%d" % (fname, ", ".join(params), size)
                nested = (body + length, body + length + size)
            elif code == 0x8E:
                rr = Reader(data, body)
                fname = rr.string()
                n = rr.u16()
                regs = rr.u8()
                flags = rr.u16()
                params = []
                for _ in range(n):
                    reg = rr.u8()
                    params.append("%s@r%d" % (rr.string(), reg))
                size = rr.u16()
                arg = "%s(%s) regs=%d flags=%04x size=%d" % (fname, ", ".join(params), regs, flags, size)
                nested = (body + length, body + length + size)
            elif code == 0x94:
                size = struct.unpack_from("<H", data, body)[0]
                arg = "size=%d" % size
            elif code == 0x8F:
                rr = Reader(data, body)
                flags = rr.u8()
                ts, cs, fs = rr.u16(), rr.u16(), rr.u16()
                catch = ("r%d" % rr.u8()) if flags & 4 else repr(rr.string())
                arg = "try=%d catch=%d finally=%d catchvar=%s" % (ts, cs, fs, catch)
        except (IndexError, struct.error, ValueError):
            arg = "<damaged>"
        out.append("%s%04x %s %s" % (indent, at, name, arg))
        r.pos = body + length
        if nested:
            disasm(data, nested[0], min(nested[1], end), indent + "    ", out, list(pool))
            r.pos = nested[1]


def clip_actions(r, end, version, indent, out, show_actions):
    r.u16()
    r.u32() if version >= 6 else r.u16()
    while r.pos < end:
        flags = r.u32() if version >= 6 else r.u16()
        if flags == 0:
            break
        size = r.u32()
        stop = r.pos + size
        key = None
        if flags & (1 << 17):
            key = r.u8()
        names = [n for bit, n in CLIP_EVENTS if flags & bit]
        out.append("%sonClipEvent(%s)%s" % (indent, ",".join(names), " key=%d" % key if key is not None else ""))
        if show_actions:
            disasm(r.data, r.pos, stop, indent + "    ", out)
        r.pos = stop


def tags(data, pos, end, version, indent, out, show_actions, show_shapes):
    frame = 1
    out.append("%s-- frame %d" % (indent, frame))
    while pos < end:
        r = Reader(data, pos)
        code_len = r.u16()
        code, length = code_len >> 6, code_len & 0x3F
        if length == 0x3F:
            length = r.u32()
        body = r.pos
        tag_end = min(body + length, end)
        name = TAG_NAMES.get(code, "Tag%d" % code)
        r = Reader(data, body, tag_end)
        try:
            if code == 1:
                frame += 1
                out.append("%s-- frame %d" % (indent, frame))
            elif code == 0:
                out.append(indent + "End")
                return
            elif code in (12, 59):
                if code == 59:
                    sprite = r.u16()
                    out.append("%sDoInitAction sprite=%d" % (indent, sprite))
                else:
                    out.append(indent + "DoAction")
                if show_actions:
                    disasm(data, r.pos, tag_end, indent + "    ", out)
            elif code == 39:
                sid, count = r.u16(), r.u16()
                out.append("%sDefineSprite id=%d frames=%d" % (indent, sid, count))
                tags(data, r.pos, tag_end, version, indent + "    ", out, show_actions, show_shapes)
            elif code in (26, 70):
                flags = r.u8()
                flags2 = r.u8() if code == 70 else 0
                depth = r.u16()
                parts = ["depth=%d" % depth]
                if flags & 1:
                    parts.append("move")
                if code == 70 and (flags2 & 8 or (flags2 & 16 and flags & 2)):
                    parts.append("class=%r" % r.string())
                if flags & 2:
                    parts.append("char=%d" % r.u16())
                if flags & 4:
                    parts.append("matrix=%s" % r.matrix())
                if flags & 8:
                    parts.append("cx=%s" % r.cxform(True))
                if flags & 16:
                    parts.append("ratio=%d" % r.u16())
                if flags & 32:
                    parts.append("name=%r" % r.string())
                if flags & 64:
                    parts.append("clipDepth=%d" % r.u16())
                if code == 70:
                    if flags2 & 1:
                        parts.append("filters")
                    if flags2 & 2:
                        parts.append("blend")
                    if flags2 & 4:
                        parts.append("cacheAsBitmap")
                    if flags2 & 32:
                        parts.append("visible")
                    if flags2 & 64:
                        parts.append("opaqueBackground")
                out.append("%s%s %s" % (indent, name, " ".join(parts)))
                if flags & 128 and not (code == 70 and flags2 & 7):
                    clip_actions(r, tag_end, version, indent + "    ", out, show_actions)
                elif flags & 128:
                    out.append(indent + "    (clip actions after filters not shown)")
            elif code == 4:
                cid, depth = r.u16(), r.u16()
                out.append("%sPlaceObject char=%d depth=%d" % (indent, cid, depth))
            elif code == 5:
                out.append("%sRemoveObject char=%d depth=%d" % (indent, r.u16(), r.u16()))
            elif code == 28:
                out.append("%sRemoveObject2 depth=%d" % (indent, r.u16()))
            elif code == 43:
                label = r.string()
                anchor = " anchor" if r.pos < tag_end and data[r.pos] else ""
                out.append("%sFrameLabel %r%s" % (indent, label, anchor))
            elif code == 56:
                n = r.u16()
                items = ["%d=%r" % (r.u16(), r.string()) for _ in range(n)]
                out.append("%sExportAssets %s" % (indent, " ".join(items)))
            elif code in (57, 71):
                url = r.string()
                if code == 71:
                    r.u8()
                    r.u8()
                n = r.u16()
                items = ["%d=%r" % (r.u16(), r.string()) for _ in range(n)]
                out.append("%s%s url=%r %s" % (indent, name, url, " ".join(items)))
            elif code == 34:
                bid = r.u16()
                menu = r.u8()
                off = r.u16()
                out.append("%sDefineButton2 id=%d trackAsMenu=%d" % (indent, bid, menu & 1))
                if off:
                    pos2 = body + 3 + off
                    records_end = pos2
                    rr = Reader(data, body + 5)
                    while rr.pos < pos2 - 1:
                        st = rr.u8()
                        if st == 0:
                            break
                        cid, dep = rr.u16(), rr.u16()
                        rr.matrix()
                        rr.cxform(True)
                        if st & 0x10:
                            rr.pos += 0  # filters not decoded
                        states = "".join(c for b, c in ((1, "U"), (2, "O"), (4, "D"), (8, "H")) if st & b)
                        out.append("%s    record char=%d depth=%d states=%s" % (indent, cid, dep, states))
                    rr = Reader(data, records_end)
                    while rr.pos < tag_end:
                        size = rr.u16()
                        cond = rr.u16()
                        conds = []
                        for bit, cname in ((1, "idleToOverUp"), (2, "overUpToIdle"), (4, "overUpToOverDown"),
                                           (8, "overDownToOverUp"), (16, "overDownToOutDown"),
                                           (32, "outDownToOverDown"), (64, "outDownToIdle"),
                                           (128, "idleToOverDown"), (256, "overDownToIdle")):
                            if cond & bit:
                                conds.append(cname)
                        keycode = (cond >> 9) & 0x7F
                        if keycode:
                            conds.append("key=%d" % keycode)
                        stop = rr.pos + size - 4 if size else tag_end
                        out.append("%s    on(%s)" % (indent, ",".join(conds)))
                        if show_actions:
                            disasm(data, rr.pos, stop, indent + "        ", out)
                        if not size:
                            break
                        rr.pos = stop
            elif code == 7:
                bid = r.u16()
                out.append("%sDefineButton id=%d" % (indent, bid))
            elif code == 37:
                cid = r.u16()
                rect = r.rect()
                f1, f2 = r.u8(), r.u8()
                parts = ["id=%d" % cid, "bounds=%s" % rect]
                if f1 & 1:
                    parts.append("font=%d size=%d" % (r.u16(), r.u16()))
                if f2 & 0x80:
                    parts.append("class=%r" % r.string())
                if f1 & 4:
                    parts.append("color=#%02x%02x%02x%02x" % tuple(data[r.pos:r.pos + 4]))
                    r.pos += 4
                if f1 & 2:
                    parts.append("maxlen=%d" % r.u16())
                if f2 & 0x20:
                    parts.append("layout=%s" % list(data[r.pos:r.pos + 9]))
                    r.pos += 9
                parts.append("var=%r" % r.string())
                if f1 & 0x80:
                    parts.append("text=%r" % r.string())
                flagnames = [n for b, n in ((0x40, "wordWrap"), (0x20, "multiline"), (0x10, "password"),
                                            (0x08, "readOnly")) if f1 & b]
                flagnames += [n for b, n in ((0x40, "autoSize"), (0x10, "noSelect"), (0x08, "border"),
                                             (0x02, "html"), (0x01, "useOutlines")) if f2 & b]
                parts.append(",".join(flagnames))
                out.append("%sDefineEditText %s" % (indent, " ".join(parts)))
            elif code in (2, 22, 32, 83):
                cid = r.u16()
                out.append("%s%s id=%d bounds=%s" % (indent, name, cid, r.rect()))
            elif code in (14,):
                out.append("%sDefineSound id=%d" % (indent, r.u16()))
            elif code == 9:
                out.append("%sSetBackgroundColor #%02x%02x%02x" % (indent, data[body], data[body + 1], data[body + 2]))
            elif code == 69:
                out.append("%sFileAttributes %08x" % (indent, r.u32()))
            elif code in (6, 20, 21, 35, 36, 90, 10, 48, 75, 11, 33, 46, 84, 60):
                out.append("%s%s id=%d (%d bytes)" % (indent, name, r.u16(), length))
            else:
                out.append("%s%s (%d bytes)" % (indent, name, length))
        except (IndexError, struct.error, ValueError) as e:
            out.append("%s%s <damaged: %s>" % (indent, name, e))
        pos = body + length


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    show_actions = "--no-actions" not in sys.argv
    show_shapes = "--shapes" in sys.argv
    if len(args) != 1:
        print(__doc__)
        return 2
    data = open(args[0], "rb").read()
    sig, version, size = data[:3], data[3], struct.unpack_from("<I", data, 4)[0]
    if sig == b"CWS":
        data = data[:8] + zlib.decompressobj().decompress(data[8:])
    elif sig == b"ZWS":
        props = data[12:17]
        raw = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[{"id": lzma.FILTER_LZMA1, "dict_size": struct.unpack_from("<I", props, 1)[0], "lc": props[0] % 9, "lp": (props[0] // 9) % 5, "pb": props[0] // 45}])
        data = data[:8] + raw.decompress(data[17:])
    r = Reader(data, 8)
    rect = r.rect()
    rate = r.u16() / 256
    count = r.u16()
    out = ["%s version=%d size=%d frame=%s rate=%g frames=%d" % (sig.decode(), version, size, rect, rate, count)]
    tags(data, r.pos, len(data), version, "", out, show_actions, show_shapes)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
