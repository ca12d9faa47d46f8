#include "core/commands/text_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace vorlane::commands {
namespace {

TEST(CommandText, LowerCasesAndTrimsControlCharacters) {
  EXPECT_EQ(FormCommandText("  RUR.Win.SetXY\t\r\n"), "rur.win.setxy");
  EXPECT_EQ(FormCommandText(std::string("\x01\x20Quit\x1f", 7)), "quit");
  EXPECT_EQ(FormCommandText(""), "");
  EXPECT_EQ(FormCommandText("set movement"), "set movement");
}

TEST(ArgumentFields, SplitAtEveryCommaWithoutTrimming) {
  struct Case {
    std::string_view text;
    std::size_t n;
    std::string_view field;
  };
  const Case cases[] = {
      {"a,b,c", 1, "a"}, {"a,b,c", 2, "b"}, {"a,b,c", 3, "c"}, {"a,b,c", 4, ""},
      {" a , b", 1, " a "}, {" a , b", 2, " b"}, {"", 1, ""}, {",,x", 3, "x"},
      {"a,", 2, ""}, {"abc", 1, "abc"}, {"abc", 0, ""}, {"\"a,b\"", 1, "\"a"},
  };
  for (const auto& c : cases) EXPECT_EQ(ArgumentField(c.text, c.n), c.field) << c.text << " #" << c.n;
}

TEST(ArgumentFields, CountIsOnePlusCommasAndZeroWhenEmpty) {
  EXPECT_EQ(FieldCount(""), 0u);
  EXPECT_EQ(FieldCount("a"), 1u);
  EXPECT_EQ(FieldCount(","), 2u);
  EXPECT_EQ(FieldCount("Open, Save,open,,"), 5u);
  EXPECT_EQ(FieldCount(std::string(5000, ',')), 5001u);
}

TEST(IntegerReading, AcceptsDecimalAndTheFourHexForms) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"42", 42}, {"  42", 42}, {"+7", 7}, {"-12", -12}, {"0", 0},
      {"$41", 65}, {"x41", 65}, {"X41", 65}, {"0x41", 65}, {"0X1f", 31}, {"-$10", -16},
      {"$FFFFFFFF", -1}, {"0x80000000", INT32_MIN}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
      {"42 ", std::nullopt}, {"12.75", std::nullopt}, {"6A", std::nullopt}, {"abc", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt}, {"+-1", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInteger(c.text), c.value) << c.text;
}

TEST(IntegerReading, DecimalOnlyRefusesHex) {
  EXPECT_EQ(ReadDecimalInteger("42"), 42);
  EXPECT_EQ(ReadDecimalInteger("-3"), -3);
  EXPECT_EQ(ReadDecimalInteger("$41"), std::nullopt);
  EXPECT_EQ(ReadDecimalInteger("0x41"), std::nullopt);
  EXPECT_EQ(ReadDecimalInteger("abc"), std::nullopt);
}

TEST(IntegerReading, LeadingDigitsGiveTheFallbackValue) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  };
  const Case cases[] = {{"12.75", 12}, {"320.75", 320}, {"abc", 0}, {"", 0}, {"-5px", -5},
                        {" 7 ", 7}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(ReadLeadingInteger(c.text), c.value) << c.text;
}

TEST(NumberOrVariable, ReadsIntegersDirectlyAndNamesThroughTheMovie) {
  std::map<std::string, std::string, std::less<>> movie{{"w", "320.75"}, {"n", "17"}, {"s", "abc"}, {"h", "$20"}};
  std::vector<std::string> asked;
  const VariableReader reader = [&](std::string_view name) -> std::optional<std::string> {
    asked.emplace_back(name);
    const auto it = movie.find(name);
    if (it == movie.end()) return std::nullopt;
    return it->second;
  };
  struct Case {
    std::string_view field;
    std::int32_t value;
  };
  const Case cases[] = {{"240", 240}, {"$10", 16}, {"w", 320}, {"n", 17}, {"s", 0}, {"h", 32}, {"missing", 0}};
  for (const auto& c : cases) EXPECT_EQ(ReadNumberOrVariable(c.field, reader), c.value) << c.field;
  EXPECT_EQ(asked, (std::vector<std::string>{"w", "n", "s", "h", "missing"}));
}

TEST(KeyField, OneCharacterIsItsCodeOtherwiseIntegerOrUnchanged) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  };
  const Case cases[] = {{"A", 65}, {"65", 65}, {"$41", 65}, {"6A", 7}, {"5", 53}, {"\xff", 255},
                        {"", 7}, {"0x20", 32}, {"ab", 7}};
  for (const auto& c : cases) EXPECT_EQ(ReadKeyField(c.text, 7), c.value) << c.text;
}

TEST(CompactWord, DropsBlanksAndUnderscoresAndLowerCases) {
  EXPECT_EQ(CompactWord("Follow_The Mouse_Cursor"), "followthemousecursor");
  EXPECT_EQ(CompactWord("Always On Top"), "alwaysontop");
  EXPECT_EQ(CompactWord("\tnone"), "\tnone");
}

}  // namespace
}  // namespace vorlane::commands
