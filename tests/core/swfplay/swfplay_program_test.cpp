// swfplay from outside: the program named by VORLANE_SWFPLAY, run on movies
// the SWF writer makes in a folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/swf_writer.h"
#include "swfplay/picture_files.h"

namespace {

namespace fs = std::filesystem;
namespace vt = vorlane::testing;
using V = vt::Value;

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Inside single quotes the shell takes every character literally except the quote itself. That one
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string quoted = "'";
    for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// trace(text)
vt::Actions Trace(const std::string& text) { return vt::Actions().Push(V::Str(text)).Op(0x26); }

// trace(name.method())
vt::Actions TraceCall(const std::string& name, const std::string& method) {
    // CallMethod takes the method name from the top of the stack, then the object, then the
    // argument count, so they are pushed in reverse.
    return vt::Actions().Push(V::Int(0)).Get(name).Push(V::Str(method)).CallMethod().Op(0x26);
}

struct ProgramRun {
    // Stays outside the exit codes the tests expect, so a run without a normal exit cannot pass
    // for a success or a reported error.
    int code = -1;
    std::string out, err;
};

// Gives each test a folder named after the test and the process, so that tests running side by
// side do not share files. Movies, events, pictures and captured output are all written there, and
// the program is run through the shell as a user would run it.
class SwfplayProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const char* program = std::getenv("VORLANE_SWFPLAY");
        // A skip in SetUp keeps the test body from running, but TearDown still runs. dir_ is then
        // still empty.
        if (!program || !fs::exists(program)) GTEST_SKIP() << "VORLANE_SWFPLAY does not name the swfplay program";
        program_ = program;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("vorlane_swfplay_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        // A killed run may have left a folder under the same process number; its files must not be
        // mistaken for this test's.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Empty after a skip, when there is no folder to remove.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The name may hold subfolders, which are made as needed, and an existing file is replaced, so
    // loops can reuse one name. The stream closes with its statement, and the returned path can be
    // handed to the program at once.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string WriteMovie(const std::string& name, const vt::Movie& movie) {
        const vt::Bytes bytes = movie.Build();
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }

    // arguments: each quoted for the shell here.
    ProgramRun Swfplay(const std::vector<std::string>& arguments) {
        std::string command = Quote(program_);
        for (const auto& a : arguments) command += " " + Quote(a);
        // Every run overwrites these two files. The results are copied into strings before
        // returning, so an earlier ProgramRun keeps its text after a later run.
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        const int status = std::system(command.c_str());
        ProgramRun run;
        // std::system returns a wait status, not the exit code itself; comparing it directly with
        // 1 or 2 would fail.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        return run;
    }

    std::string program_;
    fs::path dir_;
};

TEST_F(SwfplayProgram, PrintsTheTraceLogFrameByFrameWithItsUrlAndTheFilesOfItsFolder) {
    vt::Movie m(100, 100, 12, 6);
    // Frame 1 asks for a variable file beside the movie and one outside its folder; frame 3 reads both.
    m.Do(Trace("one\rtwo\r\nthree")
             .Get("_url").Op(0x26)
             .Push({V::Str("vars.txt"), V::Str("_level0")}).GetUrl2(true, false, 0)
             .Push({V::Str("../outside.txt"), V::Str("_level0")}).GetUrl2(true, false, 0))
        .ShowFrame()
        .Do(Trace("frame 2"))
        .ShowFrame()
        .Do(vt::Actions().Get("inside").Op(0x26).Get("outside").Op(0x26).Stop())
        .ShowFrame();
    // The movie goes one level down so that "../outside.txt" names a file that does exist within
    // the test's folder. The undefined value then shows a refusal and not a missing file.
    const std::string movie = WriteMovie("folder/movie.swf", m);
    Write("folder/vars.txt", "inside=found");
    Write("outside.txt", "outside=leaked");

    const ProgramRun run = Swfplay({movie, "--frames", "3"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The variable outside the folder was never loaded: undefined, which traces by its name.
    EXPECT_EQ(run.out, "one\ntwo\n\nthree\nfile:///movie.swf\nframe 2\nfound\nundefined\n");
    // Frames are counted from the first the movie enters.
    EXPECT_EQ(Swfplay({movie, "--frames", "1"}).out, "one\ntwo\n\nthree\nfile:///movie.swf\n");

    // Before format 6 a movie's text is in the system's code page; the log is UTF-8 either way.
    for (int version : {5, 6}) {
        // Version 5 holds one byte per character, C5 and 80, which in Windows-1252 are Å and the
        // euro sign. Version 6 already holds the UTF-8 bytes. Both must print the same line.
        vt::Movie coded(20, 20, 12, version);
        coded.Do(Trace(version == 5 ? "\xC5 \x80" : "\xC3\x85 \xE2\x82\xAC")).ShowFrame();
        EXPECT_EQ(Swfplay({WriteMovie("coded.swf", coded)}).out, "\xC3\x85 \xE2\x82\xAC\n") << version;
    }
}

TEST_F(SwfplayProgram, ReplaysClicksAndKeyStrokesBetweenTheFramesTheirWaitsLetRun) {
    vt::Movie m(100, 100);
    const auto face = m.DefineRect(0, 0, 40, 40, {0, 0, 255});
    vt::ButtonAction release{.onRelease = true, .actions = Trace("clicked")};
    vt::ButtonAction key{.keyCode = 'a', .actions = Trace("key a")};
    // Placed at 50, 50, the 40-pixel face covers 50 to 90 both ways: the press at 10, 10 misses it
    // and the one at 60, 60 hits.
    m.PlaceAt(m.DefineButton({{.characterId = face}}, {release, key}), 1, 50, 50)
        .Do(Trace("frame 1")).ShowFrame()
        .Do(Trace("frame 2")).ShowFrame()
        .Do(vt::Actions().Append(Trace("frame 3")).Stop()).ShowFrame();
    const std::string movie = WriteMovie("buttons.swf", m);
    // A press outside the button, one on it after the first Wait, and a key stroke given as its press
    // and the character it types, which is one stroke.
    const std::string events = Write("input.json", R"([
        {"type": "MouseDown", "pos": [10, 10], "btn": "Left"},
        {"type": "MouseUp", "pos": [10, 10], "btn": "Left"},
        {"type": "Wait"},
        {"type": "MouseMove", "pos": [60, 60]},
        {"type": "MouseDown", "pos": [60, 60], "btn": "Left"},
        {"type": "MouseUp", "pos": [60, 60], "btn": "Left"},
        {"type": "MouseDown", "pos": [60, 60], "btn": "Right"},
        {"type": "KeyDown", "key": {"Char": "a"}},
        {"type": "TextInput", "codepoint": "a"},
        {"type": "KeyUp", "key": {"Char": "a"}}
    ])");
    const ProgramRun run = Swfplay({movie, "--frames", "3", "--input", events});
    EXPECT_EQ(run.code, 0) << run.err;
    // Events before the first Wait arrive after frame 1; the Wait lets frame 2 run, and the rest
    // arrive before frame 3. There is one "clicked", as the right button triggers nothing, and one
    // "key a" although both KeyDown and TextInput carry the letter.
    EXPECT_EQ(run.out, "frame 1\nframe 2\nclicked\nkey a\nframe 3\n");
    // Input positions are stage pixels: on a stage twice the movie's size the button is twice as far in.
    const std::string scaled = Write("scaled.json", R"([
        {"type": "MouseDown", "pos": [60, 60], "btn": "Left"}, {"type": "MouseUp", "pos": [60, 60], "btn": "Left"},
        {"type": "MouseDown", "pos": [120, 120], "btn": "Left"}, {"type": "MouseUp", "pos": [120, 120], "btn": "Left"}
    ])");
    // At double size the stage point 60, 60 is 30, 30 in the movie and misses, while 120, 120 is
    // 60, 60 and hits. Input is still delivered after the last frame asked for.
    EXPECT_EQ(Swfplay({movie, "--frames", "1", "--input", scaled, "--size", "200x200"}).out, "frame 1\nclicked\n");
}

TEST_F(SwfplayProgram, ANewDateReadsTheClockGivenInLocalTimeWithItsZone) {
    vt::Movie m(100, 100);
    vt::Actions script;
    // The variable's name is pushed first and stays below the constructor's argument count and
    // class name. NewObject replaces those two with the object, leaving name and value for
    // SetVariable.
    script.Push(V::Str("d")).Push(V::Int(0)).Push(V::Str("Date")).NewObject().SetVariable();
    for (const char* field : {"getFullYear", "getMonth", "getDate", "getHours", "getMinutes", "getSeconds",
                              "getTimezoneOffset", "getUTCDate", "getUTCHours", "getUTCMinutes"})
        script.Append(TraceCall("d", field));
    m.Do(script).ShowFrame();
    const std::string movie = WriteMovie("date.swf", m);
    const ProgramRun run = Swfplay({movie, "--clock", "2001-02-03T04:05:06+05:45"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Months count from 0, so February is 1. The offset is UTC minus local time in minutes: -(5 *
    // 60 + 45) = -345. Taking 5:45 from 04:05 on the 3rd gives 22:20 on the 2nd.
    EXPECT_EQ(run.out, "2001\n1\n3\n4\n5\n6\n-345\n2\n22\n20\n");
    // With Z the offset is 0 and the UTC fields equal the local ones.
    EXPECT_EQ(Swfplay({movie, "--clock", "1999-12-31T23:59:59Z"}).out, "1999\n11\n31\n23\n59\n59\n0\n31\n23\n59\n");
}

TEST_F(SwfplayProgram, WritesTheLastFramesPictureAtTheStageSizeAndComparesPictures) {
    vt::Movie m(40, 20);
    m.SetBackgroundColor({0, 0, 255});
    // Frame 1 has a red left half on blue. The next frame removes the rectangle, so the two
    // pictures tell which frame was captured.
    m.Place(m.DefineRect(0, 0, 20, 20, {255, 0, 0}), 1).ShowFrame();
    m.Remove(1).ShowFrame();
    const std::string movie = WriteMovie("picture.swf", m);
    const std::string first = (dir_ / "first.png").string(), last = (dir_ / "last.png").string(),
                      large = (dir_ / "large.png").string();
    // --picture takes the frame's number before the colon, while --out takes the last frame
    // played.
    const ProgramRun run = Swfplay({movie, "--frames", "2", "--picture", "1:" + first, "--out", last});
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(Swfplay({movie, "--frames", "1", "--size", "80x40", "--quality", "low", "--out", large}).code, 0);

    struct Pixel {
        std::string file;
        int width, height, x, y;
        std::uint8_t r, g, b;
    };
    // The points keep clear of the colour edge, which is at x = 20, or at 40 in the doubled
    // picture; 38 and 42 lie on either side of it, so smoothing at the edge cannot change the
    // result.
    const Pixel pixels[] = {
        {first, 40, 20, 10, 10, 255, 0, 0}, {first, 40, 20, 30, 10, 0, 0, 255},
        {last, 40, 20, 10, 10, 0, 0, 255},  {large, 80, 40, 38, 30, 255, 0, 0},
        {large, 80, 40, 42, 10, 0, 0, 255},
    };
    for (const Pixel& p : pixels) {
        std::string error;
        auto picture = vorlane::swfplay::ReadPng(p.file, error);
        ASSERT_TRUE(picture) << error;
        ASSERT_EQ(picture->width, p.width);
        ASSERT_EQ(picture->height, p.height);
        // Rows follow one another from the top with four bytes a pixel: 30, 10 in a picture 40
        // wide starts at (10 * 40 + 30) * 4 = 1720.
        const std::uint8_t* at = &picture->rgba[(static_cast<std::size_t>(p.y) * p.width + p.x) * 4];
        EXPECT_EQ((std::vector<int>{at[0], at[1], at[2], at[3]}), (std::vector<int>{p.r, p.g, p.b, 255}))
            << p.file << " at " << p.x << "," << p.y;
    }
    // The red half is 20 x 20 pixels of three channels that differ (blue is 255 in neither... nor both).
    EXPECT_EQ(Swfplay({"--compare", first, first}).code, 0);
    const ProgramRun differ = Swfplay({"--compare", first, last});
    EXPECT_EQ(differ.code, 1);
    // Only the 20 x 20 left half differs. Red against blue changes two channels, red and blue,
    // while green is 0 in both: 400 * 2 = 800.
    EXPECT_EQ(differ.out, "800 channels differ by more than 0 (at most 0 may); 0 forgiven at edges\n");
    // The limit is inclusive: exactly 800 outliers still pass.
    EXPECT_EQ(Swfplay({"--compare", first, last, "--max-outliers", "800"}).code, 0);
    EXPECT_EQ(Swfplay({"--compare", first, large}).code, 1);
}

TEST_F(SwfplayProgram, BadUsageExitsWithTwoAndPlaysNothing) {
    vt::Movie m(20, 20);
    m.Do(Trace("played")).ShowFrame();
    const std::string movie = WriteMovie("movie.swf", m);
    // Some of these are wrong only in combination or by a single step: 20001 frames is refused, 30
    // February has the right form but is no date, frame 3 is never reached when two are played,
    // and --tolerance is given without --compare.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {movie, movie},
        {movie, "--frames", "0"},
        {movie, "--frames", "20001"},
        {movie, "--ticks", "two"},
        {movie, "--quality", "ultra"},
        {movie, "--clock", "2001-02-30T04:05:06Z"},
        {movie, "--clock", "2001-02-03 04:05:06"},
        {movie, "--size", "0x10"},
        {movie, "--size", "10"},
        {movie, "--picture", "3"},
        {movie, "--frames", "2", "--picture", "3:late.png"},
        {movie, "--tolerance", "3"},
        {movie, "--input"},
        {movie, "--speed", "2"},
        {"--compare", "only.png"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun run = Swfplay(arguments);
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        EXPECT_EQ(run.code, 2) << shown;
        EXPECT_NE(run.err.find("swfplay: "), std::string::npos) << shown;
        // The movie traces in its first frame, so the absence of "played" shows that the arguments
        // were rejected before any frame ran.
        EXPECT_EQ(run.out.find("played"), std::string::npos) << shown;
    }
    // Help that was asked for is no error: it goes to standard output with code 0.
    const ProgramRun help = Swfplay({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--frames N"), std::string::npos);
}

TEST_F(SwfplayProgram, ADamagedMovieExitsWithOneAndTheReadersMessage) {
    vt::Movie m(20, 20);
    m.Do(Trace("played")).ShowFrame();
    const vt::Bytes good = m.Build();
    const vt::Bytes packed = m.Build(true);
    struct Case {
        std::string name, bytes;
    };
    // The frame's rectangle says its numbers take 31 bits each, and the file ends after it says so.
    const std::string cutRectangle = std::string(good.begin(), good.begin() + 8) + "\xF8";
    // The first eight bytes, signature, version and length, stay intact, so the file is still
    // taken for a compressed movie and the failure comes from unpacking its body.
    std::string badZlib(packed.begin(), packed.end());
    for (std::size_t i = 8; i < badZlib.size(); ++i) badZlib[i] = '\x55';
    // Each case stops the reader at another point: "header.swf" ends inside the four-byte length,
    // and "signature.swf" changes only the first three bytes of a movie that is otherwise whole.
    const Case cases[] = {
        {"text.swf", "not a movie at all"},
        {"empty.swf", ""},
        {"header.swf", std::string(good.begin(), good.begin() + 5)},
        {"rectangle.swf", cutRectangle},
        {"signature.swf", "FWX" + std::string(good.begin() + 3, good.end())},
        {"zlib.swf", badZlib},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Swfplay({Write(c.name, c.bytes)});
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_NE(run.err.find("swfplay: " + (dir_ / c.name).string() + ": "), std::string::npos) << c.name << run.err;
        EXPECT_EQ(run.out, "") << c.name;
    }
    // A path that names no file counts as a movie that cannot be read, code 1, and not as bad
    // usage, code 2.
    EXPECT_EQ(Swfplay({(dir_ / "missing.swf").string()}).code, 1);
}

TEST_F(SwfplayProgram, AMalformedEventsFileNamesThePlaceAndPlaysNothing) {
    vt::Movie m(20, 20);
    m.Do(Trace("played")).ShowFrame();
    const std::string movie = WriteMovie("movie.swf", m);
    struct Case {
        std::string json, message;
    };
    // Errors in the JSON itself give line and column, while a well-formed event with wrong content
    // gives its number, counted from 1, and its line. In the repeated "type" case the second key
    // opens at column 19. Of the 40 brackets, the 33rd is the first past the permitted depth of
    // 32.
    const Case cases[] = {
        {R"([{"type": "Wait"}, {"type": "KeyDown", "key": "Foo"}])", "events.json: event 2 (line 1): unknown key \"Foo\""},
        {"[\n{\"type\": \"Wait\"},\n{\"type\": \"Jump\"}]", "events.json: event 2 (line 3): unknown event type \"Jump\""},
        {R"([{"type": "MouseDown", "pos": [1], "btn": "Left"}])", "event 1 (line 1): \"pos\" must be [x, y] in stage pixels"},
        {R"([{"type": "MouseUp", "pos": [1, 2]}])", "event 1 (line 1): \"btn\" is missing"},
        {R"([{"type": "MouseMove", "pos": [1, 2], "size": 3}])", "unexpected field \"size\" in a MouseMove event"},
        {R"([{"type": "TextInput", "codepoint": "ab"}])", "\"codepoint\" must be a string of one character"},
        {R"([{"type": "TextControl", "code": "Undo"}])", "unknown text command \"Undo\""},
        {R"([{"pos": [1, 2]}])", "event 1 (line 1): \"type\" is missing"},
        {R"([{"type": "Wait", "type": "Wait"}])", "events.json: line 1, column 19: \"type\" is given twice"},
        {"[{\"type\": \"Wait\"}\n {\"type\": \"Wait\"}]", "events.json: line 2, column 2: expected ',' or ']'"},
        {R"([{"type": "Wait"},])", "events.json: line 1, column 19: expected a value"},
        {R"({"type": "Wait"})", "events.json: the events must be a list ([...]), not an object"},
        {std::string(40, '[') + std::string(40, ']'), "events.json: line 1, column 33: nested more than 32 deep"},
        {"[\"\\x\"]", "events.json: line 1, column 3: unknown escape \\x"},
    };
    for (const Case& c : cases) {
        const std::string events = Write("events.json", c.json);
        const ProgramRun run = Swfplay({movie, "--input", events});
        // A bad events file counts as bad usage, code 2, unlike a damaged movie, which gives 1.
        EXPECT_EQ(run.code, 2) << c.json;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.json << "\n" << run.err;
        // The movie here is sound and would trace at once, so empty output shows that the events
        // are read in full before it starts.
        EXPECT_EQ(run.out, "") << c.json;
    }
}

}  // namespace
