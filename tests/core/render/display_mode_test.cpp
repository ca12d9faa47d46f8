#include "core/render/display_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/render/fake_display.h"

namespace vorlane::render {
namespace {

using testing_support::FakeDisplay;

TEST(DisplayMode, Table) {
  const DisplayMode custom{1111, 777, 16};
  const std::pair<std::int32_t, std::optional<DisplayMode>> cases[] = {
      {0, std::nullopt},          {1, DisplayMode{320, 200, 0}},   {2, DisplayMode{320, 240, 0}},
      {3, DisplayMode{512, 384, 0}}, {4, DisplayMode{640, 480, 0}}, {5, DisplayMode{800, 600, 0}},
      {6, DisplayMode{1024, 768, 0}}, {7, DisplayMode{1280, 1024, 0}}, {8, DisplayMode{1600, 1200, 0}},
      {1000, DisplayMode{1600, 1200, 0}}, {-1, custom},          {-2, std::nullopt},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(ModeForCode(code, custom), expected) << code;
}

TEST(DisplayMode, FallbackSizes) {
  const std::pair<DisplayMode, DisplayMode> cases[] = {
      {{320, 240, 16}, {320, 200, 16}}, {{320, 200, 16}, {320, 240, 16}}, {{512, 384, 8}, {640, 480, 8}},
      {{800, 600, 32}, {640, 480, 32}}, {{800, 1, 32}, {640, 480, 32}},   {{640, 480, 32}, {512, 384, 32}},
      {{1024, 768, 32}, {1024, 768, 32}}, {{320, 100, 8}, {320, 100, 8}},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(FallbackSize(from), to) << from.width << "x" << from.height;
}

struct ChangeCase {
  const char* name;
  std::int32_t code;
  DisplayMode custom;
  std::vector<DisplayMode> offered;
  ModeChange outcome;
  DisplayMode set;
  std::vector<DisplayMode> attempts;
};

TEST(DisplayMode, ChangeWithFallbacks) {
  const ChangeCase cases[] = {
      {"table mode offered, current depth", 6, {}, {{1024, 768, 32}}, ModeChange::Changed, {1024, 768, 32},
       {{1024, 768, 32}}},
      {"code 2 without 320x240 falls back to 320x200", 2, {}, {{320, 200, 32}}, ModeChange::Changed,
       {320, 200, 32}, {{320, 240, 32}, {320, 240, 24}, {320, 200, 24}, {320, 200, 32}}},
      {"code 5 without 800x600 falls back to 640x480", 5, {}, {{640, 480, 24}}, ModeChange::Changed,
       {640, 480, 24}, {{800, 600, 32}, {800, 600, 24}, {640, 480, 24}}},
      {"depth swap 32 to 24", 4, {}, {{640, 480, 24}}, ModeChange::Changed, {640, 480, 24},
       {{640, 480, 32}, {640, 480, 24}}},
      {"nothing offered: two attempts and failure", 7, {}, {}, ModeChange::Failed, {},
       {{1280, 1024, 32}, {1280, 1024, 24}, {1280, 1024, 24}, {1280, 1024, 32}}},
      {"custom mode: depth swap but no size fallback", -1, {800, 600, 24}, {{640, 480, 24}, {800, 600, 32}},
       ModeChange::Changed, {800, 600, 32}, {{800, 600, 24}, {800, 600, 32}}},
      {"custom mode missing", -1, {800, 600, 16}, {{640, 480, 16}}, ModeChange::Failed, {}, {{800, 600, 16}}},
      {"code 0 keeps the mode", 0, {}, {{640, 480, 32}}, ModeChange::Kept, {}, {}},
  };
  for (const ChangeCase& c : cases) {
    FakeDisplay display(c.offered);
    const ModeChangeResult result = ChangeDisplayMode(display, c.code, c.custom);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(display.attempts, c.attempts) << c.name;
    if (c.outcome == ModeChange::Changed) {
      EXPECT_EQ(result.mode, c.set) << c.name;
      EXPECT_TRUE(display.open) << c.name << ": the device stays open while the mode is in force";
    } else {
      EXPECT_FALSE(display.open) << c.name;
    }
  }
}

TEST(DisplayMode, SixteenBitsHasNoDepthSwap) {
  FakeDisplay display({{640, 480, 32}}, 16);
  EXPECT_EQ(ChangeDisplayMode(display, 4, {}).outcome, ModeChange::Failed);
  EXPECT_EQ(display.attempts, (std::vector<DisplayMode>{{640, 480, 16}, {512, 384, 16}}));
}

TEST(DisplayMode, DeviceThatCannotOpen) {
  FakeDisplay display({{640, 480, 32}}, 32, false);
  EXPECT_EQ(ChangeDisplayMode(display, 4, {}).outcome, ModeChange::InitFailed);
  EXPECT_TRUE(display.attempts.empty());
}

}  // namespace
}  // namespace vorlane::render
