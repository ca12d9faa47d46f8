// The escaping functions: escape / unescape, the URI encoders and decoders
// with their kept sets, UTF-8 and URIError, escapeMultiByte, and
// getDefinitionByName finding them.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

// A function of the flash.utils package, called by its qualified name.
Emit Utils(std::string name, std::vector<Emit> args) {
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        // The exact package name is used for both the search and the call, and is made only when
        // the code is written because it belongs to that writer's pool.
        auto qn = w.QName(w.Namespace(0x16, "flash.utils"), name);
        c.Op(kFindPropStrict).U30(qn);
        // The arguments go above the object just found, in order, and their number is given to the
        // call.
        for (auto& a : args) a(w, c);
        c.Op(kCallProperty).U30(qn).U30(static_cast<std::uint32_t>(args.size()));
    };
}

TEST(Avm2Uri, EscapingFunctions) {
    // The two families differ in their units. escape works on UTF-16 units: the bytes F0 9F 98 AD
    // are one character held as the pair D83D DE2D, hence %uD83D%uDE2D, and C2 A3 is the single
    // unit A3, hence %A3. The URI functions work on UTF-8 bytes, so C3 A9 becomes %C3%A9.
    struct Case {
        const char* what;
        // A missing argument and an explicit undefined are separate cases, as escape gives
        // "undefined" for the first and "null" for the second. In the case that uses call, the
        // null is the `this` value, so the space after it is what escape receives.
        Emit value;
        // For a failing call this is the error's own text. unescape instead leaves a broken escape
        // such as %G3 as it stands.
        const char* expected;
    } cases[] = {
        {"escape keeps its set", Global("escape", {Str("a-b_c.d*e+f/g@h !\"\xC2\xA3~")}), "a-b_c.d*e+f/g@h%20%21%22%A3%7E"},
        {"escape beyond Latin-1", Global("escape", {Str("\xF0\x9F\x98\xAD")}), "%uD83D%uDE2D"},
        {"escape of nothing", Global("escape", {}), "undefined"},
        {"escape of undefined", Global("escape", {[](vt::AbcWriter&, vt::Code& c) { c.Op(kPushUndefined); }}), "null"},
        {"unescape", Global("unescape", {Str("%32%33 %u0041 %3 %G3 %u33")}), "23 A %3 %G3 %u33"},
        {"encodeURI keeps the reserved", Global("encodeURI", {Str("http://a.b/c d?e=f&g#h\xC3\xA9")}), "http://a.b/c%20d?e=f&g#h%C3%A9"},
        {"encodeURIComponent does not", Global("encodeURIComponent", {Str("a/b?c=d e")}), "a%2Fb%3Fc%3Dd%20e"},
        {"encodeURI of a pair", Global("encodeURI", {Str("\xF0\x90\x80\x80")}), "%F0%90%80%80"},
        {"decodeURI keeps reserved escapes", Global("decodeURI", {Str("%40%25%5E%C3%A9%F0%A0%AE%9F")}), "%40%^\xC3\xA9\xF0\xA0\xAE\x9F"},
        {"decodeURIComponent decodes them", Global("decodeURIComponent", {Str("%40%2F%3F")}), "@/?"},
        {"decodeURI of a short sequence", Global("decodeURI", {Str("%E0%A4%A")}), "URIError: Error #1052: Invalid URI passed to decodeURI function."},
        {"decodeURI of a bad lead byte", Global("decodeURI", {Str("%FFabcd")}), "URIError: Error #1052: Invalid URI passed to decodeURI function."},
        {"decodeURI of an overlong form", Global("decodeURIComponent", {Str("%C0%80")}),
         "URIError: Error #1052: Invalid URI passed to decodeURIComponent function."},
        {"encodeURI of a lone surrogate",
         Global("encodeURIComponent", {Call(Lex("String"), "fromCharCode", {Num(0xD800)})}),
         "URIError: Error #1052: Invalid URI passed to encodeURIComponent function."},
        {"escapeMultiByte", Utils("escapeMultiByte", {Str("a \xF0\x9F\x91\xBE")}), "a%20%F0%9F%91%BE"},
        {"unescapeMultiByte", Utils("unescapeMultiByte", {Str("a%20%F0%9F%91%BE")}), "a \xF0\x9F\x91\xBE"},
        {"getDefinitionByName finds a function", Call(Utils("getDefinitionByName", {Str("escape")}), "call", {[](vt::AbcWriter&, vt::Code& c) { c.Op(kPushNull); }, Str(" ")}), "%20"},
        {"getDefinitionByName finds a class", Utils("getDefinitionByName", {Str("RegExp")}), "[class RegExp]"},
        {"getDefinitionByName of nothing", Utils("getDefinitionByName", {Str("a.b::Nothing")}),
         "ReferenceError: Error #1065: Variable a.b::Nothing is not defined."},
    };
    // Each value gets a script of its own, because an error ends the script before its trace call.
    // The error text is then the only line, and the other cases still run.
    for (const auto& k : cases) EXPECT_EQ(Traces({k.value}), std::vector<std::string>{k.expected}) << k.what;
}

}  // namespace
}  // namespace vorlane::swf::avm2
