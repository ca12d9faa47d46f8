// The classes of devices, printing, sockets, screen readers and input methods
// in a player that has none: there, and finding nothing.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// Asks a player about device and service classes by running ActionScript inside a one-frame movie
// and reading the answers back through the host. The helpers build action fragments that each
// leave one value on the stack. The test sends every value out as the argument of a numbered
// FSCommand, which RecordingHost stores, and compares it as text with the row's expectation.
A Get(const std::string& path) {  // a.b.c
    A a;
    std::size_t begin = 0, dot = path.find('.');
    a.Get(path.substr(0, dot));
    // "Microphone.names.length" fetches the variable Microphone, then takes member names of it,
    // then length of that.
    while (dot != std::string::npos) {
        begin = dot + 1;
        dot = path.find('.', begin);
        a.Push(V::Str(path.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin))).GetMember();
    }
    return a;
}
// CallMethod pops the method name, the object, the argument count and then the arguments, so they
// are pushed in the reverse order.
A Call(const std::string& object, const std::string& method, int args = 0) {
    A a;
    for (int i = 0; i < args; ++i) a.Push(V::Str("x"));
    return a.Push(V::Int(args)).Append(Get(object)).Push(V::Str(method)).CallMethod();
}
A New(const std::string& cls) { return A().Push({V::Int(0), V::Str(cls)}).NewObject(); }
// Works on a copy of the fragment and appends the typeof action, 0x44.
A TypeOf(const A& v) { return A(v).Op(0x44); }

TEST(SwfPlayerServices, ClassesAreThereAndFindNothing) {
    const struct Row {
        const char* name;
        A value;
        const char* expected;
    } rows[] = {
        {"Accessibility is an object", TypeOf(Get("Accessibility")), "object"},
        {"no screen reader", Call("Accessibility", "isActive"), "false"},
        {"Camera is a class", TypeOf(Get("Camera.prototype")), "object"},
        {"no camera", Call("Camera", "get"), "null"},
        {"no microphone names", Get("Microphone.names.length"), "0"},
        {"a print job does not start", A().Push(V::Int(0)).Append(New("PrintJob")).Push(V::Str("start")).CallMethod(), "false"},
        {"a socket does not connect",
         A().Push({V::Int(80), V::Str("localhost"), V::Int(2)}).Append(New("XMLSocket")).Push(V::Str("connect")).CallMethod(), "false"},
        {"Button is a class", TypeOf(Get("Button")), "function"},
        {"the input method is off", Call("System.IME", "getEnabled"), "false"},
        {"its conversion mode is unknown", Call("System.IME", "getConversionMode"), "UNKNOWN"},
        {"AsBroadcaster has a prototype", TypeOf(Get("AsBroadcaster.prototype")), "object"},
    };
    vt::Movie m(20, 20, 12, 8);
    A frame;
    // GetUrl2 takes the URL from below and the target from the top, so the value under test
    // arrives as the command's argument.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        frame.Push(V::Str("FSCommand:r" + std::to_string(i))).Append(rows[i].value).GetUrl2(false);
    m.Do(frame.Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    // Keyed by command name; a command that never arrived reads as an empty string, which no row
    // expects.
    std::map<std::string, std::string> got;
    for (const auto& [command, args] : host.commands) got[command] = args;
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(got["r" + std::to_string(i)], rows[i].expected) << rows[i].name;
}

}  // namespace
