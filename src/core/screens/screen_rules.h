#pragma once
// The text rules of the splash and credits screens and of the password
// prompt, free of any system call.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::screens {

// The image file named by a splash or credits setting text ("run.dll
// logo.bmp", "run.dll \"my logo.bmp\" 5", "logo.bmp"): everything up to the
// first space goes; then the text is cut at the last space after its last
// double quote (or anywhere, without a quote); a result longer than two
// characters that starts and ends with a quote loses them.
[[nodiscard]] std::string ScreenImageName(std::string_view settingText);

// Rounds of a 100 ms sleep the screen waits for a duration in seconds:
// none for 0 or less; counted without overflow for any 32-bit duration.
[[nodiscard]] std::int64_t ScreenWaitRounds(std::int32_t durationSeconds) noexcept;

// The password check: true when start-up may go on. ask shows the prompt
// and answers the typed text, or nullopt for a cancel (which fails at once,
// without a message); wrongPassword pauses and shows the message; at most
// three attempts.
struct PasswordCheckSteps {
  std::function<std::optional<std::string>()> ask;
  std::function<void()> wrongPassword;
};
inline constexpr int kPasswordAttempts = 3;

[[nodiscard]] bool CheckPassword(bool required, std::uint32_t storedNumber, const PasswordCheckSteps& steps);

}  // namespace vorlane::screens
