#include "core/menus/menu_builder.h"

#include <array>

#include "core/menus/menu_data.h"

namespace vorlane::menus {

namespace {

struct PlayerItem {
  std::uint32_t id;       // 0 for the quality submenu
  std::int32_t hiddenBy;  // identifier on the hidden-items list
  std::string_view caption;
  int group;
};

constexpr std::array<PlayerItem, 9> kPlayerItems{{
    {kIdZoomIn, 20042, "Zoom In", 1},
    {kIdZoomOut, 20030, "Zoom Out", 1},
    {kIdHundredPercent, 20046, "100%", 1},
    {0, kSubmenuId, "Quality", 2},
    {kIdPlay, 20039, "Play", 3},
    {kIdLoop, 20043, "Loop", 3},
    {kIdRewind, 20025, "Rewind", 4},
    {kIdForward, 20040, "Forward", 4},
    {kIdBack, 20041, "Back", 4},
}};

struct QualityItem {
  std::uint32_t id;
  std::string_view caption;
};
constexpr std::array<QualityItem, 3> kQualityItems{{
    {kIdQualityLow, "Low"},
    {kIdQualityMedium, "Medium"},
    {kIdQualityHigh, "High"},
}};

MenuEntry Separator() { return MenuEntry{0, std::string(kSeparatorCaption), kSeparator, {}}; }

MenuEntry Item(std::uint32_t id, std::string caption, bool checked = false, bool enabled = true) {
  std::uint32_t flags = 0;
  if (checked) flags |= kChecked;
  if (!enabled) flags |= kDisabled;
  return MenuEntry{id, std::move(caption), flags, {}};
}

// The section the last additions came from; the engine section is preceded
// by one separator at most.
enum class Section { None, Player, Runtime, Lines, Engine };

void AddPlayerSection(const MainMenuInput& input, std::vector<MenuEntry>& entries, Section& section) {
  const HiddenItems hidden(input.record);
  int lastGroup = 0;
  for (const PlayerItem& item : kPlayerItems) {
    if (hidden.Contains(item.hiddenBy)) continue;
    if (lastGroup != 0 && lastGroup < item.group) entries.push_back(Separator());
    lastGroup = item.group;
    switch (item.id) {
      case 0: {
        MenuEntry quality{0, std::string(item.caption), kSubmenu, {}};
        for (const QualityItem& level : kQualityItems)
          quality.children.push_back(Item(level.id, std::string(level.caption), input.player.quality == level.caption));
        entries.push_back(std::move(quality));
        break;
      }
      case kIdZoomOut: entries.push_back(Item(item.id, std::string(item.caption), false, input.player.zoom.depth > 0)); break;
      case kIdHundredPercent:
        entries.push_back(Item(item.id, std::string(item.caption), input.player.zoom.hundredPercent));
        break;
      case kIdLoop: entries.push_back(Item(item.id, std::string(item.caption), input.player.loop)); break;
      default: entries.push_back(Item(item.id, std::string(item.caption))); break;
    }
    section = Section::Player;
  }
}

void AddRuntimeItems(const MainMenuInput& input, std::vector<MenuEntry>& entries, Section& section) {
  if (input.runtimeItems.empty()) return;
  if (section == Section::Player) entries.push_back(Separator());
  const std::size_t shown = std::min(input.runtimeItems.size(), kMaxRuntimeItemsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const commands::CustomItem& item = input.runtimeItems[i];
    if (item.caption == kSeparatorCaption)
      entries.push_back(Separator());
    else
      entries.push_back(Item(kRuntimeItemIdBase + static_cast<std::uint32_t>(i), item.caption, item.checked));
  }
  section = Section::Runtime;
}

void AddCustomLines(const MainMenuInput& input, std::vector<MenuEntry>& entries, Section& section) {
  const std::vector<std::string> lines = CustomMenuLines(input.record);
  if (lines.empty()) return;
  std::string_view previous;
  if ((section == Section::Player || section == Section::Runtime) && !entries.empty()) {
    entries.push_back(Separator());
    previous = kSeparatorCaption;
  }
  for (CustomLineEntry& line : CustomLineEntries(lines, previous)) {
    entries.push_back(line.separator ? Separator() : Item(line.id, std::move(line.caption)));
    section = Section::Lines;
  }
}

void AddEngineSection(const MainMenuInput& input, std::vector<MenuEntry>& entries, Section& section) {
  const prefs::Preferences& prefs = input.prefs;
  for (const EngineItemInfo& info : EngineItems()) {
    if (!ShownInMainMenu(input.record, info.item)) continue;
    if (section != Section::None && section != Section::Engine && !entries.empty()) entries.push_back(Separator());
    section = Section::Engine;
    std::string caption = Caption(input.record, info.item, input.maximised);
    switch (info.item) {
      case EngineItem::Setup:
        entries.push_back(Item(info.engineCode, std::move(caption), false, !input.setupDialogVisible));
        break;
      case EngineItem::AlwaysOnTop: entries.push_back(Item(info.engineCode, std::move(caption), prefs.AlwaysOnTop == 1)); break;
      case EngineItem::Sound: entries.push_back(Item(info.engineCode, std::move(caption), prefs.Mute == 0)); break;
      case EngineItem::Midi: entries.push_back(Item(info.engineCode, std::move(caption), prefs.AudioMute == 0)); break;
      case EngineItem::WindowsStartup:
        entries.push_back(Item(info.engineCode, std::move(caption), prefs.WindowsStartup == 1));
        break;
      default: entries.push_back(Item(info.engineCode, std::move(caption))); break;
    }
  }
}

void Describe(std::span<const MenuEntry> entries, int depth, std::string& out) {
  for (const MenuEntry& entry : entries) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (entry.Is(kSeparator)) {
      out += "-\n";
      continue;
    }
    out += std::to_string(entry.id);
    out += ' ';
    for (unsigned char c : entry.caption) {
      if (c == '\t') {
        out += "\\t";
      } else if (c < 32 || c == '\\') {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += c == '\\' ? std::string("\\\\") : std::string{'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      } else {
        out += static_cast<char>(c);
      }
    }
    if (entry.Is(kSubmenu)) out += " [submenu]";
    if (entry.Is(kChecked)) out += " [checked]";
    if (entry.Is(kDisabled)) out += " [disabled]";
    out += '\n';
    Describe(entry.children, depth + 1, out);
  }
}

}  // namespace

std::string_view ShownCaption(std::string_view caption) noexcept { return caption.substr(0, kMaxCaptionShown); }

void ZoomState::ZoomIn() noexcept {
  hundredPercent = false;
  if (depth < INT32_MAX) ++depth;
}

void ZoomState::ZoomOut() noexcept {
  hundredPercent = false;
  if (depth > INT32_MIN) --depth;
}

void ZoomState::Reset() noexcept {
  hundredPercent = true;
  depth = 0;
}

MainMenuPlan BuildMainMenu(const MainMenuInput& input) {
  MainMenuPlan plan;
  if (input.menuKey != 0 && input.menuVariable.empty()) {
    plan.sendKeyInstead = true;
    return plan;
  }
  Section section = Section::None;
  if (input.prefs.DisplayRight == 1) AddPlayerSection(input, plan.entries, section);
  AddRuntimeItems(input, plan.entries, section);
  AddCustomLines(input, plan.entries, section);
  AddEngineSection(input, plan.entries, section);
  return plan;
}

std::vector<MenuEntry> BuildTrayMenu(const TrayMenuInput& input) {
  const settings::SettingsRecord& record = input.record;
  const prefs::Preferences& prefs = input.prefs;
  std::vector<MenuEntry> entries;
  auto add = [&](EngineItem item, std::int32_t code, bool checked = false, bool maximised = false) {
    entries.push_back(Item(static_cast<std::uint32_t>(code), Caption(record, item, maximised), checked));
  };
  if (ShownInMainMenu(record, EngineItem::Setup)) add(EngineItem::Setup, kCodeSetup);
  if (ShownInMainMenu(record, EngineItem::AlwaysOnTop)) add(EngineItem::AlwaysOnTop, kCodeAlwaysOnTop, prefs.AlwaysOnTop == 1);
  if (ShownInMainMenu(record, EngineItem::Sound)) add(EngineItem::Sound, kCodeSound, prefs.Mute == 0);
  if (ShownInMainMenu(record, EngineItem::Midi)) add(EngineItem::Midi, kCodeMidi, prefs.AudioMute == 0);
  if (ShownInMainMenu(record, EngineItem::WindowsStartup))
    add(EngineItem::WindowsStartup, kCodeWindowsStartup, prefs.WindowsStartup == 1);
  if (input.windowVisible) {
    add(EngineItem::Minimize, kCodeMinimize);
    if (VisibilitySwitch(record, EngineItem::MaximizeRestore) != 0) {
      if (input.maximised)
        add(EngineItem::MaximizeRestore, kCodeRestore, false, true);
      else
        add(EngineItem::MaximizeRestore, kCodeMaximize);
    }
  } else {
    add(EngineItem::MaximizeRestore, kCodeRestore, false, true);
  }
  add(EngineItem::Close, kCodeClose);
  return entries;
}

const MenuEntry* FindEntry(std::span<const MenuEntry> entries, std::uint32_t id) noexcept {
  if (id == 0) return nullptr;
  for (const MenuEntry& entry : entries) {
    if (!entry.Is(kSeparator) && entry.id == id) return &entry;
    if (const MenuEntry* inner = FindEntry(entry.children, id)) return inner;
  }
  return nullptr;
}

ChoiceKind ClassifyChoice(std::uint32_t id) noexcept {
  switch (id) {
    case kIdZoomIn: return ChoiceKind::ZoomIn;
    case kIdZoomOut: return ChoiceKind::ZoomOut;
    case kIdHundredPercent: return ChoiceKind::HundredPercent;
    case kIdQualityLow: return ChoiceKind::QualityLow;
    case kIdQualityMedium: return ChoiceKind::QualityMedium;
    case kIdQualityHigh: return ChoiceKind::QualityHigh;
    case kIdPlay: return ChoiceKind::Play;
    case kIdLoop: return ChoiceKind::Loop;
    case kIdRewind: return ChoiceKind::Rewind;
    case kIdForward: return ChoiceKind::Forward;
    case kIdBack: return ChoiceKind::Back;
    default: break;
  }
  if (id >= 135 && id <= 144 && id != 139) return ChoiceKind::EngineCommand;
  if (id >= kCustomLineIdBase && id < kRuntimeItemIdBase + kMaxRuntimeItemsShown) return ChoiceKind::Notification;
  return ChoiceKind::None;
}

std::string DescribeMenu(std::span<const MenuEntry> entries) {
  std::string out;
  Describe(entries, 0, out);
  return out;
}

}  // namespace vorlane::menus
