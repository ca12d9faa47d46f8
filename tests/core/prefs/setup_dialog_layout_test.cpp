#include "core/prefs/setup_dialog_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::prefs {
namespace {

constexpr int kLine = 13;

// A label's text as one run of pixels that wraps into lines of the width.
struct FakeTexts {
  std::array<int, kPreferenceCount + 1> textWidths{};
  std::vector<std::pair<std::size_t, int>> calls;
  LabelMeasure Measure() {
    return [this](std::size_t label, int width) {
      calls.emplace_back(label, width);
      const int w = width < 1 ? 1 : width;
      const int lines = (textWidths[label] + w - 1) / w;
      return kLine * (lines < 1 ? 1 : lines);
    };
  }
};

// Options as the dialog leaves them before its first layout: the design widths.
SetupLayoutState Designed(std::initializer_list<std::size_t> visible, int labelWidth = 119) {
  SetupLayoutState state;
  state.header = {kSetupHeaderLeft, kSetupHeaderTop, 273, kLine};
  for (std::size_t i = 0; i < kPreferenceCount; ++i) state.labels[i] = {0, 0, labelWidth, kLine};
  for (std::size_t i : visible) state.visible[i] = true;
  return state;
}

FakeTexts OneLineTexts() {
  FakeTexts texts;
  texts.textWidths.fill(100);
  texts.textWidths[kHeaderLabel] = 200;
  return texts;
}

TEST(SetupDialogLayout, RoundsHalvesToEven) {
  const struct {
    double value;
    int expected;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {169.5, 170}, {170.5, 170}, {1.001, 1},
               {1.501, 2}, {2.4, 2}, {-2.6, -3}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

// Mouse, sound and tray visible in a 338 x 200 client area: rows (1, 2) and
// (3); the first pass leaves the third row's top at 91 and the lowest bottom
// at 106, so the gap becomes 10 + (200 - 106 - 30) / 1 = 74 for the rest.
TEST(SetupDialogLayout, ThreeOptionsMakeTwoRowsAndSpreadThemWithOneGap) {
  SetupLayoutState state = Designed({0, 3, 6});
  FakeTexts texts = OneLineTexts();
  RunSetupLayout(state, 338, 200, texts.Measure());

  EXPECT_EQ(state.header, (ControlBounds{55, 12, 273, 13}));
  EXPECT_EQ(state.separator, (ControlBounds{6, 50, 326, 1}));
  EXPECT_EQ(state.boxes[0], (ControlBounds{10, 66, 16, 17}));
  EXPECT_EQ(state.labels[0], (ControlBounds{26, 68, 119, 13}));
  EXPECT_EQ(state.boxes[3], (ControlBounds{169, 66, 16, 17}));
  EXPECT_EQ(state.labels[3], (ControlBounds{185, 68, 119, 13}));
  EXPECT_EQ(state.rowGap, 74);
  EXPECT_EQ(state.boxes[6], (ControlBounds{10, 155, 16, 17}));
  EXPECT_EQ(state.labels[6], (ControlBounds{26, 157, 119, 13}));
  EXPECT_EQ(state.minimumClientHeight, 136);
  // Hidden options are neither measured nor moved.
  EXPECT_EQ(state.boxes[1], ControlBounds{});
  for (const auto& [label, width] : texts.calls) EXPECT_TRUE(label == 0 || label == 3 || label == 6 || label == kHeaderLabel);
  EXPECT_EQ(texts.calls.size(), 4u * 4u);
}

// The first pass measures each label at the width it had before (50: two
// lines), the later passes at the layout's width (one line); the minimum
// height keeps what the first pass saw.
TEST(SetupDialogLayout, FirstPassMeasuresAtTheEarlierWidths) {
  SetupLayoutState state = Designed({0}, 50);
  FakeTexts texts = OneLineTexts();
  texts.textWidths[kHeaderLabel] = 700;  // three lines at 273
  RunSetupLayout(state, 338, 200, texts.Measure());
  ASSERT_GE(texts.calls.size(), 2u);
  EXPECT_EQ(texts.calls[0], (std::pair<std::size_t, int>{0, 50}));
  EXPECT_EQ(texts.calls[1], (std::pair<std::size_t, int>{kHeaderLabel, 273}));
  // Pass 1: separator under the icon (50) with the header still one line,
  // label 26 high from 68: minimum 68 + 26 + 30.
  EXPECT_EQ(state.minimumClientHeight, 124);
  // Later passes: header 39 high puts the separator at 12 + 39 + 10.
  EXPECT_EQ(state.header.height, 39);
  EXPECT_EQ(state.separator.top, 61);
  EXPECT_EQ(state.boxes[0], (ControlBounds{10, 77, 16, 17}));
  EXPECT_EQ(state.labels[0], (ControlBounds{26, 79, 119, 13}));
}

TEST(SetupDialogLayout, NoVisibleOptionsStillGivesAMinimumHeight) {
  SetupLayoutState state = Designed({});
  FakeTexts texts = OneLineTexts();
  RunSetupLayout(state, 338, 50, texts.Measure());
  EXPECT_EQ(state.separator.top, 50);
  EXPECT_EQ(state.minimumClientHeight, 50 + 16 + 30);
  EXPECT_EQ(state.rowGap, 10);
  for (const auto& box : state.boxes) EXPECT_EQ(box, ControlBounds{});
  EXPECT_EQ(texts.calls.size(), 4u);  // the header only
}

// The second column starts at 10 + ClientWidth / 2 (halves to even) - 10.
TEST(SetupDialogLayout, SecondColumnFollowsTheHalfWidth) {
  const struct {
    int clientWidth;
    int secondBoxLeft;
    int labelWidth;
  } cases[] = {{338, 169, 119}, {339, 170, 120}, {341, 170, 120}, {343, 172, 122}, {600, 300, 250}};
  for (const auto& c : cases) {
    SetupLayoutState state = Designed({1, 2});
    FakeTexts texts = OneLineTexts();
    RunSetupLayout(state, c.clientWidth, 200, texts.Measure());
    EXPECT_EQ(state.boxes[1].left, 10) << c.clientWidth;
    EXPECT_EQ(state.boxes[2].left, c.secondBoxLeft) << c.clientWidth;
    EXPECT_EQ(state.labels[2].left, c.secondBoxLeft + 16) << c.clientWidth;
    EXPECT_EQ(state.labels[2].width, c.labelWidth) << c.clientWidth;
    EXPECT_EQ(state.separator.width, c.clientWidth - 12);
    EXPECT_EQ(state.header.width, c.clientWidth - 65);
  }
}

// Four options (R = 2) after a first pass whose lowest bottom is 106; nine
// options (R = 4, five rows) after one whose lowest bottom is 81 + 4 * 25.
TEST(SetupDialogLayout, RowGapDividesTheSpareHeightByHalfTheCount) {
  const struct {
    std::initializer_list<std::size_t> visible;
    int clientHeight;
    int gap;
  } cases[] = {
      {{0, 1, 2, 3}, 141, 12},   // 5 / 2 = 2.5 rounds to 2
      {{0, 1, 2, 3}, 143, 14},   // 7 / 2 = 3.5 rounds to 4
      {{0, 1, 2, 3}, 136, 10},   // no spare room
      {{0, 1, 2, 3}, 100, -8},   // too little: the rows close up (the dialog grows when shown)
      {{0, 1, 2}, 106 + 30 + 7, 17},
      {{0, 1}, 400, 10},         // one row: no spreading
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 181 + 30 + 40, 20},
  };
  for (const auto& c : cases) {
    SetupLayoutState state = Designed(c.visible);
    FakeTexts texts = OneLineTexts();
    RunSetupLayout(state, 338, c.clientHeight, texts.Measure());
    EXPECT_EQ(state.rowGap, c.gap) << c.visible.size() << " options, height " << c.clientHeight;
    // Rows after the first start one gap below the row above's labels.
    std::size_t third = *(c.visible.begin() + (c.visible.size() > 2 ? 2 : 0));
    if (c.visible.size() > 2) EXPECT_EQ(state.boxes[third].top, 81 + c.gap);
  }
}

TEST(SetupDialogLayout, RunningAgainStartsFromTheSameGapAndMinimum) {
  SetupLayoutState state = Designed({0, 3, 6});
  FakeTexts texts = OneLineTexts();
  RunSetupLayout(state, 338, 60, texts.Measure());
  EXPECT_LT(state.rowGap, 10);
  const int minimum = state.minimumClientHeight;
  RunSetupLayout(state, 338, minimum, texts.Measure());
  EXPECT_EQ(state.rowGap, 10);
  EXPECT_EQ(state.minimumClientHeight, minimum);
  EXPECT_EQ(state.boxes[6].top, 91);
}

}  // namespace
}  // namespace vorlane::prefs
