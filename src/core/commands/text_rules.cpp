#include "core/commands/text_rules.h"

#include <limits>

namespace vorlane::commands {
namespace {

char LowerChar(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperChar(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Scan {
  bool negative = false;
  bool hex = false;
  bool anyDigit = false;
  bool complete = false;   // nothing followed the digits
  bool overflow = false;   // more than 32 bits of magnitude
  std::uint64_t magnitude = 0;
};

// One pass of the integer grammar, shared by the strict and the lenient reading.
Scan ScanInteger(std::string_view text, bool allowHex) noexcept {
  Scan scan;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    scan.negative = text[i] == '-';
    ++i;
  }
  if (allowHex && i < text.size()) {
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
      scan.hex = true;
      ++i;
    } else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      scan.hex = true;
      i += 2;
    }
  }
  const std::uint64_t base = scan.hex ? 16 : 10;
  for (; i < text.size(); ++i) {
    const int digit = scan.hex ? HexDigit(text[i]) : ((text[i] >= '0' && text[i] <= '9') ? text[i] - '0' : -1);
    if (digit < 0) break;
    scan.anyDigit = true;
    if (!scan.overflow) {
      scan.magnitude = scan.magnitude * base + static_cast<std::uint64_t>(digit);
      if (scan.magnitude > 0xFFFFFFFFull) scan.overflow = true;
    }
  }
  scan.complete = i == text.size();
  return scan;
}

std::optional<std::int32_t> StrictValue(const Scan& scan) noexcept {
  if (!scan.anyDigit || !scan.complete || scan.overflow) return std::nullopt;
  if (scan.hex) {
    const auto bits = static_cast<std::uint32_t>(scan.magnitude);
    const auto value = static_cast<std::int32_t>(bits);
    return scan.negative ? static_cast<std::int32_t>(0u - bits) : value;
  }
  const auto signedValue = scan.negative ? -static_cast<std::int64_t>(scan.magnitude)
                                         : static_cast<std::int64_t>(scan.magnitude);
  if (signedValue < std::numeric_limits<std::int32_t>::min() ||
      signedValue > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(signedValue);
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimControl(std::string_view text) noexcept {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

std::string FormCommandText(std::string_view command) { return LowerAscii(TrimControl(command)); }

std::size_t FieldCount(std::string_view text) noexcept {
  if (text.empty()) return 0;
  std::size_t commas = 0;
  for (char c : text)
    if (c == ',') ++commas;
  return commas + 1;
}

std::string_view ArgumentField(std::string_view text, std::size_t n) noexcept {
  if (n == 0) return {};
  std::size_t start = 0;
  for (std::size_t field = 1; field < n; ++field) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  const std::size_t end = text.find(',', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view AfterComma(std::string_view text, std::size_t n) noexcept {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  return text.substr(start);
}

std::optional<std::int32_t> ReadInteger(std::string_view text) noexcept {
  return StrictValue(ScanInteger(text, true));
}

std::optional<std::int32_t> ReadDecimalInteger(std::string_view text) noexcept {
  return StrictValue(ScanInteger(text, false));
}

std::int32_t ReadLeadingInteger(std::string_view text) noexcept {
  const Scan scan = ScanInteger(text, true);
  if (!scan.anyDigit) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = scan.overflow ? kMax + 1 : static_cast<std::int64_t>(scan.magnitude);
  if (scan.negative) value = -value;
  if (value > kMax) return static_cast<std::int32_t>(kMax);
  if (value < kMin) return static_cast<std::int32_t>(kMin);
  return static_cast<std::int32_t>(value);
}

std::int32_t ReadNumberOrVariable(std::string_view field, const VariableReader& getVariable) {
  if (const auto value = ReadInteger(field)) return *value;
  std::string fetched = "0";
  if (getVariable) {
    if (auto text = getVariable(field)) fetched = std::move(*text);
  }
  if (const auto value = ReadInteger(fetched)) return *value;
  return ReadLeadingInteger(fetched);
}

std::int32_t ReadKeyField(std::string_view text, std::int32_t currentKey) noexcept {
  if (text.size() == 1) return static_cast<unsigned char>(text[0]);
  if (const auto value = ReadInteger(text)) return *value;
  return currentKey;
}

std::string CompactWord(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '_') out.push_back(LowerChar(c));
  return out;
}

}  // namespace vorlane::commands
