// The engine itself with items in its payload, run as a separate process in
// a temporary folder of the test's own: the working folder, tag folders,
// tool descriptions and satellite folders while it runs and after it ends,
// a stale folder reclaimed, a second copy beside a first that holds a file,
// a damaged item and an unusable temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/payload/container.h"
#include "framework/text.h"
#include "payload_fixture.h"

namespace vorlane::items_test {
namespace {

// 8000 x 6000 twips, version 6, 12 frames per second, one empty frame.
const std::vector<std::uint8_t> kMovie = {0x46, 0x57, 0x53, 0x06, 0x1d, 0x00, 0x00, 0x00, 0x68, 0x00,
                                          0x3e, 0x80, 0x00, 0x0b, 0xb8, 0x00, 0x00, 0x0c, 0x01, 0x00,
                                          0x43, 0x02, 0x33, 0x66, 0x99, 0x40, 0x00, 0x00, 0x00};

constexpr char kMainClass[] = "V_AXEngine main";

std::string BinFolder() {
  const std::string self = framework::ExecutablePath();
  return self.substr(0, self.find_last_of('\\'));
}

// The engine's image followed by one "DurOdavi" session: the settings
// record with this caption, the movie, then the items.
std::vector<std::uint8_t> BuildProgram(const std::string& caption, const std::vector<testing::ItemSpec>& items) {
  const std::string engine = ReadAll(BinFolder() + "\\engine.exe");
  MemoryStream out(std::vector<std::uint8_t>(engine.begin(), engine.end()));
  out.Seek(out.Size());
  container::SessionWriter writer(out);
  settings::SettingsRecord record;
  record.SetText(settings::kCaption, caption);
  auto add = [&](const testing::ItemSpec& spec) {
    container::ItemHeader header;
    header.fileName = spec.fileName;
    header.tag = spec.tag;
    header.directory = spec.directory;
    header.lastWriteTime = spec.lastWriteTime;
    writer.AddItem(header, spec.data);
  };
  add(SettingsItem(record));
  add({"movie.swf", kMovie, items::kTagMovie});
  for (const auto& item : items) add(item);
  writer.Finish(items::kPayloadSession);
  return out.Bytes();
}

// A running copy of the engine with TMP and TEMP set to a folder of ours.
class EngineRun {
 public:
  EngineRun(const std::string& program, const std::string& temp) {
    std::string environment;
    for (const char* entry = env_.get(); *entry; entry += std::strlen(entry) + 1) {
      const std::string text = entry;
      const std::string name = items::LowerAscii(text.substr(0, text.find('=')));
      if (name == "tmp" || name == "temp") continue;
      environment += text;
      environment += '\0';
    }
    environment += "TMP=" + temp + '\0' + "TEMP=" + temp + '\0' + '\0';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\"";
    started_ = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                                nullptr, &startup, &process_) != 0;
    if (started_) ::CloseHandle(process_.hThread);
  }
  ~EngineRun() {
    if (!started_) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      Close();
      if (::WaitForSingleObject(process_.hProcess, 20000) == WAIT_TIMEOUT) ::TerminateProcess(process_.hProcess, 1);
    }
    ::CloseHandle(process_.hProcess);
  }
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  [[nodiscard]] bool Started() const { return started_; }

  // A top-level window of this process with the class ("#32770" for a
  // message box), waiting for it up to a generous bound.
  HWND WaitForWindow(const char* className, bool visible = true) {
    for (int turn = 0; turn < 600; ++turn) {
      if (HWND found = Find(className, visible)) return found;
      if (::WaitForSingleObject(process_.hProcess, 50) != WAIT_TIMEOUT) return Find(className, visible);
    }
    return nullptr;
  }

  void Close() {
    if (HWND main = Find(kMainClass, false)) ::PostMessageA(main, WM_CLOSE, 0, 0);
  }

  // Waits for the process to end; its exit status, or -1 when it did not.
  int Finish() {
    if (::WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    ::GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<int>(status);
  }

 private:
  struct Search {
    DWORD pid;
    const char* className;
    bool visible;
    HWND found;
  };
  static BOOL CALLBACK Match(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && framework::WindowClassName(window) == search->className &&
        (!search->visible || ::IsWindowVisible(window))) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }
  HWND Find(const char* className, bool visible) {
    Search search{process_.dwProcessId, className, visible, nullptr};
    ::EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  struct FreeEnvironment {
    void operator()(char* block) const { ::FreeEnvironmentStringsA(block); }
  };
  std::unique_ptr<char, FreeEnvironment> env_{::GetEnvironmentStringsA()};
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// The static text of a message box.
std::string BoxText(HWND box) { return framework::WindowText(::GetDlgItem(box, 0xFFFF)); }

class ItemsEngine : public ::testing::Test {
 protected:
  Scratch scratch;
  std::string temp = scratch / "temp";
  std::string work = temp + "\\Vrl_Rt";
  std::string program = scratch / "show.exe";

  void SetUp() override {
    ::CreateDirectoryA(temp.c_str(), nullptr);
    if (!FileExists(BinFolder() + "\\engine.exe")) GTEST_SKIP() << "no engine.exe beside the tests";
  }
  void Pack(const std::vector<testing::ItemSpec>& items, const std::string& caption = "Items engine test") {
    WriteAll(program, BuildProgram(caption, items));
  }
};

const std::vector<testing::ItemSpec> kShowItems = {
    {"One.txt", Bytes("one"), "x\\y"},
    {"two.txt", Bytes("two"), "x\\y"},
    {"keep.dat", Bytes("keep"), ""},
    {"Tool.Quorvs.INI", Bytes("[Nothing]\r\n"), ""},
    {"timer.quorvs.ini", Bytes("[Timer]\r\nskin=skin.bmp\r\n"), ""},
    {"VTimer.EXE", Bytes("MZtimer"), ""},
    {"skin.bmp", Bytes("BMskin"), "QUORV.SATELLITE:VTIMER.EXE"},
    {"lower.bmp", Bytes("BMlower"), "QUORV.satellite:vtimer.exe"},
    {"empty.quorvs.ini", Bytes("[]\r\n"), ""},
};

TEST_F(ItemsEngine, ItemsLandInTheWorkingFolderAndGoAtExit) {
  Pack(kShowItems);
  {
    EngineRun run(program, temp);
    ASSERT_TRUE(run.Started());
    ASSERT_NE(run.WaitForWindow(kMainClass), nullptr);
    EXPECT_EQ(Listing(temp), (std::vector<std::string>{"Vrl_Rt"}));
    EXPECT_EQ(ReadAll(work + "\\x\\y\\one.txt"), "one");
    EXPECT_EQ(ReadAll(work + "\\x\\y\\two.txt"), "two");
    EXPECT_EQ(ReadAll(work + "\\tool\\quorvs.ini"), "[Nothing]\r\n");
    EXPECT_EQ(Listing(work + "\\timer"), (std::vector<std::string>{"VTimer.EXE", "quorvs.ini", "skin.bmp"}));
    EXPECT_EQ(ReadAll(work + "\\timer\\skin.bmp"), "BMskin");
    EXPECT_EQ(Listing(work + "\\empty"), (std::vector<std::string>{"quorvs.ini"}));
    // A tag in another letter case is no satellite tag: lower.bmp went to
    // the root as a satellite of no tool and is in no tool folder.
    EXPECT_EQ(ReadAll(work + "\\lower.bmp"), "BMlower");
    run.Close();
    EXPECT_EQ(run.Finish(), 0);
  }
  // Empty-tag files stay, and with them the folder.
  EXPECT_EQ(Listing(work), (std::vector<std::string>{"keep.dat", "vtimer.exe"}));
}

TEST_F(ItemsEngine, LeftoverFolderIsReclaimedAndASecondCopyBesideAHeldFileTakesNumberOne) {
  Pack(kShowItems);
  ::CreateDirectoryA(work.c_str(), nullptr);
  WriteAll(work + "\\stale.txt", std::string("stale"));
  EngineRun first(program, temp);
  ASSERT_TRUE(first.Started());
  ASSERT_NE(first.WaitForWindow(kMainClass), nullptr);
  EXPECT_FALSE(Exists(work + "\\stale.txt"));
  EXPECT_EQ(Listing(temp), (std::vector<std::string>{"Vrl_Rt"}));
  // The first copy's file held open, as a playing audio file would be.
  HANDLE held = ::CreateFileA((work + "\\keep.dat").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    EngineRun second(program, temp);
    ASSERT_TRUE(second.Started());
    ASSERT_NE(second.WaitForWindow(kMainClass), nullptr);
    EXPECT_EQ(Listing(temp), (std::vector<std::string>{"Vrl_Rt", "Vrl_Rt1"}));
    EXPECT_EQ(ReadAll(temp + "\\Vrl_Rt1\\x\\y\\one.txt"), "one");
    EXPECT_EQ(ReadAll(work + "\\x\\y\\one.txt"), "one");
    second.Close();
    EXPECT_EQ(second.Finish(), 0);
  }
  ::CloseHandle(held);
  first.Close();
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(Listing(temp + "\\Vrl_Rt1"), (std::vector<std::string>{"keep.dat", "vtimer.exe"}));
}

TEST_F(ItemsEngine, DamagedItemStopsStartUpWithTheReadersMessageAndNoPartialFile) {
  Pack({{"first.txt", Bytes("first"), "d"}, {"big.bin", testing::NoiseBytes(30000), "d"}});
  std::string bytes = ReadAll(program);
  // Damage the compressed item in its middle.
  const std::size_t middle = bytes.size() - 220 - 15000;
  for (std::size_t i = middle; i < middle + 64; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  WriteAll(program, bytes);
  EngineRun run(program, temp);
  ASSERT_TRUE(run.Started());
  HWND box = run.WaitForWindow("#32770");
  ASSERT_NE(box, nullptr);
  const std::string message = BoxText(box);
  EXPECT_TRUE(message.rfind("Decompression error", 0) == 0 || message.rfind("Extract error on ", 0) == 0)
      << message;
  EXPECT_EQ(ReadAll(work + "\\d\\first.txt"), "first");
  EXPECT_FALSE(Exists(work + "\\d\\big.bin"));
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  run.WaitForWindow(kMainClass, false);
  run.Close();
  EXPECT_EQ(run.Finish(), 0);
  // What was extracted before the error went at exit.
  EXPECT_FALSE(Exists(work));
}

TEST_F(ItemsEngine, UnusableTemporaryFolderGivesTheMessageAndLeavesNothing) {
  Pack({{"a.txt", Bytes("a"), "d"}});
  const std::string missing = scratch / "no\\such";
  EngineRun run(program, missing);
  ASSERT_TRUE(run.Started());
  HWND box = run.WaitForWindow("#32770");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), "Can't create dir " + missing + "\\Vrl_Rt");
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  run.WaitForWindow(kMainClass, false);
  run.Close();
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_FALSE(Exists(scratch / "no"));
}

}  // namespace
}  // namespace vorlane::items_test
