// The main window's class, styles and replacement procedures under Wine, with
// a recording stand-in for the player's windowless object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/text.h"
#include "messages/engine_messages.h"
#include "window/main_window.h"

namespace vorlane::window {
namespace {

namespace s = settings;

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Records what reaches the player; answers S_OK for key and mouse messages
// (as a player that handles them) and S_FALSE for everything else.
class RecordingWindowless final : public IOleInPlaceObjectWindowless {
 public:
  std::vector<Seen> seen;
  bool handlesSetCursor = false;
  [[nodiscard]] bool Received(UINT msg) const {
    for (const Seen& s : seen)
      if (s.msg == msg) return true;
    return false;
  }
  // Points into seen, so the result is good until the next message is recorded or the list is
  // cleared.
  [[nodiscard]] const Seen* First(UINT msg) const {
    for (const Seen& s : seen)
      if (s.msg == msg) return &s;
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    seen.push_back({msg, wParam, lParam});
    *result = 0;
    // S_OK tells the window that the player has dealt with the message, S_FALSE that it should go
    // on with it. WM_COMMAND counts as handled too, and WM_SETCURSOR when handlesSetCursor is set.
    // The mouse range stops at WM_MOUSEWHEEL, so the extra buttons (WM_XBUTTONDOWN and after) get
    // S_FALSE.
    const bool input = (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSEWHEEL) ||
                       msg == WM_COMMAND || (msg == WM_SETCURSOR && handlesSetCursor);
    return input ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** target) override {
    *target = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: the object is a member of the fixture and lives as long as it, so Release must
  // not delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = nullptr;
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT, LPCRECT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
};

// Plays the program behind the main window. Notifications go to calls in order, engine commands to
// a list of their own, and the state a test sets (fullScreen, cursor, movie, player) is handed
// back when the window asks.
class RecordingHooks final : public MainWindowHooks {
 public:
  SIZE movie{400, 300};
  SIZE player{400, 300};
  std::vector<std::string> calls;
  std::vector<UINT> commands;

  SIZE MovieSize() override { return movie; }
  SIZE PlayerSize() override { return player; }
  void SetPlayerHeight(int h) override {
    // The new size is kept, so a later PlayerSize() reports what the window asked for and a second
    // fit can see that nothing is left to do.
    player.cy = h;
    calls.push_back("height " + std::to_string(h));
  }
  void SetPlayerWidth(int w) override {
    player.cx = w;
    calls.push_back("width " + std::to_string(w));
  }
  bool ResizeNotification(int w, int h) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    return resizeWriteWorks;
  }
  bool resizeWriteWorks = true;
  void ResizeKey(bool down) override { calls.push_back(down ? "resize key down" : "resize key up"); }
  void UiActivatePlayer() override { calls.push_back("ui activate"); }
  void DragNotification(bool moving) override { calls.push_back(moving ? "drag 1" : "drag 0"); }
  void EngineCommand(UINT code) override { commands.push_back(code); }
  void SetPlayerMenu(bool on) override { calls.push_back(on ? "menu on" : "menu off"); }
  void AdjustFrameTimer() override { calls.push_back("frame timer"); }
  bool fullScreen = false;
  HCURSOR cursor = nullptr;
  bool FullScreen() override { return fullScreen; }
  HCURSOR CustomCursor() override { return cursor; }
  void AlignPlayerToClient() override { calls.push_back("align"); }
  void FullScreenActivate(WPARAM state) override { calls.push_back("activate " + std::to_string(state)); }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preferences are shared by the whole process. They are copied before the first change,
    // and TearDown writes them back so that a test's values do not reach the next one.
    savedPrefs_ = prefs::Current();
    prefs::Current().MouseInteraction = 1;
    prefs::Current().KeyboardInteraction = 1;
    prefs::Current().DisplayRight = 1;
  }
  void TearDown() override {
    // main_ was built on *form_, so it goes before the form. The form is null when a test's last
    // act was Drop(), hence the check.
    main_.reset();
    if (form_) form_->Destroy();
    form_.reset();
    prefs::Current() = savedPrefs_;
  }

  // A main window made the way start-up makes it, with the procedures installed.
  void Create() {
    form_ = std::make_unique<framework::Form>();
    // Has to be in place before CreateHandle(), which asks for the parameters. The position and
    // size are set after ApplyMainWindowParams, so they win over whatever it put there and tests
    // can rely on (100, 80) and 400 x 300.
    form_->OnCreateParams = [this](framework::CreateParams& params) {
      ApplyMainWindowParams(params, record_);
      params.x = 100;
      params.y = 80;
      params.width = 400;
      params.height = 300;
    };
    form_->CreateHandle();
    // The styles were fixed from the record during CreateHandle() above, so a test writes its
    // style settings before calling Create().
    main_ = std::make_unique<MainWindow>(*form_, record_, hooks_);
    main_->SetWindowlessObject(&player_);
    main_->InstallProcedures(nullptr);
  }
  HWND Window() const { return form_->Handle(); }
  // Drops the window, so a table's next row makes its own.
  void Drop() {
    ::ReleaseCapture();
    // The same order as in TearDown. Settings, preferences and hook values are kept, so a table
    // row must write each one it depends on.
    main_.reset();
    if (form_) form_->Destroy();
    form_.reset();
    player_.seen.clear();
    hooks_.calls.clear();
  }
  // The WM_MOUSEMOVE messages waiting for the window, taken from the queue.
  std::vector<LPARAM> QueuedMouseMoves() {
    std::vector<LPARAM> points;
    MSG msg;
    while (::PeekMessageA(&msg, Window(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) points.push_back(msg.lParam);
    return points;
  }

  s::SettingsRecord record_;
  RecordingHooks hooks_;
  RecordingWindowless player_;
  std::unique_ptr<framework::Form> form_;
  std::unique_ptr<MainWindow> main_;

 private:
  prefs::Preferences savedPrefs_;
};

TEST_F(MainWindowTest, ClassNameAndNullBrush) {
  Create();
  EXPECT_EQ(framework::WindowClassName(Window()), kMainWindowClassName);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(::GetClassLongPtrA(Window(), GCLP_HBRBACKGROUND)), ::GetStockObject(NULL_BRUSH));
  EXPECT_EQ(::SendMessageA(Window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(::GetDC(Window())), 0), 1);
}

TEST(MainWindowParams, StylesFromTheSettings) {
  constexpr DWORD kPopup = WS_POPUP | WS_CLIPCHILDREN;  // the borderless form's own style
  // No frame beats the other frame settings: with noFrame set, noCaption makes no difference. In a
  // framed window resizable swaps WS_DLGFRAME for WS_THICKFRAME (WS_CAPTION still brings the
  // WS_DLGFRAME bit with it), and noCaption drops the caption, the minimise and maximise boxes and
  // WS_CLIPCHILDREN but keeps the system menu.
  struct Case {
    const char* what;
    std::int32_t noFrame, noCaption, resizable, dockLeft;
    std::uint8_t translucent, rectangular;
    DWORD style, exStyle;
  } cases[] = {
      {"framed dialog", 0, 0, 0, 0, 0, 1, kPopup | WS_DLGFRAME | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU, 0},
      {"thick frame", 0, 0, 1, 0, 0, 1, kPopup | WS_THICKFRAME | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU, 0},
      {"no caption bar", 0, 1, 0, 0, 0, 1, WS_POPUP | WS_DLGFRAME | WS_SYSMENU, 0},
      {"no frame", 1, 0, 0, 0, 0, 1, kPopup, 0},
      {"no frame, no caption", 1, 1, 0, 0, 0, 1, kPopup, 0},
      {"docking", 1, 0, 0, 1, 0, 1, kPopup, WS_EX_TOOLWINDOW},
      {"translucent", 1, 0, 0, 0, 1, 0, kPopup, WS_EX_LAYERED},
      {"translucent but rectangular", 1, 0, 0, 0, 1, 1, kPopup, 0},
  };
  for (const auto& c : cases) {
    s::SettingsRecord record;
    record.SetInt32(s::kNoFrame, c.noFrame);
    record.SetInt32(s::kNoCaptionBar, c.noCaption);
    record.SetInt32(s::kResizableFrame, c.resizable);
    record.SetInt32(s::kDockLeft, c.dockLeft);
    record.SetByte(s::kTranslucentAllowed, c.translucent);
    record.SetByte(s::kRectangularMode, c.rectangular);
    // A process-wide flag that ApplyMainWindowParams also writes: it stays on for a translucent,
    // non-rectangular window and is cleared otherwise. Setting it for each row keeps one row's
    // result from deciding the next.
    layeredAvailable() = true;
    framework::CreateParams params;
    ApplyMainWindowParams(params, record);
    EXPECT_EQ(params.style, c.style) << c.what;
    EXPECT_EQ(params.exStyle, c.exStyle) << c.what;
    EXPECT_EQ(layeredAvailable(), c.translucent && !c.rectangular) << c.what;
    EXPECT_EQ(params.className, "V_AXEngine main");
  }
  layeredAvailable() = SystemAllowsLayering();
}

TEST_F(MainWindowTest, EngineQueryMessageAnswers) {
  record_.SetByte(s::kRectangularMode, 1);
  record_.SetInt32(s::kNoFrame, 1);
  Create();
  // RegisterWindowMessage returns the same number for the same string throughout the session,
  // which is how another program can address this window.
  EXPECT_EQ(messages::engineQueryMessage(), ::RegisterWindowMessageA("TalvenorSRunnerSvrMessage"));
  RECT client{};
  ::GetClientRect(Window(), &client);
  POINT topLeft{0, 0};
  POINT bottomRight{client.right, client.bottom};
  ::ClientToScreen(Window(), &topLeft);
  ::ClientToScreen(Window(), &bottomRight);
  const UINT query = messages::engineQueryMessage();
  EXPECT_EQ(::SendMessageA(Window(), query, 0, 0), 0x454C5256);
  // With wParam 1, lParam picks an edge of the client area in screen coordinates: 0 left, 1 right,
  // 2 top, 3 bottom. An lParam of 4 or a wParam of 7 is unknown and answers -1.
  EXPECT_EQ(::SendMessageA(Window(), query, 1, 0), topLeft.x);
  EXPECT_EQ(::SendMessageA(Window(), query, 1, 2), topLeft.y);
  EXPECT_EQ(::SendMessageA(Window(), query, 1, 1), bottomRight.x);
  EXPECT_EQ(::SendMessageA(Window(), query, 1, 3), bottomRight.y);
  EXPECT_EQ(::SendMessageA(Window(), query, 1, 4), -1);
  EXPECT_EQ(::SendMessageA(Window(), query, 7, 0), -1);
  EXPECT_EQ(topLeft.x, 100);  // a frameless window at (100, 80)
  EXPECT_EQ(topLeft.y, 80);
  EXPECT_TRUE(player_.seen.empty());  // answered without reaching the player
}

TEST_F(MainWindowTest, SystemKeysReachThePlayerAsKeys) {
  Create();
  // F10 alone arrives as a system key; the player sees WM_KEYDOWN with bit 29 clear.
  ::SendMessageA(Window(), WM_SYSKEYDOWN, VK_F10, 0x20440001);
  // Bit 29 is set in the lParam sent: 0x20440001 is 0x20000000 plus 0x00440001. ALT is not held,
  // so the key has to arrive without it.
  const Seen* key = player_.First(WM_KEYDOWN);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->wParam, static_cast<WPARAM>(VK_F10));
  EXPECT_EQ(key->lParam & (1 << 29), 0);
  EXPECT_FALSE(player_.Received(WM_SYSKEYDOWN));
}

TEST_F(MainWindowTest, WithAltHeldASystemKeyStaysOneWithBit29) {
  Create();
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  const BYTE saved = keys[VK_MENU];
  // The high bit marks a key as down. SendMessage calls the window procedure directly, so it sees
  // this table, and the old value goes back before the first check that could end the test early.
  keys[VK_MENU] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageA(Window(), WM_SYSKEYDOWN, 'X', 0x002D0001);
  keys[VK_MENU] = saved;
  ::SetKeyboardState(keys);
  const Seen* key = player_.First(WM_SYSKEYDOWN);
  ASSERT_NE(key, nullptr);
  // 0x002D0001 was sent with bit 29 clear, so finding it set shows that the window put it there.
  EXPECT_NE(key->lParam & (1 << 29), 0);
  EXPECT_FALSE(player_.Received(WM_KEYDOWN));
}

TEST_F(MainWindowTest, KeyboardOffKeepsEveryKeyFromThePlayer) {
  prefs::Current().KeyboardInteraction = 0;
  Create();
  for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP})
    EXPECT_EQ(::SendMessageA(Window(), msg, VK_F10, 0), 1) << msg;
  for (const Seen& seen : player_.seen) EXPECT_FALSE(seen.msg >= WM_KEYFIRST && seen.msg <= WM_KEYLAST) << seen.msg;
}

TEST_F(MainWindowTest, EditShortcutsBecomePlayerCommands) {
  Create();
  ::SendMessageA(Window(), WM_CHAR, 22, 0x2F0001);
  // Character 22 is what Ctrl+V produces, V being the 22nd letter. The window turns it into a
  // WM_COMMAND for the player.
  const Seen* command = player_.First(WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wParam, 0xE125u);
  EXPECT_EQ(command->lParam, 0);
}

TEST_F(MainWindowTest, MouseOffKeepsThePressFromPlayerAndDrag) {
  record_.SetByte(s::kClickToMove, 1);
  record_.SetByte(s::kDragAnywhere, 1);
  prefs::Current().MouseInteraction = 0;
  Create();
  ::SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_FALSE(player_.Received(WM_LBUTTONDOWN));
  EXPECT_FALSE(main_->Drag().Armed());
  EXPECT_FALSE(main_->EngineTimerRunning());
  ::ReleaseCapture();
}

TEST_F(MainWindowTest, PressArmsTheDragAndTheEngineTimer) {
  record_.SetByte(s::kClickToMove, 1);
  record_.SetByte(s::kDragAnywhere, 1);
  Create();
  ::SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
  EXPECT_TRUE(player_.Received(WM_LBUTTONDOWN));
  EXPECT_EQ(main_->lastMousePoint().x, 12);
  EXPECT_EQ(main_->lastMousePoint().y, 34);
  EXPECT_TRUE(main_->Drag().Armed());
  EXPECT_TRUE(main_->EngineTimerRunning());
  EXPECT_EQ(::GetCapture(), Window());
  // The button is not down (nothing pressed it for real): the next tick stops the drag.
  ::SendMessageA(Window(), WM_TIMER, kEngineTimerId, 0);
  EXPECT_FALSE(main_->Drag().Armed());
  ASSERT_FALSE(hooks_.calls.empty());
  EXPECT_EQ(hooks_.calls.back(), "drag 0");
  ::SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(12, 34));
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(MainWindowTest, WithoutClickToMoveAPressDoesNotDrag) {
  Create();
  ::SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_TRUE(player_.Received(WM_LBUTTONDOWN));
  EXPECT_FALSE(main_->Drag().Armed());
}

TEST_F(MainWindowTest, CancelModeStopsTheDrag) {
  record_.SetByte(s::kClickToMove, 1);
  record_.SetByte(s::kDragAnywhere, 1);
  Create();
  ::SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  ASSERT_TRUE(main_->Drag().Armed());
  ::SendMessageA(Window(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(main_->Drag().Armed());
  ::ReleaseCapture();
}

TEST_F(MainWindowTest, CancelModeAndAppActivationTellTheMovieEvenWithoutADrag) {
  Create();
  ASSERT_FALSE(main_->Drag().Armed());
  const std::pair<UINT, WPARAM> messages[] = {{WM_CANCELMODE, 0}, {WM_ACTIVATEAPP, FALSE}, {WM_ACTIVATEAPP, TRUE}};
  for (const auto& [message, wParam] : messages) {
    hooks_.calls.clear();
    ::SendMessageA(Window(), message, wParam, 0);
    EXPECT_EQ(hooks_.calls, std::vector<std::string>{"drag 0"}) << message << " " << wParam;
  }
}

TEST_F(MainWindowTest, APressWhileFullScreenOrMaximisedDragsOnlyWithItsSetting) {
  struct Case {
    bool fullScreen, maximised;
    std::uint8_t setting;  // offset 33473
    bool drags;
  };
  // A plain window drags even with the setting at 0; once full-screen or maximised, a press drags
  // just when it is 1.
  const Case cases[] = {
      {false, false, 0, true}, {true, false, 0, false}, {true, false, 1, true},
      {false, true, 0, false}, {false, true, 1, true},  {true, true, 1, true},
  };
  for (const Case& c : cases) {
    record_.SetByte(s::kClickToMove, 1);
    record_.SetByte(s::kDragAnywhere, 1);
    record_.SetByte(s::kDragWhenFullScreen, c.setting);
    hooks_.fullScreen = c.fullScreen;
    Create();
    // The zoomed state without showing the window.
    if (c.maximised) ::SetWindowLongA(Window(), GWL_STYLE, ::GetWindowLongA(Window(), GWL_STYLE) | WS_MAXIMIZE);
    // IsZoomed goes by the WS_MAXIMIZE style bit. Checked first, so a wrong drag result below
    // cannot come from a state that was not reached.
    ASSERT_EQ(::IsZoomed(Window()) != 0, c.maximised);
    ::SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(main_->Drag().Armed(), c.drags)
        << "full-screen " << c.fullScreen << " maximised " << c.maximised << " setting " << int(c.setting);
    Drop();
  }
}

TEST_F(MainWindowTest, SizeAlignsThePlayerThenActivatesTheWindow) {
  struct Case {
    std::int32_t keepAspect;
    std::uint8_t rectangular;
    bool layered;
    std::vector<std::string> calls;
  };
  // The player is aligned when layering is available, unless the window is rectangular and keeps
  // the aspect. The activation follows in each row.
  const Case cases[] = {
      {0, 0, true, {"align", "activate 1"}},
      {1, 0, true, {"align", "activate 1"}},
      {0, 1, true, {"align", "activate 1"}},
      {1, 1, true, {"activate 1"}},  // the aspect kept in a rectangular window: no alignment
      {0, 0, false, {"activate 1"}},
  };
  const bool savedLayered = layeredAvailable();
  for (const Case& c : cases) {
    record_.SetInt32(s::kKeepAspectRatio, c.keepAspect);
    record_.SetByte(s::kRectangularMode, c.rectangular);
    Create();
    // Must come after Create(), because ApplyMainWindowParams writes the flag while the window is
    // made. Creation may also add hook calls, which the next line drops.
    layeredAvailable() = c.layered;
    hooks_.calls.clear();
    ::SendMessageA(Window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    // The system may activate the window once more on its own; what counts
    // is the alignment (or none) and then the activation the window asks for.
    std::vector<std::string> seen;
    // Other calls are skipped (rfind at position 0 tests for a prefix) and a repeat of the last
    // kept entry is dropped: align, activate 1, activate 1 becomes align, activate 1. An alignment
    // that came after the activation would still show up as out of order.
    for (const std::string& call : hooks_.calls)
      if ((call == "align" || call.rfind("activate", 0) == 0) && (seen.empty() || seen.back() != call))
        seen.push_back(call);
    EXPECT_EQ(seen, c.calls) << "keep " << c.keepAspect << " rectangular " << int(c.rectangular) << " layered "
                             << c.layered;
    Drop();
  }
  layeredAvailable() = savedLayered;
}

TEST_F(MainWindowTest, SetCursorReachesThePlayerOnlyInTheClientAreaWithoutACustomCursor) {
  Create();
  const auto setCursor = [this](WORD hit) {
    player_.seen.clear();
    return ::SendMessageA(Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(hit, WM_MOUSEMOVE));
  };
  (void)setCursor(HTCLIENT);
  EXPECT_TRUE(player_.Received(WM_SETCURSOR));
  (void)setCursor(HTCAPTION);
  EXPECT_FALSE(player_.Received(WM_SETCURSOR)) << "outside the client area the form sets the cursor";
  // A player that sets the cursor itself: the answer says so (-1).
  player_.handlesSetCursor = true;
  EXPECT_EQ(setCursor(HTCLIENT), -1);
  // handlesSetCursor is still on, so the custom cursor wins even over a player that would set its
  // own.
  hooks_.cursor = ::LoadCursor(nullptr, IDC_CROSS);
  (void)setCursor(HTCLIENT);
  EXPECT_FALSE(player_.Received(WM_SETCURSOR)) << "the program's own cursor stays";
}

TEST_F(MainWindowTest, WhileFullScreenMovesFeedThePointerAndMouseMessagesGoInScreenPointsUnlessAMenuIsOpen) {
  hooks_.fullScreen = true;
  Create();
  (void)QueuedMouseMoves();
  RECT bounds{};
  ::GetWindowRect(Window(), &bounds);
  // A move of the window makes it post itself a WM_MOUSEMOVE while the pointer feed is active; the
  // queue is drained in the same step, ready for the next call.
  const auto moved = [this] {
    ::SendMessageA(Window(), WM_MOVE, 0, MAKELPARAM(100, 80));
    return !QueuedMouseMoves().empty();
  };
  const auto forwarded = [this] {
    player_.seen.clear();
    ::SendMessageA(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    const Seen* seen = player_.First(WM_MOUSEMOVE);
    return seen ? seen->lParam : LPARAM{-1};
  };
  EXPECT_TRUE(moved());
  // The window's corner is added to the client point: at (100, 80), the point (10, 20) is
  // forwarded as (110, 100).
  EXPECT_EQ(forwarded(), MAKELPARAM(10 + bounds.left, 20 + bounds.top));

  ::SendMessageA(Window(), WM_ENTERMENULOOP, FALSE, 0);
  EXPECT_FALSE(moved()) << "a menu loop is open";
  EXPECT_EQ(forwarded(), MAKELPARAM(10, 20)) << "client points while a menu is open";
  ::SendMessageA(Window(), WM_EXITMENULOOP, FALSE, 0);
  EXPECT_TRUE(moved());
  EXPECT_EQ(forwarded(), MAKELPARAM(10 + bounds.left, 20 + bounds.top));

  ::SetCapture(Window());
  EXPECT_FALSE(moved()) << "a window holds the capture";
  ::ReleaseCapture();
  hooks_.fullScreen = false;
  EXPECT_FALSE(moved()) << "not full-screen";
  EXPECT_EQ(forwarded(), MAKELPARAM(10, 20));
}

TEST_F(MainWindowTest, RightClicksStayWithTheFormWhenTheMenuIsOff) {
  prefs::Current().DisplayRight = 0;
  Create();
  ::SendMessageA(Window(), WM_RBUTTONDOWN, 0, 0);
  ::SendMessageA(Window(), WM_RBUTTONUP, 0, 0);
  EXPECT_FALSE(player_.Received(WM_RBUTTONDOWN));
  EXPECT_FALSE(player_.Received(WM_RBUTTONUP));
  prefs::Current().DisplayRight = 1;
  ::SendMessageA(Window(), WM_RBUTTONDOWN, 0, 0);
  EXPECT_TRUE(player_.Received(WM_RBUTTONDOWN));
  EXPECT_EQ(hooks_.calls.back(), "menu on");
}

TEST_F(MainWindowTest, SizingKeepsTheMovieAspect) {
  record_.SetInt32(s::kKeepAspectRatio, 1);
  Create();
  RECT sizing{100, 80, 300, 380};  // right edge dragged to width 200
  ::SendMessageA(Window(), WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&sizing));
  EXPECT_EQ(sizing.right - sizing.left, 200);
  // The movie is 400 x 300, so a width of 200 calls for 200 * 300 / 400 = 150. The height of 300
  // in the rectangle is overwritten and the dragged edge stays.
  EXPECT_EQ(sizing.bottom - sizing.top, 150);
  // The window reads the record at each WM_SIZING, so no new window is needed.
  record_.SetInt32(s::kKeepAspectRatio, 0);
  RECT free{100, 80, 300, 380};
  ::SendMessageA(Window(), WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&free));
  EXPECT_EQ(free.bottom, 380);
}

TEST_F(MainWindowTest, FitPlayerToClientKeepsTheAspectAndNotifies) {
  record_.SetInt32(s::kKeepAspectRatio, 1);
  Create();
  hooks_.player = {800, 300};
  hooks_.calls.clear();
  // The movie's 4:3 shape inside 800 x 300 is limited by the height: 300 * 400 / 300 = 400 wide.
  // The variable is written first, at 20 units to the pixel (400 * 20 = 8000, 300 * 20 = 6000);
  // the two size changes then happen between resize key down and up.
  main_->FitPlayerToClient(800, 300, false);
  EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"resize 8000x6000", "resize key down", "height 300", "width 400",
                                                     "ui activate", "resize key up"}));
  hooks_.calls.clear();
  main_->FitPlayerToClient(800, 300, false);  // already that size
  EXPECT_TRUE(hooks_.calls.empty());
  main_->FitPlayerToClient(800, 300, true);
  EXPECT_FALSE(hooks_.calls.empty());
  // A failed variable write ends the resize: no key, no new player size.
  hooks_.calls.clear();
  hooks_.resizeWriteWorks = false;
  main_->FitPlayerToClient(800, 600, false);
  // 800 x 600 already has the movie's shape, so the sizes sent are 800 * 20 and 600 * 20. The
  // write is tried first, and its failure leaves the player at 400 wide.
  EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"resize 16000x12000"}));
  EXPECT_EQ(hooks_.player.cx, 400);
  // Writes work again, so the empty list below is due to DisableFitting() and not to the failure;
  // it holds even against a forced fit.
  hooks_.resizeWriteWorks = true;
  hooks_.calls.clear();
  main_->DisableFitting();
  main_->FitPlayerToClient(100, 100, true);
  EXPECT_TRUE(hooks_.calls.empty());
}

TEST_F(MainWindowTest, CommandMessagesAndCloseRequest) {
  Create();
  for (WPARAM code = 135; code <= 144; ++code) ::SendMessageA(Window(), WM_COMMAND, code, 0);
  // 139 and 141 do not reach the engine: 141 becomes a posted WM_CLOSE, looked for at the end.
  EXPECT_EQ(hooks_.commands, (std::vector<UINT>{135, 136, 137, 138, 140, 142, 143, 144}));
  ::SendMessageA(Window(), WM_COMMAND, 136, 12345);  // from a control, not an engine command
  // A nonzero lParam in WM_COMMAND is the handle of the control that sent it, so code 136 is not
  // taken for a command and the count stays at 8.
  EXPECT_EQ(hooks_.commands.size(), 8u);
  // 141 posts WM_CLOSE; it is found in the queue.
  MSG msg;
  EXPECT_TRUE(::PeekMessageA(&msg, Window(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

TEST_F(MainWindowTest, CloseRequestFromOtherPrograms) {
  Create();
  int closes = 0;
  // None keeps the window alive, so closes can be counted and TearDown still has a window to
  // destroy.
  form_->OnClose = [&](framework::CloseAction& action) {
    ++closes;
    action = framework::CloseAction::None;
  };
  ::SendMessageA(Window(), WM_USER + 12, 1, 0);
  EXPECT_EQ(closes, 0);
  ::SendMessageA(Window(), WM_USER + 12, 0, 0);
  EXPECT_EQ(closes, 1);
}

TEST_F(MainWindowTest, ScreenSaverAndTaskListCanBeSwallowed) {
  record_.SetInt32(s::kSuppressScreenSaver, 1);
  record_.SetInt32(s::kSuppressTaskSwitching, 1);
  Create();
  // Answering here keeps the command from DefWindowProc, which would start the screen saver or
  // open the task list.
  EXPECT_EQ(::SendMessageA(Window(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), -1);
  EXPECT_EQ(::SendMessageA(Window(), WM_SYSCOMMAND, SC_TASKLIST, 0), -1);
}

TEST_F(MainWindowTest, KeepAtBottomHoldsTheZOrderUnlessAlwaysOnTop) {
  record_.SetInt32(s::kKeepAtBottom, 1);
  Create();
  WINDOWPOS pos{};
  pos.hwnd = Window();
  pos.flags = SWP_NOMOVE | SWP_NOSIZE;
  ::SendMessageA(Window(), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The window adds SWP_NOZORDER to the proposed position, and the system then leaves it where it
  // is in the stack.
  EXPECT_NE(pos.flags & SWP_NOZORDER, 0u);
  prefs::Current().AlwaysOnTop = 1;
  // The first message changed flags, so they are set afresh; otherwise SWP_NOZORDER would still be
  // there.
  pos.flags = SWP_NOMOVE | SWP_NOSIZE;
  ::SendMessageA(Window(), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_EQ(pos.flags & SWP_NOZORDER, 0u);
}

TEST_F(MainWindowTest, FrameTimerRequestFromOutside) {
  Create();
  ::SendMessageA(Window(), WM_USER + 1, 0, 0);
  ASSERT_FALSE(hooks_.calls.empty());
  EXPECT_EQ(hooks_.calls.back(), "frame timer");
  EXPECT_TRUE(player_.Received(WM_USER + 1));  // offered to the player first, which passed it on
}

}  // namespace
}  // namespace vorlane::window
