/*
 * Reduces an order text to one canonical spelling and turns that into the list of players to try.
 * Words handles letter case and blanks, NormalisedPlayerOrder then fixes the commas and accepts
 * four texts, and PlayerChoices compares against those exact spellings. Text that matches none of
 * them falls back to the system player.
 */
#include "core/player/player_choice.h"

namespace vorlane::player {
namespace {

std::string Words(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // Only remembered here and written ahead of the next other character, so leading and
      // trailing blanks vanish and runs shrink to one.
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

}  // namespace

std::optional<std::string> NormalisedPlayerOrder(std::string_view text) {
  std::string words = Words(text);
  // "system,then built-in" and "system , then built-in" are the same order.
  std::string compact;
  // For "System ,THEN  built-in" this drops the blank before the comma and adds one after it,
  // giving "system, then built-in".
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == ' ' && i + 1 < words.size() && words[i + 1] == ',') continue;
    compact.push_back(words[i]);
    if (words[i] == ',' && (i + 1 == words.size() || words[i + 1] != ' ')) compact.push_back(' ');
  }
  for (const char* known : {"system", "built-in", "system, then built-in", "built-in, then system"}) {
    if (compact == known) return compact;
  }
  return std::nullopt;
}

std::vector<PlayerSource> PlayerChoices(bool builtInPacked, std::string_view order) {
  if (!builtInPacked) return {PlayerSource::System};
  const auto normalised = NormalisedPlayerOrder(order);
  if (!normalised || *normalised == "system") return {PlayerSource::System};
  if (*normalised == "built-in") return {PlayerSource::BuiltIn};
  if (*normalised == "system, then built-in") return {PlayerSource::System, PlayerSource::BuiltIn};
  return {PlayerSource::BuiltIn, PlayerSource::System};
}

// The search is case-sensitive, so the text must have been through NormalisedPlayerOrder first.
bool OrderUsesBuiltIn(std::string_view normalisedOrder) noexcept {
  return normalisedOrder.find("built-in") != std::string_view::npos;
}

}  // namespace vorlane::player
