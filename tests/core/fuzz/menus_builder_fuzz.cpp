// The menu data and the menu builders over arbitrary settings bytes and
// runtime captions: identifiers stay unique and in their ranges, a custom
// line's identifier always leads back to its caption, and the menus stay
// within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/menus/menu_builder.h"
#include "core/menus/menu_data.h"
#include "core/settings/offsets.h"

namespace {

using namespace vorlane;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckUniqueIds(const std::vector<menus::MenuEntry>& entries, std::set<std::uint32_t>& seen) {
  for (const menus::MenuEntry& entry : entries) {
    if (entry.Is(menus::kSeparator)) continue;
    Check(entry.caption != menus::kSeparatorCaption || entry.Is(menus::kSubmenu));
    if (entry.id != 0) Check(seen.insert(entry.id).second);
    CheckUniqueIds(entry.children, seen);
  }
}

}  // namespace

// Layout of the input: 4 bytes of switches (one bit per engine item and the
// display-right preference), 4 bytes of hidden-items count, 200 bytes of
// hidden identifiers, up to 1,024 bytes of custom lines up to a zero byte,
// then runtime captions separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 208) return 0;
  settings::SettingsRecord record;
  std::uint32_t switches = 0;
  std::memcpy(&switches, data, 4);
  for (std::size_t i = 0; i < menus::kEngineItemCount; ++i)
    record.SetInt32(menus::EngineItems()[i].switchOffset, static_cast<std::int32_t>((switches >> (2 * i)) & 3));
  record.SetBytes(settings::kHiddenItemsCount, 204, {data + 4, 204});
  std::string_view rest(reinterpret_cast<const char*>(data + 208), size - 208);
  const std::size_t linesEnd = rest.find('\0');
  record.SetText(settings::kCustomMenuLines, rest.substr(0, linesEnd));
  std::vector<commands::CustomItem> runtime;
  if (linesEnd != std::string_view::npos) {
    rest.remove_prefix(linesEnd + 1);
    commands::CustomItemList list;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\0');
      list.Add(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    runtime = list.Items();
  }

  prefs::Preferences prefs;
  prefs.DisplayRight = (switches >> 16) & 1;
  menus::MainMenuInput input(record, prefs);
  input.runtimeItems = runtime;
  input.maximised = (switches >> 17) & 1;
  input.player.zoom.depth = static_cast<std::int32_t>(switches >> 18) - 8;
  const std::vector<menus::MenuEntry> entries = menus::BuildMainMenu(input).entries;

  const std::vector<std::string> lines = menus::CustomMenuLines(record);
  Check(lines.size() <= 1025);
  Check(entries.size() <= 9 + 4 + 1 + menus::kMaxRuntimeItemsShown + 1 + lines.size() + 1 + menus::kEngineItemCount);
  std::set<std::uint32_t> seen;
  CheckUniqueIds(entries, seen);
  for (const menus::MenuEntry& entry : entries) {
    if (entry.id >= menus::kCustomLineIdBase && entry.id < menus::kRuntimeItemIdBase) {
      Check(entry.id < menus::kCustomLineIdBase + lines.size());
      Check(menus::CustomLineCaption(record, entry.id) == entry.caption);
    }
    if (entry.id >= menus::kRuntimeItemIdBase) {
      const std::size_t index = entry.id - menus::kRuntimeItemIdBase;
      Check(index < runtime.size() && index < menus::kMaxRuntimeItemsShown);
      Check(runtime[index].caption == entry.caption);
    }
    Check(menus::ShownCaption(entry.caption).size() <= menus::kMaxCaptionShown);
  }
  const prefs::Preferences trayPrefs;
  const std::vector<menus::MenuEntry> tray = menus::BuildTrayMenu({record, trayPrefs, (switches >> 30) != 0, false});
  Check(!tray.empty() && tray.back().id == static_cast<std::uint32_t>(menus::kCodeClose));
  (void)menus::DescribeMenu(entries);
  return 0;
}
