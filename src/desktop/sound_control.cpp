#include "desktop/sound_control.h"

namespace vorlane::desktop {

std::atomic<bool>& soundOff() noexcept {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace vorlane::desktop
