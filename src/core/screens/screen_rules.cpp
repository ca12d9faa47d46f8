#include "core/screens/screen_rules.h"

#include "core/password/password_number.h"

namespace vorlane::screens {

std::string ScreenImageName(std::string_view settingText) {
  std::string_view rest = settingText;
  if (const std::size_t space = rest.find(' '); space != std::string_view::npos) rest.remove_prefix(space + 1);
  const std::size_t quote = rest.rfind('"');
  const std::size_t floor = quote == std::string_view::npos ? 0 : quote;
  for (std::size_t i = rest.size(); i-- > floor;) {
    if (rest[i] == ' ') {
      rest = rest.substr(0, i);
      break;
    }
  }
  if (rest.size() > 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

std::int64_t ScreenWaitRounds(std::int32_t durationSeconds) noexcept {
  return durationSeconds <= 0 ? 0 : static_cast<std::int64_t>(durationSeconds) * 10;
}

bool CheckPassword(bool required, std::uint32_t storedNumber, const PasswordCheckSteps& steps) {
  if (!required) return true;
  for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
    const std::optional<std::string> typed = steps.ask();
    if (!typed) return false;
    if (password::PasswordNumber(*typed) == storedNumber) return true;
    steps.wrongPassword();
  }
  return false;
}

}  // namespace vorlane::screens
