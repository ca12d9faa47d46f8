/*
 * Plans the changes to a context menu as a list of operations, trying each one on a copy of the
 * menu as it is recorded. PlanPlayerMenuEdit first deletes, then appends the custom lines, then
 * the engine's items, and asks the copy what the menu looks like before each decision. The copy is
 * changed through ApplyPlayerMenuEdit, so planning and replaying follow the same rules. A position
 * refers to the menu as the preceding operations left it, so the list only works when applied
 * whole and in order.
 */
#include "core/player/player_menu_edit.h"

#include "core/menus/menu_data.h"

namespace vorlane::player {

namespace {

using Operation = PlayerMenuOperation;
using Kind = PlayerMenuOperation::Kind;

// The menu as the operations so far have left it, so each step sees what
// the steps before did.
class MenuPlan {
 public:
  explicit MenuPlan(std::span<const PlayerMenuItem> items) : items_(items.begin(), items.end()) {}

  [[nodiscard]] const std::vector<PlayerMenuItem>& Items() const noexcept { return items_; }
  [[nodiscard]] bool EndsWithSeparator() const noexcept { return !items_.empty() && items_.back().separator; }

  // Every change to the plan goes through here, which keeps items_ equal to the original menu with
  // operations_ applied. The operation is applied before it is moved into the list, since the span
  // points at the parameter itself.
  void Add(Operation operation) {
    items_ = ApplyPlayerMenuEdit(std::move(items_), std::span<const Operation>(&operation, 1));
    operations_.push_back(std::move(operation));
  }
  void Delete(std::size_t position) { Add(Operation::DeleteAt(position)); }
  void AppendSeparator(std::uint32_t id = 0) { Add(Operation::Separator(id)); }
  void AppendItem(std::uint32_t id, std::string caption, bool checked) {
    Add(Operation::Append(id, std::move(caption), checked));
  }

  // Moves the list out, so it must be the last call on a plan.
  [[nodiscard]] std::vector<Operation> Take() { return std::move(operations_); }

 private:
  std::vector<PlayerMenuItem> items_;
  std::vector<Operation> operations_;
};

// Items without an on/off state fall to the default and are appended unchecked.
bool Checked(menus::EngineItem item, const EngineMenuState& state) noexcept {
  switch (item) {
    case menus::EngineItem::AlwaysOnTop: return state.alwaysOnTop;
    case menus::EngineItem::Sound: return state.soundOn;
    case menus::EngineItem::Midi: return state.backgroundAudioOn;
    case menus::EngineItem::WindowsStartup: return state.windowsStartup;
    default: return false;
  }
}

}  // namespace

std::vector<PlayerMenuOperation> PlanPlayerMenuEdit(std::span<const PlayerMenuItem> items,
                                                    const settings::SettingsRecord& record,
                                                    const EngineMenuState& state) {
  MenuPlan plan(items);

  // Hidden items, and separators left first or doubled; a deletion keeps the position.
  const menus::HiddenItems hidden(record);
  std::size_t position = 0;
  // Each step either deletes an item or moves past it, so one step per original item reaches the
  // end. With B hidden, the menu [separator, A, separator, B, separator, C] yields deletions at 0,
  // 2 and 2 and leaves [A, separator, C].
  for (std::size_t step = 0; step < items.size() && position < plan.Items().size(); ++step) {
    // This reference dies with the deletion below, which replaces the vector; both flags are
    // therefore worked out first.
    const PlayerMenuItem& item = plan.Items()[position];
    const bool strandedSeparator = item.separator && (position == 0 || plan.Items()[position - 1].separator);
    // All submenus share one identifier, so hiding it removes each of them whatever its own id is.
    const bool hiddenItem = !item.separator && hidden.Contains(item.submenu ? menus::kSubmenuId : item.id);
    if (strandedSeparator || hiddenItem) {
      plan.Delete(position);
    } else {
      ++position;
    }
  }
  if (plan.Items().size() == 1 && plan.EndsWithSeparator()) plan.Delete(0);
  // Taken before the custom lines are appended, because a separator among them would change the
  // answer.
  const bool endedWithSeparator = plan.EndsWithSeparator();

  // Custom menu lines. A separator always stands before them, so a leading
  // empty line does not add a second one.
  const std::size_t linesStart = plan.Items().size();
  const std::vector<menus::CustomLineEntry> lines = menus::CustomLineEntries(record, menus::kSeparatorCaption);
  for (const menus::CustomLineEntry& line : lines) {
    if (line.separator) {
      plan.AppendSeparator(line.id);
    } else {
      plan.AppendItem(line.id, line.caption, false);
    }
  }
  // The lines were appended behind linesStart, so that index still names the first of them. With
  // three items and two lines, the separator goes in at 3 and the lines move to 4 and 5.
  if (!lines.empty() && !endedWithSeparator) plan.Add(Operation::InsertSeparatorAt(linesStart));

  // The engine's items whose switch is non-zero, after one separator.
  if (menus::AnyShownInPlayerMenu(record)) {
    // A separator left at the end by the menu or by the custom lines serves here too, which avoids
    // a doubled one.
    if (!plan.EndsWithSeparator()) plan.AppendSeparator();
    for (const menus::EngineItemInfo& info : menus::EngineItems()) {
      if (!menus::ShownInPlayerMenu(record, info.item)) continue;
      plan.AppendItem(static_cast<std::uint32_t>(info.playerMenuId), menus::Caption(record, info.item, state.maximised),
                      Checked(info.item, state));
    }
  }
  return plan.Take();
}

// A deletion past the end does nothing and an insertion past the end becomes an append. Captions
// and check marks are dropped, as PlayerMenuItem has no field for them.
std::vector<PlayerMenuItem> ApplyPlayerMenuEdit(std::vector<PlayerMenuItem> items,
                                                std::span<const PlayerMenuOperation> operations) {
  for (const Operation& operation : operations) {
    switch (operation.kind) {
      case Kind::Delete:
        if (operation.position < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(operation.position));
        break;
      case Kind::InsertSeparator: {
        const std::size_t at = operation.position < items.size() ? operation.position : items.size();
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), PlayerMenuItem{0, true, false});
        break;
      }
      case Kind::AppendSeparator: items.push_back(PlayerMenuItem{static_cast<std::int32_t>(operation.id), true, false}); break;
      case Kind::AppendItem: items.push_back(PlayerMenuItem{static_cast<std::int32_t>(operation.id), false, false}); break;
    }
  }
  return items;
}

}  // namespace vorlane::player
