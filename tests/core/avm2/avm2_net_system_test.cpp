// The media, net and system classes that need no running sound or network, on small movies written
// with the ABC writer: SoundTransform's gains and pan, SoundMixer's settings, URLRequest's method
// check, System.setClipboard's refusal of null, and ExternalInterface outside any container.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/swf/swf_test_host.h"
#include "runtime/avm2/machine.h"
#include "support/abc_writer.h"

namespace vorlane::swf::avm2 {
namespace {

namespace vt = vorlane::testing;
using Emit = std::function<void(vt::AbcWriter&, vt::Code&)>;
using Lines = std::vector<std::string>;

// Opcode bytes for the emitters below. Operands are written separately with U30 or U8, so each
// emitter must add the right ones itself and keep the stack balanced. The local forms carry the
// local's index in the opcode and take no operand.
enum Op : std::uint8_t {
    kPushNull = 0x20, kPushByte = 0x24, kPushString = 0x2C, kPushScope = 0x30, kCallProperty = 0x46,
    kReturnVoid = 0x47, kConstructProp = 0x4A, kCallPropVoid = 0x4F, kFindPropStrict = 0x5D, kGetLex = 0x60,
    kSetProperty = 0x61, kGetProperty = 0x66, kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kSetLocal1 = 0xD5, kAdd = 0xA0,
};

// Builds a name that matches in the public namespace or in one of the listed packages, so the same
// helper finds trace, a class such as URLRequest and a member such as volume. A class from another
// package is not found until its package joins the list.
std::uint32_t Flash(vt::AbcWriter& w, const std::string& name) {
    std::vector<std::uint32_t> nss{w.Namespace(0x16, "")};
    for (const char* p : {"flash.media", "flash.net", "flash.system", "flash.external"}) nss.push_back(w.Namespace(0x16, p));
    return w.Multiname(name, w.NsSet(nss));
}

void Str(vt::AbcWriter& w, vt::Code& c, const std::string& s) { c.Op(kPushString).U30(w.String(s)); }

// The emitted value must leave exactly one item on the stack: it becomes the right operand of
// kAdd, and the sum is trace's single argument.
void Trace(vt::AbcWriter& w, vt::Code& c, const Emit& value) {
    c.Op(kFindPropStrict).U30(Flash(w, "trace"));
    // A string as the left operand makes kAdd concatenate, so a null property traces as "null" and
    // a number as its printed form.
    Str(w, c, "");
    value(w, c);
    c.Op(kAdd);
    c.Op(kCallPropVoid).U30(Flash(w, "trace")).U30(1);
}

// Runs the emitted code as the entry script of a new movie and returns what it traced. Load alone
// runs the script, with no Tick. An uncaught error appears as a traced line and ends the script.
Lines Run(const Emit& emit) {
    // Declared before the player, which keeps a pointer to it, so that it is destroyed after the
    // player.
    test::RecordingHost host;
    vt::AbcWriter w;
    auto entry = w.Method(0);
    vt::Code c;
    // The script's this object goes on the scope stack first, because the name lookups of the
    // emitted code search the scopes.
    c.Op(kGetLocal0).Op(kPushScope);
    emit(w, c);
    c.Op(kReturnVoid);
    w.Body(entry, c.Bytes());
    w.Script(entry);
    Player player(&host);
    EXPECT_TRUE(player.Load(vt::As3Movie(w.Build(), 0, "")));
    return host.traces;
}

// local 1 = new cls(args...)
Emit Make(const char* cls, std::vector<Emit> args = {}) {
    // Captures by value because the emitter runs later, inside Run, when the parameters are gone.
    // The names are copied as pointers, so pass string literals.
    return [=](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kFindPropStrict).U30(Flash(w, cls));
        // Arguments go between the object found and the construct op, in order. Each must leave
        // one value, as the count written next is args.size().
        for (auto& a : args) a(w, c);
        c.Op(kConstructProp).U30(Flash(w, cls)).U30(static_cast<std::uint32_t>(args.size()));
        // Set and Show work on local 1, so a second Make in the same script replaces the object
        // they act on.
        c.Op(kSetLocal1);
    };
}
// Numbers are passed as text too, such as "0.5"; the class under test converts them before it
// computes with them.
Emit Text(const char* s) { return [=](vt::AbcWriter& w, vt::Code& c) { Str(w, c, s); }; }
// local1.name = value
Emit Set(const char* name, Emit value) {
    // The receiver must lie below the value when kSetProperty runs; the op takes both and leaves
    // the stack as it was.
    return [=](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLocal1);
        value(w, c);
        c.Op(kSetProperty).U30(Flash(w, name));
    };
}
// trace(local1.name)
Emit Show(const char* name) {
    return [=](vt::AbcWriter& w, vt::Code& c) { Trace(w, c, [=](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLocal1).Op(kGetProperty).U30(Flash(w2, name)); }); };
}
// trace(Cls.name)
Emit ShowStatic(const char* cls, const char* name) {
    return [=](vt::AbcWriter& w, vt::Code& c) {
        Trace(w, c, [=](vt::AbcWriter& w2, vt::Code& c2) { c2.Op(kGetLex).U30(Flash(w2, cls)).Op(kGetProperty).U30(Flash(w2, name)); });
    };
}
// Cls.method(args...)
Emit CallStatic(const char* cls, const char* method, std::vector<Emit> args) {
    // The call drops its result, so a case sees just the call's side effects or the error it
    // raises.
    return [=](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLex).U30(Flash(w, cls));
        for (auto& a : args) a(w, c);
        c.Op(kCallPropVoid).U30(Flash(w, method)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
// Joins the steps into one method body, which is why local 1 lasts from one step to the next. An
// uncaught error in one step keeps the later ones from running.
Emit Steps(std::vector<Emit> steps) {
    return [=](vt::AbcWriter& w, vt::Code& c) {
        for (auto& s : steps) s(w, c);
    };
}
Emit Null() { return [](vt::AbcWriter&, vt::Code& c) { c.Op(kPushNull); }; }

// The expected lines are the complete trace in order; an extra line fails the case as a missing
// one does.
struct Case {
    const char* what;
    Emit script;
    Lines expected;
};

// Run makes a new host and player for each case, so settings a script changes on its player do not
// reach the next case.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& k : cases) EXPECT_EQ(Run(k.script), k.expected) << k.what;
}

TEST(Avm2NetSystem, SoundTransformKeepsGainsAndReadsPanBackFromThem) {
    RunCases({
        {"the defaults", Steps({Make("SoundTransform"), Show("volume"), Show("pan"), Show("leftToLeft"), Show("rightToLeft")}),
         {"1", "0", "1", "0"}},
        {"volume and pan given", Steps({Make("SoundTransform", {Text("0.5"), Text("0.75")}), Show("volume"), Show("leftToLeft"), Show("rightToRight"), Show("pan")}),
         {"0.5", "0.5", "1", "0.75"}},
        {"a pan to the left", Steps({Make("SoundTransform"), Set("pan", Text("-0.75")), Show("leftToLeft"), Show("rightToRight"), Show("pan")}),
         {"1", "0.5", "-0.75"}},
        {"a cross gain set by the script", Steps({Make("SoundTransform"), Set("leftToRight", Text("0.25")), Show("leftToRight"), Show("pan")}),
         {"0.25", "0"}},
    });
}

TEST(Avm2NetSystem, SoundMixerSettingsAreKeptAndItsTransformIsACopy) {
    RunCases({
        {"the buffer time", Steps({ShowStatic("SoundMixer", "bufferTime"),
                                   [](vt::AbcWriter& w, vt::Code& c) {
                                       // kPushByte takes a signed byte: 120 fits, while 128 would
                                       // arrive as -128.
                                       c.Op(kGetLex).U30(Flash(w, "SoundMixer")).Op(kPushByte).U8(120).Op(kSetProperty).U30(Flash(w, "bufferTime"));
                                   },
                                   ShowStatic("SoundMixer", "bufferTime")}),
         {"5", "120"}},
        {"a changed copy changes nothing until it is set back",
         Steps({[](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLex).U30(Flash(w, "SoundMixer")).Op(kGetProperty).U30(Flash(w, "soundTransform")).Op(kSetLocal1); },
                Set("volume", Text("0.5")), ShowStatic("SoundMixer", "soundTransform"),
                [](vt::AbcWriter& w, vt::Code& c) {
                    // Reads the mixer's volume again after the object in local 1 was set to 0.5;
                    // it is still 1, so the getter did not hand out the mixer's own object.
                    Trace(w, c, [](vt::AbcWriter& w2, vt::Code& c2) {
                        c2.Op(kGetLex).U30(Flash(w2, "SoundMixer")).Op(kGetProperty).U30(Flash(w2, "soundTransform")).Op(kGetProperty).U30(Flash(w2, "volume"));
                    });
                    // Assigning the changed object back is what makes the mixer take its volume,
                    // and the next trace reads 0.5.
                    c.Op(kGetLex).U30(Flash(w, "SoundMixer")).Op(kGetLocal1).Op(kSetProperty).U30(Flash(w, "soundTransform"));
                    Trace(w, c, [](vt::AbcWriter& w2, vt::Code& c2) {
                        c2.Op(kGetLex).U30(Flash(w2, "SoundMixer")).Op(kGetProperty).U30(Flash(w2, "soundTransform")).Op(kGetProperty).U30(Flash(w2, "volume"));
                    });
                }}),
         {"[object SoundTransform]", "1", "0.5"}},
    });
}

TEST(Avm2NetSystem, UrlRequestTakesOnlyTheAcceptedMethodSpellings) {
    // The refused cases expect this line alone: the error ends the script at the assignment, so
    // the Show after it adds nothing. An accepted spelling is kept as given, "post" staying in
    // small letters.
    const char* refused = "ArgumentError: Error #2008: Parameter method must be one of the accepted values.";
    RunCases({
        {"the defaults", Steps({Make("URLRequest"), Show("url"), Show("method"), Show("data")}), {"null", "GET", "null"}},
        {"a url given", Steps({Make("URLRequest", {Text("data.txt")}), Show("url")}), {"data.txt"}},
        {"small letters", Steps({Make("URLRequest"), Set("method", Text("post")), Show("method")}), {"post"}},
        {"mixed letters", Steps({Make("URLRequest"), Set("method", Text("PoST")), Show("method")}), {refused}},
        {"another method", Steps({Make("URLRequest"), Set("method", Text("PUT")), Show("method")}), {refused}},
    });
}

TEST(Avm2NetSystem, SystemAndExternalInterfaceRefuseAsTheReferenceDoes) {
    const char* noContainer =
        "Error: Error #2067: The ExternalInterface is not available in this container. ExternalInterface requires "
        "Internet Explorer ActiveX, Firefox, Mozilla 1.7.5 and greater, or other browsers that support NPRuntime.";
    // Reading available and objectID works without a container, while call and addCallback raise
    // the error. The null callback gets the container error too, not one about null. The
    // sandboxType line after the clipboard text shows that the script went on.
    RunCases({
        {"a null clipboard", CallStatic("System", "setClipboard", {Null()}), {"TypeError: Error #2007: Parameter string must be non-null."}},
        {"a clipboard text", Steps({CallStatic("System", "setClipboard", {Text("hi")}), ShowStatic("Security", "sandboxType")}), {"localTrusted"}},
        {"no container", Steps({ShowStatic("ExternalInterface", "available"), ShowStatic("ExternalInterface", "objectID")}), {"false", "null"}},
        {"a call", CallStatic("ExternalInterface", "call", {Text("f")}), {noContainer}},
        {"a callback", CallStatic("ExternalInterface", "addCallback", {Text("f"), Null()}), {noContainer}},
    });
}

}  // namespace
}  // namespace vorlane::swf::avm2
