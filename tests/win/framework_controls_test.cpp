// The framework's controls on a form under Wine: a label's height follows
// its text at the width it has when the text or font is set, not later width
// changes; notifications and colours reach the control that sent them; a
// control outlives its parent's window safely.
#include <gtest/gtest.h>

#include <type_traits>

#include "framework/application.h"
#include "framework/controls.h"
#include "framework/form.h"

namespace vorlane::framework {
namespace {

static_assert(!std::is_copy_constructible_v<Control> && !std::is_copy_assignable_v<Label>);

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Instance().Initialize();
    form_.CreateHandle();
  }
  Form form_;
};

TEST_F(ControlsTest, LabelMeasuresWhenItsTextOrFontIsSet) {
  Label label;
  label.Create(form_.Handle(), 7, false);
  label.SetFont(MakeFont(-13, "Tahoma", 0, false, false, false, false));
  label.SetBounds(0, 0, 400, 0);
  label.SetText("several words that make a line of some length when they are drawn");
  const int oneLine = label.MeasureHeight(400);
  RECT bounds = label.Bounds();
  EXPECT_EQ(bounds.bottom - bounds.top, oneLine);
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(label.MeasureHeight(60), 2 * oneLine);  // wrapped into several lines

  // A narrower width alone keeps the height; setting the text measures again.
  label.SetBounds(0, 0, 60, oneLine);
  bounds = label.Bounds();
  EXPECT_EQ(bounds.bottom - bounds.top, oneLine);
  label.SetText(label.Text());
  bounds = label.Bounds();
  EXPECT_EQ(bounds.bottom - bounds.top, label.MeasureHeight(60));

  // A bigger font measures again too; an empty text still needs a line.
  label.SetFont(MakeFont(-30, "Tahoma", 0, true, false, false, false));
  bounds = label.Bounds();
  EXPECT_EQ(bounds.bottom - bounds.top, label.MeasureHeight(60));
  EXPECT_GT(label.MeasureHeight(60), 2 * oneLine);
  label.SetText("");
  EXPECT_GT(label.MeasureHeight(60), 0);
}

TEST_F(ControlsTest, NotificationsAndColoursReachTheirControl) {
  CheckBox box;
  Label label;
  box.Create(form_.Handle(), 1);
  label.Create(form_.Handle(), 2, true);
  int boxClicks = 0, labelClicks = 0;
  box.OnClick = [&] { ++boxClicks; };
  label.OnClick = [&] { ++labelClicks; };
  ::SendMessageA(form_.Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(box.Handle()));
  ::SendMessageA(form_.Handle(), WM_COMMAND, MAKEWPARAM(2, STN_CLICKED), reinterpret_cast<LPARAM>(label.Handle()));
  ::SendMessageA(form_.Handle(), WM_COMMAND, MAKEWPARAM(2, STN_DBLCLK), reinterpret_cast<LPARAM>(label.Handle()));
  EXPECT_EQ(boxClicks, 1);
  EXPECT_EQ(labelClicks, 2);
  box.SetChecked(true);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(::GetWindowLongA(box.Handle(), GWL_STYLE) & WS_TABSTOP, 0);

  // Without colours of its own the control leaves painting to the system.
  HDC dc = ::GetDC(label.Handle());
  EXPECT_EQ(::SendMessageA(form_.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(label.Handle())),
            ::DefWindowProcA(form_.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(label.Handle())));
  label.SetBackgroundColour(RGB(1, 2, 3));
  label.SetTextColour(RGB(200, 0, 0));
  LRESULT brush = ::SendMessageA(form_.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(label.Handle()));
  LOGBRUSH logical{};
  ASSERT_NE(::GetObjectA(reinterpret_cast<HBRUSH>(brush), sizeof logical, &logical), 0);
  EXPECT_EQ(logical.lbColor, RGB(1, 2, 3));
  EXPECT_EQ(::GetTextColor(dc), RGB(200, 0, 0));
  EXPECT_EQ(::GetBkColor(dc), RGB(1, 2, 3));
  ::ReleaseDC(label.Handle(), dc);
}

TEST_F(ControlsTest, ControlsGoneWithTheirParentAreNotDestroyedTwice) {
  auto label = std::make_unique<Label>();
  label->Create(form_.Handle(), 3, false);
  HWND child = label->Handle();
  ASSERT_TRUE(::IsWindow(child));
  form_.DestroyHandle();
  EXPECT_FALSE(::IsWindow(child));
  // A window made meanwhile may reuse the handle; it must survive the label.
  Form other;
  other.CreateHandle();
  label.reset();
  EXPECT_TRUE(::IsWindow(other.Handle()));
  Label fresh;
  fresh.Create(other.Handle(), 4, false);
  EXPECT_EQ(Control::FromHandle(fresh.Handle()), &fresh);
  EXPECT_EQ(Control::FromHandle(other.Handle()), nullptr);
}

}  // namespace
}  // namespace vorlane::framework
