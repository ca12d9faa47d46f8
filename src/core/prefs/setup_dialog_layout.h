#pragma once
// Where the Setup dialog's controls go: the header beside the icon, a
// separator under whichever of the two is lower, then the visible options
// two to a row, the rows spread over the room the dialog has.
//
// The labels size themselves the way the dialog's labels do: they take the
// height their wrapped text needs at their width at the moment the text is
// set again, and keep it when only their width changes afterwards. That is
// why the layout runs its pass four times: the first pass measures at the
// widths the labels had before, the later ones at the widths the layout
// gave them. Heights come from the caller's measure function, so this file
// does no drawing.

#include <array>
#include <cstdint>
#include <functional>

#include "core/prefs/preferences.h"

namespace vorlane::prefs {

struct ControlBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  [[nodiscard]] int Bottom() const noexcept { return top + height; }
  bool operator==(const ControlBounds&) const = default;
};

inline constexpr ControlBounds kSetupIconBounds{12, 8, 32, 32};
inline constexpr int kSetupHeaderLeft = 55;
inline constexpr int kSetupHeaderTop = 12;
inline constexpr int kSetupBoxWidth = 16;
inline constexpr int kSetupBoxHeight = 17;
inline constexpr int kSetupMinimumClientWidth = 338;
inline constexpr int kSetupInitialMinimumClientHeight = 10;

// The controls as the layout leaves them. Options are in PreferenceTable()
// order, which is also the order the layout places them in.
struct SetupLayoutState {
  ControlBounds header{kSetupHeaderLeft, kSetupHeaderTop, 0, 0};
  ControlBounds separator{6, 0, 0, 1};
  std::array<ControlBounds, kPreferenceCount> boxes{};
  std::array<ControlBounds, kPreferenceCount> labels{};
  std::array<bool, kPreferenceCount> visible{};  // the boxes' (and so the labels') visibility
  int rowGap = 10;
  int minimumClientHeight = kSetupInitialMinimumClientHeight;
};

// The label whose text is measured: an option's index, or kHeaderLabel.
inline constexpr std::size_t kHeaderLabel = kPreferenceCount;
// The height a label's text needs when wrapped at width.
using LabelMeasure = std::function<int(std::size_t label, int width)>;

// Rounds to the nearest integer, a half to the even neighbour.
[[nodiscard]] int RoundHalfEven(double value) noexcept;

// Runs the four passes over state for a client area of the given size.
void RunSetupLayout(SetupLayoutState& state, int clientWidth, int clientHeight, const LabelMeasure& measure);

}  // namespace vorlane::prefs
