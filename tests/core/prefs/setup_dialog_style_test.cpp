#include "core/prefs/setup_dialog_style.h"

#include <gtest/gtest.h>

#include <set>

#include "core/settings/offsets.h"

namespace vorlane::prefs {
namespace {

TEST(SetupDialogStyle, EachOptionHasItsOwnTextAndFont) {
  // The mouse option's label and font, and the start-up option's, by offset.
  EXPECT_EQ(SetupOptionTable()[0].labelTextOffset, 2324u);
  EXPECT_EQ(SetupOptionTable()[0].fontOffset, 34504u);
  EXPECT_EQ(SetupOptionTable()[1].labelTextOffset, 2836u);  // keyboard
  EXPECT_EQ(SetupOptionTable()[1].fontOffset, 39724u);
  EXPECT_EQ(SetupOptionTable()[3].labelTextOffset, 2964u);  // sound
  EXPECT_EQ(SetupOptionTable()[3].fontOffset, 40768u);
  EXPECT_EQ(SetupOptionTable()[4].labelTextOffset, 2580u);  // MIDI
  EXPECT_EQ(SetupOptionTable()[4].fontOffset, 36592u);
  EXPECT_EQ(SetupOptionTable()[8].labelTextOffset, 3348u);
  EXPECT_EQ(SetupOptionTable()[8].fontOffset, 38680u);
  std::set<std::uint32_t> texts, fonts;
  for (const auto& option : SetupOptionTable()) {
    texts.insert(option.labelTextOffset);
    fonts.insert(option.fontOffset);
  }
  EXPECT_EQ(texts.size(), kPreferenceCount);
  EXPECT_EQ(fonts.size(), kPreferenceCount);
  EXPECT_EQ(fonts.count(settings::kFontSetupHeader), 0u);
}

TEST(SetupDialogStyle, ColoursAreRgbSystemOrTheFallback) {
  const struct {
    std::uint32_t value;
    SetupColour expected;
  } cases[] = {
      {0x000000FF, {false, 0x000000FF}},
      {0x00F0F0F0, {false, 0x00F0F0F0}},
      {0x80000005, {true, 5}},
      {0x8000001E, {true, 30}},
      {0x8000001F, {true, kSystemButtonFace}},  // past the last system colour
      {0x80000105, {true, kSystemButtonFace}},
      {0x1FFFFFFF, {true, kSystemButtonFace}},  // "no colour"
      {0xFF000000, {true, kSystemButtonFace}},
      {0x02FF0000, {true, kSystemButtonFace}},  // palette-relative
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveColour(c.value, kSystemButtonFace), c.expected) << std::hex << c.value;
}

TEST(SetupDialogStyle, FontSizeDecidesThenHeightThenTheDefault) {
  using settings::Font;
  const struct {
    Font block;
    int dpi;
    std::int32_t height;
    const char* face;
  } cases[] = {
      {{0, -11, "Arial", 1, 10, 0}, 96, -13, "Arial"},      // 10 pt, the height is overruled
      {{0, -11, "Arial", 1, 8, 0}, 120, -13, "Arial"},      // 8 pt at 120 dpi
      {{0, -20, "Arial", 0, 0, 0}, 96, -20, "Arial"},       // no size: the height
      {{0, 15, "Arial", 0, -4, 0}, 96, 15, "Arial"},        // a negative size: the height
      {{0, -15, "Arial", 0, 500, 0}, 96, -15, "Arial"},     // an absurd size: the height
      {{0, 0, "Arial", 0, 0, 0}, 96, -11, "Arial"},         // neither: 8 pt
      {{0, 1000, "Arial", 0, 0, 0}, 96, -11, "Arial"},      // an absurd height: 8 pt
      {{0, -11, "", 0, 8, 0}, 96, -11, kDefaultSetupFace},  // no face: the default face
      {{0, -11, "Courier New", 0, 72, 0}, 96, -96, "Courier New"},
  };
  for (const auto& c : cases) {
    const SetupFont font = ResolveSetupFont(c.block, c.dpi);
    EXPECT_EQ(font.height, c.height) << c.block.faceName << " " << c.block.points << " " << c.block.height;
    EXPECT_EQ(font.faceName, c.face);
  }
}

TEST(SetupDialogStyle, FontStylePitchAndColour) {
  const struct {
    std::uint8_t style;
    std::uint8_t pitch;
    bool bold, italic, underline, strikeOut;
    std::uint8_t expectedPitch;
  } cases[] = {
      {0, 0, false, false, false, false, 0}, {1, 1, true, false, false, false, 1},
      {2, 2, false, true, false, false, 2},  {4, 3, false, false, true, false, 0},
      {8, 0, false, false, false, true, 0},  {0xFF, 255, true, true, true, true, 0},
  };
  for (const auto& c : cases) {
    const SetupFont font = ResolveSetupFont(settings::Font{0x00123456, -11, "Tahoma", c.pitch, 8, c.style}, 96);
    EXPECT_EQ(font.bold, c.bold) << int(c.style);
    EXPECT_EQ(font.italic, c.italic) << int(c.style);
    EXPECT_EQ(font.underline, c.underline) << int(c.style);
    EXPECT_EQ(font.strikeOut, c.strikeOut) << int(c.style);
    EXPECT_EQ(font.pitch, c.expectedPitch) << int(c.pitch);
    EXPECT_EQ(font.colour, (SetupColour{false, 0x00123456}));
  }
  EXPECT_EQ(ResolveSetupFont(settings::Font{0xFFFFFFFF, -11, "Tahoma", 0, 8, 0}, 96).colour,
            (SetupColour{true, kSystemWindowText}));
}

TEST(SetupDialogStyle, DialogExtentStaysOnTheScreen) {
  const struct {
    std::int32_t value;
    int screen;
    int expected;
  } cases[] = {{360, 1024, 360}, {0, 1024, 0}, {-5, 1024, 0}, {100000, 1024, 1024}, {INT32_MIN, 768, 0}, {800, 768, 768}};
  for (const auto& c : cases) EXPECT_EQ(ClampDialogExtent(c.value, c.screen), c.expected) << c.value;
}

}  // namespace
}  // namespace vorlane::prefs
