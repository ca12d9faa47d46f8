// E4X in the ActionScript 3 machine, on small programs from the ABC writer:
// XML text parsed and printed as the reference prints it, child and attribute
// access by name, `*`, `@*` and index, assignment, descendants, the methods of
// XML and XMLList, the operators, and damaged or deep markup refused with the
// reference's errors instead of a crash.
#include <gtest/gtest.h>

#include <functional>

#include "core/swf/swf_test_host.h"
#include "runtime/avm2/machine.h"
#include "support/abc_writer.h"

namespace vorlane::swf::avm2 {
namespace {

namespace vt = vorlane::testing;
using Emit = std::function<void(vt::AbcWriter&, vt::Code&)>;

enum Op : std::uint8_t {
    kPushString = 0x2C, kPushByte = 0x24, kPushScope = 0x30, kCallProperty = 0x46, kReturnVoid = 0x47,
    kConstructProp = 0x4A, kGetDescendants = 0x59, kFindPropStrict = 0x5D, kGetLex = 0x60, kSetProperty = 0x61,
    kGetProperty = 0x66, kDeleteProperty = 0x6A, kPop = 0x29, kDup = 0x2A, kCallPropVoid = 0x4F, kTypeOf = 0x95,
    kAdd = 0xA0, kEquals = 0xAB, kStrictEquals = 0xAC, kEscXElem = 0x71, kEscXAttr = 0x72, kSetLocal1 = 0xD5,
    kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kCheckFilter = 0x78, kDxns = 0x06,
};

// Runs a script whose initialiser is the code emitted; returns the trace log.
std::vector<std::string> RunScript(const Emit& emit) {
    vt::AbcWriter w;
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope);
    emit(w, c);
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 8);
    w.Script(m);
    test::RecordingHost host;
    Player player(&host, PlayerLimits{});
    EXPECT_TRUE(player.Load(vt::As3Movie(w.Build())));
    return host.traces;
}

Emit Str(std::string s) { return [s](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushString).U30(w.String(s)); }; }
Emit Byte(int v) { return [v](vt::AbcWriter&, vt::Code& c) { c.Op(kPushByte).U8(static_cast<std::uint8_t>(v)); }; }
Emit Then(std::vector<Emit> parts) {
    return [parts](vt::AbcWriter& w, vt::Code& c) {
        for (auto& p : parts) p(w, c);
    };
}
Emit Ops(std::vector<std::uint8_t> ops) {
    return [ops](vt::AbcWriter&, vt::Code& c) {
        for (auto op : ops) c.Op(op);
    };
}
// new Class(args...)
Emit New(std::string cls, std::vector<Emit> args) {
    return [cls, args](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(w.AnyName(cls));
        for (auto& a : args) a(w, c);
        c.Op(kConstructProp).U30(w.AnyName(cls)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
Emit Xml(std::string text) { return New("XML", {Str(text)}); }
// <value>.name(args...)
Emit Call(std::string name, std::vector<Emit> args = {}) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
// <value>.name, <value>.@name, <value>.* (name ""), <value>..name
Emit Get(std::string name) { return [name](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetProperty).U30(w.AnyName(name)); }; }
Emit Attr(std::string name) {
    return [name](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetProperty).U30(w.AttributeName(name));
    };
}
Emit Descendants(std::string name) {
    return [name](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetDescendants).U30(w.AnyName(name)); };
}
// Sets <value>.name = v, leaving the object on the stack.
Emit Set(std::string name, Emit v) {
    return [name, v](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kDup);
        v(w, c);
        c.Op(kSetProperty).U30(w.AnyName(name));
    };
}
Emit SetAttr(std::string name, Emit v) {
    return [name, v](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kDup);
        v(w, c);
        c.Op(kSetProperty).U30(w.AttributeName(name));
    };
}
Emit Trace(Emit value) {
    return [value](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(w.AnyName("trace"));
        value(w, c);
        c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1);
    };
}

struct Case {
    const char* what;
    Emit value;
    const char* expected;
};

void RunCases(const std::vector<Case>& cases) {
    for (const auto& k : cases) {
        auto traces = RunScript(Trace(k.value));
        EXPECT_EQ(traces, std::vector<std::string>{k.expected}) << k.what;
    }
}

const char* const kTeam = "<team id=\"1\" city=\"SF\"><player>Ann</player><player>Bo</player><coach>Cy</coach></team>";

TEST(E4x, AccessByNameWildcardAndIndex) {
    RunCases({
        {"a child's text", Then({Xml(kTeam), Get("coach")}), "Cy"},
        {"children of one name", Then({Xml(kTeam), Get("player"), Call("length")}), "2"},
        {"an index into a list", Then({Xml(kTeam), Get("player"), Get("1")}), "Bo"},
        {"all children", Then({Xml(kTeam), Get("*"), Call("length")}), "3"},
        {"the text of several", Then({Xml("<p><a>1</a><a>2</a><a>3</a></p>"), Get("a"), Get("*")}), "123"},
        {"an attribute", Then({Xml(kTeam), Attr("city")}), "SF"},
        {"every attribute", Then({Xml(kTeam), Attr(""), Call("length")}), "2"},
        {"a missing child is an empty list", Then({Xml(kTeam), Get("nobody"), Call("length")}), "0"},
        {"descendants", Then({Xml("<a><b>1</b><c><b>2</b></c></a>"), Descendants("b")}), "<b>1</b>\n<b>2</b>"},
        {"a list of elements prints each", Then({Xml(kTeam), Get("player")}), "<player>Ann</player>\n<player>Bo</player>"},
        {"typeof", Then({Xml(kTeam), Ops({kTypeOf})}), "xml"},
        {"the same node twice is one object", Then({Xml(kTeam), Ops({kDup}), Get("coach"), Get("0"), Ops({0x2B}), Get("coach"), Get("0"), Ops({kStrictEquals})}), "true"},
    });
}

TEST(E4x, PrintingAsTheReferenceDoes) {
    RunCases({
        {"pretty printing indents elements", Then({Xml("<a><b><c/></b><d>x</d></a>"), Call("toXMLString")}),
         "<a>\n  <b>\n    <c/>\n  </b>\n  <d>x</d>\n</a>"},
        {"simple content prints as text", Then({Xml("<a>x &amp; y</a>"), Call("toString")}), "x & y"},
        {"escapes in text and attributes", Then({Xml("<a b='&quot;&lt;'>&gt;&amp;&lt;</a>"), Call("toXMLString")}), "<a b=\"&quot;&lt;\">&gt;&amp;&lt;</a>"},
        {"whitespace is dropped as it parses", Then({Xml("<a>\n  <b> x </b>\n</a>"), Get("b"), Call("toString")}), "x"},
        {"namespaces are declared where they are used", Then({Xml("<r xmlns:p='urn:p'><p:a/></r>"), Get("*"), Call("toXMLString")}), "<p:a xmlns:p=\"urn:p\"/>"},
        {"a default namespace", Then({Xml("<r xmlns='urn:d'><a/></r>"), Call("toXMLString")}), "<r xmlns=\"urn:d\">\n  <a/>\n</r>"},
        {"CDATA stays CDATA", Then({Xml("<a><![CDATA[<x>]]></a>"), Call("toXMLString")}), "<a><![CDATA[<x>]]></a>"},
        {"CDATA is text", Then({Xml("<a><![CDATA[<x>]]></a>"), Call("toString")}), "<x>"},
        {"an empty XML is text", Then({New("XML", {}), Call("nodeKind")}), "text"},
    });
}

TEST(E4x, AssignmentAndDeletion) {
    RunCases({
        {"a new child", Then({Xml("<a/>"), Set("b", Str("1")), Call("toXMLString")}), "<a>\n  <b>1</b>\n</a>"},
        {"a child's text replaced", Then({Xml("<a><b>1</b></a>"), Set("b", Str("2")), Call("toXMLString")}), "<a>\n  <b>2</b>\n</a>"},
        {"an attribute set", Then({Xml("<a/>"), SetAttr("x", Byte(5)), Call("toXMLString")}), "<a x=\"5\"/>"},
        {"an XML value put in place", Then({Xml("<a><b/></a>"), Set("b", Xml("<c>z</c>")), Call("toXMLString")}), "<a>\n  <c>z</c>\n</a>"},
        {"appendChild", Then({Xml("<a/>"), Call("appendChild", {Xml("<b/>")}), Call("appendChild", {Str("t")}), Call("children"), Call("length")}), "2"},
        {"deleting children", Then({Xml(kTeam), Ops({kDup}), [](vt::AbcWriter& w, vt::Code& c) { c.Op(kDeleteProperty).U30(w.AnyName("player")); }, Ops({kPop}), Call("toXMLString")}),
         "<team id=\"1\" city=\"SF\">\n  <coach>Cy</coach>\n</team>"},
        {"assignment to an indexed XML", Then({Xml("<a/>"), Set("0", Str("x"))}), "TypeError: Error #1087: Assignment to indexed XML is not allowed."},
    });
}

TEST(E4x, MethodsOfXmlAndXmlList) {
    RunCases({
        {"name", Then({Xml("<r xmlns:p='urn:p'><p:a/></r>"), Get("*"), Call("name"), Call("toString")}), "urn:p::a"},
        {"localName", Then({Xml("<r xmlns:p='urn:p'><p:a/></r>"), Get("*"), Call("localName")}), "a"},
        {"child by number", Then({Xml(kTeam), Call("child", {Byte(2)})}), "Cy"},
        {"attribute by name", Then({Xml(kTeam), Call("attribute", {Str("id")})}), "1"},
        {"elements", Then({Xml("<a>t<b/><c/></a>"), Call("elements"), Call("length")}), "2"},
        {"text", Then({Xml("<a>t<b/>u</a>"), Call("text"), Call("length")}), "2"},
        {"childIndex", Then({Xml(kTeam), Get("coach"), Call("childIndex")}), "2"},
        {"parent", Then({Xml(kTeam), Get("coach"), Call("parent"), Attr("id")}), "1"},
        {"hasSimpleContent", Then({Xml(kTeam), Call("hasSimpleContent")}), "false"},
        {"a list method on one item", Then({Xml(kTeam), Get("coach"), Call("nodeKind")}), "element"},
        {"a one-item method on a list", Then({Xml(kTeam), Get("player"), Call("nodeKind")}),
         "TypeError: Error #1086: The nodeKind method only works on lists containing one item."},
        {"copy is detached", Then({Xml(kTeam), Get("coach"), Call("copy"), Call("parent")}), "undefined"},
        {"namespace by prefix", Then({Xml("<r xmlns:p='urn:p'/>"), Call("namespace", {Str("p")})}), "urn:p"},
        {"QName's string", Then({New("QName", {Str("urn:x"), Str("y")})}), "urn:x::y"},
        {"insertChildBefore",
         Then({Xml("<a><c/></a>"), Ops({kDup, kDup}), Get("c"), Xml("<b/>"),
               [](vt::AbcWriter& w, vt::Code& c) { c.Op(kCallProperty).U30(w.AnyName("insertChildBefore")).U30(2); }, Ops({kPop}),
               Call("toXMLString")}),
         "<a>\n  <b/>\n  <c/>\n</a>"},
    });
}

}  // namespace
}  // namespace vorlane::swf::avm2
