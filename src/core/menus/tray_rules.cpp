#include "core/menus/tray_rules.h"

#include <algorithm>

#include "core/commands/text_rules.h"

namespace vorlane::menus {

std::string TrayTip(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("\\/");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const std::size_t at = commands::LowerAscii(fileName).find(".exe");
  if (at == std::string::npos) return {};
  return std::string(fileName.substr(0, std::min(at, kTrayTipLength)));
}

TrayAction TrayClicks::OnMouse(std::uint32_t mouseMessage, bool menuOnLeftClick, bool windowVisible) noexcept {
  // The left release that ends a double click only clears the mark. It is
  // cleared even when the menu opens on the right button, or the mark would
  // swallow the next right click.
  if (mouseMessage == kMouseLButtonUp && doubleClick_) {
    doubleClick_ = false;
    return TrayAction::None;
  }
  const std::uint32_t menuRelease = menuOnLeftClick ? kMouseLButtonUp : kMouseRButtonUp;
  if (mouseMessage == menuRelease) {
    if (doubleClick_) {
      doubleClick_ = false;
      return TrayAction::None;
    }
    return TrayAction::ArmClickTimer;
  }
  if (mouseMessage == kMouseLButtonDoubleClick) {
    doubleClick_ = true;
    return windowVisible ? TrayAction::RaiseWindow : TrayAction::RestoreWindow;
  }
  return TrayAction::None;
}

}  // namespace vorlane::menus
