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

// Unscoped with a byte as underlying type, so an enumerator passes straight into Code::Op and into
// the byte lists given to Ops. Opcodes outside this table are written as bare hex numbers where
// they are used, such as 0x2B, swap, in the first test.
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
    // Puts `this`, the global object in a script initialiser, on the scope stack. The
    // FindPropStrict and GetLex instructions emitted later search that stack for names such as
    // trace and XML.
    c.Op(kGetLocal0).Op(kPushScope);
    // The emitter gets the same writer that builds the movie, so the string and name indices it
    // puts into the code belong to the pools of that movie.
    emit(w, c);
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 8);
    w.Script(m);
    // Declared before the player, which is given its address, so the host is destroyed after the
    // player.
    test::RecordingHost host;
    Player player(&host, PlayerLimits{});
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
    // load the caller still gets whatever was traced.
    EXPECT_TRUE(player.Load(vt::As3Movie(w.Build())));
    return host.traces;
}

// The string enters the pool when the emitter runs, not when it is built, since no writer exists
// before then. Like the other value builders it leaves one value on the operand stack.
Emit Str(std::string s) { return [s](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushString).U30(w.String(s)); }; }
// The cast keeps the low eight bits, so 300 would be emitted as 44. Larger numbers need another
// instruction.
Emit Byte(int v) { return [v](vt::AbcWriter&, vt::Code& c) { c.Op(kPushByte).U8(static_cast<std::uint8_t>(v)); }; }
// Runs the parts in order into one code buffer, each working on the stack the part before it left:
// Xml(t), Get("a"), Call("length") is t.a.length(). The parts are copied into the closure, so
// temporaries can be passed.
Emit Then(std::vector<Emit> parts) {
    return [parts](vt::AbcWriter& w, vt::Code& c) {
        for (auto& p : parts) p(w, c);
    };
}
// For opcodes without operands. One that takes an operand needs a lambda of its own, as the next
// byte in the list would be read as that operand.
Emit Ops(std::vector<std::uint8_t> ops) {
    return [ops](vt::AbcWriter&, vt::Code& c) {
        for (auto op : ops) c.Op(op);
    };
}
// new Class(args...)
Emit New(std::string cls, std::vector<Emit> args) {
    return [cls, args](vt::AbcWriter& w, vt::Code& c) {
        // The object that holds the class must lie beneath the arguments, because constructprop
        // takes the arguments off first and then looks up the class on that object.
        c.Op(kFindPropStrict).U30(w.AnyName(cls));
        for (auto& a : args) a(w, c);
        // The count tells the machine how many values to take off the stack, so each argument
        // emitter must leave exactly one.
        c.Op(kConstructProp).U30(w.AnyName(cls)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
// The markup is parsed by the XML constructor while the script runs, so a parse error surfaces as
// a script error in the trace log.
Emit Xml(std::string text) { return New("XML", {Str(text)}); }
// <value>.name(args...)
Emit Call(std::string name, std::vector<Emit> args = {}) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        // The receiver is already on the stack from the part before, and the arguments go above
        // it. An argument that itself starts from the receiver does not fit this order and needs
        // hand-written code, as in the insertChildBefore case.
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
// <value>.name, <value>.@name, <value>.* (name ""), <value>..name
Emit Get(std::string name) { return [name](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetProperty).U30(w.AnyName(name)); }; }
// The same instruction as Get; the kind of name alone decides that `x.@id` reads an attribute
// where `x.id` would read a child.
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
        // setproperty takes both object and value and gives nothing back, so a second reference is
        // kept for the parts that follow, such as a call to toXMLString.
        c.Op(kDup);
        v(w, c);
        c.Op(kSetProperty).U30(w.AnyName(name));
    };
}
Emit SetAttr(std::string name, Emit v) {
    return [name, v](vt::AbcWriter& w, vt::Code& c) {
        // As in Set, the copy survives the assignment and becomes the value of the whole
        // expression.
        c.Op(kDup);
        v(w, c);
        c.Op(kSetProperty).U30(w.AttributeName(name));
    };
}
// Finds the object holding trace first, so that it lies under the argument. callpropvoid drops the
// result, which leaves the stack as it was and lets several Trace parts follow one another in a
// script.
Emit Trace(Emit value) {
    return [value](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(w.AnyName("trace"));
        value(w, c);
        c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1);
    };
}

// `value` must leave one value on the stack. `expected` is the whole log as a single entry: line
// breaks inside it belong to that entry, and for a script that throws it is the text of the
// uncaught error.
struct Case {
    const char* what;
    Emit value;
    const char* expected;
};

// Each case gets a movie and player of its own, so nothing carries over between cases, and a
// failed one is reported by its `what` while the rest still run.
void RunCases(const std::vector<Case>& cases) {
    for (const auto& k : cases) {
        auto traces = RunScript(Trace(k.value));
        EXPECT_EQ(traces, std::vector<std::string>{k.expected}) << k.what;
    }
}

// Expected numbers in several tests rest on this shape: two attributes, and three children with
// the players at 0 and 1 and the coach at 2.
const char* const kTeam = "<team id=\"1\" city=\"SF\"><player>Ann</player><player>Bo</player><coach>Cy</coach></team>";

// In the case about one object, the root is duplicated, coach[0] is read from one copy, 0x2B swaps
// the other copy to the top, and coach[0] is read again. Strict equality compares XML objects by
// identity, so both reads must yield the same object. Text nodes in a list join without a
// separator, giving 123, while elements are printed one per line.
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

// toString on simple content gives the bare text with entities resolved, whereas toXMLString gives
// escaped markup. Nested elements are indented by two spaces a level, but an element holding just
// text stays on one line. A child printed by itself has to repeat the declaration of its prefix,
// since the root that made it is not printed.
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

// A string assigned to a child replaces its content, while an XML value replaces the element
// itself. deleteproperty pushes a Boolean, which is popped to uncover the copy of the root made
// before it. The cases that write through a list or a missing child also keep such a copy, so what
// is printed shows the change in the original tree.
TEST(E4x, AssignmentAndDeletion) {
    RunCases({
        {"a new child", Then({Xml("<a/>"), Set("b", Str("1")), Call("toXMLString")}), "<a>\n  <b>1</b>\n</a>"},
        {"a child's text replaced", Then({Xml("<a><b>1</b></a>"), Set("b", Str("2")), Call("toXMLString")}), "<a>\n  <b>2</b>\n</a>"},
        {"an attribute set", Then({Xml("<a/>"), SetAttr("x", Byte(5)), Call("toXMLString")}), "<a x=\"5\"/>"},
        {"an XML value put in place", Then({Xml("<a><b/></a>"), Set("b", Xml("<c>z</c>")), Call("toXMLString")}), "<a>\n  <c>z</c>\n</a>"},
        {"appendChild", Then({Xml("<a/>"), Call("appendChild", {Xml("<b/>")}), Call("appendChild", {Str("t")}), Call("children"), Call("length")}), "2"},
        {"deleting children", Then({Xml(kTeam), Ops({kDup}), [](vt::AbcWriter& w, vt::Code& c) { c.Op(kDeleteProperty).U30(w.AnyName("player")); }, Ops({kPop}), Call("toXMLString")}),
         "<team id=\"1\" city=\"SF\">\n  <coach>Cy</coach>\n</team>"},
        {"text put at a list's index becomes the element's content",
         Then({Xml(kTeam), Ops({kDup}), Get("player"), Str("Di"), [](vt::AbcWriter& w, vt::Code& c) { c.Op(kSetProperty).U30(w.AnyName("1")); },
               Get("player"), Get("1"), Call("toXMLString")}),
         "<player>Di</player>"},
        {"x.a.b = v makes the missing elements",
         Then({Xml("<r/>"), Ops({kDup}), Get("a"), Str("v"), [](vt::AbcWriter& w, vt::Code& c) { c.Op(kSetProperty).U30(w.AnyName("b")); },
               Call("toXMLString")}),
         "<r>\n  <a>\n    <b>v</b>\n  </a>\n</r>"},
        {"assignment to an indexed XML", Then({Xml("<a/>"), Set("0", Str("x"))}), "TypeError: Error #1087: Assignment to indexed XML is not allowed."},
    });
}

// Get yields a list even for one match, and a list passes element methods on to its item when it
// holds exactly one; two players give error 1086. For insertChildBefore the root is needed three
// times: one copy is used up in reading c, one is the receiver, and the last is printed after the
// call's result is popped.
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


// The constructor throws before trace is called, so the error text is the sole log entry. For a
// wrong or missing end tag it names the innermost open element: b in `<a><b></a>`.
TEST(E4x, DamagedMarkupThrowsTheReferencesErrors) {
    RunCases({
        {"an unclosed element", Xml("<a><b></a>"), "TypeError: Error #1085: The element type \"b\" must be terminated by the matching end-tag \"</b>\"."},
        {"an element never closed", Xml("<a>"), "TypeError: Error #1085: The element type \"a\" must be terminated by the matching end-tag \"</a>\"."},
        {"two roots", Xml("<a/><b/>"), "TypeError: Error #1088: The markup in the document following the root element must be well-formed."},
        {"an unbound prefix", Xml("<p:a/>"), "TypeError: Error #1083: The prefix \"p\" for element \"a\" is not bound."},
        {"a repeated attribute", Xml("<a x='1' x='2'/>"), "TypeError: Error #1104: Attribute \"x\" was already specified for element \"a\"."},
        {"an unterminated comment", Xml("<a><!-- x</a>"), "TypeError: Error #1094: XML parser failure: Unterminated comment."},
        {"an unterminated CDATA section", Xml("<a><![CDATA[x</a>"), "TypeError: Error #1091: XML parser failure: Unterminated CDATA section."},
        {"an attribute without a value", Xml("<a x></a>"), "TypeError: Error #1090: XML parser failure: element is malformed."},
        {"a name with two colons", Xml("<a:b:c/>"), "TypeError: Error #1084: Element or attribute (\"a:b:c\") does not match QName production: QName::=(NCName':')?NCName."},
        {"a tag cut short", Xml("<a"), "TypeError: Error #1090: XML parser failure: element is malformed."},
        {"an end tag's extra text is not read", Then({Xml("<a></a hello='x'>"), Call("toXMLString")}), "<a/>"},
    });
}

// Nesting of 200000 levels must end in a script error and not in a crash of the process. One entry
// is expected whichever step gives up, parsing or printing.
TEST(E4x, DeepDocumentsFailWithoutExhaustingTheStack) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    for (int i = 0; i < 200000; ++i) deep += "</a>";
    auto traces = RunScript(Trace(Then({Xml(deep), Call("toXMLString")})));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "Error: Error #1023: Stack overflow occurred.");
    // Within the bound, a deep document prints.
    std::string fair;
    for (int i = 0; i < 100; ++i) fair += "<a>";
    fair += "x";
    for (int i = 0; i < 100; ++i) fair += "</a>";
    traces = RunScript(Trace(Then({Xml(fair), Descendants("a"), Call("length")})));
    // Descendants leave out the element the search starts from, so 100 nested elements give 99.
    EXPECT_EQ(traces, std::vector<std::string>{"99"});
}

// XML.name = value on the class object.
Emit SetSetting(std::string name, Emit value) {
    return [name, value](vt::AbcWriter& w, vt::Code& c) {
        // Settings are properties of the XML class itself, so the class object is the target.
        // Nothing stays on the stack, and a setting can stand directly before a Trace.
        c.Op(kGetLex).U30(w.AnyName("XML"));
        value(w, c);
        c.Op(kSetProperty).U30(w.AnyName(name));
    };
}

// Everything runs in one script because the settings last from one step to the next, so the order
// of the steps matters.
TEST(E4x, SettingsShapeParsingAndPrinting) {
    auto traces = RunScript(Then({
        SetSetting("ignoreComments", Ops({0x27})),  // pushfalse
        Trace(Then({Xml("<a><!--c--><b/></a>"), Call("children"), Call("length")})),
        SetSetting("ignoreWhitespace", Ops({0x27})),
        Trace(Then({Xml("<a> <b/> </a>"), Call("children"), Call("length")})),
        SetSetting("prettyPrinting", Ops({0x27})),
        Trace(Then({Xml("<a><b>x</b><c/></a>"), Call("toXMLString")})),
        SetSetting("prettyPrinting", Ops({0x26})),  // pushtrue
        SetSetting("prettyIndent", Byte(4)),
        Trace(Then({Xml("<a><b/></a>"), Call("toXMLString")})),
        // setSettings(5) changes nothing; setSettings() with nothing puts the defaults back.
        [](vt::AbcWriter& w, vt::Code& c) {
            c.Op(kGetLex).U30(w.AnyName("XML")).Op(kPushByte).U8(5).Op(kCallPropVoid).U30(w.AnyName("setSettings")).U30(1);
        },
        Trace(Then({Xml("<a><b/></a>"), Call("toXMLString")})),
        [](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLex).U30(w.AnyName("XML")).Op(kCallPropVoid).U30(w.AnyName("setSettings")).U30(0); },
        Trace(Then({Xml("<a><!--c--><b/></a>"), Call("children"), Call("length")})),
    }));
    // With comments kept, the comment and b make 2. With whitespace kept, the blanks on both sides
    // of b make 3. The indent of 4 still holds after setSettings(5), and the last 1 shows that the
    // defaults drop the comment again.
    EXPECT_EQ(traces, (std::vector<std::string>{"2", "3", "<a><b>x</b><c/></a>", "<a>\n    <b/>\n</a>", "<a>\n    <b/>\n</a>", "1"}));
}

// The same byte 1 is named Number in the filter error and int in the descendants error. Adding two
// XML values builds a list, but adding a string joins texts, so `<a>1</a>` and "2" give 12. The
// attribute escape also covers quotes and line breaks.
TEST(E4x, OperatorsOnXmlValues) {
    RunCases({
        {"equal trees are ==", Then({Xml("<a x='1'><b>t</b></a>"), Xml("<a x='1'><b>t</b></a>"), Ops({kEquals})}), "true"},
        {"different trees are not", Then({Xml("<a><b>t</b></a>"), Xml("<a><b>u</b></a>"), Ops({kEquals})}), "false"},
        {"simple content equals its string", Then({Xml("<a>5</a>"), Str("5"), Ops({kEquals})}), "true"},
        {"a one-item list equals its item", Then({Xml(kTeam), Get("coach"), Str("Cy"), Ops({kEquals})}), "true"},
        {"XML + XML is a list", Then({Xml("<a/>"), Xml("<b/>"), Ops({kAdd}), Call("length")}), "2"},
        {"XML + string is a string", Then({Xml("<a>1</a>"), Str("2"), Ops({kAdd})}), "12"},
        {"esc_xelem", Then({Str("<&>"), Ops({kEscXElem})}), "&lt;&amp;&gt;"},
        {"esc_xattr", Then({Str("\"<&\n"), Ops({kEscXAttr})}), "&quot;&lt;&amp;&#xA;"},
        {"checkfilter refuses other values", Then({Byte(1), Ops({kCheckFilter})}), "TypeError: Error #1123: Filter operator not supported on type Number."},
        {"descendants of a number", Then({Byte(1), Descendants("a")}), "TypeError: Error #1016: Descendants operator (..) not supported on type int."},
    });
}

TEST(E4x, ForEachVisitsAListsItemsAndAnXmlIsAListOfItself) {
    auto loop = [](Emit source) {
        return [source](vt::AbcWriter& w, vt::Code& c) {
            source(w, c);
            // Local 1 holds the object being walked and local 2 the position, where 0 means before
            // the first item.
            c.Op(kSetLocal1).Op(kPushByte).U8(0).Op(0xD6);  // setlocal2
            // hasnext2 updates both registers in place and pushes whether an item was found; on
            // false the loop ends with nothing left on the stack.
            c.Label("next").Op(0x32).U30(1).U30(2).Jump(0x12, "end");  // hasnext2, iffalse
            // The object holding trace goes on before the object and index, so that nextvalue
            // replaces those two with the item and leaves it as the argument.
            c.Op(kFindPropStrict).U30(w.AnyName("trace")).Op(kGetLocal1).Op(0xD2).Op(0x23);  // nextvalue
            c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1).Jump(0x10, "next").Label("end");
        };
    };
    EXPECT_EQ(RunScript(loop(Then({Xml(kTeam), Get("player")}))), (std::vector<std::string>{"Ann", "Bo"}));
    // A lone XML gives a single pass, and its simple content is traced as text.
    EXPECT_EQ(RunScript(loop(Xml("<a>x</a>"))), (std::vector<std::string>{"x"}));
}
}  // namespace
}  // namespace vorlane::swf::avm2
