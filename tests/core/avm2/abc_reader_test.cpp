// The ABC reader: a complete block is read back as written; a damaged one
// (each kind of bad count, index or length) is refused whole, never half-read.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/avm2/abc.h"
#include "support/abc_writer.h"

namespace vorlane::swf::avm2 {
namespace {

namespace vt = vorlane::testing;

// A block using every kind of name, method flags, metadata, a class with interfaces and a protected
// namespace, and a body with a handler and activation traits.
vt::AbcBytes FullBlock() {
    vt::AbcWriter w;
    std::uint32_t pkg = w.Namespace(0x16, "pkg");
    std::uint32_t prot = w.Namespace(0x18, "pkg:Thing");
    w.Namespace(0x05, "");
    std::uint32_t set = w.NsSet({w.Public(), pkg});
    // Names are numbered from 1 in the order they are added, and the kinds table in the first test
    // lists entries 1 to 9 in this order. A name added in between shifts that table and the total.
    std::uint32_t thing = w.QName(pkg, "Thing");
    std::uint32_t object = w.PublicName("Object");
    std::uint32_t iface = w.QName(pkg, "IThing");
    w.Multiname("m", set);
    w.RTQName("r");
    w.RTQNameL();
    w.MultinameL(set);
    std::uint32_t vec = w.PublicName("Vector");
    w.TypeName(vec, {object});
    std::uint32_t one = w.Int(-5), two = w.Uint(7), three = w.Double(2.5);
    std::uint32_t s = w.String("text");
    w.Metadata("Meta", {{"key", "value"}, {"", "bare"}});
    std::uint32_t m0 = w.Method(2, 0x01 | 0x04 | 0x80, {{one, 0x03}}, {object, 0});
    std::uint32_t m1 = w.Method(0);
    std::uint32_t m2 = w.Method(0);
    std::uint32_t m3 = w.Method(1, 0x02, {{s, 0x01}});
    vt::Code code;
    code.Op(0xD0).Op(0x30).Op(0x47);
    vt::AbcBytes body = code.Bytes();
    // The code is three bytes long, so the handler's range 0 to 2 and its target 2 lie just inside
    // it. This body is added first, which is why methods[0].body is expected to be 0.
    w.Body(m0, body, 4, {{0, 2, 2, object, w.PublicName("e")}}, {{w.PublicName("local"), 0, 1, 0, two, 0x04}});
    w.Body(m1, body);
    w.Body(m2, body);
    w.Body(m3, body);
    // The interface is added first and becomes class 0, Thing class 1. The checks on instances[1]
    // and classes[1] and the script trait's last field rely on that order.
    w.Class(iface, 0, 0x04, m1, m1);
    w.Class(thing, object, 0x01, m1, m2, {{w.PublicName("x"), 0, 0, object, three, 0x06}},
            {{w.PublicName("f"), 1, 0, 0, 0, 0, m3}}, prot, {iface});
    w.Script(m2, {{thing, 4, 1, 0, 0, 0, 1}});
    return w.Build();
}

TEST(AbcReader, ReadsEveryPartOfACompleteBlock) {
    AbcFile abc;
    std::string why;
    // A failed read must end the test here, since the at() calls below would throw on empty pools.
    ASSERT_TRUE(ReadAbc(FullBlock(), abc, &why)) << why;
    EXPECT_EQ(abc.major, 46);
    EXPECT_EQ(abc.ints.at(1), -5);
    EXPECT_EQ(abc.uints.at(1), 7u);
    EXPECT_EQ(abc.doubles.at(1), 2.5);
    // Nine names are added up front and four more for e, local, x and f; with the reserved entry 0
    // that makes 14.
    ASSERT_EQ(abc.multinames.size(), 14u);
    const std::uint8_t kinds[] = {0x07, 0x07, 0x07, 0x09, 0x0F, 0x11, 0x1B, 0x07, 0x1D};
    for (std::size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(abc.multinames[i + 1].kind, kinds[i]) << i;
    EXPECT_EQ(abc.multinames[9].params.size(), 1u);
    ASSERT_EQ(abc.methods.size(), 4u);
    EXPECT_EQ(abc.methods[0].paramTypes.size(), 2u);
    EXPECT_EQ(abc.methods[0].optionals.size(), 1u);
    EXPECT_EQ(abc.methods[0].paramNames.size(), 2u);
    EXPECT_EQ(abc.methods[0].body, 0);
    EXPECT_EQ(abc.methods[3].optionals.at(0).kind, 0x01);
    ASSERT_EQ(abc.metadata.size(), 1u);
    EXPECT_EQ(abc.metadata[0].items.size(), 2u);
    ASSERT_EQ(abc.instances.size(), 2u);
    EXPECT_EQ(abc.instances[1].interfaces.size(), 1u);
    // The mask picks out one bit, because the class was also written with flag 0x01.
    EXPECT_EQ(abc.instances[1].flags & AbcInstance::kProtectedNs, AbcInstance::kProtectedNs);
    EXPECT_EQ(abc.instances[1].traits.size(), 1u);
    EXPECT_EQ(abc.classes[1].traits.at(0).kind, AbcTrait::kMethod);
    ASSERT_EQ(abc.bodies.size(), 4u);
    EXPECT_EQ(abc.bodies[0].exceptions.size(), 1u);
    EXPECT_EQ(abc.bodies[0].traits.size(), 1u);
    EXPECT_EQ(abc.scripts.size(), 1u);
}

// Tries every length from 0 to one byte short of the whole. That even the longest cut must fail
// means the last byte of the block is needed too.
TEST(AbcReader, RefusesEveryCutOfACompleteBlock) {
    const vt::AbcBytes full = FullBlock();
    for (std::size_t n = 0; n < full.size(); ++n) {
        AbcFile abc;
        EXPECT_FALSE(ReadAbc(std::span(full.data(), n), abc)) << "cut at " << n;
        // Methods read before the cut must not stay behind in the result.
        EXPECT_TRUE(abc.methods.empty());
    }
}

// One fault and its description: build puts the fault into a fresh writer, and the text names the
// case when a check fails.
struct Damage {
    const char* what;
    std::function<void(vt::AbcWriter&)> build;
};

TEST(AbcReader, RefusesDamagedBlocks) {
    // This code is one byte long, so offset 0 is the only one inside it. That makes a handler
    // target of 1 the nearest one past the end.
    auto emptyBody = [] {
        vt::Code c;
        c.Op(0x47);
        return c.Bytes();
    };
    // Indexes refer to a block holding nothing but what the case adds. TypeName(1, {}) is the
    // first name and so gets index 1, the very index it refers to.
    const Damage cases[] = {
        {"a namespace set index outside its pool", [](vt::AbcWriter& w) { w.Multiname("b", 99); }},
        {"a namespace of no known kind", [](vt::AbcWriter& w) { w.Namespace(0x42, "x"); }},
        {"a QName whose namespace is outside its pool", [](vt::AbcWriter& w) { w.QName(77, "x"); }},
        {"a type name naming itself", [](vt::AbcWriter& w) { w.TypeName(1, {}); }},
        {"a type name whose parameter is outside its pool",
         [](vt::AbcWriter& w) { w.TypeName(w.PublicName("V"), {40}); }},
        {"a body for a method that does not exist",
         [&](vt::AbcWriter& w) { w.Body(3, emptyBody()); }},
        {"two bodies for one method",
         [&](vt::AbcWriter& w) {
             // Either body would be accepted by itself; only the second one for the same method is
             // at fault.
             auto m = w.Method(0);
             w.Body(m, emptyBody());
             w.Body(m, emptyBody());
         }},
        {"a handler outside its code",
         [&](vt::AbcWriter& w) { w.Body(w.Method(0), emptyBody(), 1, {{0, 40, 0, 0, 0}}); }},
        {"a handler's target past the code",
         [&](vt::AbcWriter& w) { w.Body(w.Method(0), emptyBody(), 1, {{0, 1, 1, 0, 0}}); }},
        {"fewer registers than parameters",
         [&](vt::AbcWriter& w) { w.Body(w.Method(3), emptyBody(), 2); }},
        {"an optional value of no known kind",
         [](vt::AbcWriter& w) { w.Method(1, 0, {{1, 0x55}}); }},
        {"an optional value outside its pool",
         [](vt::AbcWriter& w) { w.Method(1, 0, {{9, 0x03}}); }},
        {"a trait whose name is not a qualified name",
         [](vt::AbcWriter& w) {
             // The initialiser is valid, so the kind of name is the only thing left to refuse.
             auto m = w.Method(0);
             w.Script(m, {{w.AnyName("x"), 0}});
         }},
        {"a trait of a class that does not exist",
         [](vt::AbcWriter& w) {
             // The block has no classes at all, so class index 3 has nothing to refer to.
             auto m = w.Method(0);
             w.Script(m, {{w.PublicName("C"), 4, 0, 0, 0, 0, 3}});
         }},
        {"a script whose initialiser does not exist", [](vt::AbcWriter& w) { w.Script(5); }},
        {"a class whose initialiser does not exist",
         [](vt::AbcWriter& w) { w.Class(w.PublicName("C"), 0, 0, 4, 4); }},
        {"a slot numbered past its list's traits",
         [](vt::AbcWriter& w) {
             // With one trait in the list the highest slot number is 1, and 2 is the first past
             // it.
             auto m = w.Method(0);
             w.Script(m, {{w.PublicName("x"), 0, 2}});
         }},
        {"a slot whose value is outside its pool",
         [](vt::AbcWriter& w) {
             // Kind 0x06 points into the doubles, as in the constant test below, and this block
             // has none.
             auto m = w.Method(0);
             w.Script(m, {{w.PublicName("x"), 0, 0, 0, 30, 0x06}});
         }},
    };
    for (const auto& d : cases) {
        vt::AbcWriter w;
        d.build(w);
        AbcFile abc;
        std::string why;
        EXPECT_FALSE(ReadAbc(w.Build(), abc, &why)) << d.what;
        EXPECT_FALSE(why.empty()) << d.what;
        // The strings written for a case's names must not be left in the result when a later part
        // of the block is refused.
        EXPECT_TRUE(abc.strings.empty()) << d.what;
    }
}

TEST(AbcReader, RefusesCountsLargerThanTheBlock) {
    // Each pool's count claims a million entries that the few bytes after it cannot hold.
    for (std::size_t pool = 0; pool < 9; ++pool) {
        // Starts with the version, whose major part 0x2E is the 46 the first test expects. Each
        // zero added next is an empty count: pool 3 gets three of them, and the million then
        // stands in fourth place.
        vt::AbcBytes bytes{0x10, 0, 0x2E, 0};
        for (std::size_t i = 0; i < pool; ++i) bytes.push_back(0);
        vt::PutU30(bytes, 1000000);
        // The spare zeros keep the block from ending right at the count, so it is the missing
        // entries that have to be noticed.
        bytes.insert(bytes.end(), 8, 0);
        AbcFile abc;
        EXPECT_FALSE(ReadAbc(bytes, abc)) << "pool " << pool;
    }
}

TEST(AbcReader, ValidConstantKnowsEachKind) {
    AbcFile abc;
    // Sizes include the reserved entry 0: two ints leave index 1 as the only usable one, a single
    // uint leaves none, and three doubles allow 1 and 2.
    abc.ints.assign(2, 0);
    abc.uints.assign(1, 0);
    abc.doubles.assign(3, 0);
    abc.strings.assign(2, "");
    abc.namespaces.assign(2, {});
    // Kinds 0x0B, 0x0A, 0x0C and 0x00 are valid with index 0, as they need no pool entry. 0x08 and
    // 0x05 both look in the namespaces, where 1 exists and 2 does not. The unknown kind 0x99 is
    // refused whatever its index.
    const struct {
        std::uint8_t kind;
        std::uint32_t index;
        bool valid;
    } cases[] = {
        {0x03, 1, true}, {0x03, 2, false}, {0x04, 1, false}, {0x06, 2, true}, {0x01, 1, true}, {0x01, 2, false},
        {0x0B, 0, true}, {0x0A, 0, true},  {0x0C, 0, true},  {0x00, 0, true}, {0x08, 1, true}, {0x05, 2, false},
        {0x99, 0, false},
    };
    // The cast prints the kind as a number; a uint8_t would come out as a character.
    for (auto& c : cases) EXPECT_EQ(ValidConstant(abc, c.kind, c.index), c.valid) << int(c.kind) << " " << c.index;
}

}  // namespace
}  // namespace vorlane::swf::avm2
