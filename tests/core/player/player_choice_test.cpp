#include "core/player/player_choice.h"

#include <gtest/gtest.h>

namespace vorlane::player {
namespace {

using enum PlayerSource;

TEST(PlayerChoice, OrderTextsAndTheSourcesTheyGive) {
  struct Case {
    bool packed;
    const char* order;
    std::vector<PlayerSource> sources;
  };
  const Case cases[] = {
      {false, "built-in", {System}},  // no item: the registered control only
      {true, "built-in", {BuiltIn}},
      {true, "  Built-In ", {BuiltIn}},
      {true, "system, then built-in", {System, BuiltIn}},
      {true, "SYSTEM ,then   built-in", {System, BuiltIn}},
      {true, "built-in, then system", {BuiltIn, System}},
      {true, "system", {System}},
      {true, "", {System}},
      {true, "built-in then system", {System}},  // not an order the packer writes
      {true, "system, then built-in, then system", {System}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerChoices(c.packed, c.order), c.sources) << c.order;
}

TEST(PlayerChoice, NormalisedOrderAndWhetherItPacksThePlayer) {
  EXPECT_EQ(NormalisedPlayerOrder(" System,Then Built-in "), "system, then built-in");
  EXPECT_FALSE(NormalisedPlayerOrder("builtin"));
  EXPECT_FALSE(NormalisedPlayerOrder("system,"));
  EXPECT_TRUE(OrderUsesBuiltIn("built-in"));
  EXPECT_TRUE(OrderUsesBuiltIn("system, then built-in"));
  EXPECT_FALSE(OrderUsesBuiltIn("system"));
  EXPECT_FALSE(OrderUsesBuiltIn(""));
}

}  // namespace
}  // namespace vorlane::player
