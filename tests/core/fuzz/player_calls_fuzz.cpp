// The rules of the player's replaced calls over arbitrary input: the edit
// of the player's own menu (its items, the hidden-items list, the switches
// and the custom lines) and the file names the player passes, with seeks and
// reads on the entry a name opens. The edit never leaves two separators in a
// row, removes every hidden item and adds each engine item at most once;
// reads stay inside the text opened.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/menus/menu_data.h"
#include "core/player/call_interception.h"
#include "core/player/player_menu_edit.h"
#include "core/settings/offsets.h"

namespace {

using namespace vorlane;

void Check(bool condition) {
  if (!condition) std::abort();
}

class Folders : public commands::AliasFolders {
 public:
  std::string EngineFolder() override { return "C:\\e"; }
  std::string Documents() override { return {}; }
  std::string ApplicationData() override { return "C:\\a\\"; }
  std::string WorkingFolder() override { return "C:\\t\\"; }
};

}  // namespace

// Layout: 4 bytes of switches and state bits, 1 byte item count n, n
// items of 3 bytes (identifier low, identifier high, kind: bit 0 separator,
// bit 1 submenu), 4 bytes of hidden-items count, 200 bytes of hidden
// identifiers, custom lines up to a zero byte, then a file name up to a zero
// byte, then seek distances of 2 bytes each.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::uint32_t switches = 0;
  std::memcpy(&switches, data, 4);
  const std::size_t count = data[4];
  std::size_t at = 5;
  if (size < at + 3 * count + 204) return 0;
  std::vector<player::PlayerMenuItem> items;
  for (std::size_t i = 0; i < count; ++i, at += 3)
    items.push_back({static_cast<std::int16_t>(data[at] | (data[at + 1] << 8)), (data[at + 2] & 1) != 0,
                     (data[at + 2] & 2) != 0});

  settings::SettingsRecord record;
  for (std::size_t i = 0; i < menus::kEngineItemCount; ++i)
    record.SetInt32(menus::EngineItems()[i].switchOffset, static_cast<std::int32_t>((switches >> (2 * i)) & 3));
  record.SetBytes(settings::kHiddenItemsCount, 204, {data + at, 204});
  at += 204;
  std::string_view rest(reinterpret_cast<const char*>(data + at), size - at);
  const std::size_t linesEnd = rest.find('\0');
  record.SetText(settings::kCustomMenuLines, rest.substr(0, linesEnd));
  rest = linesEnd == std::string_view::npos ? std::string_view{} : rest.substr(linesEnd + 1);

  const player::EngineMenuState state{(switches >> 16 & 1) != 0, (switches >> 17 & 1) != 0,
                                      (switches >> 18 & 1) != 0, (switches >> 19 & 1) != 0,
                                      (switches >> 20 & 1) != 0};
  const auto operations = player::PlanPlayerMenuEdit(items, record, state);
  const auto edited = player::ApplyPlayerMenuEdit(items, operations);
  for (std::size_t i = 1; i < edited.size(); ++i) Check(!(edited[i].separator && edited[i - 1].separator));
  // The originals left stand first, and none of them is hidden.
  const menus::HiddenItems hidden(record);
  std::size_t deletions = 0;
  std::set<std::uint32_t> engineIds;
  for (const player::PlayerMenuOperation& operation : operations) {
    if (operation.kind == player::PlayerMenuOperation::Kind::Delete) ++deletions;
    if (operation.kind == player::PlayerMenuOperation::Kind::AppendItem && operation.id >= 40006 &&
        operation.id <= 40015)
      Check(engineIds.insert(operation.id).second);
  }
  Check(deletions <= items.size());
  for (std::size_t i = 0; i < items.size() - deletions; ++i) {
    if (edited[i].separator) continue;
    Check(!hidden.Contains(edited[i].submenu ? menus::kSubmenuId : edited[i].id));
  }

  // A name the player passes, then seeks and reads on what it opens.
  const std::size_t nameEnd = rest.find('\0');
  const std::string_view name = rest.substr(0, nameEnd);
  rest = nameEnd == std::string_view::npos ? std::string_view{} : rest.substr(nameEnd + 1);
  commands::MemoryFileTable table;
  table.Add("EngineVars.txt", "EnginePresent=1");
  table.Add("ReadReg.txt", std::string(name.substr(0, 64)));
  player::OpenedMemoryFiles files(table);
  Folders folders;
  const player::FileNameRoute route =
      player::RouteFileName(name, (switches >> 21 & 1) != 0, (switches >> 22 & 1) != 0, folders, files);
  if (route.kind == player::FileNameRoute::Kind::Memory) {
    Check(route.entry < table.Count() && files.IsOpen(route.entry));
    const std::size_t length = files.Length(route.entry);
    std::vector<std::uint8_t> buffer(17);
    for (std::size_t i = 0; i + 2 <= rest.size(); i += 2) {
      const auto distance = static_cast<std::int8_t>(rest[i]);
      const auto method = static_cast<std::uint32_t>(static_cast<std::uint8_t>(rest[i + 1]) % 4);
      if (const auto target = files.Seek(route.entry, distance, method)) Check(*target >= 0);
      const std::int64_t before = files.Position(route.entry);
      const std::size_t read = files.Read(route.entry, buffer);
      Check(read <= buffer.size());
      Check(before + static_cast<std::int64_t>(read) <= static_cast<std::int64_t>(length) || read == 0);
    }
  }
  return 0;
}
