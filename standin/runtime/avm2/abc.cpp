/*
 * Parses an ABC block in a single forward pass, filling an AbcFile table by table. Reader walks
 * the bytes and remembers the first failure, Checker tests indices against the tables filled so
 * far, and ReadTraits handles the trait list shared by instances, classes, scripts and bodies. The
 * order of the sections matters twice over: it is the order of the bytes, and a check only works
 * once the table it looks into has been read. Errors do not unwind at once; loops stop on Ok(),
 * and ReadAbc tests it between groups of sections, clearing the output if anything failed.
 */
#include "runtime/avm2/abc.h"

#include <cstring>
#include <limits>

namespace vorlane::swf::avm2 {
namespace {

// A cursor with a sticky error. After a failure the read methods still return a value, so callers
// may read several fields in a row and test Ok() once, but must do so before using a value to
// index anything.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const AbcLimits& limits) : limits(limits), bytes(bytes) {}

    bool Ok() const { return ok; }
    std::size_t Left() const { return bytes.size() - at; }
    const char* Why() const { return why; }
    // Keeps only the first reason, since later failures are usually just the result of reading on
    // with made-up zeros.
    void Fail(const char* reason) {
        if (ok) why = reason;
        ok = false;
    }

    std::uint8_t U8() {
        if (at >= bytes.size()) {
            Fail("the block ends inside a value");
            // The zero has no continuation bit, so a variable-length read that hits the end stops
            // here instead of looping on.
            return 0;
        }
        return bytes[at++];
    }
    std::uint16_t U16() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | U8() << 8);
    }
    // Variable-length: up to five bytes, seven bits each.
    std::uint32_t U32() {
        // Low groups come first: 0xAC 0x02 gives 0x2C + (2 << 7) = 300. The fifth byte lands at
        // bit 28, so only its low four bits survive in the 32-bit value.
        std::uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint8_t b = U8();
            value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        return value;
    }
    std::uint32_t U30() { return U32() & 0x3FFFFFFF; }
    // The bits are reinterpreted, not sign-extended from the last byte: a lone 0x7F reads as 127,
    // and -1 takes all five bytes, FF FF FF FF 0F.
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    double D64() {
        if (Left() < 8) {
            Fail("the block ends inside a number");
            // Moving to the end leaves nothing for later reads to pick up from the middle of a
            // broken value.
            at = bytes.size();
            return 0;
        }
        // Assembled low byte first by shifts, so the result does not depend on the host's byte
        // order; memcpy then moves the bits into a double without breaking aliasing rules.
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
        at += 8;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::span<const std::uint8_t> Take(std::uint32_t n) {
        // Compared with what is left rather than as at + n, which could wrap where size_t is 32
        // bits. The span returned points into the caller's input, so anything kept longer has to
        // be copied.
        if (n > Left()) {
            Fail("a length runs past the block's end");
            at = bytes.size();
            return {};
        }
        auto out = bytes.subspan(at, n);
        at += n;
        return out;
    }
    // A count of entries each at least minBytes long: more than the bytes left could hold is damage.
    std::uint32_t Count(std::size_t minBytes, std::size_t cap) {
        std::uint32_t n = U30();
        // Dividing avoids the overflow that n * minBytes could have. With 9 bytes left and entries
        // of at least 2, a count of 4 passes and 5 fails. This runs before callers reserve or
        // resize, so a tiny block cannot ask for a huge table; the 0 returned on failure makes
        // their loops do nothing.
        if (n > cap || (minBytes && n > Left() / minBytes)) {
            Fail("a count is larger than the block could hold");
            return 0;
        }
        return n;
    }
    // A pool's count includes its implied entry 0.
    std::uint32_t PoolCount(std::size_t minBytes) {
        // Passing 0 skips the size test in Count, which would wrongly charge the implied entry for
        // bytes. Stored counts 0 and 1 both mean nothing follows. For 8-byte doubles with 17 bytes
        // left, a stored 3 passes as two entries and a stored 4 fails.
        std::uint32_t n = Count(0, limits.maxEntries);
        if (n == 0) return 0;
        if (minBytes && n - 1 > Left() / minBytes) {
            Fail("a count is larger than the block could hold");
            return 0;
        }
        return n - 1;
    }

    const AbcLimits& limits;

private:
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool ok = true;
    const char* why = "";
};

// Tests an index against the current size of its table, through a live reference to the file being
// built. Strings, namespaces and names accept 0 because those pools begin with an implied entry;
// namespace sets refuse it. Methods have no implied entry, so 0 is an ordinary index there and
// fails when the table is empty.
struct Checker {
    const AbcFile& abc;
    Reader& r;
    bool String(std::uint32_t i) { return Check(i < abc.strings.size(), "a string index is outside its pool"); }
    bool Namespace(std::uint32_t i) { return Check(i < abc.namespaces.size(), "a namespace index is outside its pool"); }
    bool NsSet(std::uint32_t i) { return Check(i > 0 && i < abc.nsSets.size(), "a namespace set index is outside its pool"); }
    bool Multiname(std::uint32_t i) { return Check(i < abc.multinames.size(), "a name index is outside its pool"); }
    bool Method(std::uint32_t i) { return Check(i < abc.methods.size(), "a method index is outside its table"); }
    bool Check(bool good, const char* why) {
        if (!good) r.Fail(why);
        return good;
    }
};

// The class and metadata counts come in as numbers because instance traits are read before
// abc.classes is given its size. On failure the list may hold the traits read so far; callers
// ignore the result and rely on the reader's Ok(), after which ReadAbc discards everything.
bool ReadTraits(Reader& r, Checker& c, std::vector<AbcTrait>& out, std::size_t classCount,
                std::size_t metadataCount) {
    std::uint32_t n = r.Count(2, r.limits.maxTraits);
    out.reserve(n);
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        AbcTrait t;
        t.name = r.U30();
        std::uint8_t kind = r.U8();
        // The low four bits are the kind and the high four the attributes: 0x46 is a const (6)
        // with metadata (4). Testing the range first keeps the cast below within the enum's named
        // values.
        if ((kind & 0x0F) > AbcTrait::kConst) {
            r.Fail("a trait of no known kind");
            return false;
        }
        t.kind = static_cast<AbcTrait::Kind>(kind & 0x0F);
        t.attributes = kind >> 4;
        switch (t.kind) {
        case AbcTrait::kSlot:
        case AbcTrait::kConst:
            t.slotId = r.U30();
            t.typeName = r.U30();
            t.valueIndex = r.U30();
            // The kind byte is present only when the index is not 0. Reading it regardless would
            // shift every field after it by one byte.
            if (t.valueIndex) t.valueKind = r.U8();
            if (r.Ok()) c.Multiname(t.typeName);
            if (r.Ok() && t.valueIndex && !ValidConstant(c.abc, t.valueKind, t.valueIndex))
                r.Fail("a slot's value is not in the pools");
            break;
        case AbcTrait::kClass:
            t.slotId = r.U30();
            t.index = r.U30();
            c.Check(t.index < classCount, "a class index is outside its table");
            break;
        case AbcTrait::kFunction:
            t.slotId = r.U30();
            t.index = r.U30();
            c.Method(t.index);
            break;
        // Only method, getter and setter are left here, since the range test above refused larger
        // kinds. Their first number is a dispId, and slotId stays 0.
        default:
            t.dispId = r.U30();
            t.index = r.U30();
            c.Method(t.index);
            break;
        }
        // Metadata indices follow the kind's own fields, and only when this bit is set.
        if (t.attributes & 0x04) {
            std::uint32_t m = r.Count(1, r.limits.maxTraits);
            for (std::uint32_t j = 0; j < m && r.Ok(); ++j) {
                std::uint32_t md = r.U30();
                if (c.Check(md < metadataCount, "a metadata index is outside its table")) t.metadata.push_back(md);
            }
        }
        if (!r.Ok()) return false;
        // A slot numbered past the list's own traits has no place to go.
        if (!c.Check(t.slotId <= n || t.kind == AbcTrait::kMethod || t.kind == AbcTrait::kGetter ||
                         t.kind == AbcTrait::kSetter,
                     "a slot id exceeds the trait count"))
            return false;
        // The bounds tests come first so that the lookups stay inside the pool. Entry 0 has to be
        // refused by hand, because the implied name is default-built with kind kQName and would
        // otherwise pass.
        const bool qname = t.name > 0 && t.name < c.abc.multinames.size() &&
                           (c.abc.multinames[t.name].kind == AbcMultiname::kQName ||
                            c.abc.multinames[t.name].kind == AbcMultiname::kQNameA);
        if (!c.Check(qname, "a trait's name is not a qualified name")) return false;
        out.push_back(std::move(t));
    }
    return r.Ok();
}

}  // namespace

// Index 0 is accepted for the pooled kinds and selects the implied entry. The four kinds that are
// values in themselves ignore the index. The namespace kinds are the same seven that ReadAbc
// accepts for a namespace.
bool ValidConstant(const AbcFile& abc, std::uint8_t kind, std::uint32_t index) {
    switch (kind) {
    case 0x03: return index < abc.ints.size();      // int
    case 0x04: return index < abc.uints.size();     // uint
    case 0x06: return index < abc.doubles.size();   // double
    case 0x01: return index < abc.strings.size();   // string
    case 0x0B: case 0x0A: case 0x0C: case 0x00: return true;  // true, false, null, undefined
    case 0x08: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x05:
        return index < abc.namespaces.size();
    default: return false;
    }
}

bool ReadAbc(std::span<const std::uint8_t> bytes, AbcFile& abc, std::string* error, const AbcLimits& limits) {
    abc = {};
    Reader r(bytes, limits);
    Checker c{abc, r};
    // Every failing exit goes through here, so the caller never sees a partly filled file. The
    // error string is written only on failure and is left alone on success.
    auto fail = [&]() {
        if (error) *error = r.Ok() ? "damaged" : r.Why();
        abc = {};
        return false;
    };
    abc.minor = r.U16();
    abc.major = r.U16();

    std::uint32_t n = r.PoolCount(1);
    // Each pool gets its entry 0 before anything is read, so the first stored value lands at index
    // 1, matching the indices used in the block.
    abc.ints.assign(1, 0);
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) abc.ints.push_back(r.S32());
    n = r.PoolCount(1);
    abc.uints.assign(1, 0);
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) abc.uints.push_back(r.U32());
    n = r.PoolCount(8);
    abc.doubles.assign(1, std::numeric_limits<double>::quiet_NaN());
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) abc.doubles.push_back(r.D64());
    n = r.PoolCount(1);
    abc.strings.assign(1, std::string());
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        auto text = r.Take(r.U30());
        // Copied out of the input, so the file stays valid after the caller's buffer is gone.
        abc.strings.emplace_back(text.begin(), text.end());
    }
    if (!r.Ok()) return fail();

    n = r.PoolCount(2);
    abc.namespaces.assign(1, AbcNamespace{});
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        AbcNamespace ns;
        ns.kind = r.U8();
        ns.name = r.U30();
        const bool known = ns.kind == 0x08 || ns.kind == 0x16 || ns.kind == 0x17 || ns.kind == 0x18 ||
                           ns.kind == 0x19 || ns.kind == 0x1A || ns.kind == 0x05;
        if (!known && r.Ok()) r.Fail("a namespace of no known kind");
        // Works only because the string pool is already complete; namespaces, sets and names build
        // on one another in the same way.
        c.String(ns.name);
        abc.namespaces.push_back(ns);
    }
    n = r.PoolCount(1);
    abc.nsSets.assign(1, {});
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        std::uint32_t m = r.Count(1, limits.maxEntries);
        std::vector<std::uint32_t> set;
        for (std::uint32_t j = 0; j < m && r.Ok(); ++j) {
            std::uint32_t ns = r.U30();
            // Namespace() would accept 0, so the empty entry is refused separately.
            if (c.Check(ns > 0, "a namespace set holds the empty entry")) c.Namespace(ns);
            set.push_back(ns);
        }
        abc.nsSets.push_back(std::move(set));
    }
    if (!r.Ok()) return fail();

    n = r.PoolCount(2);
    abc.multinames.assign(1, AbcMultiname{});
    for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
        AbcMultiname m;
        m.kind = r.U8();
        switch (m.kind) {
        case AbcMultiname::kQName:
        case AbcMultiname::kQNameA:
            m.ns = r.U30();
            m.name = r.U30();
            if (r.Ok() && c.Namespace(m.ns)) c.String(m.name);
            break;
        case AbcMultiname::kRTQName:
        case AbcMultiname::kRTQNameA:
            m.name = r.U30();
            if (r.Ok()) c.String(m.name);
            break;
        case AbcMultiname::kRTQNameL:
        case AbcMultiname::kRTQNameLA:
            break;
        case AbcMultiname::kMultiname:
        case AbcMultiname::kMultinameA:
            m.name = r.U30();
            m.nsSet = r.U30();
            if (r.Ok() && c.String(m.name)) c.NsSet(m.nsSet);
            break;
        case AbcMultiname::kMultinameL:
        case AbcMultiname::kMultinameLA:
            m.nsSet = r.U30();
            if (r.Ok()) c.NsSet(m.nsSet);
            break;
        case AbcMultiname::kTypeName: {
            m.base = r.U30();
            std::uint32_t k = r.Count(1, limits.maxEntries);
            // Parameters are stored unchecked, because they may point at names not read yet; the
            // pass after the pool checks them.
            for (std::uint32_t j = 0; j < k && r.Ok(); ++j) m.params.push_back(r.U30());
            break;
        }
        default:
            r.Fail("a name of no known kind");
            break;
        }
        abc.multinames.push_back(std::move(m));
    }
    if (!r.Ok()) return fail();
    // A type's name may refer to names after it; it may not name itself, or another type name.
    for (std::size_t i = 1; i < abc.multinames.size(); ++i) {
        const auto& m = abc.multinames[i];
        if (m.kind != AbcMultiname::kTypeName) continue;
        // With type names barred from both places, following base or a parameter ends after one
        // step and cannot loop. A parameter may be 0, as the implied entry is a kQName, but the
        // base may not.
        bool good = m.base > 0 && m.base < abc.multinames.size() &&
                    abc.multinames[m.base].kind != AbcMultiname::kTypeName;
        for (auto p : m.params) good = good && p < abc.multinames.size() && abc.multinames[p].kind != AbcMultiname::kTypeName;
        if (!c.Check(good, "a type name refers outside the pool")) return fail();
    }

    n = r.Count(4, limits.maxEntries);
    abc.methods.resize(n);
    for (auto& m : abc.methods) {
        if (!r.Ok()) break;
        // The parameter count comes before the return type, though the types themselves come after
        // it.
        std::uint32_t params = r.Count(1, 255);
        m.returnType = r.U30();
        c.Multiname(m.returnType);
        for (std::uint32_t j = 0; j < params && r.Ok(); ++j) {
            std::uint32_t t = r.U30();
            c.Multiname(t);
            m.paramTypes.push_back(t);
        }
        m.name = r.U30();
        c.String(m.name);
        m.flags = r.U8();
        if (m.flags & AbcMethod::kHasOptional) {
            // There can be no more defaults than parameters. They belong to the last ones: with 3
            // parameters and 2 defaults, the first default is for parameter 1, counting from 0.
            std::uint32_t k = r.Count(2, params);
            for (std::uint32_t j = 0; j < k && r.Ok(); ++j) {
                AbcMethod::Optional o;
                o.index = r.U30();
                o.kind = r.U8();
                if (r.Ok() && !ValidConstant(abc, o.kind, o.index)) r.Fail("an optional parameter's value is not in the pools");
                m.optionals.push_back(o);
            }
        }
        if (m.flags & AbcMethod::kHasParamNames) {
            // No count is stored for the names; there is one per parameter.
            for (std::uint32_t j = 0; j < params && r.Ok(); ++j) {
                std::uint32_t s = r.U30();
                c.String(s);
                m.paramNames.push_back(s);
            }
        }
    }
    if (!r.Ok()) return fail();

    n = r.Count(2, limits.maxEntries);
    abc.metadata.resize(n);
    for (auto& md : abc.metadata) {
        if (!r.Ok()) break;
        md.name = r.U30();
        c.String(md.name);
        std::uint32_t k = r.Count(2, limits.maxEntries);
        // All keys come first and then all values: two items are stored as key, key, value, value.
        // Each pair is created with a placeholder 0 that the next loop fills. If this loop stops
        // early, Ok() is false and the next one never indexes the short list.
        for (std::uint32_t j = 0; j < k && r.Ok(); ++j) md.items.emplace_back(r.U30(), 0);
        for (std::uint32_t j = 0; j < k && r.Ok(); ++j) {
            md.items[j].second = r.U30();
            c.String(md.items[j].first);
            c.String(md.items[j].second);
        }
    }
    if (!r.Ok()) return fail();

    // One count serves two tables. All instances are stored first and then all classes, and entry
    // i of each describes the same class.
    const std::uint32_t classCount = r.Count(4, limits.maxEntries);
    abc.instances.resize(classCount);
    for (auto& inst : abc.instances) {
        if (!r.Ok()) break;
        inst.name = r.U30();
        inst.superName = r.U30();
        c.Multiname(inst.name);
        c.Multiname(inst.superName);
        inst.flags = r.U8();
        // The namespace index is in the block only when the flag is set.
        if (inst.flags & AbcInstance::kProtectedNs) {
            inst.protectedNs = r.U30();
            c.Namespace(inst.protectedNs);
        }
        std::uint32_t k = r.Count(1, limits.maxEntries);
        for (std::uint32_t j = 0; j < k && r.Ok(); ++j) {
            std::uint32_t i = r.U30();
            c.Multiname(i);
            inst.interfaces.push_back(i);
        }
        inst.init = r.U30();
        c.Method(inst.init);
        // Skipped after a failure so that the trait reader does not start from a bad position.
        if (r.Ok()) ReadTraits(r, c, inst.traits, classCount, abc.metadata.size());
    }
    abc.classes.resize(classCount);
    for (auto& cls : abc.classes) {
        if (!r.Ok()) break;
        cls.init = r.U30();
        c.Method(cls.init);
        if (r.Ok()) ReadTraits(r, c, cls.traits, classCount, abc.metadata.size());
    }
    n = r.Count(2, limits.maxEntries);
    abc.scripts.resize(n);
    for (auto& s : abc.scripts) {
        if (!r.Ok()) break;
        s.init = r.U30();
        c.Method(s.init);
        if (r.Ok()) ReadTraits(r, c, s.traits, classCount, abc.metadata.size());
    }
    if (!r.Ok()) return fail();

    n = r.Count(7, limits.maxEntries);
    abc.bodies.resize(n);
    for (std::size_t b = 0; b < abc.bodies.size() && r.Ok(); ++b) {
        auto& body = abc.bodies[b];
        body.method = r.U30();
        body.maxStack = r.U30();
        body.localCount = r.U30();
        body.initScopeDepth = r.U30();
        body.maxScopeDepth = r.U30();
        auto code = r.Take(r.U30());
        body.code.assign(code.begin(), code.end());
        std::uint32_t k = r.Count(5, limits.maxEntries);
        for (std::uint32_t j = 0; j < k && r.Ok(); ++j) {
            AbcException e;
            e.from = r.U30();
            e.to = r.U30();
            e.target = r.U30();
            e.type = r.U30();
            e.varName = r.U30();
            if (!r.Ok()) break;
            // The end may equal the code size, but the target must be a real byte: with 10 bytes
            // of code, a range of 2 to 10 with target 9 passes, and target 10 fails. A body with
            // no code can therefore have no handlers.
            c.Check(e.from <= e.to && e.to <= body.code.size() && e.target < body.code.size(),
                    "a handler's range lies outside its code");
            c.Multiname(e.type);
            c.Multiname(e.varName);
            body.exceptions.push_back(e);
        }
        if (r.Ok()) ReadTraits(r, c, body.traits, classCount, abc.metadata.size());
        if (!r.Ok()) break;
        // Must come before the two checks below, which use this index on the methods table.
        if (!c.Method(body.method)) break;
        // A method's body index starts at -1 and is set at the end of this loop, so a value of 0
        // or more means an earlier body already claimed it.
        if (!c.Check(abc.methods[body.method].body < 0, "a method has two bodies")) break;
        // One register is for the receiver and one for each parameter, so a method with 2
        // parameters needs a localCount of at least 3.
        if (!c.Check(body.localCount >= abc.methods[body.method].paramTypes.size() + 1,
                     "a body has fewer registers than its parameters"))
            break;
        // Linked only after every check on this body has passed; methods that no body claims keep
        // -1.
        abc.methods[body.method].body = static_cast<int>(b);
    }
    if (!r.Ok()) return fail();
    return true;
}

}  // namespace vorlane::swf::avm2
