// The packer from outside: pack build -> pack list -> pack extract gives back
// every file byte for byte with its last-write time, and errors leave
// nothing behind. Runs the native pack binary named by VORLANE_PACK.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/io/stream.h"
#include "pack/rules/description.h"
#include "core/payload/container.h"
#include "core/settings/offsets.h"
#include "pack_program_test.h"

namespace vorlane::pack {
namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first. The unnamed stream closes at the end of its statement,
// so the file is complete when a caller sets its time or runs the packer on it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A last-write time on a whole 100 ns step, so a FILETIME holds it exactly.
fs::file_time_type TimeAt(int daysAfter2020, int hundredNanoseconds) {
  using namespace std::chrono;
  // TimeAt(10, 1234567) is 11 January 2020, 13:00:00.1234567 UTC. Values up to 9999999 stay within
  // the same second.
  const sys_time<nanoseconds> time = sys_days{year{2020} / 1 / 1} + days{daysAfter2020} + hours{13} +
                                     nanoseconds{100LL * hundredNanoseconds};
  return file_clock::from_sys(time);
}

// Adds source files with set times to the fixture that runs the packer.
class PackRoundTrip : public PackProgramTest {
 protected:
  // Files a program is packed from, each with its own time.
  struct Source {
    // Relative to the src folder inside the test's folder.
    std::string relative;
    std::string bytes;
    fs::file_time_type time;
  };

  void WriteSources(const std::vector<Source>& sources) {
    for (const Source& source : sources) {
      WriteFile(dir_ / "src" / source.relative, source.bytes);
      // The time is set after the bytes are written, because writing would replace it with the
      // current time.
      fs::last_write_time(dir_ / "src" / source.relative, source.time);
    }
  }

};

// Repeats one phrase and cuts it to the exact size, which gives data that compression surely makes
// smaller.
std::string Compressible(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "the movie and its files, ";
  text.resize(size);
  return text;
}

// Bytes with hardly any repetition, from a linear congruential generator with a fixed start, so
// that each run packs the same data. The unsigned state wraps at 32 bits and its top byte is used:
// the first state is 3554416254, which gives the byte 0xD3.
std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST_F(PackRoundTrip, BuildListExtractGiveBackEveryFileWithItsTime) {
  const std::string engine = "MZ" + Noise(3000);
  // The sizes 108 and 109 lie on either side of the limit from which items are compressed, and one
  // file is empty. The times include a whole second and the last 100 ns step before the next. The
  // file names must differ even across folders, because extract puts them all into one.
  const std::vector<Source> sources = {
      {"movie.swf", "FWS" + Noise(5000), TimeAt(10, 1234567)},
      {"sounds/loop.mid", Compressible(20000), TimeAt(20, 1)},
      {"small.txt", std::string(108, 'r'), TimeAt(30, 0)},
      {"edge.txt", std::string(109, 'z'), TimeAt(40, 9999999)},
      {"empty.dat", "", TimeAt(50, 5)},
      {"levels/one.txt", "level one\n", TimeAt(60, 42)},
  };
  WriteSources(sources);
  WriteFile(dir_ / "engine.exe", engine);
  // The paths are relative to the folder of the description, not to the one the test runs in. The
  // items cover an empty tag, nested tags and an item with a folder.
  const std::string description =
      "# round trip\n"
      "movie = src/movie.swf\n"
      "caption = Round trip\n"
      "item = The Audio File | src/sounds/loop.mid\n"
      "item = | src/small.txt\n"
      "item = data | src/edge.txt\n"
      "item = data\\deeper | src/empty.dat | C:\\authoring\\\n"
      "item = levels | src/levels/one.txt\n";
  WriteFile(dir_ / "demo.settings", description);
  // The packer does not create the output folder; BadInputsAndBadUsage expects an error when it is
  // missing.
  fs::create_directories(dir_ / "out");

  const PackRun build = Pack("build " + Quote(dir_ / "demo.settings") + " -o " + Quote(dir_ / "out" / "demo.exe") +
                         " --engine " + Quote(dir_ / "engine.exe"));
  ASSERT_EQ(build.code, 0) << build.err;
  EXPECT_EQ(build.err, "");
  // The engine's image comes first, unchanged; only the program is left in the folder.
  const std::string program = ReadFile(dir_ / "out" / "demo.exe");
  ASSERT_GT(program.size(), engine.size());
  EXPECT_EQ(program.substr(0, engine.size()), engine);
  // One entry means that the finished program is there and no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 1);

  const PackRun list = Pack("list " + Quote(dir_ / "out" / "demo.exe"));
  ASSERT_EQ(list.code, 0) << list.err;
  // The columns are tag, file name, size and stored size, with the settings first, then the movie,
  // then the items in the order of their lines. The movie's 5003 bytes are "FWS" plus 5000. Where
  // an item is compressed the text stops before the stored size, which depends on the compressor;
  // the others must show the same number twice.
  const std::vector<std::string> expectedStarts = {
      "Ini information\tsettings.ini\t49088\t",
      "Main Flash Movie\tmovie.swf\t5003\t",
      "The Audio File\tloop.mid\t20000\t",
      "\tsmall.txt\t108\t108\n",
      "data\tedge.txt\t109\t",
      "data\\deeper\tempty.dat\t0\t0\n",
      "levels\tone.txt\t10\t10\n",
  };
  std::istringstream lines(list.out);
  std::vector<std::string> listed;
  // getline drops the line break, so it is put back for the expected texts that end in one.
  for (std::string line; std::getline(lines, line);) listed.push_back(line + "\n");
  ASSERT_EQ(listed.size(), expectedStarts.size()) << list.out;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].substr(0, expectedStarts[i].size()), expectedStarts[i]) << listed[i];
  }
  // Items from 109 bytes on are stored compressed: the repetitive ones shrink.
  const auto storedOf = [&](std::size_t i) { return std::stoul(listed[i].substr(listed[i].rfind('\t') + 1)); };
  // Indexes 0, 2 and 4 are the settings, loop.mid and edge.txt. The movie at index 1 is noise, so
  // nothing is said about its stored size.
  EXPECT_LT(storedOf(0), 49088u);
  EXPECT_LT(storedOf(2), 20000u);
  EXPECT_LT(storedOf(4), 109u);

  const PackRun extract = Pack("extract " + Quote(dir_ / "out" / "demo.exe") + " " + Quote(dir_ / "back"));
  ASSERT_EQ(extract.code, 0) << extract.err;
  // extract reports each file it writes with the same line that list prints for it.
  EXPECT_EQ(extract.out, list.out);
  for (const Source& source : sources) {
    // Extracted files land directly in the target folder under their bare names; tags and folders
    // make no subfolders.
    const fs::path back = dir_ / "back" / fs::path(source.relative).filename();
    ASSERT_TRUE(fs::exists(back)) << back;
    EXPECT_EQ(ReadFile(back), source.bytes) << source.relative;
    EXPECT_EQ(fs::last_write_time(back), source.time) << source.relative;
  }
  // The settings item is the record the description gives.
  Description parsed;
  std::vector<DescriptionError> errors;
  // The same text is parsed inside the test, so the record stored by the binary can be compared
  // with the one from the library.
  ASSERT_TRUE(ParseDescription(description, parsed, errors));
  const std::string record = ReadFile(dir_ / "back" / "settings.ini");
  // The comparison below takes its length from the extracted file, so the size has to be settled
  // first.
  ASSERT_EQ(record.size(), settings::kRecordSize);
  // char may be signed, and a byte such as 0xFF would then compare as -1 against 255 without the
  // cast.
  EXPECT_TRUE(std::equal(record.begin(), record.end(), parsed.record.Bytes().begin(),
                         [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
  EXPECT_EQ(parsed.record.Text(settings::kCaption), "Round trip");
}

TEST_F(PackRoundTrip, DescriptionErrorsNameTheLineAndWriteNothing) {
  WriteSources({{"movie.swf", "FWS", TimeAt(1, 0)}});
  WriteFile(dir_ / "engine.exe", "MZ");
  // A program already at the output path must survive a failed build, which is checked after each
  // case.
  WriteFile(dir_ / "out.exe", "the old program");
  struct Case {
    std::string description;
    std::string message;
  };
  // Covers errors found while parsing and files found missing afterwards; both must name the
  // description and the line. The messages on missing files stop before the path, which changes
  // with the test's folder.
  const std::vector<Case> cases = {
      {"movie = src/movie.swf\n\ncaptoin = x\n", "demo.settings: line 3: unknown field \"captoin\""},
      {"movie = src/movie.swf\nitem = | src/gone.txt\n", "demo.settings: line 2: no such file: "},
      {"movie = src/movie.swf\nwindow_width = wide\n", "demo.settings: line 2: window_width: \"wide\" is not a number"},
      {"movie = src/missing.swf\n", "demo.settings: line 1: no such file: "},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ / "demo.settings", c.description);
    const PackRun run = Pack("build " + Quote(dir_ / "demo.settings") + " -o " + Quote(dir_ / "out.exe") + " --engine " +
                         Quote(dir_ / "engine.exe"));
    EXPECT_EQ(run.code, 1) << c.description;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir_ / "out.exe"), "the old program");
  }
  // No temporary file stays behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(PackRoundTrip, BadInputsAndBadUsage) {
  WriteSources({{"movie.swf", "FWS", TimeAt(1, 0)}});
  WriteFile(dir_ / "demo.settings", "movie = src/movie.swf\n");
  WriteFile(dir_ / "engine.exe", "MZ");
  const std::string settings = Quote(dir_ / "demo.settings");
  struct Case {
    std::string arguments;
    int code;
    std::string message;
  };
  // Exit code 2 means that the command line itself is wrong, and 1 that a well-formed command
  // could not be carried out. Naming the engine as the output is refused, since the build would
  // overwrite its own input.
  const std::vector<Case> cases = {
      {"", 2, "no command given"},
      {"frobnicate", 2, "unknown command frobnicate"},
      {"build " + settings, 2, "build needs -o <out.exe>"},
      {"build -o x.exe", 2, "build takes one description"},
      {"build " + settings + " -o", 2, "option -o needs a value"},
      {"build " + settings + " -o a.exe --colour red", 2, "unknown option --colour"},
      {"list", 2, "list takes one file"},
      {"list a b", 2, "list takes one file"},
      {"extract a", 2, "extract takes a file and a folder"},
      {"fields now", 2, "fields takes no arguments"},
      {"password", 2, "password takes one text"},
      {"build " + settings + " -o " + Quote(dir_ / "x.exe") + " --engine " + Quote(dir_ / "none.exe"), 1, "no engine at"},
      {"build " + settings + " -o " + Quote(dir_ / "engine.exe") + " --engine " + Quote(dir_ / "engine.exe"), 1,
       "would replace the input"},
      {"build " + Quote(dir_ / "nothing.settings") + " -o " + Quote(dir_ / "x.exe"), 1, "cannot read"},
      {"build " + settings + " -o " + Quote(dir_ / "no" / "such" / "x.exe") + " --engine " + Quote(dir_ / "engine.exe"),
       1, "cannot create"},
  };
  for (const Case& c : cases) {
    const PackRun run = Pack(c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    // Messages go to the error stream, so the normal output stays empty on failure and can be
    // piped without checking for them.
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  // Several of the failing builds name x.exe as their output, and none may leave it behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.exe"));
  EXPECT_EQ(ReadFile(dir_ / "engine.exe"), "MZ");
}

TEST_F(PackRoundTrip, HelpEverywhere) {
  for (const std::string command : {"--help", "build --help", "list --help", "extract --help", "fields --help",
                                    "password --help"}) {
    const PackRun run = Pack(command);
    // Asking for help is a success, unlike a missing command, so the text goes to the normal
    // output.
    EXPECT_EQ(run.code, 0) << command;
    EXPECT_NE(run.out.find("pack "), std::string::npos) << command;
    EXPECT_EQ(run.err, "") << command;
  }
}

TEST_F(PackRoundTrip, BuildAndFieldsHelpListEveryDescriptionLine) {
  for (const std::string command : {"build --help", "fields --help"}) {
    const PackRun run = Pack(command);
    ASSERT_EQ(run.code, 0) << command;
    for (const auto& line : DescriptionLines()) {
      // Each form is indented by four blanks and its meaning by eight on the next line. Both come
      // from DescriptionLines, so the help cannot fall behind that table.
      EXPECT_NE(run.out.find("    " + line.form + "\n        " + line.meaning + "\n"), std::string::npos)
          << command << ": " << line.form;
    }
    // Fixed names as well, so that the test still fails if a line disappears from the table that
    // the loop above goes by.
    for (const char* name : {"icon =", "version.company =", "player =", "player_library =", "item =", "plugin_list ="})
      EXPECT_NE(run.out.find(name), std::string::npos) << command << ": " << name;
  }
}

TEST_F(PackRoundTrip, FieldsAndPassword) {
  const PackRun fields = Pack("fields");
  ASSERT_EQ(fields.code, 0);
  // The columns are name, offset, size in bytes, kind and default. The default is written in
  // description syntax, so an empty text shows as two quotes.
  EXPECT_NE(fields.out.find("caption\t20\t1024\ttext\t\"\"\n"), std::string::npos);
  EXPECT_NE(fields.out.find("key_colour\t4500\t4\tcolour\tnone\n"), std::string::npos);
  EXPECT_NE(fields.out.find("font_setup_header.style\t44940\t1\tbyte\tbold\n"), std::string::npos);
  EXPECT_NE(fields.out.find("reserved_6740\t6740\t2572\treserved\t-\n"), std::string::npos);
  // The shell takes off the single quotes and passes the blanks on, so they are part of the text
  // the number is worked out from.
  const PackRun password = Pack("password '  secret '");
  ASSERT_EQ(password.code, 0);
  EXPECT_EQ(password.out, "211355637\n");
}

// Writes a payload of its own with the engine's session writer, for what
// the packer itself never writes.
std::string Payload(const std::vector<std::pair<container::ItemHeader, std::string>>& items) {
  MemoryStream out;
  // A minimal engine image of two bytes; the session follows directly after it.
  out.Write("MZ", 2);
  container::SessionWriter writer(out);
  for (const auto& [header, bytes] : items) {
    // The writer takes unsigned bytes, while std::string holds char, hence the cast. Only a view
    // is passed, and the items outlive the call.
    writer.AddItem(header, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  // Finish gives the session its name. list and extract find this name without being told, and the
  // last test also passes it as --session.
  writer.Finish("DurOdavi");
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// The last-write time is the same for each item, so the payload depends only on names and
// contents.
container::ItemHeader Header(const std::string& name) {
  container::ItemHeader header;
  header.fileName = name;
  header.lastWriteTime = 132000000000000000ull;
  return header;
}

TEST_F(PackRoundTrip, ExtractRefusesNamesThatLeaveTheFolder) {
  const std::string absolute = (dir_ / "evil.txt").string();
  // A step to the parent, an absolute path, a drive letter and steps written with backslashes. The
  // last two have to be refused although this system would take them for plain file names.
  for (const std::string& name : {std::string("../evil.txt"), absolute, std::string("C:evil.txt"),
                                  std::string("a\\..\\..\\evil.txt")}) {
    // The harmless item comes first, to show that what was extracted before the refusal stays in
    // place.
    WriteFile(dir_ / "bad.exe", Payload({{Header("good.txt"), "fine"}, {Header(name), "evil"}}));
    // The target is one level below x, so that a file escaping by one step would land in x, where
    // the check below looks for it.
    const PackRun run = Pack("extract " + Quote(dir_ / "bad.exe") + " " + Quote(dir_ / "x" / "back"));
    EXPECT_EQ(run.code, 1) << name;
    EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "\tgood.txt\t4\t4\n") << name;
    EXPECT_EQ(ReadFile(dir_ / "x" / "back" / "good.txt"), "fine");
    EXPECT_FALSE(fs::exists(dir_ / "x" / "evil.txt")) << name;
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt")) << name;
    // Clears the results, so that the next name cannot pass or fail on files left by this one.
    fs::remove_all(dir_ / "x");
  }
}

TEST_F(PackRoundTrip, ReaderErrorsPrintTheReadersTextAndLeaveNoPartialFile) {
  const std::string big = Compressible(50000);
  std::string payload = Payload({{Header("first.txt"), "one"}, {Header("big.txt"), big}});
  const fs::path path = dir_ / "damaged.exe";
  // The compressed data of the second item starts after two headers and the first item's data.
  const std::size_t data = 2 + 796 + 3 + 796;
  // The offset adds up to 2 for "MZ", 796 for each header and 3 for "one", which is 1597, so bytes
  // 1637 to 1676 change. XOR with a value other than zero changes each byte it touches, and the
  // first 40 bytes of the compressed data stay intact, so the damage lies inside the stream.
  for (std::size_t i = data + 40; i < data + 80; ++i) payload[i] = static_cast<char>(payload[i] ^ 0x5A);
  WriteFile(path, payload);
  const PackRun damaged = Pack("extract " + Quote(path) + " " + Quote(dir_ / "back"));
  EXPECT_EQ(damaged.code, 1);
  // The second item fails partway, so its unfinished file must be gone, while the first one was
  // complete and stays.
  EXPECT_FALSE(fs::exists(dir_ / "back" / "big.txt"));
  EXPECT_EQ(ReadFile(dir_ / "back" / "first.txt"), "one");
  EXPECT_NE(damaged.err, "");
  // An item's line is printed only once its file is finished, so big.txt does not appear.
  EXPECT_EQ(damaged.out, "\tfirst.txt\t3\t3\n");

  WriteFile(dir_ / "plain.exe", "MZ just an engine, no payload");
  const PackRun missing = Pack("list " + Quote(dir_ / "plain.exe"));
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "Session not found on extract from " + (dir_ / "plain.exe").string() + "\n");
  // The file does hold a session, but under another name, and that gives the same message as a
  // file with none.
  const PackRun other = Pack("list " + Quote(dir_ / "damaged.exe") + " --session Other");
  EXPECT_EQ(other.code, 1);
  EXPECT_EQ(other.err, "Session not found on extract from " + path.string() + "\n");
  const PackRun named = Pack("list " + Quote(dir_ / "damaged.exe") + " --session DurOdavi");
  // The damage only matters to extract: listing the same file succeeds.
  EXPECT_EQ(named.code, 0) << named.err;
  // The first line is 15 characters long: a tab, nine for first.txt, a tab, 3, a tab, 3 and the
  // line break.
  EXPECT_EQ(named.out.substr(0, 15), "\tfirst.txt\t3\t3\n");
}

}  // namespace
}  // namespace vorlane::pack
