// ExternalInterface's text helpers, as movies that build their own calls use them.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// Calls ExternalInterface's text helpers from a movie's script, one call for each table row, and
// checks the value and type each returns. Every row's result leaves the movie as an FSCommand
// named r and the row's index, with "value:type" as its argument, and is then looked up by that
// name.
TEST(SwfExternalInterface, TextHelpersEscapeAsTheReferenceDoes) {
    // The rows pin down single passes: escaping "&amp;" escapes its ampersand again, and
    // unescaping "&amp;gt;" stops at "&gt;". Entities in other case or in numeric form stay as
    // they are, and _jsQuoteString escapes double quotes but not backslashes.
    const struct Row {
        const char* helper;
        std::optional<std::string> argument;  // nullopt: called with none
        const char* expected;                 // as "value:type"
    } rows[] = {
        {"_escapeXML", std::nullopt, "null:null"},
        {"_escapeXML", "", "null:null"},
        {"_escapeXML", "a&b<c>d\"e'f;", "a&amp;b&lt;c&gt;d&quot;e&apos;f;:string"},
        {"_escapeXML", "&amp;", "&amp;amp;:string"},
        {"_unescapeXML", "a&amp;b&lt;&gt;&quot;&apos;", "a&b<>\"':string"},
        {"_unescapeXML", "&Amp;&LT;&#x20;", "&Amp;&LT;&#x20;:string"},
        {"_unescapeXML", "&amp;gt;", "&gt;:string"},
        {"_unescapeXML", "", "null:null"},
        {"_jsQuoteString", "say \"hi\"", "say \\\"hi\\\":string"},
        {"_jsQuoteString", "\\ and '", "\\ and ':string"},
        {"_jsQuoteString", std::nullopt, "null:null"},
    };
    vt::Movie m(20, 20, 12, 8);  // flash.external is there from format 8
    A frame;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        A call;
        // A missing argument is a call with count 0, which is a different call from passing an
        // empty string with count 1.
        if (rows[i].argument) call.Push(V::Str(*rows[i].argument)).Push(V::Int(1));
        else call.Push(V::Int(0));
        call.Get("flash").Push(V::Str("external")).GetMember().Push(V::Str("ExternalInterface")).GetMember()
            .Push(V::Str(rows[i].helper)).CallMethod();
        // r<i> = value + ":" + typeof value
        frame.Push(V::Str("v")).Append(call).SetVariable()
            .Push(V::Str("FSCommand:r" + std::to_string(i))).Get("v").Push(V::Str(":")).Add2().Get("v").Op(0x44).Add2()
            .GetUrl2(false);
    }
    m.Do(frame.Stop()).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    ASSERT_TRUE(player);
    std::map<std::string, std::string> got;
    for (const auto& [command, args] : host.commands) got[command] = args;
    // A row that never reported gets an empty entry from the map, which cannot equal an expected
    // text, as each holds a colon.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(got["r" + std::to_string(i)], rows[i].expected) << rows[i].helper << " " << rows[i].argument.value_or("(none)");
}

}  // namespace
