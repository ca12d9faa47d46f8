// Dictionary: object keys by identity (two objects are two keys even when
// their text is the same as a string key's), `in` and delete on them, and
// for-in giving index-like names back as numbers.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

enum : std::uint8_t {
    kGetLocal2 = 0xD2, kSetLocal2 = 0xD6, kGetLocal3 = 0xD3, kSetLocal3 = 0xD7, kIn = 0xB4, kDeleteProperty = 0x6A,
    kSetPropertyOp = 0x61, kGetPropertyOp = 0x66, kHasNext2 = 0x32, kIfFalse = 0x12, kJump = 0x10, kNextName = 0x1E,
    kTypeOf = 0x95, kStrictEquals = 0xAC, kAdd = 0xA0,
};

// d = new Dictionary (local 1), a and b two plain objects (locals 2 and 3); then the steps.
std::vector<std::string> WithDictionary(const std::vector<Emit>& steps) {
    std::vector<Emit> values;
    values.push_back([](vt::AbcWriter& w, vt::Code& c) {
        auto qn = w.QName(w.Namespace(0x16, "flash.utils"), "Dictionary");
        c.Op(kFindPropStrict).U30(qn).Op(kConstructProp).U30(qn).U30(0).Op(kSetLocal1);
        c.Op(kNewObject).U30(0).Op(kSetLocal2).Op(kNewObject).U30(0).Op(kSetLocal3);
        c.Op(kPushString).U30(w.String("ready"));
    });
    values.insert(values.end(), steps.begin(), steps.end());
    return Traces(values);
}

// The multiname whose name comes at run time: d[key].
std::uint32_t Late(vt::AbcWriter& w) { return w.MultinameL(w.NsSet({w.Public()})); }
Emit Local(int n) {
    return [n](vt::AbcWriter&, vt::Code& c) { c.Op(static_cast<std::uint8_t>(n == 2 ? 0xD2 : n == 3 ? 0xD3 : 0xD1)); };
}
// d[key] = value, leaving "set" to trace.
Emit Store(Emit key, Emit value) {
    return [key, value](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLocal1);
        key(w, c);
        value(w, c);
        c.Op(kSetPropertyOp).U30(Late(w));
        c.Op(kPushString).U30(w.String("set"));
    };
}
Emit Load(Emit key) {
    return [key](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLocal1), key(w, c), c.Op(kGetPropertyOp).U30(Late(w)); };
}
Emit HasKey(int local) {
    return [local](vt::AbcWriter& w, vt::Code& c) { Local(local)(w, c), c.Op(kGetLocal1).Op(kIn); };
}

TEST(Avm2Dictionary, ObjectKeysByIdentity) {
    auto traces = WithDictionary({
        Store(Local(2), Str("first")),
        Store(Local(3), Str("second")),
        Store(Str("[object Object]"), Str("text")),
        Load(Local(2)),
        Load(Local(3)),
        Load(Str("[object Object]")),
        HasKey(2),
        [](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLocal1).Op(kGetLocal2).Op(kDeleteProperty).U30(Late(w)); },
        Load(Local(2)),
        HasKey(2),
        Load(Local(3)),
    });
    EXPECT_EQ(traces, (std::vector<std::string>{"ready", "set", "set", "set", "first", "second", "text", "true", "true",
                                                "undefined", "false", "second"}));
}

TEST(Avm2Dictionary, ForInGivesKeysBack) {
    // d[a] = 1; d["7"] = 2; for (k in d) trace(typeof k + (k === a)) -- a key that is a number, then the object.
    vt::AbcWriter w;
    vt::Code c;
    auto late = Late(w);
    auto dict = w.QName(w.Namespace(0x16, "flash.utils"), "Dictionary");
    auto trace = w.AnyName("trace");
    c.Op(kGetLocal0).Op(kPushScope);
    c.Op(kFindPropStrict).U30(dict).Op(kConstructProp).U30(dict).U30(0).Op(kSetLocal1);
    c.Op(kNewObject).U30(0).Op(kSetLocal2);
    c.Op(kGetLocal1).Op(kGetLocal2).Op(kPushByte).U8(1).Op(kSetPropertyOp).U30(late);
    c.Op(kGetLocal1).Op(kPushString).U30(w.String("7")).Op(kPushByte).U8(2).Op(kSetPropertyOp).U30(late);
    // local 3: the index, local 4: the object walked.
    c.Op(kPushByte).U8(0).Op(kSetLocal3).Op(kGetLocal1).Op(0x63).U30(4);
    c.Label("top");
    c.Op(kHasNext2).U30(4).U30(3);
    c.Jump(kIfFalse, "done");
    c.Op(kFindPropStrict).U30(trace);
    c.Op(0x62).U30(4).Op(kGetLocal3).Op(kNextName).Op(kTypeOf);
    c.Op(0x62).U30(4).Op(kGetLocal3).Op(kNextName).Op(kGetLocal2).Op(kStrictEquals).Op(kAdd);
    c.Op(kCallPropVoid).U30(trace).U30(1);
    c.Jump(kJump, "top");
    c.Label("done");
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 6);
    w.Script(m);
    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(vt::As3Movie(w.Build())));
    EXPECT_EQ(host.traces, (std::vector<std::string>{"numberfalse", "objecttrue"}));
}

}  // namespace
}  // namespace vorlane::swf::avm2
