#pragma once
// The process-wide sound-off flag: while it is set the player's wave output
// is replaced by silence. Read on the player's audio threads, so atomic.

#include <atomic>

namespace vorlane::desktop {

[[nodiscard]] std::atomic<bool>& soundOff() noexcept;

}  // namespace vorlane::desktop
