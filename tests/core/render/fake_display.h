#pragma once
// A display for the mode rules: offers a fixed list of modes and records
// every mode it was asked to set.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/render/display_mode.h"

namespace vorlane::render::testing_support {

class FakeDisplay final : public DisplayModeDevice {
 public:
  explicit FakeDisplay(std::vector<DisplayMode> modes, std::int32_t current = 32, bool opens = true)
      : modes_(std::move(modes)), current_(current), opens_(opens) {}

  bool Open() override {
    open = opens_;
    return opens_;
  }
  std::int32_t CurrentDepth() override { return current_; }
  bool SetDisplayMode(const DisplayMode& mode) override {
    EXPECT_TRUE(open) << "mode set on a closed device";
    attempts.push_back(mode);
    return std::find(modes_.begin(), modes_.end(), mode) != modes_.end();
  }
  bool RestoreDisplayMode() override {
    ++restores;
    return restoreWorks;
  }
  void Close() override { open = false; }
  std::vector<DisplayMode> ListModes() override { return modes_; }

  bool open = false;
  std::vector<DisplayMode> attempts;
  int restores = 0;
  bool restoreWorks = true;

 private:
  std::vector<DisplayMode> modes_;
  std::int32_t current_;
  bool opens_;
};

}  // namespace vorlane::render::testing_support
