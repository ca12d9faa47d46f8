// Splash and credits image names, wait rounds, and the password check's attempts.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "core/password/password_number.h"
#include "core/screens/screen_rules.h"

namespace vorlane::screens {
namespace {

TEST(ScreenImageName, FromTheSettingText) {
  struct Case {
    const char* text;
    const char* image;
  };
  const Case cases[] = {
      {"run.dll logo.bmp", "logo.bmp"},
      {"run.dll \"my logo.bmp\" 5", "my logo.bmp"},
      {"logo.bmp", "logo.bmp"},
      {"x \"\"", "\"\""},
      {"run.dll logo.bmp 5", "logo.bmp"},
      {"run.dll \"a b\"", "a b"},
      {"run.dll \"a b", "\"a"},            // an unclosed quote: cut at the space after it
      {"run.dll a\"b c\"d e", "a\"b c\"d"},
      {"x \"\"\"", "\""},
      {"x ", ""},
      {"", ""},
      {"x \"y\" ", "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenImageName(c.text), c.image) << c.text;
}

TEST(ScreenWaitRounds, NoneForNothingAndNoOverflow) {
  EXPECT_EQ(ScreenWaitRounds(0), 0);
  EXPECT_EQ(ScreenWaitRounds(-1), 0);
  EXPECT_EQ(ScreenWaitRounds(INT32_MIN), 0);
  EXPECT_EQ(ScreenWaitRounds(3), 30);
  EXPECT_EQ(ScreenWaitRounds(1000000000), 10000000000LL);
}

TEST(PasswordCheck, AttemptsAndMessages) {
  const std::uint32_t stored = password::PasswordNumber("secret");
  struct Case {
    bool required;
    std::deque<std::optional<std::string>> typed;  // nullopt: cancelled
    bool passes;
    int asked;
    int messages;
  };
  const Case cases[] = {
      {false, {}, true, 0, 0},
      {true, {"secret"}, true, 1, 0},
      {true, {"  secret \t"}, true, 1, 0},
      {true, {"sec ret"}, false, 3, 3},
      {true, {"a", "b", "c", "secret"}, false, 3, 3},
      {true, {"a", "b", "secret"}, true, 3, 2},
      {true, {std::nullopt}, false, 1, 0},
      {true, {"a", std::nullopt}, false, 2, 1},
  };
  for (const Case& c : cases) {
    std::deque<std::optional<std::string>> typed = c.typed;
    int asked = 0;
    int messages = 0;
    PasswordCheckSteps steps;
    steps.ask = [&]() -> std::optional<std::string> {
      ++asked;
      if (typed.empty()) return std::string("wrong");
      auto next = typed.front();
      typed.pop_front();
      return next;
    };
    steps.wrongPassword = [&] { ++messages; };
    EXPECT_EQ(CheckPassword(c.required, stored, steps), c.passes) << asked;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(messages, c.messages);
  }
  // An empty text still has a number of its own.
  int asked = 0;
  PasswordCheckSteps empty{[&]() -> std::optional<std::string> { return ++asked, std::string("   "); }, [] {}};
  EXPECT_TRUE(CheckPassword(true, password::PasswordNumber(""), empty));
  EXPECT_FALSE(CheckPassword(true, stored, empty));
}

}  // namespace
}  // namespace vorlane::screens
