#include "core/commands/custom_items.h"

#include "core/commands/text_rules.h"

namespace vorlane::commands {

std::size_t CustomItemList::IndexOf(std::string_view caption) const noexcept {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (EqualsIgnoreCase(items_[i].caption, caption)) return i;
  return items_.size();
}

const CustomItem* CustomItemList::Find(std::string_view caption) const noexcept {
  const std::size_t index = IndexOf(caption);
  return index < items_.size() ? &items_[index] : nullptr;
}

bool CustomItemList::Add(std::string_view caption) {
  if (caption.empty() || IndexOf(caption) < items_.size()) return false;
  items_.push_back(CustomItem{std::string(caption), false});
  return true;
}

bool CustomItemList::Delete(std::string_view caption) {
  const std::size_t index = IndexOf(caption);
  if (index >= items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool CustomItemList::SetChecked(std::string_view caption, bool checked) {
  const std::size_t index = IndexOf(caption);
  if (index >= items_.size()) return false;
  items_[index].checked = checked;
  return true;
}

bool CustomItemList::Rename(std::string_view oldCaption, std::string_view newCaption) {
  if (oldCaption.empty() || newCaption.empty()) return false;
  const std::size_t index = IndexOf(oldCaption);
  if (index >= items_.size()) return false;
  items_[index].caption.assign(newCaption);
  return true;
}

}  // namespace vorlane::commands
