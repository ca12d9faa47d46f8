// flash.utils.ByteArray: bytes with a position and an endianness; every read
// and write of the numeric types, UTF strings (with their length prefix or
// without), bytes between arrays, indexed access, compress / uncompress
// (zlib or raw deflate) and the reference's EOFError past the end. The bytes
// live in a hidden slot as one string; growth is held to the string limit.
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "runtime/avm2/lib_language.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;
// Shared stand-by for an argument the script left out. Arg returns a reference, so the fallback
// has to outlive the call and cannot be a temporary.
const Value kNone;
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// Slot numbers inside the object. Numbering starts at 1, so kSlotCount is 5 and serves as the
// smallest slots size that makes all four fields indexable.
enum : std::uint32_t { kBytes = 1, kPosition, kLittle, kEncoding, kSlotCount };

struct Bytes {
    Object* o;
    std::string& data;
    std::size_t pos;
    bool little;
};

// Walks up the super chain, so a script class that extends ByteArray counts as one too.
bool IsBytesClass(const Klass* k) {
    for (; k; k = k->super)
        if (k->native == Native::kBytes) return true;
    return false;
}

// Gate for the script-facing methods: it checks the class and the slot count before anything
// touches a slot. Data, Position and Little index the slots without a check, so an object must
// pass here, or the same test in ByteArrayIndex, first.
Object* ThisBytes(Machine& m, const Value& self) {
    if (self.kind != Value::kObject || !IsBytesClass(self.o->klass) || self.o->slots.size() < kSlotCount)
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ClassNameOf(self) + " to flash.utils.ByteArray.");
    return self.o;
}

// A live reference into the object's slot, not a copy: whatever is done to it changes the array
// itself. Code that may read and write the same array therefore has to copy the bytes out first.
std::string& Data(Object* o) { return o->slots[kBytes].s; }
std::size_t Position(Object* o) { return static_cast<std::size_t>(o->slots[kPosition].n); }
// The position is kept as a double, which holds any 32-bit offset exactly. Nothing is clamped
// here: a position past the end is allowed, and it is the later read or write that deals with it.
void SetPosition(Object* o, std::size_t p) { o->slots[kPosition] = Value::Number(static_cast<double>(p)); }
bool Little(Object* o) { return o->slots[kLittle].b; }

[[noreturn]] void Eof(Machine& m) { m.ThrowError("flash.errors.EOFError", 2030, "End of file was encountered."); }

// n bytes at the position, in the array's byte order (most significant first), moving past them.
std::uint64_t ReadRaw(Machine& m, Object* o, std::size_t n) {
    std::string& d = Data(o);
    std::size_t p = Position(o);
    // Testing p against the size first keeps the unsigned subtraction from wrapping when the
    // position lies past the end. A failed read leaves the position where it was.
    if (p > d.size() || d.size() - p < n) Eof(m);
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Visits the most significant byte first in either order. With bytes 01 02 and n = 2,
        // big-endian takes p then p + 1 and gives 0x0102; little-endian takes p + 1 then p and
        // gives 0x0201.
        std::size_t at = Little(o) ? p + n - 1 - k : p + k;
        v = v << 8 | static_cast<unsigned char>(d[at]);
    }
    SetPosition(o, p + n);
    return v;
}

// Makes the array at least size bytes long, filling with zeros; it never shrinks, so bytes beyond
// a short write survive. Passing the limit throws Ended, not a script error made by ThrowError.
void Grow(Machine& m, Object* o, std::size_t size) {
    if (size > m.stage.limits.maxStringLength) throw Ended{"byte array length"};
    if (Data(o).size() < size) Data(o).resize(size, '\0');
}

// Writes at the position, overwriting what is there and extending the end if needed. With 3 bytes
// stored and the position at 5, writing 2 bytes gives length 7, with zeros at 3 and 4. The pointer
// into the data is taken only after Grow, since growing can move the buffer.
void WriteBytes(Machine& m, Object* o, const char* src, std::size_t n) {
    std::size_t p = Position(o);
    Grow(m, o, p + n);
    if (n) std::memcpy(&Data(o)[p], src, n);
    SetPosition(o, p + n);
}

// Counterpart of ReadRaw: stores the low n bytes of v in the array's byte order. n must be at most
// 8, the size of buf. For v = 0x0102 and n = 2, little-endian stores 02 01 and big-endian 01 02.
void WriteRaw(Machine& m, Object* o, std::uint64_t v, std::size_t n) {
    char buf[8];
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t at = Little(o) ? k : n - 1 - k;
        buf[at] = static_cast<char>(v >> (8 * k));
    }
    WriteBytes(m, o, buf, n);
}

// Puts the slots back to the same values InstallByteArray sets as defaults. It is also the
// initialiser given to Endian, and the slot count test makes it do nothing on an object without
// these slots.
Value Init(Machine&, Value& self, Args&) {
    if (self.kind == Value::kObject && self.o->slots.size() >= kSlotCount) {
        self.o->slots[kBytes] = Value::String("");
        self.o->slots[kPosition] = Value::Number(0);
        self.o->slots[kLittle] = Value::Bool(false);
        self.o->slots[kEncoding] = Value::Number(3);
    }
    return {};
}

Value GetLength(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(Data(ThisBytes(m, self)).size())); }
Value SetLength(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    std::size_t n = Machine::ToUint32(m.ToNumber(Arg(a, 0)));
    if (n > m.stage.limits.maxStringLength) throw Ended{"byte array length"};
    // Growing adds zeros and shrinking cuts the tail. The position is pulled back only when it
    // would end up past the new end: length 10, position 8, set to 4 leaves position 4.
    Data(o).resize(n, '\0');
    if (Position(o) > n) SetPosition(o, n);
    return {};
}
Value GetPosition(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(Position(ThisBytes(m, self)))); }
Value SetPositionFn(Machine& m, Value& self, Args& a) {
    SetPosition(ThisBytes(m, self), Machine::ToUint32(m.ToNumber(Arg(a, 0))));
    return {};
}
Value BytesAvailable(Machine& m, Value& self, Args&) {
    Object* o = ThisBytes(m, self);
    std::size_t p = Position(o), n = Data(o).size();
    // The comparison comes first because the position may be past the end, where n - p would wrap
    // to a huge unsigned number; the answer there is 0.
    return Value::Number(p < n ? static_cast<double>(n - p) : 0);
}
Value GetEndian(Machine& m, Value& self, Args&) { return Value::String(Little(ThisBytes(m, self)) ? "littleEndian" : "bigEndian"); }
Value SetEndian(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter endian must be non-null.");
    std::string e = m.ToString(Arg(a, 0));
    if (e == "littleEndian") o->slots[kLittle] = Value::Bool(true);
    else if (e == "bigEndian") o->slots[kLittle] = Value::Bool(false);
    else m.ThrowError("ArgumentError", 2008, "Parameter type must be one of the accepted values.");
    return {};
}
// The encoding is only stored and handed back; none of the read or write methods here consult it.
Value GetEncoding(Machine& m, Value& self, Args&) { return ThisBytes(m, self)->slots[kEncoding]; }
Value SetEncoding(Machine& m, Value& self, Args& a) {
    double e = m.ToNumber(Arg(a, 0));
    if (e != 0 && e != 3) m.ThrowError("ArgumentError", 2008, "Parameter objectEncoding must be one of the accepted values.");
    ThisBytes(m, self)->slots[kEncoding] = Value::Number(e);
    return {};
}

Value ReadBoolean(Machine& m, Value& self, Args&) { return Value::Bool(ReadRaw(m, ThisBytes(m, self), 1) != 0); }
// The signed readers narrow the raw bits to the signed type of the same width before widening to a
// number, which supplies the sign: byte 0xFF reads as -1 here and as 255 in ReadUnsignedByte.
Value ReadByte(Machine& m, Value& self, Args&) { return Value::Number(static_cast<std::int8_t>(ReadRaw(m, ThisBytes(m, self), 1))); }
Value ReadUnsignedByte(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(ReadRaw(m, ThisBytes(m, self), 1))); }
Value ReadShort(Machine& m, Value& self, Args&) { return Value::Number(static_cast<std::int16_t>(ReadRaw(m, ThisBytes(m, self), 2))); }
Value ReadUnsignedShort(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(ReadRaw(m, ThisBytes(m, self), 2))); }
Value ReadInt(Machine& m, Value& self, Args&) { return Value::Number(static_cast<std::int32_t>(ReadRaw(m, ThisBytes(m, self), 4))); }
Value ReadUnsignedInt(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(ReadRaw(m, ThisBytes(m, self), 4))); }
Value ReadFloat(Machine& m, Value& self, Args&) {
    // ReadRaw has already settled the byte order, so these are the float's bits as an integer.
    // memcpy reinterprets them without breaking the aliasing rules; ReadDouble does the same with
    // 8 bytes.
    auto bits = static_cast<std::uint32_t>(ReadRaw(m, ThisBytes(m, self), 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return Value::Number(f);
}
Value ReadDouble(Machine& m, Value& self, Args&) {
    std::uint64_t bits = ReadRaw(m, ThisBytes(m, self), 8);
    double d;
    std::memcpy(&d, &bits, 8);
    return Value::Number(d);
}

// n bytes as UTF-8, ending at a NUL; a leading byte-order mark is dropped.
std::string Utf8Bytes(Machine& m, Object* o, std::size_t n) {
    std::string& d = Data(o);
    std::size_t p = Position(o);
    if (p > d.size() || d.size() - p < n) Eof(m);
    std::string s = d.substr(p, n);
    // The position moves past all n bytes even when a NUL cuts the text short, so fixed-width text
    // fields can be read one after another.
    SetPosition(o, p + n);
    // The mark goes before the NUL search, so a field holding just the mark and padding gives an
    // empty string. On text under 3 bytes compare sees a shorter string and reports a difference.
    if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
    if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return FromUnits(ToUnits(s));
}

// 0: UTF-8 (and any charset not known here), 1: UTF-16 little-endian, 2: UTF-16 big-endian.
int Charset(Machine& m, const Value& v) {
    std::string c = m.ToString(v);
    // Names match whatever their case. The cast to unsigned char is needed because tolower is
    // undefined for negative values other than EOF, which a plain char may hold.
    for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == "unicode" || c == "utf-16" || c == "utf-16le") return 1;
    if (c == "unicodefffe" || c == "utf-16be") return 2;
    return 0;
}

Value ReadUtf(Machine& m, Value& self, Args&) {
    Object* o = ThisBytes(m, self);
    // The 2-byte length follows the array's endianness and counts bytes, not characters. It is
    // consumed before the text is checked, so an EOFError for missing text leaves the position
    // just after the prefix.
    std::size_t n = static_cast<std::size_t>(ReadRaw(m, o, 2));
    return Value::String(Utf8Bytes(m, o, n));
}
Value ReadUtfBytes(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    return Value::String(Utf8Bytes(m, o, Machine::ToUint32(m.ToNumber(Arg(a, 0)))));
}
Value ReadMultiByte(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    std::size_t n = Machine::ToUint32(m.ToNumber(Arg(a, 0)));
    const int charset = Charset(m, Arg(a, 1));
    if (charset == 0) return Value::String(Utf8Bytes(m, o, n));
    std::string& d = Data(o);
    std::size_t p = Position(o);
    if (p > d.size() || d.size() - p < n) Eof(m);
    std::u16string u;
    // Takes whole 2-byte units and stops at a zero unit. An odd last byte is not decoded, yet the
    // position still moves by the full n: for n = 5, at most two units are read and the position
    // advances 5. Byte order comes from the charset, not from the array's endian setting.
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        unsigned b0 = static_cast<unsigned char>(d[p + k]), b1 = static_cast<unsigned char>(d[p + k + 1]);
        char16_t c = static_cast<char16_t>(charset == 1 ? (b0 | b1 << 8) : (b0 << 8 | b1));
        if (c == 0) break;
        u.push_back(c);
    }
    SetPosition(o, p + n);
    return Value::String(FromUnits(u));
}

Value WriteBoolean(Machine& m, Value& self, Args& a) { WriteRaw(m, ThisBytes(m, self), m.ToBoolean(Arg(a, 0)) ? 1 : 0, 1); return {}; }
// Converts to 32 bits, then keeps the low N bytes, so values out of range wrap instead of failing:
// writeByte(300) stores 44 and writeByte(-1) stores 0xFF. Signed and unsigned values share a bit
// pattern, which is why writeInt and writeUnsignedInt both use the 4-byte version.
template <std::size_t N>
Value WriteInteger(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    WriteRaw(m, o, Machine::ToUint32(m.ToNumber(Arg(a, 0))), N);
    return {};
}
Value WriteFloat(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    float f = static_cast<float>(m.ToNumber(Arg(a, 0)));
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    WriteRaw(m, o, bits, 4);
    return {};
}
Value WriteDouble(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    double d = m.ToNumber(Arg(a, 0));
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    WriteRaw(m, o, bits, 8);
    return {};
}
Value WriteUtf(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    std::string s = m.ToString(Arg(a, 0));
    // 65535 is the largest length the 2-byte prefix can hold. The test is on encoded bytes and
    // comes before the prefix is written, so a refused string leaves the array as it was.
    if (s.size() > 65535) m.ThrowError("RangeError", 2006, "The supplied index is out of bounds.");
    WriteRaw(m, o, s.size(), 2);
    WriteBytes(m, o, s.data(), s.size());
    return {};
}
Value WriteUtfBytes(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    std::string s = m.ToString(Arg(a, 0));
    WriteBytes(m, o, s.data(), s.size());
    return {};
}
Value WriteMultiByte(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    std::string s = m.ToString(Arg(a, 0));
    const int charset = Charset(m, Arg(a, 1));
    if (charset == 0) {
        WriteBytes(m, o, s.data(), s.size());
        return {};
    }
    std::string out;
    // Each UTF-16 unit becomes two bytes, ordered by the charset and not by endian: "A" is 41 00
    // for charset 1 and 00 41 for charset 2. No byte-order mark or length is added.
    for (char16_t c : ToUnits(s)) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += charset == 1 ? lo : hi;
        out += charset == 1 ? hi : lo;
    }
    WriteBytes(m, o, out.data(), out.size());
    return {};
}

// readBytes(into, offset, length) and writeBytes(from, offset, length): length 0 is all there is.
Value ReadBytesFn(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    Object* into = ThisBytes(m, Arg(a, 0));
    std::size_t offset = Machine::ToUint32(m.ToNumber(Arg(a, 1)));
    std::size_t length = Machine::ToUint32(m.ToNumber(Arg(a, 2)));
    std::string& d = Data(o);
    std::size_t p = Position(o);
    std::size_t avail = p < d.size() ? d.size() - p : 0;
    if (length == 0) length = avail;
    if (length > avail) Eof(m);
    // The bytes are copied out before the target is touched, because into may be this same array
    // and Grow could then move the buffer being read.
    std::string chunk = d.substr(p, length);
    SetPosition(o, p + length);
    // offset counts from the start of the target, whose own position is neither used nor moved. An
    // offset past its end leaves a gap of zeros, and bytes after offset + length are kept.
    Grow(m, into, offset + length);
    if (length) std::memcpy(&Data(into)[offset], chunk.data(), length);
    return {};
}
Value WriteBytesFn(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    Object* from = ThisBytes(m, Arg(a, 0));
    std::size_t offset = Machine::ToUint32(m.ToNumber(Arg(a, 1)));
    std::size_t length = Machine::ToUint32(m.ToNumber(Arg(a, 2)));
    // A copy, since from may be the array being written, whose buffer can move as it grows.
    std::string src = Data(from);
    // Offset is tested first so that the subtractions below cannot wrap. With 10 source bytes and
    // offset 4, length 0 becomes 6 and length 7 is a RangeError. The source's position plays no
    // part.
    if (offset > src.size()) m.ThrowError("RangeError", 2006, "The supplied index is out of bounds.");
    if (length == 0) length = src.size() - offset;
    if (length > src.size() - offset) m.ThrowError("RangeError", 2006, "The supplied index is out of bounds.");
    WriteBytes(m, o, src.data() + offset, length);
    return {};
}

// Empties the bytes and rewinds, but keeps the endianness and the object encoding.
Value Clear(Machine& m, Value& self, Args&) {
    Object* o = ThisBytes(m, self);
    Data(o).clear();
    SetPosition(o, 0);
    return {};
}

// The bytes as text: UTF-8, or UTF-16 after its byte-order mark.
Value ToStringFn(Machine& m, Value& self, Args&) {
    Object* o = ThisBytes(m, self);
    const std::string& d = Data(o);
    // Converts the whole array whatever the position, and does not move it. Unlike Utf8Bytes it
    // does not stop at a NUL. In the UTF-16 case decoding starts at byte 2, after the mark, and an
    // odd last byte is dropped.
    if (d.size() >= 2 && ((d[0] == '\xFE' && d[1] == '\xFF') || (d[0] == '\xFF' && d[1] == '\xFE'))) {
        const bool le = d[0] == '\xFF';
        std::u16string u;
        for (std::size_t k = 2; k + 1 < d.size(); k += 2) {
            unsigned a0 = static_cast<unsigned char>(d[k]), a1 = static_cast<unsigned char>(d[k + 1]);
            u.push_back(static_cast<char16_t>(le ? (a0 | a1 << 8) : (a0 << 8 | a1)));
        }
        return Value::String(FromUnits(u));
    }
    std::string s = d.compare(0, 3, "\xEF\xBB\xBF") == 0 ? d.substr(3) : d;
    return Value::String(FromUnits(ToUnits(s)));
}

// In zlib a negative window size means a raw stream without header or checksum, and 15 means the
// zlib wrapper. Inflate must be given the same raw flag to read the result back.
bool Deflate(const std::string& in, std::string& out, bool raw) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // deflateBound gives the worst-case size for the settings just initialised, so one deflate
    // call with Z_FINISH has room for the entire stream. The string is then trimmed to what was
    // really produced.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return r == Z_STREAM_END;
}

// Inflates at most limit bytes; false for a damaged stream or one that would pass the limit.
bool Inflate(const std::string& in, std::string& out, bool raw, std::size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, raw ? -15 : 15) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char buf[16384];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) break;
        out.append(buf, sizeof buf - z.avail_out);
        // Checked after each chunk of up to 16384 bytes, so a small input that expands enormously
        // is stopped soon after the limit. The code put in r only has to differ from Z_STREAM_END
        // to make the result false.
        if (out.size() > limit) { r = Z_MEM_ERROR; break; }
        // Input used up with output room to spare means the stream was cut short. If the buffer is
        // exactly full, zlib may still hold pending output, so the loop goes round again.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) { r = Z_BUF_ERROR; break; }
    }
    inflateEnd(&z);
    return r == Z_STREAM_END;
}

// True for raw deflate. Leaving the argument out selects zlib's format, while passing a nullish
// value explicitly is a TypeError.
bool RawAlgorithm(Machine& m, const Args& a) {
    if (a.empty()) return false;
    if (a[0].IsNullish()) m.ThrowError("TypeError", 2007, "Parameter algorithm must be non-null.");
    std::string alg = m.ToString(a[0]);
    return alg == "deflate";  // any other name is zlib's format
}

Value Compress(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    bool raw = RawAlgorithm(m, a);
    std::string out;
    if (!Deflate(Data(o), out, raw)) return {};
    // The result is built in a separate string and replaces the array only once the stream is
    // complete. The position ends after the compressed bytes, while Uncompress rewinds to 0 so the
    // data can be read at once.
    Data(o) = std::move(out);
    SetPosition(o, Data(o).size());
    return {};
}
Value Uncompress(Machine& m, Value& self, Args& a) {
    Object* o = ThisBytes(m, self);
    bool raw = RawAlgorithm(m, a);
    std::string out;
    // Damaged data, truncated data and output over the string limit all end in the same IOError,
    // with the array and position unchanged.
    if (!Inflate(Data(o), out, raw, m.stage.limits.maxStringLength))
        m.ThrowError("flash.errors.IOError", 2058, "There was an error decompressing the data.");
    Data(o) = std::move(out);
    SetPosition(o, 0);
    return {};
}
// Script-facing overload, told apart from the zlib helper of the same name by its parameters. It
// runs Compress with a fixed "deflate" argument; Inflate below does the same through Uncompress.
Value Deflate(Machine& m, Value& self, Args&) {
    Args raw{Value::String("deflate")};
    return Compress(m, self, raw);
}
Value Inflate(Machine& m, Value& self, Args&) {
    Args raw{Value::String("deflate")};
    return Uncompress(m, self, raw);
}

}  // namespace

// Indexed access, with read or write saying which is wanted. False means o is not a byte array and
// nothing was done. A read past the end gives an empty Value, not an EOFError, and the position is
// not involved.
bool ByteArrayIndex(Machine& m, Object* o, std::uint32_t index, Value* read, const Value* write) {
    if (!IsBytesClass(o->klass) || o->slots.size() < kSlotCount) return false;
    std::string& d = Data(o);
    if (read) {
        *read = index < d.size() ? Value::Number(static_cast<unsigned char>(d[index])) : Value{};
    } else if (write) {
        // Widened before adding 1, because the largest 32-bit index would otherwise wrap to 0.
        // Writing index 10 of a 3-byte array makes it 11 long, with zeros between.
        Grow(m, o, static_cast<std::size_t>(index) + 1);
        // Only the low 8 bits are kept, so 257 is stored as 1.
        d[index] = static_cast<char>(Machine::ToInt32(m.ToNumber(*write)));
    }
    return true;
}

void InstallByteArray(Machine& m) {
    Klass* k = m.NativeClass("flash.utils", "ByteArray", m.objectClass, Native::kBytes, Init);
    // The defaults must cover all kSlotCount slots, as ThisBytes and ByteArrayIndex reject an
    // object with fewer. Keep these values in step with Init.
    k->slotDefaults.resize(kSlotCount);
    k->slotDefaults[kBytes] = Value::String("");
    k->slotDefaults[kPosition] = Value::Number(0);
    k->slotDefaults[kLittle] = Value::Bool(false);
    k->slotDefaults[kEncoding] = Value::Number(3);
    k->slotTypeClass.resize(kSlotCount);
    m.NativeGetter(k, "length", GetLength);
    m.NativeSetter(k, "length", SetLength);
    m.NativeGetter(k, "position", GetPosition);
    m.NativeSetter(k, "position", SetPositionFn);
    m.NativeGetter(k, "bytesAvailable", BytesAvailable);
    m.NativeGetter(k, "endian", GetEndian);
    m.NativeSetter(k, "endian", SetEndian);
    m.NativeGetter(k, "objectEncoding", GetEncoding);
    m.NativeSetter(k, "objectEncoding", SetEncoding);
    // The first pair is written out in full so the list's element type can be deduced; the others
    // convert to it. Its NativeFn type also selects the right overload of Deflate and Inflate.
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"readBoolean", ReadBoolean}, {"readByte", ReadByte},
                            {"readUnsignedByte", ReadUnsignedByte}, {"readShort", ReadShort},
                            {"readUnsignedShort", ReadUnsignedShort}, {"readInt", ReadInt},
                            {"readUnsignedInt", ReadUnsignedInt}, {"readFloat", ReadFloat}, {"readDouble", ReadDouble},
                            {"readUTF", ReadUtf}, {"readUTFBytes", ReadUtfBytes}, {"readMultiByte", ReadMultiByte},
                            {"readBytes", ReadBytesFn}, {"writeBoolean", WriteBoolean}, {"writeByte", WriteInteger<1>},
                            {"writeShort", WriteInteger<2>}, {"writeInt", WriteInteger<4>},
                            {"writeUnsignedInt", WriteInteger<4>}, {"writeFloat", WriteFloat},
                            {"writeDouble", WriteDouble}, {"writeUTF", WriteUtf}, {"writeUTFBytes", WriteUtfBytes},
                            {"writeMultiByte", WriteMultiByte}, {"writeBytes", WriteBytesFn}, {"clear", Clear},
                            {"toString", ToStringFn}, {"compress", Compress}, {"uncompress", Uncompress},
                            {"deflate", Deflate}, {"inflate", Inflate}})
        m.NativeTraitMethod(k, name, fn);
    Klass* endian = m.NativeClass("flash.utils", "Endian", m.objectClass, Native::kObject, Init);
    // These strings must match the ones SetEndian accepts and GetEndian returns, which compare by
    // exact spelling and case.
    m.NativeConstant(endian, "BIG_ENDIAN", Value::String("bigEndian"));
    m.NativeConstant(endian, "LITTLE_ENDIAN", Value::String("littleEndian"));
}

}  // namespace vorlane::swf::avm2
