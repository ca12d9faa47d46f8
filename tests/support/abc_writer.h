// A small ABC writer for tests: constant pools, methods with bodies, classes
// and scripts, written as the format lays them down, and a code assembler
// with labels for jumps. Tests build the programs they run (or damage) in a
// few lines; As3Movie wraps a block in a movie the ActionScript 3 machine plays.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorlane::testing {

using AbcBytes = std::vector<std::uint8_t>;

// Appends the variable-length encodings the format uses.
void PutU30(AbcBytes& out, std::uint32_t v);
void PutS24(AbcBytes& out, std::int32_t v);

class Code {
public:
    Code& Op(std::uint8_t op);
    Code& U8(std::uint8_t v);
    Code& U30(std::uint32_t v);
    // A branch (op with a 24-bit offset) to a label placed before or after it.
    Code& Jump(std::uint8_t op, const std::string& label);
    Code& Label(const std::string& label);
    std::uint32_t Offset() const { return static_cast<std::uint32_t>(code.size()); }
    AbcBytes Bytes() const;  // jumps resolved

private:
    AbcBytes code;
    std::map<std::string, std::size_t> labels;
    std::vector<std::pair<std::size_t, std::string>> jumps;  // offset of the 3 bytes
};

struct AbcTraitSpec {
    std::uint32_t name = 0;  // a QName
    std::uint8_t kind = 0;   // 0 slot, 1 method, 2 getter, 3 setter, 4 class, 5 function, 6 const
    std::uint32_t slotId = 0, typeName = 0, valueIndex = 0;
    std::uint8_t valueKind = 0;
    std::uint32_t index = 0;  // method or class
};

struct AbcExceptionSpec {
    std::uint32_t from = 0, to = 0, target = 0, type = 0, varName = 0;
};

class AbcWriter {
public:
    AbcWriter();
    std::uint32_t Int(std::int32_t v);
    std::uint32_t Uint(std::uint32_t v);
    std::uint32_t Double(double v);
    std::uint32_t String(const std::string& s);
    std::uint32_t Namespace(std::uint8_t kind, const std::string& uri);
    std::uint32_t NsSet(const std::vector<std::uint32_t>& namespaces);
    std::uint32_t QName(std::uint32_t ns, const std::string& name);
    std::uint32_t Multiname(const std::string& name, std::uint32_t nsSet);
    std::uint32_t RTQName(const std::string& name);
    std::uint32_t RTQNameL();
    std::uint32_t MultinameL(std::uint32_t nsSet);
    std::uint32_t TypeName(std::uint32_t base, const std::vector<std::uint32_t>& params);
    // The public namespace, a QName in it and a multiname over it.
    std::uint32_t Public();
    std::uint32_t PublicName(const std::string& name);
    std::uint32_t AnyName(const std::string& name);
    // The attribute form of AnyName (`@name`; "" for `@*`).
    std::uint32_t AttributeName(const std::string& name);

    struct Optional {
        std::uint32_t index;
        std::uint8_t kind;
    };
    std::uint32_t Method(std::uint32_t paramCount, std::uint8_t flags = 0, std::vector<Optional> optionals = {},
                         std::vector<std::uint32_t> paramTypes = {});
    void Body(std::uint32_t method, const AbcBytes& code, std::uint32_t localCount = 8,
              std::vector<AbcExceptionSpec> exceptions = {}, std::vector<AbcTraitSpec> traits = {});
    std::uint32_t Metadata(const std::string& name, const std::vector<std::pair<std::string, std::string>>& items);
    // A class: its instance initialiser and static initialiser methods, its traits.
    std::uint32_t Class(std::uint32_t name, std::uint32_t superName, std::uint8_t flags, std::uint32_t iinit,
                        std::uint32_t cinit, std::vector<AbcTraitSpec> instanceTraits = {},
                        std::vector<AbcTraitSpec> classTraits = {}, std::uint32_t protectedNs = 0,
                        std::vector<std::uint32_t> interfaces = {});
    void Script(std::uint32_t init, std::vector<AbcTraitSpec> traits = {});

    AbcBytes Build() const;

private:
    std::vector<std::int32_t> ints;
    std::vector<std::uint32_t> uints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    AbcBytes namespaces, nsSets, multinames, methods, metadata, instances, classes, scripts, bodies;
    std::uint32_t namespaceCount = 0, nsSetCount = 0, multinameCount = 0, methodCount = 0, metadataCount = 0,
                  classCount = 0, scriptCount = 0, bodyCount = 0;
    std::uint32_t publicNs = 0, publicSet = 0;
};

// A movie of one frame: FileAttributes (ActionScript 3), the block as DoABC2 (flags: 1 lazy), and
// SymbolClass naming the document class when one is given.
std::vector<std::uint8_t> As3Movie(const AbcBytes& abc, std::uint32_t flags = 0, const std::string& documentClass = "");

}  // namespace vorlane::testing
