// The writer checked against an independent reader (Debian's yaswfp), so the
// movies every other test builds are known to be well formed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/swf_writer.h"

namespace vt = vorlane::testing;
namespace fs = std::filesystem;

namespace {

// Flattens the parsed movie into one line per node so that a test can look for plain substrings. A
// list adds an index to the path, an object with _attribs prints "path:name" and then descends
// into its attributes, and other values print "path=value". The third tag thus gives
// "tags[2]:DefineShape3". For raw_payload only the length is printed.
const char* kDumpScript = R"PY(
import sys
from yaswfp import swfparser

def dump(obj, path, out):
    if isinstance(obj, list):
        for i, item in enumerate(obj):
            dump(item, path + "[" + str(i) + "]", out)
        return
    attribs = getattr(obj, "_attribs", None)
    if attribs is None:
        out.append(path + "=" + str(obj))
        return
    out.append(path + ":" + obj.name)
    for a in attribs:
        if a == "raw_payload":
            out.append(path + ".raw_payload.len=" + str(len(getattr(obj, a))))
        else:
            dump(getattr(obj, a), path + "." + a, out)

swf = swfparser.parsefile(sys.argv[1])
out = []
dump(swf.header, "header", out)
dump(swf.tags, "tags", out)
print("\n".join(out))
)PY";

const char* kPython = "/usr/bin/python3";

// The exit status of a real import decides, since the interpreter can exist without the package.
// The probe's output is discarded, so a missing package leaves only the skip message in the log.
bool ReaderAvailable() {
    std::string probe = std::string(kPython) + " -c 'import yaswfp.swfparser' >/dev/null 2>&1";
    return fs::exists(kPython) && std::system(probe.c_str()) == 0;
}

// Runs the reader on the movie and returns its output. Each call makes and removes the whole
// folder, so the calls must follow one another, as they do in the test below.
std::string Dump(const vt::Bytes& movie, const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("swf_writer_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "dump.py", file = dir / (name + ".swf"), out = dir / (name + ".txt");
    // Both streams are temporaries, closed at the end of their own statement. The script and the
    // movie are therefore complete on disk before the command below opens them.
    std::ofstream(script) << kDumpScript;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()),
                                                static_cast<std::streamsize>(movie.size()));
    // Standard error joins the same file, so a Python traceback becomes part of the text that the
    // failed check on the exit status prints.
    std::string cmd = std::string(kPython) + " " + script.string() + " " + file.string() + " > " + out.string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function returning a string. The caller still gets whatever text there was.
    EXPECT_EQ(rc, 0) << text;
    return text;
}

// The order of definitions matters: the background is tags[0], the rectangle tags[1], the circle
// tags[2], the path tags[3] and the sprite tags[4]. The expected lines name these indexes, so a
// definition inserted in front shifts them.
vt::Movie SampleMovie() {
    vt::Movie m(320, 240, 24);
    m.SetBackgroundColor({10, 20, 30});
    auto rect = m.DefineRect(10, 20, 100, 50, {255, 0, 0});
    auto circle = m.DefineCircle(50, 50, 25, {0, 0, 255, 128});
    vt::Path path;
    path.MoveTo(0, 0).LineTo(40, 0).CurveTo(60, 20, 40, 40).Close();
    auto shape = m.DefineShape({{path, vt::Rgba{0, 255, 0}, vt::LineStyle{2, {1, 2, 3}}}});
    vt::Sprite clip;
    // Within the sprite the label is ControlTags[0] and the script ControlTags[1]. Its two
    // ShowFrame calls count towards the sprite's own FrameCount, not the movie's.
    clip.Label("go").Do(vt::Actions().FsCommand("inner", "x")).ShowFrame();
    clip.PlaceAt(shape, 1, 5, 5).ShowFrame();
    auto sprite = m.DefineSprite(clip);
    auto text = m.DefineEditText({.x = 5, .y = 5, .width = 80, .height = 20, .variable = "greeting", .text = "hi"});
    vt::ButtonAction press{.onPress = true, .actions = vt::Actions().FsCommand("pressed", "")};
    vt::ButtonAction key{.keyCode = 13, .actions = vt::Actions().Stop()};
    auto button = m.DefineButton({{.characterId = rect}}, {press, key});
    auto sound = m.DefineSound({.samples = {0, 1000, -1000, 0}});
    m.Label("start");
    m.PlaceAt(rect, 1, 0, 0);
    // Each value has an expected encoding: scales 2 and 0.5 become 131072 and 32768, the shift of
    // 30 pixels becomes 600 twips, and the alpha factor 0.5 becomes 128 of 256.
    vt::PlaceOptions named{.matrix = vt::Matrix::Scale(2, 0.5, 30, 40),
                           .colorTransform = vt::ColorTransform{.mulA = 0.5, .addR = 10}, .name = "clip"};
    m.Place(sprite, 2, named);
    m.Place(circle, 3).Place(text, 4).Place(button, 5).StartSound(sound);
    m.Do(vt::Actions()
             .ConstantPool({"a", "b"})
             // The reader knows neither undefined nor the word order of doubles;
             // those two are checked byte by byte below.
             .Push({vt::Value::Str("v"), vt::Value::Float(1.5f), vt::Value::Int(7), vt::Value::Bool(true),
                    vt::Value::Null(), vt::Value::Constant(1)})
             .Label("top")
             .If("end")
             .Jump("top")
             .Label("end")
             .GetUrl2(true)
             .FsCommand("quit", "now"));
    m.ShowFrame();
    // This second ShowFrame on the main timeline makes the header's FrameCount 2. The frame also
    // writes a move of an occupied depth and both forms of removal.
    m.Move(1, vt::Matrix::Translate(3, 4)).Remove(3).RemoveObject1(rect, 1).ShowFrame();
    return m;
}

TEST(SwfWriter, IndependentReaderSeesTheMovieAsWritten) {
    if (!ReaderAvailable()) GTEST_SKIP() << "python3-yaswfp is not installed";
    vt::Movie movie = SampleMovie();
    std::string plain = Dump(movie.Build(false), "plain");
    std::string packed = Dump(movie.Build(true), "packed");

    EXPECT_EQ(plain.find("FailingObject"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Unspecified"), std::string::npos) << plain;
    // Lines match as substrings anywhere in the dump and in no set order; only those with a
    // tags[n] path are tied to one tag. Frame sizes are in twips (320 * 20 = 6400) and the rate is
    // in 256ths (24 * 256 = 6144). The last script's If is Actions[7], after the pool and six
    // pushed values, and skips the 5-byte Jump.
    const char* expected[] = {
        "header.Signature=FWS",
        "header.FrameSize=(0, 6400, 0, 4800)",
        "header.FrameRate=6144",
        "header.FrameCount=2",
        "tags[0].BackgroundColor[1]=20",
        // Rectangle 10,20 100x50 in twips.
        "tags[1].ShapeBounds=(200, 2200, 400, 1400)",
        "tags[1].Shapes.FillStyles.FillStyles[0].Color[0]=255",
        // The translucent circle becomes a DefineShape3 with an RGBA fill.
        "tags[2]:DefineShape3",
        "tags[2].Shapes.FillStyles.FillStyles[0].Color[3]=128",
        "tags[3].Shapes.LineStyles.LineStyles[0].Width=40",
        "tags[4].FrameCount=2",
        "tags[4].ControlTags[0].Name=go",
        "tags[4].ControlTags[1].Actions[0].UrlString=FSCommand:inner",
        "VariableName=greeting",
        "InitialText=hi",
        "FontName=Arial",
        "PlaceObject2",
        "PlaceFlagHasName=1",
        "Name=clip",
        "ScaleX=131072",  // 2.0 in 16.16
        "ScaleY=32768",
        "TranslateX=600",
        "AlphaMultTerm=128",
        "RedAddTerm=10",
        "CondOverUpToOverDown=1",
        "CondKeyPress=13",
        "UrlString=FSCommand:quit",
        "TargetString=now",
        "ConstantPool",
        "String=v",
        "Float=1.5",
        "Integer=7",
        "Boolean=1",
        "Constant8=1",
        "Actions[7].BranchOffset=5",
        "ActionGetURL2",
        "RemoveObject2",
    };
    // Absent lines are collected first, so one failure lists them all.
    std::string missing;
    for (const char* line : expected)
        if (plain.find(line) == std::string::npos) missing += std::string(line) + "\n";
    EXPECT_EQ(missing, "") << plain;

    // The compressed form differs only in its signature.
    std::string packedAsPlain = packed;
    packedAsPlain.replace(packedAsPlain.find("Signature=CWS"), 13, "Signature=FWS");
    EXPECT_EQ(packedAsPlain, plain);
}

TEST(SwfWriter, ActionJumpsLandOnTheirLabels) {
    // If at offset 0 jumps over the 5-byte Jump... worked out by hand.
    vt::Bytes code = vt::Actions().Label("top").If("end").Jump("top").Label("end").Stop().Build();
    // Offsets count from the end of the jumping instruction. If fills bytes 0 to 4, so +5 leads to
    // 10, where Stop is; Jump fills 5 to 9, so -10 leads back to 0. The low byte comes first,
    // which makes -10 read F6 FF.
    vt::Bytes expected = {0x9D, 2, 0, 5, 0,    // If +5 -> Stop
                          0x99, 2, 0, 0xF6, 0xFF,  // Jump -10 -> If
                          0x07, 0x00};
    EXPECT_EQ(code, expected);
}

// The length 10 is a type byte and eight bytes for the double plus a lone type byte for undefined,
// which has no payload. Each half of the double is little-endian, though the high half comes
// first. The last zero ends the action list and is not counted.
TEST(SwfWriter, PushWritesDoublesHighWordFirstAndUndefined) {
    vt::Bytes code = vt::Actions().Push({vt::Value::Num(1.0), vt::Value::Undefined()}).Build();
    // 1.0 is 0x3FF00000_00000000.
    vt::Bytes expected = {0x96, 10, 0, 6, 0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0, 3, 0x00};
    EXPECT_EQ(code, expected);
}

// A short header packs code and length as code * 64 + length, so tag 1 with no body is 0x0040. A
// length field of 63 announces a separate four-byte length, which makes 63 the smallest body to
// need it. For tag 12 that is 12 * 64 + 63 = 0x033F, low byte first, and six header bytes in all.
TEST(SwfWriter, TagHeadersUseTheLongFormFrom63Bytes) {
    EXPECT_EQ(vt::EncodeTag(1, {}), (vt::Bytes{0x40, 0x00}));
    vt::Bytes body(63, 0xAA);
    vt::Bytes tag = vt::EncodeTag(12, body);
    ASSERT_EQ(tag.size(), 6u + 63u);
    EXPECT_EQ(tag[0], 0x3F);
    EXPECT_EQ(tag[1], 0x03);
    EXPECT_EQ(tag[2], 63);
}

}  // namespace
