#include "core/menus/menu_data.h"

#include <algorithm>

#include "core/settings/offsets.h"

namespace vorlane::menus {

namespace s = vorlane::settings;

namespace {

constexpr std::array<EngineItemInfo, kEngineItemCount> kEngineItems{{
    {EngineItem::Setup, s::kShowSetupItem, s::kCaptionSetupItem, 0, kCodeSetup, 40007},
    {EngineItem::AlwaysOnTop, s::kShowAlwaysOnTopItem, s::kCaptionAlwaysOnTopItem, 0, kCodeAlwaysOnTop, 40012},
    {EngineItem::Sound, s::kShowSoundItem, s::kCaptionSoundItem, 0, kCodeSound, 40013},
    {EngineItem::Midi, s::kShowMidiItem, s::kCaptionMidiItem, 0, kCodeMidi, 40015},
    {EngineItem::WindowsStartup, s::kShowWindowsStartupItem, s::kCaptionWindowsStartupItem, 0, kCodeWindowsStartup,
     40014},
    {EngineItem::Minimize, s::kShowMinimizeItem, s::kCaptionMinimizeItem, 0, kCodeMinimize, 40008},
    {EngineItem::MaximizeRestore, s::kShowMaximizeItem, s::kCaptionMaximizeItem, s::kCaptionRestoreItem,
     kCodeMaximize, 40009},
    {EngineItem::Close, s::kShowCloseItem, s::kCaptionCloseItem, 0, kCodeClose, 40006},
}};

}  // namespace

std::span<const EngineItemInfo, kEngineItemCount> EngineItems() noexcept { return kEngineItems; }

const EngineItemInfo& InfoOf(EngineItem item) noexcept { return kEngineItems[static_cast<std::size_t>(item)]; }

std::int32_t VisibilitySwitch(const settings::SettingsRecord& record, EngineItem item) noexcept {
  return record.Int32(InfoOf(item).switchOffset);
}

bool ShownInMainMenu(const settings::SettingsRecord& record, EngineItem item) noexcept {
  return VisibilitySwitch(record, item) == 1;
}

bool ShownInPlayerMenu(const settings::SettingsRecord& record, EngineItem item) noexcept {
  return VisibilitySwitch(record, item) != 0;
}

bool AnyShownInPlayerMenu(const settings::SettingsRecord& record) noexcept {
  return std::any_of(kEngineItems.begin(), kEngineItems.end(),
                     [&](const EngineItemInfo& info) { return record.Int32(info.switchOffset) != 0; });
}

std::string Caption(const settings::SettingsRecord& record, EngineItem item, bool maximised) {
  const EngineItemInfo& info = InfoOf(item);
  const std::uint32_t slot = maximised && info.restoreCaptionOffset != 0 ? info.restoreCaptionOffset : info.captionOffset;
  return record.TextOf(slot, kCaptionSlotLength);
}

std::optional<std::int32_t> EngineCodeForPlayerMenuId(std::int32_t id) noexcept {
  for (const EngineItemInfo& info : kEngineItems)
    if (info.playerMenuId == id) return info.engineCode;
  return std::nullopt;
}

HiddenItems::HiddenItems(const settings::SettingsRecord& record) noexcept {
  const std::int32_t count = record.Int32(s::kHiddenItemsCount);
  count_ = static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(kHiddenItemsCapacity)));
  for (std::size_t i = 0; i < count_; ++i) ids_[i] = record.ListInt32(s::kHiddenItems, i);
}

bool HiddenItems::Contains(std::int32_t id) const noexcept {
  const auto ids = Ids();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::string> SplitMenuLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> CustomMenuLines(const settings::SettingsRecord& record) {
  return SplitMenuLines(record.Text(s::kCustomMenuLines));
}

std::vector<CustomLineEntry> CustomLineEntries(std::span<const std::string> lines, std::string_view previous) {
  std::vector<CustomLineEntry> entries;
  std::string last(previous);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string caption = lines[i].empty() ? std::string(kSeparatorCaption) : lines[i];
    if (caption == last) continue;
    entries.push_back(CustomLineEntry{kCustomLineIdBase + static_cast<std::uint32_t>(i), caption,
                                      caption == kSeparatorCaption});
    last = caption;
  }
  return entries;
}

std::vector<CustomLineEntry> CustomLineEntries(const settings::SettingsRecord& record, std::string_view previous) {
  return CustomLineEntries(CustomMenuLines(record), previous);
}

std::optional<std::string> CustomLineCaption(const settings::SettingsRecord& record, std::uint32_t id) {
  if (id < kCustomLineIdBase) return std::nullopt;
  const std::vector<std::string> lines = CustomMenuLines(record);
  const std::size_t index = id - kCustomLineIdBase;
  if (index >= lines.size() || lines[index].empty() || lines[index] == kSeparatorCaption) return std::nullopt;
  return lines[index];
}

}  // namespace vorlane::menus
