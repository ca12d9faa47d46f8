// Small scripts for the library tests: values built from the ABC writer's
// code (strings, calls, property reads, new RegExp) and a run that returns
// what the script traced.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/swf/swf_test_host.h"
#include "runtime/avm2/machine.h"
#include "support/abc_writer.h"

namespace vorlane::swf::avm2 {
namespace scripts {

namespace vt = vorlane::testing;
using Emit = std::function<void(vt::AbcWriter&, vt::Code&)>;
enum Op : std::uint8_t {
    kPushString = 0x2C, kPushByte = 0x24, kPushScope = 0x30, kReturnVoid = 0x47, kCallProperty = 0x46,
    kCallPropVoid = 0x4F, kConstructProp = 0x4A, kFindPropStrict = 0x5D, kGetProperty = 0x66, kSetLocal1 = 0xD5,
    kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kPop = 0x29, kNewFunction = 0x40, kReturnValue = 0x48, kGetLex = 0x60,
    kPushDouble = 0x2F, kNewArray = 0x56, kNewObject = 0x55, kPushNull = 0x20, kPushUndefined = 0x21,
};

// Like the other builders here, this returns code to be written later, so its arguments are copied
// into the closure. What it writes must leave exactly one value on the stack.
inline Emit Str(std::string s) { return [s](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushString).U30(w.String(s)); }; }
inline Emit NewRe(std::string src, std::string flags) {
    return [src, flags](vt::AbcWriter& w, vt::Code& c) {
        // The object found for RegExp lies under the two arguments, source first; the construct
        // takes all three and leaves the new object.
        c.Op(kFindPropStrict).U30(w.AnyName("RegExp")).Op(kPushString).U30(w.String(src));
        c.Op(kPushString).U30(w.String(flags)).Op(kConstructProp).U30(w.AnyName("RegExp")).U30(2);
    };
}
// receiver.name(args...)
inline Emit Call(Emit receiver, std::string name, std::vector<Emit> args) {
    return [receiver, name, args](vt::AbcWriter& w, vt::Code& c) {
        // Receiver first, then the arguments from left to right: the call pops as many values as
        // args.size() says, so an argument that left none or two would shift the receiver.
        receiver(w, c);
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
inline Emit Global(std::string name, std::vector<Emit> args) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        // The receiver comes from a search of the scope stack, which works because Traces pushes
        // local 0 there first.
        c.Op(kFindPropStrict).U30(w.AnyName(name));
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
inline Emit Lex(std::string name) { return [name](vt::AbcWriter& w, vt::Code& c) { c.Op(kGetLex).U30(w.AnyName(name)); }; }
inline Emit Num(double v) { return [v](vt::AbcWriter& w, vt::Code& c) { c.Op(kPushDouble).U30(w.Double(v)); }; }
inline Emit Get(Emit receiver, std::string name) {
    return [receiver, name](vt::AbcWriter& w, vt::Code& c) { receiver(w, c), c.Op(kGetProperty).U30(w.AnyName(name)); };
}

// The movie is of version 10 unless another is given.
inline std::vector<std::string> Traces(const std::vector<Emit>& values, PlayerLimits limits = {}, int version = 0) {
    vt::AbcWriter w;
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope);
    for (auto& v : values) {
        // The object that holds trace must lie under the value, and the call leaves nothing
        // behind, so each value starts from an empty stack.
        c.Op(kFindPropStrict).U30(w.AnyName("trace"));
        v(w, c);
        c.Op(kCallPropVoid).U30(w.AnyName("trace")).U30(1);
    }
    c.Op(kReturnVoid);
    auto m = w.Method(0);
    w.Body(m, c.Bytes(), 8);
    w.Script(m);
    test::RecordingHost host;
    Player player(&host, limits);
    auto movie = vt::As3Movie(w.Build());
    // The fourth byte of the file is its version; 0 leaves the one the writer put there.
    if (version) movie[3] = static_cast<std::uint8_t>(version);
    // The script runs during Load, so its traces can be read without a Tick. The check is the
    // non-fatal kind because a fatal one cannot stand in a function that returns a value.
    EXPECT_TRUE(player.Load(movie));
    return host.traces;
}

}  // namespace scripts
using namespace scripts;
}  // namespace vorlane::swf::avm2
