// The ABC file format: the constant pools, methods, metadata, classes, scripts
// and method bodies of one DoABC tag. Reading never trusts a count or an
// index: a count larger than the bytes left could hold, an index outside its
// pool or a length past the end makes the whole block unusable (ReadAbc
// returns false) rather than half-read, so the interpreter may index every
// pool by what the reader accepted without checking again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorlane::swf::avm2 {

struct AbcNamespace {
    std::uint8_t kind = 0;  // 0x08 namespace, 0x16 package, 0x17 internal, 0x18 protected, 0x19 explicit, 0x1a static protected, 0x05 private
    std::uint32_t name = 0;  // string index
};

struct AbcMultiname {
    enum Kind : std::uint8_t {
        kQName = 0x07, kQNameA = 0x0D, kRTQName = 0x0F, kRTQNameA = 0x10, kRTQNameL = 0x11, kRTQNameLA = 0x12,
        kMultiname = 0x09, kMultinameA = 0x0E, kMultinameL = 0x1B, kMultinameLA = 0x1C, kTypeName = 0x1D,
    };
    std::uint8_t kind = kQName;
    std::uint32_t ns = 0;      // QName: namespace index
    std::uint32_t name = 0;    // string index (0: any name)
    std::uint32_t nsSet = 0;   // Multiname, MultinameL
    std::uint32_t base = 0;    // TypeName: the generic's multiname
    std::vector<std::uint32_t> params;  // TypeName: parameter multinames

    bool Attribute() const {
        return kind == kQNameA || kind == kRTQNameA || kind == kRTQNameLA || kind == kMultinameA || kind == kMultinameLA;
    }
    bool RuntimeName() const { return kind == kRTQNameL || kind == kRTQNameLA || kind == kMultinameL || kind == kMultinameLA; }
    bool RuntimeNamespace() const { return kind == kRTQName || kind == kRTQNameA || kind == kRTQNameL || kind == kRTQNameLA; }
};

struct AbcMethod {
    enum Flags : std::uint8_t {
        kNeedArguments = 0x01, kNeedActivation = 0x02, kNeedRest = 0x04, kHasOptional = 0x08,
        kSetDxns = 0x40, kHasParamNames = 0x80,
    };
    std::uint32_t returnType = 0;
    std::vector<std::uint32_t> paramTypes;
    std::uint32_t name = 0;
    std::uint8_t flags = 0;
    struct Optional {
        std::uint32_t index = 0;
        std::uint8_t kind = 0;  // a constant kind, as a slot's default value
    };
    std::vector<Optional> optionals;  // for the last parameters
    std::vector<std::uint32_t> paramNames;
    int body = -1;  // index into bodies, -1 for a native or a method without code
};

struct AbcMetadata {
    std::uint32_t name = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items;  // key (0: none), value
};

struct AbcTrait {
    enum Kind : std::uint8_t { kSlot = 0, kMethod = 1, kGetter = 2, kSetter = 3, kClass = 4, kFunction = 5, kConst = 6 };
    std::uint32_t name = 0;  // a QName
    Kind kind = kSlot;
    std::uint8_t attributes = 0;  // 1 final, 2 override, 4 metadata
    std::uint32_t slotId = 0;     // slots, consts, classes, functions
    std::uint32_t typeName = 0;   // slots and consts
    std::uint32_t valueIndex = 0;
    std::uint8_t valueKind = 0;
    std::uint32_t dispId = 0;     // methods, getters, setters
    std::uint32_t index = 0;      // method, class or function index
    std::vector<std::uint32_t> metadata;
};

struct AbcInstance {
    enum Flags : std::uint8_t { kSealed = 0x01, kFinal = 0x02, kInterface = 0x04, kProtectedNs = 0x08 };
    std::uint32_t name = 0, superName = 0;
    std::uint8_t flags = 0;
    std::uint32_t protectedNs = 0;
    std::vector<std::uint32_t> interfaces;
    std::uint32_t init = 0;
    std::vector<AbcTrait> traits;
};

struct AbcClass {
    std::uint32_t init = 0;
    std::vector<AbcTrait> traits;
};

struct AbcScript {
    std::uint32_t init = 0;
    std::vector<AbcTrait> traits;
};

struct AbcException {
    std::uint32_t from = 0, to = 0, target = 0;  // code offsets, from <= to <= code size, target < code size
    std::uint32_t type = 0, varName = 0;         // multinames (0: any type, no name)
};

struct AbcBody {
    std::uint32_t method = 0;
    std::uint32_t maxStack = 0, localCount = 0, initScopeDepth = 0, maxScopeDepth = 0;
    std::vector<std::uint8_t> code;
    std::vector<AbcException> exceptions;
    std::vector<AbcTrait> traits;  // the activation's
};

struct AbcFile {
    std::uint16_t minor = 0, major = 0;
    std::vector<std::int32_t> ints;    // index 0 is the pools' implied entry
    std::vector<std::uint32_t> uints;
    std::vector<double> doubles;
    std::vector<std::string> strings;  // index 0: the empty name ("*" where a name is meant)
    std::vector<AbcNamespace> namespaces;
    std::vector<std::vector<std::uint32_t>> nsSets;
    std::vector<AbcMultiname> multinames;
    std::vector<AbcMethod> methods;
    std::vector<AbcMetadata> metadata;
    std::vector<AbcInstance> instances;
    std::vector<AbcClass> classes;
    std::vector<AbcScript> scripts;
    std::vector<AbcBody> bodies;
};

struct AbcLimits {
    std::size_t maxEntries = 1u << 20;  // any one pool or table
    std::size_t maxTraits = 1u << 16;   // one trait list
};

// False (with a reason) when the block is damaged anywhere.
bool ReadAbc(std::span<const std::uint8_t> bytes, AbcFile& out, std::string* error = nullptr,
             const AbcLimits& limits = {});

// Whether a constant of that kind and index exists in the pools (a slot's or an optional parameter's value).
bool ValidConstant(const AbcFile& abc, std::uint8_t kind, std::uint32_t index);

}  // namespace vorlane::swf::avm2
