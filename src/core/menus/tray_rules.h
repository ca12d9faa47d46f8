#pragma once
// The tray icon's rules that need no system: the tip taken from the
// program's file name, and what a mouse message from the icon leads to
// (the single click waits on the click timer so that a double click can
// still cancel it).

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane::menus {

inline constexpr std::uint32_t kTrayIconId = 100;
inline constexpr std::size_t kTrayTipLength = 127;

// The file name (without its folder) up to the first ".exe" in any letter
// case, its own case kept; empty when ".exe" does not occur.
[[nodiscard]] std::string TrayTip(std::string_view fileName);

// Mouse messages the icon reports (the lParam of the callback).
inline constexpr std::uint32_t kMouseLButtonUp = 0x0202;
inline constexpr std::uint32_t kMouseLButtonDoubleClick = 0x0203;
inline constexpr std::uint32_t kMouseRButtonUp = 0x0205;

enum class TrayAction : std::uint8_t {
  None,
  ArmClickTimer,  // the menu opens when the timer fires
  RaiseWindow,    // double click on a visible window (the click timer is stopped)
  RestoreWindow,  // double click on a hidden window (the click timer is stopped)
};

class TrayClicks {
 public:
  // menuOnLeftClick: settings byte 32904.
  [[nodiscard]] TrayAction OnMouse(std::uint32_t mouseMessage, bool menuOnLeftClick, bool windowVisible) noexcept;
  [[nodiscard]] bool DoubleClickPending() const noexcept { return doubleClick_; }

 private:
  bool doubleClick_ = false;
};

// The click timer waits half the system's double-click time.
[[nodiscard]] constexpr std::uint32_t TrayClickDelay(std::uint32_t doubleClickTime) noexcept {
  return doubleClickTime >> 1;
}

}  // namespace vorlane::menus
