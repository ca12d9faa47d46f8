// E4X on arbitrary markup: the bytes are the text given to XML and XMLList in
// a small script that parses, prints, copies, searches and compares it under
// the fuzz budgets, with the first byte choosing the XML settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/fuzz/fuzz_limits.h"
#include "runtime/player.h"
#include "support/abc_writer.h"

using namespace vorlane::swf;
namespace vt = vorlane::testing;

namespace {

enum Op : std::uint8_t {
    kPushString = 0x2C, kPushFalse = 0x27, kPushScope = 0x30, kCallProperty = 0x46, kCallPropVoid = 0x4F, kReturnVoid = 0x47,
    kConstructProp = 0x4A, kGetDescendants = 0x59, kFindPropStrict = 0x5D, kGetLex = 0x60, kSetProperty = 0x61,
    kGetProperty = 0x66, kDup = 0x2A, kPop = 0x29, kEquals = 0xAB, kGetLocal0 = 0xD0, kSetLocal1 = 0xD5, kGetLocal1 = 0xD1,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t settings = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    vt::AbcWriter w;
    vt::Code c;
    c.Op(kGetLocal0).Op(kPushScope);
    const char* flags[] = {"ignoreComments", "ignoreProcessingInstructions", "ignoreWhitespace", "prettyPrinting"};
    for (int i = 0; i < 4; ++i)
        if (settings & (1 << i)) c.Op(kGetLex).U30(w.AnyName("XML")).Op(kPushFalse).Op(kSetProperty).U30(w.AnyName(flags[i]));
    auto call = [&](const char* name, std::uint32_t args) { c.Op(kCallProperty).U30(w.AnyName(name)).U30(args); };
    // A list of the markup, printed and searched.
    c.Op(kFindPropStrict).U30(w.AnyName("XMLList")).Op(kPushString).U30(w.String(text)).Op(kConstructProp).U30(w.AnyName("XMLList")).U30(1);
    c.Op(kDup).Op(kGetDescendants).U30(w.AnyName("*"));
    call("toXMLString", 0);
    c.Op(kPop);
    c.Op(kDup).Op(kGetProperty).U30(w.AttributeName(""));
    call("toString", 0);
    c.Op(kPop).Op(kPop);
    // One XML of it, copied, changed and compared.
    c.Op(kFindPropStrict).U30(w.AnyName("XML")).Op(kPushString).U30(w.String(text)).Op(kConstructProp).U30(w.AnyName("XML")).U30(1);
    c.Op(kSetLocal1);
    c.Op(kGetLocal1);
    call("copy", 0);
    call("normalize", 0);
    c.Op(kGetLocal1).Op(kEquals).Op(kPop);
    c.Op(kGetLocal1).Op(kGetLocal1);
    call("children", 0);
    c.Op(kCallPropVoid).U30(w.AnyName("appendChild")).U30(1);
    c.Op(kGetLocal1);
    call("toXMLString", 0);
    c.Op(kPop);
    c.Op(kReturnVoid);
    auto method = w.Method(0);
    w.Body(method, c.Bytes(), 4);
    w.Script(method);

    PlayerLimits limits = fuzzing::FuzzLimits();
    limits.maxStepsPerRun = 4096;  // a node or two a step: room for the markup a fuzz input holds
    Host host;
    Player player(&host, limits);
    if (player.Load(vt::As3Movie(w.Build()))) player.Tick();
    return 0;
}
