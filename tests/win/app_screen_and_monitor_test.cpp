// The screen window class registered at program start, its painter, and
// the monitors the target monitor choice sees.
#include <gtest/gtest.h>

#include "app/target_monitor.h"
#include "screens/screen_window_class.h"
#include "win_shared/handles.h"

namespace vorlane {
namespace {

// Checks the screen window class through the live window system: first the fields the system
// reports for it, then what its painter does with WM_ERASEBKGND. The painter takes its input from
// the state returned by screens::Screen(), so the second test sets that state, sends the message
// and reads pixels back. The last test feeds the gathered monitors into the monitor choice and
// needs a display with a single monitor.
TEST(ScreenWindowClass, RegisteredWithClassDcAndThePainter) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  screens::RegisterScreenWindowClass(instance);
  WNDCLASSA info{};
  ASSERT_TRUE(::GetClassInfoA(instance, screens::kScreenWindowClass, &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_CLASSDC));
  EXPECT_EQ(info.lpfnWndProc, &screens::ScreenWindowProc);
  EXPECT_EQ(info.hbrBackground, nullptr);
  EXPECT_EQ(info.hCursor, nullptr);
  EXPECT_EQ(info.hIcon, nullptr);
}

TEST(ScreenWindowClass, PainterCopiesTheImageOnEraseWhileAScreenIsShown) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  screens::RegisterScreenWindowClass(instance);
  framework::OwnedWindow window(::CreateWindowExA(WS_EX_PALETTEWINDOW, screens::kScreenWindowClass, "", WS_POPUP,
                                                  10, 10, 20, 10, nullptr, nullptr, instance, nullptr));
  ASSERT_TRUE(window);
  framework::WindowDC screenDc(window.Get());
  framework::Bitmap image(::CreateCompatibleBitmap(screenDc.Get(), 20, 10));
  {
    framework::CreatedDC memory(::CreateCompatibleDC(screenDc.Get()));
    // A bitmap can be selected into one DC at a time, so the inner block lets go of it before the
    // painter is asked to copy it.
    framework::SelectionRestorer select(memory.Get(), image.Get());
    RECT all{0, 0, 20, 10};
    framework::Brush red(::CreateSolidBrush(RGB(200, 10, 10)));
    ::FillRect(memory.Get(), &all, red.Get());
  }
  ::ShowWindow(window.Get(), SW_SHOWNA);
  ::UpdateWindow(window.Get());

  screens::ScreenState& state = screens::Screen();
  // Without a screen being shown the painter copies nothing.
  state = screens::ScreenState{};
  framework::WindowDC dc(window.Get());
  RECT all{0, 0, 20, 10};
  ::FillRect(dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SendMessageA(window.Get(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
  EXPECT_EQ(::GetPixel(dc.Get(), 5, 5), RGB(255, 255, 255));

  state.window = window.Get();
  state.image = image.Get();
  ::SendMessageA(window.Get(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
  EXPECT_EQ(::GetPixel(dc.Get(), 5, 5), RGB(200, 10, 10));
  // Pixel 19,9 is the last one of a 20 by 10 window, so the copy must reach the far corner too.
  EXPECT_EQ(::GetPixel(dc.Get(), 19, 9), RGB(200, 10, 10));
  // The state outlives this test but the window and the image do not, so neither handle may stay
  // in it.
  state = screens::ScreenState{};
}

TEST(TargetMonitor, TheTestDisplayIsOneMonitorCoveringTheScreen) {
  startup::MonitorSetup setup = app::GatherMonitors();
  EXPECT_FALSE(setup.legacySystem);
  EXPECT_EQ(setup.screenWidth, ::GetSystemMetrics(SM_CXSCREEN));
  ASSERT_EQ(setup.monitors.size(), 1u);
  EXPECT_EQ(setup.monitors[0], (startup::Rect{0, 0, setup.screenWidth, setup.screenHeight}));
  // Asking for monitor 2 where one exists gives the message and falls back to the first rectangle.
  startup::MonitorChoice choice = startup::ChooseMonitor(setup, 2, false, 1);
  EXPECT_EQ(choice.messages, std::vector<std::string>{"Monitor No. 2 not found!"});
  EXPECT_EQ(choice.monitorRect, setup.monitors[0]);
}

}  // namespace
}  // namespace vorlane
