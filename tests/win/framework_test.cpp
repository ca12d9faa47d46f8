// The window framework under Wine: the trampoline, replaceable window
// procedures, timers, quit codes, the exception report and form events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/text.h"
#include "framework/timer.h"
#include "win_shared/handles.h"
#include "control_test_support.h"

namespace vorlane::framework {
namespace {

static_assert(!std::is_copy_constructible_v<Handle> && !std::is_copy_assignable_v<Handle>);
static_assert(!std::is_copy_constructible_v<RegKey> && std::is_move_constructible_v<RegKey>);
static_assert(!std::is_copy_constructible_v<WindowDC> && !std::is_copy_constructible_v<CreatedDC>);
static_assert(!std::is_copy_constructible_v<Bitmap> && !std::is_copy_constructible_v<Region>);
static_assert(!std::is_copy_constructible_v<Menu> && !std::is_copy_constructible_v<Module>);
static_assert(!std::is_copy_constructible_v<ComPtr<IUnknown>> && std::is_move_constructible_v<ComPtr<IUnknown>>);
static_assert(!std::is_copy_constructible_v<SelectionRestorer> && !std::is_copy_constructible_v<OleInitializer>);

class TestWindow : public Window {
 public:
  void Create() {
    CreateParams params;
    params.className = "VorlaneTestWindow";
    params.style = WS_POPUP;
    params.x = params.y = 0;
    params.width = params.height = 10;
    CreateNativeWindow(params);
  }
  std::vector<UINT> seen;
  bool throwOnUser = false;

 protected:
  void WndProc(Message& message) override {
    if (message.msg >= WM_USER) seen.push_back(message.msg);
    if (message.msg == WM_USER + 9 && throwOnUser) throw std::runtime_error("boom from a window procedure");
    if (message.msg == WM_USER + 1) {
      message.result = 111;
      return;
    }
    DefaultHandler(message);
  }
};

using testing::PumpUntil;

TEST(FrameworkWindow, TrampolineBindsTheObjectAtCreationAndUnbindsAtDestruction) {
  TestWindow window;
  window.Create();
  HWND handle = window.Handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Window::FromHandle(handle), &window);
  EXPECT_EQ(::SendMessageA(handle, WM_USER + 1, 0, 0), 111);
  EXPECT_EQ(WindowClassName(handle), "VorlaneTestWindow");
  window.DestroyHandle();
  EXPECT_FALSE(window.HandleAllocated());
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(Window::FromHandle(handle), nullptr);
}

TEST(FrameworkWindow, ReplacedProceduresChainToThePreviousOnes) {
  TestWindow window;
  window.Create();
  std::vector<std::string> order;
  WindowProcedure original = window.ReplaceWindowProc({});
  WindowProcedure first = original;
  window.ReplaceWindowProc([&, first](Message& m) {
    if (m.msg == WM_USER + 2) {
      order.push_back("first handles");
      m.result = 222;
      return;
    }
    order.push_back("first passes");
    first(m);
  });
  WindowProcedure second = window.ReplaceWindowProc({});
  window.ReplaceWindowProc([&, second](Message& m) {
    if (m.msg == WM_USER + 3) {
      order.push_back("second handles");
      m.result = 333;
      return;
    }
    order.push_back("second passes");
    second(m);
  });

  EXPECT_EQ(::SendMessageA(window.Handle(), WM_USER + 3, 0, 0), 333);
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_USER + 2, 0, 0), 222);
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_USER + 1, 0, 0), 111);
  EXPECT_EQ(window.Perform(WM_USER + 2), 222);
  const std::vector<std::string> expected = {"second handles", "second passes", "first handles",
                                             "second passes",  "first passes",  "second passes",
                                             "first handles"};
  EXPECT_EQ(order, expected);
  // Only the message nobody replaced reached the window's own procedure.
  EXPECT_EQ(window.seen, std::vector<UINT>{WM_USER + 1});
}

TEST(FrameworkWindow, AnEscapingErrorIsReportedAndTheMessageGetsItsDefault) {
  Application& application = Application::Instance();
  std::vector<std::string> reports;
  application.ExceptionReporter = [&](const std::string& text) { reports.push_back(text); };
  TestWindow window;
  window.Create();
  window.throwOnUser = true;
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_USER + 9, 0, 0), 0);
  application.ExceptionReporter = nullptr;
  EXPECT_EQ(reports, std::vector<std::string>{"boom from a window procedure"});
  EXPECT_TRUE(::IsWindow(window.Handle()));
}

TEST(FrameworkTimer, WindowTimerDeliversItsIdToTheWindow) {
  TestWindow window;
  window.Create();
  int ticks = 0;
  WindowProcedure previous = window.ReplaceWindowProc({});
  window.ReplaceWindowProc([&, previous](Message& m) {
    if (m.msg == WM_TIMER && m.wParam == 1231) ++ticks;
    previous(m);
  });
  WindowTimer timer;
  ASSERT_TRUE(timer.Start(window.Handle(), 1231, 10));
  EXPECT_EQ(timer.Id(), 1231u);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
  timer.Stop();
  EXPECT_FALSE(timer.Running());
}

TEST(FrameworkTimer, ComponentTimerFiresWhileEnabledOnly) {
  Timer timer;
  int fired = 0;
  timer.OnTimer = [&](Timer& sender) {
    ++fired;
    if (fired == 3) sender.SetEnabled(false);
  };
  timer.SetInterval(10);
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return fired >= 3; }));
  EXPECT_FALSE(timer.Enabled());
  // A disabled timer raises nothing more, however long the loop runs.
  PumpUntil([] { return false; }, 10);
  EXPECT_EQ(fired, 3);
}

TEST(FrameworkApplication, QuitRequestEndsTheLoopWithItsCode) {
  Application& application = Application::Instance();
  application.Initialize();
  for (int code : {2, 3, 0}) {
    application.ResetQuitState();
    application.ShowMainForm = false;
    application.RequestQuit(code);
    application.Run();
    EXPECT_TRUE(application.Terminated());
    EXPECT_EQ(application.QuitCode(), code);
  }
  // Seen inside ProcessMessages (as during start-up), the request ends the
  // next loop at its first turn.
  application.ResetQuitState();
  application.RequestQuit(2);
  application.ProcessMessages();
  EXPECT_TRUE(application.Terminated());
  application.Run();
  EXPECT_EQ(application.QuitCode(), 2);
  application.ResetQuitState();
  application.ShowMainForm = true;
}

TEST(FrameworkApplication, TitleIsTheApplicationWindowCaption) {
  Application& application = Application::Instance();
  application.Initialize();
  application.SetTitle("Vorlane test title");
  EXPECT_EQ(application.Title(), "Vorlane test title");
  EXPECT_EQ(WindowText(application.Handle()), "Vorlane test title");
  EXPECT_EQ(WindowClassName(application.Handle()), "VorlaneApplication");
}

TEST(FrameworkApplication, MinimiseRestoreAndDeactivateEvents) {
  Application& application = Application::Instance();
  application.Initialize();
  std::vector<std::string> events;
  application.OnMinimize = [&] { events.push_back("minimize"); };
  application.OnRestore = [&] { events.push_back("restore"); };
  application.Minimize();
  EXPECT_TRUE(application.Minimized());
  application.Minimize();  // already minimised: no second event
  application.Restore();
  EXPECT_FALSE(application.Minimized());
  ::SendMessageA(application.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ::SendMessageA(application.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  // Minimising activates other windows on its own; only the explicit
  // activation messages are counted here.
  application.OnDeactivate = [&] { events.push_back("deactivate"); };
  application.OnActivate = [&] { events.push_back("activate"); };
  ::SendMessageA(application.Handle(), WM_ACTIVATEAPP, FALSE, 0);
  ::SendMessageA(application.Handle(), WM_ACTIVATEAPP, TRUE, 0);
  application.OnMinimize = application.OnRestore = application.OnDeactivate = application.OnActivate = nullptr;
  const std::vector<std::string> expected = {"minimize", "restore", "minimize", "restore", "deactivate", "activate"};
  EXPECT_EQ(events, expected);
}

class TestForm : public Form {
 public:
  ~TestForm() override { Destroy(); }
};

TEST(FrameworkForm, EventsRunInTheirOrder) {
  Application& application = Application::Instance();
  application.ResetQuitState();
  std::vector<std::string> events;
  {
    TestForm form;
    int creations = 0;
    form.OnCreateParams = [&](CreateParams& params) {
      ++creations;
      params.className = "VorlaneTestForm";
      params.style = WS_POPUP;
      params.x = 10;
      params.y = 20;
      params.width = 200;
      params.height = 100;
      events.push_back("create params");
    };
    form.OnShow = [&] {
      events.push_back(form.Visible() ? "show (visible)" : "show (hidden)");
    };
    form.OnResize = [&] { events.push_back("resize"); };
    form.OnClose = [&](CloseAction& action) {
      events.push_back("close");
      action = CloseAction::Hide;
    };
    form.OnDestroy = [&] { events.push_back("destroy"); };

    form.CreateHandle();
    EXPECT_EQ(WindowClassName(form.Handle()), "VorlaneTestForm");
    events.clear();
    form.Show();
    EXPECT_TRUE(form.Visible());
    form.SetBounds(10, 20, 300, 150);
    ::SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.Visible());
    form.RecreateHandle();
    EXPECT_EQ(creations, 2);
    EXPECT_TRUE(form.HandleAllocated());
  }
  const std::vector<std::string> expected = {"show (hidden)", "resize", "close", "create params", "resize",
                                             "destroy"};
  EXPECT_EQ(events, expected);
}

TEST(FrameworkForm, ClosingTheMainFormEndsTheLoop) {
  Application& application = Application::Instance();
  application.ResetQuitState();
  TestForm form;
  bool closed = false;
  form.OnClose = [&](CloseAction&) { closed = true; };
  form.CreateHandle();
  application.SetMainForm(&form);
  application.ShowMainForm = true;
  ::PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
  application.Run();
  EXPECT_TRUE(closed);
  EXPECT_EQ(application.QuitCode(), 0);
  form.Destroy();
  EXPECT_EQ(application.MainForm(), nullptr);
  application.ResetQuitState();
}

}  // namespace
}  // namespace vorlane::framework
