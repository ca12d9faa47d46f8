// ByteArray as scripts use it: numbers in both byte orders, UTF strings,
// indexed bytes, position and bytesAvailable, compress / uncompress, and the
// errors past the end of the bytes or for data that does not inflate.
#include <gtest/gtest.h>

#include "core/avm2/avm2_script.h"

namespace vorlane::swf::avm2 {
namespace {

// Runs short scripts against a single ByteArray and compares what they trace. WithBytes creates
// the array in local 1, and the steps then run in order on that same object, so contents, position
// and endian set by one step are what the next one sees. Steps marked false are statements built
// by Do or Set; steps marked true leave a value whose text is kept for the comparison.
constexpr std::uint8_t kSetProperty = 0x61;

// A script: local 1 holds a new ByteArray, then each step runs (a statement or a traced value).
std::vector<std::string> WithBytes(const std::vector<std::pair<bool, Emit>>& steps) {
    std::vector<Emit> values;
    Emit ba = [](vt::AbcWriter&, vt::Code& c) { c.Op(kGetLocal1); };
    values.push_back([](vt::AbcWriter& w, vt::Code& c) {
        auto qn = w.QName(w.Namespace(0x16, "flash.utils"), "ByteArray");
        c.Op(kFindPropStrict).U30(qn).Op(kConstructProp).U30(qn).U30(0).Op(kSetLocal1);
        c.Op(kPushString).U30(w.String("made"));
    });
    // Traces wants a value from every entry, so a statement pushes "-" after its work to stand in
    // for one. If the statement throws, that marker is not reached and the error text appears in
    // the result instead.
    for (const auto& step : steps) {
        const bool traced = step.first;
        const Emit e = step.second;
        if (traced) {
            values.push_back(e);
        } else {
            values.push_back([e](vt::AbcWriter& w, vt::Code& c) { e(w, c), c.Op(kPushString).U30(w.String("-")); });
        }
    }
    auto traces = Traces(values);
    std::vector<std::string> shown;
    // Drops the markers, so a step whose own text is "made" or "-" would vanish from the result
    // too; choose test values that differ from both.
    for (auto& t : traces)
        if (t != "made" && t != "-") shown.push_back(t);
    return shown;
}

Emit Ba() { return [](vt::AbcWriter&, vt::Code& c) { c.Op(kGetLocal1); }; }
// ba.name(args) with its result dropped.
Emit Do(std::string name, std::vector<Emit> args) {
    // The receiver goes on the stack before the arguments, and the void call leaves nothing
    // behind, as WithBytes expects of a statement.
    return [name, args](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLocal1);
        for (auto& a : args) a(w, c);
        c.Op(kCallPropVoid).U30(w.AnyName(name)).U30(static_cast<std::uint32_t>(args.size()));
    };
}
Emit Set(std::string name, Emit value) {
    return [name, value](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLocal1);
        value(w, c);
        c.Op(kSetProperty).U30(w.AnyName(name));
    };
}

TEST(Avm2ByteArray, NumbersAndStringsRoundTrip) {
    // The writes take 4 + 2 + (2 + 3) + 8 + 4 = 23 bytes; writeUTF puts a two-byte length before
    // its three UTF-8 bytes. In the default big-endian order byte 0 is 1, and byte 5 is the low
    // half of -2, 0xFE or 254. Read little-endian, the first two bytes give 0x0201, 513.
    auto shown = WithBytes({
        {false, Do("writeInt", {Num(0x01020304)})},
        {false, Do("writeShort", {Num(-2)})},
        {false, Do("writeUTF", {Str("h\xC3\xA9")})},
        {false, Do("writeDouble", {Num(1.5)})},
        {false, Do("writeFloat", {Num(0.25)})},
        {true, Get(Ba(), "length")},
        {true, Get(Ba(), "0")},
        {true, Get(Ba(), "5")},
        {false, Set("position", Num(0))},
        {true, Call(Ba(), "readInt", {})},
        {true, Call(Ba(), "readShort", {})},
        {true, Call(Ba(), "readUTF", {})},
        {true, Call(Ba(), "readDouble", {})},
        {true, Call(Ba(), "readFloat", {})},
        {true, Get(Ba(), "bytesAvailable")},
        {true, Get(Ba(), "99")},
        {false, Set("endian", Str("littleEndian"))},
        {false, Set("position", Num(0))},
        {true, Call(Ba(), "readUnsignedShort", {})},
        {true, Call(Ba(), "readByte", {})},
        {false, Set("position", Num(23))},
        {true, Call(Ba(), "readByte", {})},
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"23", "1", "254", "16909060", "-2", "h\xC3\xA9", "1.5", "0.25", "0",
                                               "undefined", "513", "3",
                                               "Error: Error #2030: End of file was encountered."}));
}

TEST(Avm2ByteArray, IndexedBytesAndText) {
    // 0x141 keeps only 0x41, which is 65, and writing index 4 makes the length 5. The two
    // characters of the last text take two bytes each in UTF-16, hence 4.
    auto shown = WithBytes({
        {false, Set("4", Num(0x141))},  // the low byte, the array grown with zeros
        {true, Get(Ba(), "length")},
        {true, Get(Ba(), "4")},
        {true, Get(Ba(), "2")},
        {false, Do("clear", {})},
        {false, Do("writeUTFBytes", {Str("abc")})},
        {true, Call(Ba(), "toString", {})},
        {false, Set("position", Num(0))},
        {true, Call(Ba(), "readUTFBytes", {Num(2)})},
        {false, Do("clear", {})},
        {false, Do("writeMultiByte", {Str("A\xC3\xA9"), Str("utf-16be")})},
        {true, Get(Ba(), "length")},
        {false, Set("position", Num(0))},
        {true, Call(Ba(), "readMultiByte", {Num(4), Str("utf-16be")})},
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "65", "0", "abc", "ab", "4", "A\xC3\xA9"}));
}

TEST(Avm2ByteArray, CompressAndUncompress) {
    std::string text(200, 'z');
    auto shown = WithBytes({
        {false, Do("writeUTFBytes", {Str(text)})},
        {false, Do("compress", {})},
        {true, Get(Ba(), "length")},
        {false, Do("uncompress", {})},
        {true, Call(Ba(), "toString", {})},
        {false, Do("compress", {Str("deflate")})},
        {false, Do("uncompress", {Str("deflate")})},
        {true, Get(Ba(), "length")},
        {false, Do("uncompress", {})},
    });
    // Four texts come from three traced steps and the final uncompress, which throws because the
    // bytes are already plain text. The size is asserted first because the lines below index into
    // the list.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_LT(std::stoi(shown[0]), 40);
    EXPECT_EQ(shown[1], text);
    EXPECT_EQ(shown[2], "200");
    EXPECT_EQ(shown[3], "Error: Error #2058: There was an error decompressing the data.");
}

}  // namespace
}  // namespace vorlane::swf::avm2
