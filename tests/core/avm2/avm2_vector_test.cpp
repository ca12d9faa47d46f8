// Vector's dense indexing: reads and writes inside its length, a write at its
// end growing it unless fixed, and the reference's RangeError anywhere else
// (past the end, negative or fractional indices).
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

constexpr std::uint8_t kSetPropertyOp = 0x61, kPushTrue = 0x26, kPushFalse = 0x27;

// local 1 = new Vector(2, fixed); then the value.
Emit WithVector(bool fixed, Emit then) {
    return [fixed, then](vt::AbcWriter& w, vt::Code& c) {
        auto vector = w.QName(w.Namespace(0x16, "__AS3__.vec"), "Vector");
        c.Op(kFindPropStrict).U30(vector).Op(kPushByte).U8(2).Op(fixed ? kPushTrue : kPushFalse);
        c.Op(kConstructProp).U30(vector).U30(2).Op(kSetLocal1);
        then(w, c);
    };
}
// v[index] = 7, then v.length
Emit WriteAt(std::string index) {
    return [index](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLocal1).Op(kPushByte).U8(7).Op(kSetPropertyOp).U30(w.AnyName(index));
        Get([](vt::AbcWriter&, vt::Code& c2) { c2.Op(kGetLocal1); }, "length")(w, c);
    };
}
Emit ReadAt(std::string index) {
    return [index](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLocal1).Op(kGetProperty).U30(w.AnyName(index)); };
}

TEST(Avm2Vector, IndicesOutsideTheLengthAreRangeErrors) {
    struct Case {
        const char* what;
        Emit value;
        const char* expected;
    } cases[] = {
        {"a write inside", WithVector(false, WriteAt("1")), "2"},
        {"a write at the end grows it", WithVector(false, WriteAt("2")), "3"},
        {"a write past the end", WithVector(false, WriteAt("3")), "RangeError: Error #1125: The index 3 is out of range 2."},
        {"a write at the end of a fixed one", WithVector(true, WriteAt("2")), "RangeError: Error #1125: The index 2 is out of range 2."},
        {"a read past the end", WithVector(false, ReadAt("2")), "RangeError: Error #1125: The index 2 is out of range 2."},
        {"a negative read", WithVector(false, ReadAt("-1")), "RangeError: Error #1125: The index -1 is out of range 2."},
        {"a fractional read", WithVector(false, ReadAt("1.5")), "RangeError: Error #1125: The index 1.5 is out of range 2."},
    };
    for (const auto& k : cases) EXPECT_EQ(Traces({k.value}), std::vector<std::string>{k.expected}) << k.what;
}

}  // namespace
}  // namespace vorlane::swf::avm2
