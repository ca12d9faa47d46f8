/*
 * Places the Setup dialog's controls for a given client size by repeating one pass over the same
 * state. Each pass puts the separator under the header or icon, then the visible options in two
 * columns, using heights measured along the way. Later passes build on the widths, heights and row
 * gap left by earlier ones, so the order of steps within a pass affects the result.
 */
#include "core/prefs/setup_dialog_layout.h"

#include <algorithm>
#include <cmath>

namespace vorlane::prefs {

namespace {
constexpr int kMargin = 10;
constexpr int kPasses = 4;
}  // namespace

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) noexcept { return static_cast<int>(std::nearbyint(value)); }

void RunSetupLayout(SetupLayoutState& state, int clientWidth, int clientHeight, const LabelMeasure& measure) {
  // Reset because the state may come from an earlier run, whose gap would distort the first pass.
  state.rowGap = 10;
  state.minimumClientHeight = kSetupInitialMinimumClientHeight;
  // A client width of 338 gives 159: labels are 119 wide and the right column starts at 169.
  const int column = RoundHalfEven(clientWidth / 2.0) - kMargin;
  for (int pass = 0; pass < kPasses; ++pass) {
    ControlBounds& header = state.header;
    header.width = clientWidth - header.left - kMargin;
    // Under the header or the icon, whichever reaches lower.
    state.separator.top =
        std::max(header.Bottom() + kMargin, kSetupIconBounds.Bottom() + kMargin);
    int rowTop = state.separator.top + 16;
    int lowestBottom = rowTop;
    int n = 0;
    for (std::size_t i = 0; i < kPreferenceCount; ++i) {
      if (!state.visible[i]) continue;
      ++n;
      ControlBounds& label = state.labels[i];
      ControlBounds& box = state.boxes[i];
      // Setting the text again measures it at the width the label has now.
      label.height = measure(i, label.width);
      label.width = column - 40;
      box.width = kSetupBoxWidth;
      box.height = kSetupBoxHeight;
      // Counts visible options only, so hidden ones leave no hole. An odd one opens a new row
      // below the lowest label so far, which clears the taller of the pair above.
      if (n % 2 == 1) {
        box.left = kMargin;
        if (n > 1) rowTop = lowestBottom + state.rowGap;
      } else {
        box.left = kMargin + column;
      }
      box.top = rowTop;
      label.top = box.top + 2;
      label.left = box.left + 16;
      lowestBottom = std::max(lowestBottom, label.Bottom());
    }
    // The separator is already placed, so this height takes effect in the next pass.
    header.height = measure(kHeaderLabel, header.width);
    header.width = clientWidth - header.left - kMargin;
    state.separator.left = 6;
    state.separator.width = clientWidth - 12;
    state.separator.height = 1;
    // Done once, while the gap is still 10, so the minimum height does not grow with the window.
    // More than two options also keeps rows at 1 or above for the division.
    if (pass == 0) {
      if (n > 2) {
        // n / 2 rounded down; the gap rounds like the column width, a half
        // to the even neighbour.
        const int rows = RoundHalfEven(n / 2.0 - 0.499);
        // With height 300, lowest label at 200 and five options, rows is 2 and the gap becomes 10
        // + 70 / 2 = 45. Too little room makes the added part negative and draws the rows closer.
        state.rowGap = 10 + RoundHalfEven(static_cast<double>(clientHeight - lowestBottom - 30) / rows);
      }
      state.minimumClientHeight = std::max(state.minimumClientHeight, lowestBottom + 30);
    }
  }
}

}  // namespace vorlane::prefs
