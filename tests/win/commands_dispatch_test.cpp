// The command subsystem's own operations on Windows: the wide event texts,
// the caption, quitting and minimising through messages, the release of a
// blocked sender, registry writes, the in-memory files across threads and
// the alias folders.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "desktop/alias_folders.h"
#include "commands/movie_commands.h"
#include "core/settings/settings_record.h"
#include "framework/application.h"
#include "framework/text.h"
#include "win_shared/handles.h"

namespace vorlane::commands {
namespace {

// A plain top-level window that hands one message to a callback.
class TestWindow {
 public:
  static constexpr UINT kRun = WM_APP + 7;
  // Runs inside the window procedure, while the kRun message is still being handled.
  std::function<void()> onRun;

  // Registering the name again for a later instance fails, and its window is then created from the
  // class already there.
  TestWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &TestWindow::Procedure;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "VorlaneCommandsTestWindow";
    ::RegisterClassA(&wc);
    handle = ::CreateWindowExA(0, wc.lpszClassName, "before", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ::SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TestWindow() { ::DestroyWindow(handle); }
  // The window keeps a pointer to this object in its user data, so the object must stay where it
  // was built.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND handle = nullptr;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent during creation come before the pointer is stored; self is null then and they
    // go to the default procedure.
    auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == kRun && self && self->onRun) {
      self->onRun();
      return 2;  // what a caller sees when nobody replied earlier
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
};

// Records how the Setup request found the sender of the current message.
class SenderProbe : public EngineCommandHandlers {
 public:
  using EngineCommandHandlers::EngineCommandHandlers;
  // The start value marks a handler that was never called, which the sender test rules out before
  // it looks at the flags.
  DWORD sendState = 0xFFFFFFFF;
  void OpenSetupDialog() override { sendState = ::InSendMessageEx(nullptr); }
};

// Giving the same message as lower and upper bound takes that one kind from the queue and leaves
// the rest. It does not wait, so an empty result means nothing was posted yet.
std::optional<MSG> TakePosted(HWND window, UINT message) {
  MSG msg{};
  if (!::PeekMessageA(&msg, window, message, message, PM_REMOVE)) return std::nullopt;
  return msg;
}

// The order matters: commands is built last because it is handed the handlers, settings and files
// above it. The handlers ask for the window handle when they need it.
struct Rig {
  TestWindow window;
  SenderProbe handlers{[this] { return window.handle; }};
  settings::SettingsRecord settings;
  MemoryFileTable files;
  MovieCommands commands{handlers, settings, files};
};

TEST(CommandsWin, CaptionFromTheWideEventTextIsLowerCased) {
  Rig s;
  s.commands.OnFSCommand(L"exec", L"vcommand:setcaption:My Title");
  EXPECT_EQ(framework::WindowText(s.window.handle), "my title");
  EXPECT_EQ(framework::Application::Instance().Title(), "my title");
  s.commands.OnFSCommand(L"EXEC", L"vcommand_3aSetCaption_3aEscaped");  // not version 6: launched, finds nothing
  EXPECT_EQ(framework::WindowText(s.window.handle), "my title");
  s.handlers.isVersion6 = [] { return true; };
  // In this form _3a is the character with code 0x3A, a colon, so the text reads
  // vcommand:SetCaption:Escaped.
  s.commands.OnFSCommand(L"EXEC", L"vcommand_3aSetCaption_3aEscaped");
  EXPECT_EQ(framework::WindowText(s.window.handle), "escaped");
}

TEST(CommandsWin, QuitAndMinimizeArePostedToTheMainWindow) {
  Rig s;
  s.commands.OnFSCommand(L"quit", L"");
  EXPECT_TRUE(TakePosted(s.window.handle, WM_CLOSE).has_value());
  for (const auto& [command, arguments] : {std::pair{L"minimize", L""}, std::pair{L"do", L"v:minimize"}}) {
    s.commands.OnFSCommand(command, arguments);
    const auto posted = TakePosted(s.window.handle, WM_COMMAND);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->wParam, 142u);
    EXPECT_EQ(posted->lParam, 0);
  }
  // Each pass took one message, so an empty queue here shows that neither command form posted a
  // second one.
  EXPECT_FALSE(TakePosted(s.window.handle, WM_COMMAND).has_value());
}

// The sender of the current message is released before a prefixed command
// runs, unless the prefix is a wait form.
TEST(CommandsWin, OnlyNonWaitPrefixesReleaseTheSender) {
  struct Case {
    const wchar_t* arguments;
    bool replied;
  };
  const Case cases[] = {{L"v:setup", true}, {L"vcommand:setup", true}, {L"vw:setup", false},
                        {L"vcommandw:setup", false}};
  for (const auto& c : cases) {
    Rig s;
    s.window.onRun = [&] { s.commands.OnFSCommand(L"exec", c.arguments); };
    LRESULT answer = 0;
    const framework::Handle doneEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const HANDLE done = doneEvent.Get();
    // The message has to come from another thread: a send within one thread calls the procedure
    // directly and leaves no waiting sender to release.
    std::thread sender([&] {
      answer = ::SendMessageA(s.window.handle, TestWindow::kRun, 0, 0);
      ::SetEvent(done);
    });
    // The window belongs to this thread, so it must keep serving messages or the sender would
    // block for good. The wait ends on new input or on the sender's event.
    while (::MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    }
    sender.join();
    ASSERT_NE(s.handlers.sendState, 0xFFFFFFFFu) << c.arguments;
    EXPECT_EQ((s.handlers.sendState & ISMEX_REPLIED) != 0, c.replied) << c.arguments;
    // An early reply gives the sender 1, and the procedure's later return value is ignored.
    // Without a reply the sender gets the 2 returned after onRun.
    EXPECT_EQ(answer, c.replied ? 1 : 2) << c.arguments;
  }
}

TEST(CommandsWin, RegistryCommandsThroughTheEvent) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VorlaneTests\\Dispatch");
  Rig s;
  s.commands.OnFSCommand(L"exec", L"vcommandw:writereg:INTEGER:HKEY_CURRENT_USER\\Software\\VorlaneTests\\Dispatch\\Count=42");
  DWORD value = 0, size = sizeof(value);
  // The type filter rejects anything but a DWORD, so this also checks how INTEGER was stored.
  ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Software\\VorlaneTests\\Dispatch", "Count", RRF_RT_REG_DWORD, nullptr,
                           &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 42u);
  // This path names no root, yet it must find the value written under HKEY_CURRENT_USER.
  s.commands.OnFSCommand(L"do", L"v:readreg:INT:Software\\VorlaneTests\\Dispatch\\Count");
  EXPECT_EQ(s.files.ContentOf("ReadReg.txt"), "RegFound=value&RegValue=42");
  // The key exists but the value does not, so the result says key and hands back the text after
  // the equals sign.
  s.commands.OnFSCommand(L"do", L"v:readreg:Software\\VorlaneTests\\Dispatch\\Other=none");
  EXPECT_EQ(s.files.ContentOf("READREG.TXT"), "RegFound=key&RegValue=none");
  // Names match regardless of case, so the second result replaced the first instead of adding a
  // file.
  EXPECT_EQ(s.files.Count(), 1u);
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VorlaneTests\\Dispatch");
}

TEST(CommandsWin, StateCommandsReachTheMainWindowsState) {
  Rig s;
  // The dollar sign marks a hexadecimal code: $41 is 4 * 16 + 1 = 65.
  s.commands.OnFSCommand(L"setdragnotificationkey", L"$41");
  s.commands.OnFSCommand(L"addmenuitems", L"Open, Save,open,,");
  s.commands.OnFSCommand(L"joystick1disabled", L"");
  EXPECT_EQ(s.commands.State().dragKey, 65);
  // The text splits into five pieces; the second open, differing only in case, and the two empty
  // ones are dropped, which leaves two.
  EXPECT_EQ(s.commands.cklbCustomMenuItems().Items().size(), 2u);
  EXPECT_TRUE(s.commands.State().joystickDisabled[0]);
}

// A fault in a handler never reaches the player's event call.
TEST(CommandsWin, AFailingHandlerStaysInsideTheEvent) {
  class Throwing : public EngineCommandHandlers {
   public:
    using EngineCommandHandlers::EngineCommandHandlers;
    void OpenSetupDialog() override { throw std::runtime_error("setup failed"); }
  };
  TestWindow window;
  Throwing handlers([&window] { return window.handle; });
  settings::SettingsRecord settings;
  MemoryFileTable files;
  MovieCommands commands(handlers, settings, files);
  EXPECT_NO_THROW(commands.OnFSCommand(L"setup", L""));
  EXPECT_NO_THROW(commands.Dispatch("exec", "vw:setup"));
  // The same object must keep working after both failures; a plain letter gives its character
  // code, 66 for B.
  commands.OnFSCommand(L"setdragnotificationkey", L"B");
  EXPECT_EQ(commands.State().dragKey, 66);
}

TEST(CommandsWin, InMemoryFilesAcrossThreads) {
  MemoryFileTable& table = ProcessMemoryFiles();
  AddEngineVarsFile(table);
  // The lookup goes by file name, so the folder in front does not matter.
  const auto index = table.Lookup("C:\\somewhere\\ENGINEVARS.TXT");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(table.ContentAt(*index), "EnginePresent=1");

  MemoryFileTable shared;
  // Both contents have the same length and one repeated letter each, so a buffer mixing an old and
  // a new version equals neither.
  const std::string a(200, 'a'), b(200, 'b');
  shared.Add("ReadReg.txt", a);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      std::vector<std::uint8_t> buffer(200);
      while (!stop) {
        const auto found = shared.Lookup("readreg.txt");
        if (!found) continue;
        shared.Seek(*found, 0, MemoryFileTable::SeekOrigin::Begin);
        // Lookup, Seek and Read are separate calls and other threads may act between them. A read
        // that does not give the full 200 bytes is skipped, not counted as torn.
        if (shared.Read(*found, buffer) != 200) continue;
        const std::string got(buffer.begin(), buffer.end());
        if (got != a && got != b) ++torn;
        ++reads;
      }
    });
  }
  // Odd turns store a and even ones b under the same name. The wait after it asks for 100 counted
  // reads, so zero torn reads cannot come from readers that never ran.
  for (int i = 0; i < 3000; ++i) shared.Add("READREG.TXT", i % 2 ? a : b);
  while (reads < 100) std::this_thread::yield();
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(shared.Count(), 1u);
}

TEST(CommandsWin, AliasFoldersFromTheShell) {
  desktop::ShellAliasFolders folders([] { return std::string("C:\\work\\Vrl_Rt\\"); });
  const std::string documents = folders.Documents();
  ASSERT_FALSE(documents.empty());
  EXPECT_NE(documents.back(), '\\');
  // Whatever stands before the alias is dropped, here the leading x and its backslash.
  EXPECT_EQ(ExpandAlias("x\\mydoc%\\a.txt", 1, false, folders), documents + "\\a.txt");
  // The folder already ends in a backslash and the text goes on with a slash; the result has a
  // single backslash between them.
  EXPECT_EQ(ExpandAlias("vtemp%/b.txt", 1, false, folders), "C:\\work\\Vrl_Rt\\b.txt");
  const std::string exe = framework::ExecutablePath();
  EXPECT_EQ(ExpandAlias("C:\\Movies\\local%/data/level1.txt", 1, false, folders),
            exe.substr(0, exe.find_last_of('\\')) + "\\data\\level1.txt");
  EXPECT_EQ(ExpandAlias("MYSOL%\\X.SOL", 1, false, folders),
            folders.ApplicationData() + "\\Macromedia\\Flash Player\\localhost\\X.SOL");
}

TEST(CommandsWin, SpecialFoldersAreLookedUpOnceUnlessEmpty) {
  desktop::ShellAliasFolders folders;
  int lookups = 0;
  std::string answer;
  folders.lookUpSpecialFolder = [&](int) {
    ++lookups;
    return answer;
  };
  EXPECT_EQ(folders.Documents(), "");
  EXPECT_EQ(folders.Documents(), "");
  // An empty answer is not kept, so both calls looked the folder up.
  EXPECT_EQ(lookups, 2);
  answer = "D:\\Docs";
  EXPECT_EQ(folders.Documents(), "D:\\Docs");
  answer = "E:\\Other";
  EXPECT_EQ(folders.Documents(), "D:\\Docs");
  // The third lookup found D:\Docs and kept it. The last call used the kept value, so the changed
  // answer was never asked for.
  EXPECT_EQ(lookups, 3);
}

}  // namespace
}  // namespace vorlane::commands
