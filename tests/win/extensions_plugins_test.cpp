// Plug-in libraries under Wine: the fault guard around calls into code the
// engine does not own, the bounded copy of library texts, and the plug-in
// host driving the test plug-ins (copies of record_plugin.dll and
// fault_plugin.dll in a folder of the test's own) through loading, the
// callback, the offering of commands, the show calls and unloading.

#include <gtest/gtest.h>
#include <intrin.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/memory_files.h"
#include "extensions/fault_guard.h"
#include "extensions/plugins.h"

namespace vorlane::extensions {
namespace {

namespace fs = std::filesystem;

fs::path BinFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

// Read at run time, so the compiler cannot prove the writes undefined and drop them.
int* volatile nowhere = nullptr;

std::uint32_t ChainHead() { return static_cast<std::uint32_t>(__readfsdword(0)); }

TEST(FaultGuard, CatchesAccessViolationsAndRestoresTheHandlerChain) {
  const std::uint32_t before = ChainHead();
  int reached = 0;
  auto write = [&] {
    *nowhere = 1;
    reached = 1;
  };
  Fault fault = Guarded(write);
  EXPECT_TRUE(fault.raised);
  EXPECT_EQ(fault.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_TRUE(fault.accessWrite);
  EXPECT_EQ(fault.accessAddress, 0u);
  EXPECT_EQ(reached, 0) << "nothing after the fault runs";
  EXPECT_EQ(ChainHead(), before);
  EXPECT_NE(FaultMessage(fault).find("Access violation at address"), std::string::npos) << FaultMessage(fault);
  EXPECT_NE(FaultMessage(fault).find("Write of address 00000000"), std::string::npos) << FaultMessage(fault);

  // A raised exception of any code, and a guard that is used again afterwards.
  auto raise = [] { ::RaiseException(0xE0001234u, 0, 0, nullptr); };
  fault = Guarded(raise);
  EXPECT_TRUE(fault.raised);
  EXPECT_EQ(fault.code, 0xE0001234u);
  EXPECT_EQ(FaultMessage(fault).rfind("External exception E0001234", 0), 0u) << FaultMessage(fault);
  auto quiet = [&] { reached = 2; };
  EXPECT_FALSE(Guarded(quiet).raised);
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(ChainHead(), before);
}

TEST(FaultGuard, InnerGuardsAndHandlersOfTheCalleeComeFirst) {
  const std::uint32_t before = ChainHead();
  bool innerCaught = false;
  int after = 0;
  auto outer = [&] {
    auto inner = [] { *nowhere = 2; };
    innerCaught = Guarded(inner).raised;
    after = 1;  // the callee handled its own fault and goes on
  };
  EXPECT_FALSE(Guarded(outer).raised);
  EXPECT_TRUE(innerCaught);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(ChainHead(), before);
}

TEST(FaultGuard, LibraryTextsAreReadUpToTheirLimit) {
  std::string out;
  EXPECT_FALSE(CopyLibraryText(nullptr, out));
  EXPECT_FALSE(CopyLibraryText(reinterpret_cast<const char*>(16), out));
  EXPECT_TRUE(CopyLibraryText("calc add 1", out));
  EXPECT_EQ(out, "calc add 1");

  // 64 KB without a zero, followed by memory that cannot be read: refused
  // without touching the next page (a fault there would also mean false, so
  // the same block with a zero in its last byte shows the limit is exact).
  const std::size_t size = kMaxPluginText;
  auto* block = static_cast<char*>(::VirtualAlloc(nullptr, 2 * size, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(::VirtualAlloc(block, size, MEM_COMMIT, PAGE_READWRITE), nullptr);
  std::memset(block, 'x', size);
  EXPECT_FALSE(CopyLibraryText(block, out));
  EXPECT_TRUE(out.empty());
  block[size - 1] = '\0';
  EXPECT_TRUE(CopyLibraryText(block, out));
  EXPECT_EQ(out.size(), size - 1);
  block[size - 1] = 'x';
  // Starting one byte in, the 65,536th byte would be on the next page.
  EXPECT_FALSE(CopyLibraryText(block + 1, out));
  ::VirtualFree(block, 0, MEM_RELEASE);
}

// A folder with copies of the test plug-ins under the names a list uses.
class PluginHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vorlane_plugins_" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    log_ = folder_ / "calls.log";
  }
  void TearDown() override {
    if (host_) host_->Unload();
    host_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void Copy(const char* built, const char* as) {
    fs::copy_file(BinFolder() / built, folder_ / as, fs::copy_options::overwrite_existing);
  }
  std::string LogParameter() const { return "log=" + log_.string(); }

  // rows: name, file, parameters; LF-terminated definitions.
  void Load(const std::vector<std::vector<std::string>>& rows) {
    std::string list;
    for (const auto& row : rows) list += row[0] + "\v" + row[1] + " " + row[2] + "\n";
    LoadList(std::vector<std::uint8_t>(list.begin(), list.end()));
  }
  void LoadList(const std::vector<std::uint8_t>& list) {
    if (host_) host_->Unload();
    EngineCallbackSources sources;
    sources.applicationWindow = [] { return ::GetDesktopWindow(); };
    sources.mainWindow = [] { return ::GetDesktopWindow(); };
    sources.fullScreen = [this] { return fullScreen_; };
    sources.playerInterface = [this]() -> void* { return &fullScreen_; };
    sources.memoryFiles = &files_;
    host_ = std::make_unique<PluginHost>(
        std::move(sources), [this](const std::string& text) { messages_.push_back(text); },
        [this](const std::string& text) { reports_.push_back(text); });
    host_->ReadTable(list);
    host_->Load(folder_.string() + "\\");
  }

  std::vector<std::string> Calls() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path folder_;
  fs::path log_;
  bool fullScreen_ = false;
  commands::MemoryFileTable files_;
  std::vector<std::string> messages_;
  std::vector<std::string> reports_;
  std::unique_ptr<PluginHost> host_;
};

TEST_F(PluginHostTest, OffersCommandsByNameInListOrder) {
  Copy("record_plugin.dll", "calc.dll");
  Copy("record_plugin.dll", "calcx.dll");
  Copy("record_plugin.dll", "upper.dll");
  Load({{"calc", "CALC.DLL", "mode=1 " + LogParameter()},
        {"calcx", "calcx.dll", LogParameter()},
        {"Calc", "upper.dll", LogParameter()},
        {"gone", "missing.dll", LogParameter()}});
  ASSERT_EQ(host_->Rows().size(), 4u);
  EXPECT_EQ(host_->Rows()[0].definition.file, "calc.dll");
  EXPECT_TRUE(host_->Rows()[3].definition.name.empty()) << "a library that did not load loses its name";
  EXPECT_EQ(host_->Rows()[3].module, nullptr);

  std::string text = "calc add 1";
  EXPECT_FALSE(host_->OfferCommand(text));
  EXPECT_EQ(text, "calc add 1");
  text = "CALCX go";
  EXPECT_FALSE(host_->OfferCommand(text));
  text = "calc handle";
  EXPECT_TRUE(host_->OfferCommand(text));
  // The first row's reply replaces the text for the rows after it.
  text = "calcx reply calcx replaced";
  EXPECT_FALSE(host_->OfferCommand(text));
  EXPECT_EQ(text, "calcx replaced");
  text = "ca";
  EXPECT_FALSE(host_->OfferCommand(text));

  const std::vector<std::string> expected = {
      "calc.dll init mode=1 " + LogParameter(),
      "calcx.dll init " + LogParameter(),
      "upper.dll init " + LogParameter(),
      "calc.dll command calc add 1",
      "calc.dll command CALCX go",
      "calcx.dll command CALCX go",
      "calc.dll command calc handle",
      "calc.dll command calcx reply calcx replaced",
      "calcx.dll command calcx replaced",
  };
  EXPECT_EQ(Calls(), expected);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(PluginHostTest, CallbackAnswersEachSelector) {
  Copy("record_plugin.dll", "calc.dll");
  Load({{"calc", "calc.dll", LogParameter()}});
  std::string text = "calc file data.txt a=1&b=2";
  (void)host_->OfferCommand(text);
  EXPECT_EQ(files_.ContentOf("data.txt"), "a=1&b=2");
  text = "calc fullscreen";
  (void)host_->OfferCommand(text);
  fullScreen_ = true;
  (void)host_->OfferCommand(text);
  text = "calc selectors";
  (void)host_->OfferCommand(text);
  text = "calc thread";
  (void)host_->OfferCommand(text);
  EXPECT_EQ(files_.ContentOf("thread.txt"), "from=thread");
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[3], "calc.dll fullscreen 0");
  EXPECT_EQ(calls[5], "calc.dll fullscreen 1");
  EXPECT_EQ(calls[7], "calc.dll selectors app=1 main=1 one=0 player=1 other=0");
  EXPECT_EQ(calls[9], "calc.dll thread done");
}

TEST_F(PluginHostTest, ShowCallsThenUnloadFreesEveryLibrary) {
  Copy("record_plugin.dll", "one.dll");
  Copy("record_plugin.dll", "two.dll");
  Load({{"one", "one.dll", LogParameter()}, {"two", "two.dll", LogParameter()}});
  host_->CallEach("BeforeShow");
  host_->CallEach("AfterShow");
  host_->Unload();
  EXPECT_TRUE(host_->Rows().empty());
  std::string text = "one handle";
  EXPECT_FALSE(host_->OfferCommand(text)) << "nothing is offered after unloading";
  const std::vector<std::string> expected = {
      "one.dll init " + LogParameter(), "two.dll init " + LogParameter(),
      "one.dll beforeshow", "two.dll beforeshow", "one.dll aftershow", "two.dll aftershow",
      "one.dll uninit 0", "one.dll freed", "two.dll uninit 0", "two.dll freed",
  };
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(::GetModuleHandleA((folder_ / "one.dll").string().c_str()), nullptr);
}

TEST_F(PluginHostTest, FaultsInEachExportAreSurvived) {
  struct Case {
    const char* where;
    std::vector<std::string> messages;
    std::size_t reports;
  };
  const Case cases[] = {
      {"init", {"Error initializing plug-in f.dll"}, 0},
      {"command", {}, 0},
      {"beforeshow", {}, 1},
      {"aftershow", {}, 1},
      {"uninit", {"Error uninitializing plug-in f.dll"}, 0},
      {"longtext", {}, 0},
      {"badtext", {}, 0},
  };
  Copy("fault_plugin.dll", "f.dll");
  Copy("record_plugin.dll", "r.dll");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    fs::remove(log_);
    messages_.clear();
    reports_.clear();
    // The recording row has the same name, so it shows what the faulting row left of the text.
    Load({{"f", "f.dll", std::string("fault=") + c.where + " " + LogParameter()}, {"f", "r.dll", LogParameter()}});
    std::string text = "f go";
    EXPECT_FALSE(host_->OfferCommand(text));
    EXPECT_EQ(text, "f go");
    host_->CallEach("BeforeShow");
    host_->CallEach("AfterShow");
    host_->Unload();
    EXPECT_EQ(messages_, c.messages);
    ASSERT_EQ(reports_.size(), c.reports);
    if (c.reports) EXPECT_NE(reports_[0].find("in module 'f.dll'"), std::string::npos) << reports_[0];
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 12u) << ::testing::PrintToString(calls);
    EXPECT_EQ(calls[3], "r.dll command f go") << "the next row is still offered the command";
    EXPECT_EQ(calls[5], "r.dll beforeshow");
    EXPECT_EQ(calls[7], "r.dll aftershow");
    EXPECT_EQ(calls[9], "f.dll freed") << "freed even after a fault in its uninit";
    EXPECT_EQ(calls[11], "r.dll freed");
  }
}

TEST_F(PluginHostTest, BadListsAndLibrariesLoadNothing) {
  // Not a library, a library for another machine, a fault while loading.
  { std::ofstream(folder_ / "text.dll") << "not a library"; }
  Copy("record_plugin.dll", "wide.dll");
  {
    std::fstream wide(folder_ / "wide.dll", std::ios::in | std::ios::out | std::ios::binary);
    char header[0x40];
    wide.read(header, sizeof header);
    const std::uint32_t pe = *reinterpret_cast<std::uint32_t*>(header + 0x3C);
    wide.seekp(pe + 4);
    const char amd64[2] = {'\x64', '\x86'};
    wide.write(amd64, 2);
  }
  Copy("fault_plugin.dll", "attach.dll");
  Load({{"t", "text.dll", LogParameter()}, {"w", "wide.dll", LogParameter()}, {"a", "attach.dll", LogParameter()}});
  for (const auto& row : host_->Rows()) {
    EXPECT_EQ(row.module, nullptr) << row.definition.file;
    EXPECT_TRUE(row.definition.name.empty());
  }
  EXPECT_TRUE(Calls().empty());
  // Wine fails a load whose entry point faults; a system that lets the
  // fault through shows the loading message instead.
  for (const std::string& message : messages_) EXPECT_EQ(message, "Error loading plug-in attach.dll");

  // A list of nothing but separators fills the table's hundred rows and no more.
  std::vector<std::uint8_t> separators(16384);
  for (std::size_t i = 0; i < separators.size(); ++i) separators[i] = i % 2 ? 10 : 11;
  LoadList(separators);
  EXPECT_EQ(host_->Rows().size(), kMaxPlugins);
  std::string text = "anything";
  EXPECT_FALSE(host_->OfferCommand(text));
}

TEST_F(PluginHostTest, ProgramRunnerRunsLibrariesAndProgramsOnly) {
  Copy("runner_plugin.dll", "run.dll");
  // A plug-in's "BeforeShow" takes no arguments: run with three, it must not
  // unbalance the engine's stack.
  Copy("record_plugin.dll", "plain.dll");
  const std::string folder = folder_.string() + "\\";
  RunProgram(::GetDesktopWindow(), "run.dll " + LogParameter(), folder);
  RunProgram(nullptr, "RUN.DLL " + LogParameter(), folder);
  RunProgram(::GetDesktopWindow(), "plain.dll x", folder);
  RunProgram(::GetDesktopWindow(), "run.dat " + LogParameter(), folder);
  RunProgram(::GetDesktopWindow(), "run " + LogParameter(), folder);
  RunProgram(::GetDesktopWindow(), "", folder);
  const std::vector<std::string> expected = {
      "run.dll run window " + LogParameter(), "run.dll double zero", "run.dll freed",
      "RUN.DLL run nowindow " + LogParameter(), "RUN.DLL double zero", "RUN.DLL freed",
  };
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(::GetModuleHandleA((folder_ / "run.dll").string().c_str()), nullptr) << "freed before returning";
}

}  // namespace
}  // namespace vorlane::extensions
