#pragma once
// Which player controls a packed program tries, in order: the registered
// control ("system") and our own, packed into the program ("built-in").
// The packer writes the order as text into the built-in player item; the
// engine reads it back from there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::player {

enum class PlayerSource { System, BuiltIn };

// The order text as the packer stores it: "system", "built-in",
// "system, then built-in" or "built-in, then system". Letter case and
// blanks around the words do not matter. Nothing for any other text.
[[nodiscard]] std::optional<std::string> NormalisedPlayerOrder(std::string_view text);

// The sources to try: the registered control alone when no built-in player
// is packed or its order text is not one of the above.
[[nodiscard]] std::vector<PlayerSource> PlayerChoices(bool builtInPacked, std::string_view order);

// Whether the packer must add the built-in player for this order.
[[nodiscard]] bool OrderUsesBuiltIn(std::string_view normalisedOrder) noexcept;

}  // namespace vorlane::player
