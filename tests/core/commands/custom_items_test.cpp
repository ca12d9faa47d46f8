/*
 * Checks that a list of custom items keeps its captions non-empty and unique without regard to
 * case, and that items looked up by caption can be checked, renamed and deleted.
 */
#include "core/commands/custom_items.h"

#include <gtest/gtest.h>

namespace vorlane::commands {
namespace {

std::vector<std::string> Captions(const CustomItemList& list) {
  std::vector<std::string> out;
  // A trailing "*" marks a checked item, so one comparison covers order, caption and state.
  for (const auto& item : list.Items()) out.push_back(item.caption + (item.checked ? "*" : ""));
  return out;
}

TEST(CustomItems, CaptionsAreUniqueIgnoringCase) {
  CustomItemList list;
  EXPECT_TRUE(list.Add("Open"));
  EXPECT_FALSE(list.Add("OPEN"));
  EXPECT_FALSE(list.Add(""));
  EXPECT_TRUE(list.Add("Save"));
  EXPECT_TRUE(list.SetChecked("save", true));
  EXPECT_FALSE(list.SetChecked("missing", true));
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"Open", "Save*"}));
  EXPECT_TRUE(list.Rename("SAVE", "Store"));
  // Refused renames leave the list unchanged, as the comparison below confirms.
  EXPECT_FALSE(list.Rename("Store", ""));
  EXPECT_FALSE(list.Rename("", "x"));
  EXPECT_FALSE(list.Rename("gone", "x"));
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"Open", "Store*"}));
  EXPECT_TRUE(list.Delete("open"));
  EXPECT_FALSE(list.Delete("open"));
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"Store*"}));
}

}  // namespace
}  // namespace vorlane::commands
