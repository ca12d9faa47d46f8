#pragma once
// The text rules every movie command shares: how the command text is formed,
// how an argument text splits into fields, and how fields read as integers,
// as number-or-variable values and as key codes. Texts are single-byte (the
// ANSI form of what the player delivered); case folding is ASCII only so a
// multi-byte text is never corrupted.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::commands {

[[nodiscard]] std::string LowerAscii(std::string_view text);
[[nodiscard]] std::string UpperAscii(std::string_view text);
[[nodiscard]] bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
[[nodiscard]] bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept;

// Removes characters with codes 0 to 32 at both ends.
[[nodiscard]] std::string_view TrimControl(std::string_view text) noexcept;

// Lower-cased and trimmed: the form every command name is matched against.
[[nodiscard]] std::string FormCommandText(std::string_view command);

// 1 plus the number of commas; 0 for an empty text.
[[nodiscard]] std::size_t FieldCount(std::string_view text) noexcept;

// Field n counting from 1; a field that does not exist is empty. No trimming,
// no quoting.
[[nodiscard]] std::string_view ArgumentField(std::string_view text, std::size_t n) noexcept;

// Everything after the nth comma (empty when there are fewer commas).
[[nodiscard]] std::string_view AfterComma(std::string_view text, std::size_t n) noexcept;

// Leading blanks, an optional sign, then decimal digits or hexadecimal digits
// after "$", "x", "X", "0x" or "0X"; nothing may follow the digits. Decimal
// values must fit 32 bits; hexadecimal values up to 32 bits wrap to signed,
// as the platform's own conversion does.
[[nodiscard]] std::optional<std::int32_t> ReadInteger(std::string_view text) noexcept;

// Like ReadInteger but decimal only.
[[nodiscard]] std::optional<std::int32_t> ReadDecimalInteger(std::string_view text) noexcept;

// The value of the digits read before the first other character: '12.75'
// gives 12, "abc" gives 0. Saturates at the 32-bit limits.
[[nodiscard]] std::int32_t ReadLeadingInteger(std::string_view text) noexcept;

// Fetches a movie variable; nullopt when the player's GetVariable fails.
using VariableReader = std::function<std::optional<std::string>(std::string_view name)>;

// A field that reads as an integer is its value; otherwise it names a movie
// variable whose value (a failed fetch counts as "0") is read again, falling
// back to its leading digits.
[[nodiscard]] std::int32_t ReadNumberOrVariable(std::string_view field, const VariableReader& getVariable);

// One character gives its code (0 to 255); anything else goes through the
// integer reading; a text that is not an integer keeps the current key.
[[nodiscard]] std::int32_t ReadKeyField(std::string_view text, std::int32_t currentKey) noexcept;

// Removes every blank and underscore and lower-cases the rest.
[[nodiscard]] std::string CompactWord(std::string_view text);

}  // namespace vorlane::commands
