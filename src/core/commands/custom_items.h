#pragma once
// The runtime custom item list of the main context menu: unique captions
// (compared ignoring case), each with a checked flag, in the order added.
// The movie edits it; the context menu lists it; nothing of it is stored.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::commands {

struct CustomItem {
  std::string caption;
  bool checked = false;
};

class CustomItemList {
 public:
  // False when the caption is empty or already there.
  bool Add(std::string_view caption);
  bool Delete(std::string_view caption);
  bool SetChecked(std::string_view caption, bool checked);
  // False when either caption is empty or the old one is not there.
  bool Rename(std::string_view oldCaption, std::string_view newCaption);
  void Clear() noexcept { items_.clear(); }

  [[nodiscard]] const std::vector<CustomItem>& Items() const noexcept { return items_; }
  [[nodiscard]] const CustomItem* Find(std::string_view caption) const noexcept;

 private:
  [[nodiscard]] std::size_t IndexOf(std::string_view caption) const noexcept;
  std::vector<CustomItem> items_;
};

}  // namespace vorlane::commands
