/*
 * Builds ABC blocks in memory. AbcWriter encodes most entries as they are added, each into the
 * buffer of its section, and returns an index that later entries use to refer to them; Build then
 * joins the sections in file order and puts the counts in front. Code assembles the instruction
 * bytes that Body stores, and As3Movie wraps a finished block in a movie. Constant pool indexes
 * start at 1, while those of methods, metadata and classes start at 0.
 */
#include "support/abc_writer.h"

#include <cstring>
#include <stdexcept>

#include "support/swf_writer.h"

namespace vorlane::testing {

// Writes seven bits at a time, lowest first, with the high bit set on every byte but the last. 300
// becomes AC 02, and 0 still takes one byte because the test comes after the write.
void PutU30(AbcBytes& out, std::uint32_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}

// Low byte first, in two's complement: -4 becomes FC FF FF. Bits above the 24th are dropped.
void PutS24(AbcBytes& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    out.push_back(u & 0xFF);
    out.push_back((u >> 8) & 0xFF);
    out.push_back((u >> 16) & 0xFF);
}

namespace {
void PutTraits(AbcBytes& out, const std::vector<AbcTraitSpec>& traits) {
    PutU30(out, static_cast<std::uint32_t>(traits.size()));
    for (auto& t : traits) {
        PutU30(out, t.name);
        out.push_back(t.kind);
        // The kind is compared as a whole byte, so a slot or const with attribute bits in its
        // upper half would be laid out like a method trait.
        if (t.kind == 0 || t.kind == 6) {
            PutU30(out, t.slotId);
            PutU30(out, t.typeName);
            PutU30(out, t.valueIndex);
            // The kind of the value is present only when there is a value; a reader would take an
            // extra byte here for the start of the next trait.
            if (t.valueIndex) out.push_back(t.valueKind);
        } else {
            PutU30(out, t.slotId);
            PutU30(out, t.index);
        }
    }
}
}  // namespace

Code& Code::Op(std::uint8_t op) {
    code.push_back(op);
    return *this;
}
Code& Code::U8(std::uint8_t v) {
    code.push_back(v);
    return *this;
}
Code& Code::U30(std::uint32_t v) {
    PutU30(code, v);
    return *this;
}
// The label may not exist yet, so this notes where the three offset bytes lie and fills them with
// zeros for Bytes to replace.
Code& Code::Jump(std::uint8_t op, const std::string& label) {
    code.push_back(op);
    jumps.emplace_back(code.size(), label);
    PutS24(code, 0);
    return *this;
}
// Placing the same name again moves the label, and every jump to it then goes to the last place,
// since jumps are resolved only in Bytes.
Code& Code::Label(const std::string& label) {
    labels[label] = code.size();
    code.push_back(0x09);  // label: a no-op a backward branch may land on
    return *this;
}
// Patches a copy, so the code can be extended and resolved again later. A jump to a label that was
// never placed throws std::logic_error.
AbcBytes Code::Bytes() const {
    AbcBytes out = code;
    for (auto& [at, label] : jumps) {
        auto it = labels.find(label);
        if (it == labels.end()) throw std::logic_error("no label " + label);
        // Offsets count from the end of the three bytes. With a label at 0 and a jump opcode at 1,
        // the offset bytes start at 2, so the result is 0 - 5 = -5.
        auto offset = static_cast<std::int32_t>(it->second) - static_cast<std::int32_t>(at + 3);
        AbcBytes s;
        PutS24(s, offset);
        std::memcpy(out.data() + at, s.data(), 3);
    }
    return out;
}

// Takes the first entries for the public namespace: the empty string, the namespace and the set
// holding it each get index 1, so a test's own first string gets 2 unless it is empty too.
AbcWriter::AbcWriter() {
    publicNs = Namespace(0x16, "");
    publicSet = NsSet({publicNs});
}

// The size after the push is the index, which leaves 0 free for the entry the format implies.
// Equal numbers are not merged, here or in the other number pools.
std::uint32_t AbcWriter::Int(std::int32_t v) {
    ints.push_back(v);
    return static_cast<std::uint32_t>(ints.size());
}
std::uint32_t AbcWriter::Uint(std::uint32_t v) {
    uints.push_back(v);
    return static_cast<std::uint32_t>(uints.size());
}
std::uint32_t AbcWriter::Double(double v) {
    doubles.push_back(v);
    return static_cast<std::uint32_t>(doubles.size());
}
// Equal strings share one entry, so names can be passed as text again and again without growing
// the pool.
std::uint32_t AbcWriter::String(const std::string& s) {
    for (std::size_t i = 0; i < strings.size(); ++i)
        if (strings[i] == s) return static_cast<std::uint32_t>(i + 1);
    strings.push_back(s);
    return static_cast<std::uint32_t>(strings.size());
}
std::uint32_t AbcWriter::Namespace(std::uint8_t kind, const std::string& uri) {
    namespaces.push_back(kind);
    PutU30(namespaces, String(uri));
    return ++namespaceCount;
}
std::uint32_t AbcWriter::NsSet(const std::vector<std::uint32_t>& list) {
    PutU30(nsSets, static_cast<std::uint32_t>(list.size()));
    for (auto ns : list) PutU30(nsSets, ns);
    return ++nsSetCount;
}
std::uint32_t AbcWriter::QName(std::uint32_t ns, const std::string& name) {
    multinames.push_back(0x07);
    PutU30(multinames, ns);
    PutU30(multinames, String(name));
    return ++multinameCount;
}
std::uint32_t AbcWriter::Multiname(const std::string& name, std::uint32_t nsSet) {
    multinames.push_back(0x09);
    PutU30(multinames, String(name));
    PutU30(multinames, nsSet);
    return ++multinameCount;
}
// Only the name is stored; the namespace comes from the operand stack at run time. RTQNameL takes
// the name from there as well.
std::uint32_t AbcWriter::RTQName(const std::string& name) {
    multinames.push_back(0x0F);
    PutU30(multinames, String(name));
    return ++multinameCount;
}
std::uint32_t AbcWriter::RTQNameL() {
    multinames.push_back(0x11);
    return ++multinameCount;
}
std::uint32_t AbcWriter::MultinameL(std::uint32_t nsSet) {
    multinames.push_back(0x1B);
    PutU30(multinames, nsSet);
    return ++multinameCount;
}
// A generic type applied to its parameters, such as a Vector of some class; base and params are
// multiname indexes.
std::uint32_t AbcWriter::TypeName(std::uint32_t base, const std::vector<std::uint32_t>& params) {
    multinames.push_back(0x1D);
    PutU30(multinames, base);
    PutU30(multinames, static_cast<std::uint32_t>(params.size()));
    for (auto p : params) PutU30(multinames, p);
    return ++multinameCount;
}
std::uint32_t AbcWriter::Public() { return publicNs; }
std::uint32_t AbcWriter::PublicName(const std::string& name) { return QName(publicNs, name); }
std::uint32_t AbcWriter::AnyName(const std::string& name) { return Multiname(name, publicSet); }
std::uint32_t AbcWriter::AttributeName(const std::string& name) {
    multinames.push_back(0x0E);
    // Index 0 stands for any name. The pooled empty string has an index of its own and would mean
    // a name that is empty.
    PutU30(multinames, name.empty() ? 0 : String(name));
    PutU30(multinames, publicSet);
    return ++multinameCount;
}

// Parameters beyond the end of paramTypes get type 0, which accepts any value. The returned index
// is what Body, Class, Script and method traits expect.
std::uint32_t AbcWriter::Method(std::uint32_t paramCount, std::uint8_t flags, std::vector<Optional> optionals,
                                std::vector<std::uint32_t> paramTypes) {
    PutU30(methods, paramCount);
    PutU30(methods, 0);  // any return type
    for (std::uint32_t i = 0; i < paramCount; ++i) PutU30(methods, i < paramTypes.size() ? paramTypes[i] : 0);
    PutU30(methods, 0);
    // The flag announces the list of default values and has to be set before the flags byte is
    // written. The defaults belong to the last parameters.
    if (!optionals.empty()) flags |= 0x08;
    methods.push_back(flags);
    if (!optionals.empty()) {
        PutU30(methods, static_cast<std::uint32_t>(optionals.size()));
        for (auto& o : optionals) {
            PutU30(methods, o.index);
            methods.push_back(o.kind);
        }
    }
    // Flag 0x80 promises a name for each parameter, so p0, p1 and so on are made up to keep the
    // layout whole.
    if (flags & 0x80)
        for (std::uint32_t i = 0; i < paramCount; ++i) PutU30(methods, String("p" + std::to_string(i)));
    return methodCount++;
}

// The operand stack limit is fixed at 16 and the scope depth runs from 0 to 8, so code needing
// more does not fit. localCount has to cover register 0, which holds this, and the parameters.
// Exception positions are byte offsets into code, as Code::Offset gives them.
void AbcWriter::Body(std::uint32_t method, const AbcBytes& code, std::uint32_t localCount,
                     std::vector<AbcExceptionSpec> exceptions, std::vector<AbcTraitSpec> traits) {
    PutU30(bodies, method);
    PutU30(bodies, 16);
    PutU30(bodies, localCount);
    PutU30(bodies, 0);
    PutU30(bodies, 8);
    PutU30(bodies, static_cast<std::uint32_t>(code.size()));
    bodies.insert(bodies.end(), code.begin(), code.end());
    PutU30(bodies, static_cast<std::uint32_t>(exceptions.size()));
    for (auto& e : exceptions) {
        PutU30(bodies, e.from);
        PutU30(bodies, e.to);
        PutU30(bodies, e.target);
        PutU30(bodies, e.type);
        PutU30(bodies, e.varName);
    }
    PutTraits(bodies, traits);
    ++bodyCount;
}

std::uint32_t AbcWriter::Metadata(const std::string& name, const std::vector<std::pair<std::string, std::string>>& items) {
    PutU30(metadata, String(name));
    PutU30(metadata, static_cast<std::uint32_t>(items.size()));
    // All keys come before all values: the pairs a=1 and b=2 are written as a, b, 1, 2.
    for (auto& [k, v] : items) PutU30(metadata, String(k));
    for (auto& [k, v] : items) PutU30(metadata, String(v));
    return metadataCount++;
}

// Adds one record to instances and one to classes in the same call, because the format pairs them
// by position under a single count.
std::uint32_t AbcWriter::Class(std::uint32_t name, std::uint32_t superName, std::uint8_t flags, std::uint32_t iinit,
                               std::uint32_t cinit, std::vector<AbcTraitSpec> instanceTraits,
                               std::vector<AbcTraitSpec> classTraits, std::uint32_t protectedNs,
                               std::vector<std::uint32_t> interfaces) {
    PutU30(instances, name);
    PutU30(instances, superName);
    // The flag tells the reader that a namespace index follows the flags byte, so the two are
    // written together or not at all.
    if (protectedNs) flags |= 0x08;
    instances.push_back(flags);
    if (protectedNs) PutU30(instances, protectedNs);
    PutU30(instances, static_cast<std::uint32_t>(interfaces.size()));
    for (auto i : interfaces) PutU30(instances, i);
    PutU30(instances, iinit);
    PutTraits(instances, instanceTraits);
    PutU30(classes, cinit);
    PutTraits(classes, classTraits);
    return classCount++;
}

// The last script added is the block's entry point, so the order of calls matters.
void AbcWriter::Script(std::uint32_t init, std::vector<AbcTraitSpec> traits) {
    PutU30(scripts, init);
    PutTraits(scripts, traits);
    ++scriptCount;
}

AbcBytes AbcWriter::Build() const {
    AbcBytes out{0x10, 0x00, 0x2E, 0x00};  // minor 16, major 46
    // A pool's count includes the implied entry 0: three integers give 4, and an empty pool gives
    // 0. The counts from methods onward are plain.
    auto pool = [&](std::size_t n) { PutU30(out, n ? static_cast<std::uint32_t>(n + 1) : 0); };
    pool(ints.size());
    // Negative numbers go through their unsigned form and take five bytes: -1 becomes FF FF FF FF
    // 0F.
    for (auto v : ints) PutU30(out, static_cast<std::uint32_t>(v));
    pool(uints.size());
    for (auto v : uints) PutU30(out, v);
    pool(doubles.size());
    for (double d : doubles) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // Shifting the bits out writes the low byte first whatever the byte order of the host.
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    pool(strings.size());
    for (auto& s : strings) {
        PutU30(out, static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    pool(namespaceCount);
    out.insert(out.end(), namespaces.begin(), namespaces.end());
    pool(nsSetCount);
    out.insert(out.end(), nsSets.begin(), nsSets.end());
    pool(multinameCount);
    out.insert(out.end(), multinames.begin(), multinames.end());
    PutU30(out, methodCount);
    out.insert(out.end(), methods.begin(), methods.end());
    PutU30(out, metadataCount);
    out.insert(out.end(), metadata.begin(), metadata.end());
    PutU30(out, classCount);
    out.insert(out.end(), instances.begin(), instances.end());
    out.insert(out.end(), classes.begin(), classes.end());
    PutU30(out, scriptCount);
    out.insert(out.end(), scripts.begin(), scripts.end());
    PutU30(out, bodyCount);
    out.insert(out.end(), bodies.begin(), bodies.end());
    return out;
}

std::vector<std::uint8_t> As3Movie(const AbcBytes& abc, std::uint32_t flags, const std::string& documentClass) {
    Movie movie(40, 30, 12, 10);
    // FileAttributes has to be the first tag; bit 0x08 selects ActionScript 3.
    movie.RawTag(69, {0x08, 0, 0, 0});
    Bytes tag;
    for (int i = 0; i < 4; ++i) tag.push_back(static_cast<std::uint8_t>(flags >> (8 * i)));
    tag.push_back(0);  // no name
    tag.insert(tag.end(), abc.begin(), abc.end());
    movie.RawTag(82, tag);
    if (!documentClass.empty()) {
        // One symbol with character id 0, which stands for the main timeline, followed by the
        // class name and its closing zero.
        Bytes symbols{1, 0, 0, 0};
        symbols.insert(symbols.end(), documentClass.begin(), documentClass.end());
        symbols.push_back(0);
        movie.RawTag(76, symbols);
    }
    movie.ShowFrame();
    return movie.Build();
}

}  // namespace vorlane::testing
