// Window commands, movement steps and docking arithmetic with arbitrary
// numbers: the movie's argument text and variable answer, the settings'
// movement mode and parameters, window rectangles, remembered position
// values. Nothing may overflow or crash (the sanitizers watch).
// Input: 64 bytes of numbers (missing ones are 0), then the argument text, a
// zero byte, and the answer every GetVariable gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "core/window/window_commands.h"
#include "core/prefs/preferences.h"
#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"
#include "core/window/docking.h"
#include "core/window/movement.h"
#include "core/window/simulated_desktop.h"

namespace {

using namespace vorlane;

// Hands out the first 64 bytes as sixteen 32-bit numbers in input order; after that, or once a
// shorter input ends, the missing bytes read as 0. An input of six bytes gives one whole number,
// then one made of its last two bytes and two zeros.
class Numbers {
 public:
  Numbers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size < 64 ? size : 64) {}
  std::int32_t Next() {
    std::uint8_t bytes[4] = {};
    for (auto& b : bytes) b = at_ < size_ ? data_[at_++] : 0;
    std::int32_t value;
    // Copies the bytes in the machine's own order. Any bit pattern is a valid result, so negative
    // numbers and both extremes of the range can occur.
    std::memcpy(&value, bytes, 4);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A desktop held in two rectangles. SetWindowBounds stores what WindowBounds returns, so each
// window command starts from the rectangle the one before it left, however extreme.
class System final : public window::WindowSystem {
 public:
  window::ScreenRect WindowBounds() override { return bounds; }
  void SetWindowBounds(const window::ScreenRect& r) override { bounds = r; }
  void RecreateFrameImage() override {}
  void ShowWindow(bool) override {}
  bool StayOnTop() override { return false; }
  bool SetStayOnTop(bool) override { return true; }
  void PlaceInZOrder(window::ZOrderPlace, bool) override {}
  window::ScreenRect MonitorRect() override { return monitor; }
  window::ScreenRect DesktopRect() override { return monitor; }
  window::ScreenPoint MaximumWindowSize() override { return {2000, 2000}; }
  std::optional<window::ScreenRect> WorkArea() override { return monitor; }
  // Keeps the pointer on the window's top right corner, and with the left button always down, so
  // the answers follow the window as the commands move it.
  window::ScreenPoint CursorPosition() override { return {bounds.right, bounds.top}; }
  bool LeftButtonDown() override { return true; }
  bool RightButtonDown() override { return false; }
  std::vector<window::ScreenRect> VisibleTopLevelWindows() override { return {bounds, monitor}; }
  window::ScreenRect bounds;
  window::ScreenRect monitor;
};

// The length of the name decides whether a call succeeds, so failing and succeeding lookups both
// occur without spending input on the choice. A name of three characters, or an empty one, has no
// value; one of four has a value but cannot be set, since 4 % 5 is 4.
class Variables final : public commands::CommandHandlers {
 public:
  std::optional<std::string> GetVariable(std::string_view name) override {
    if (name.size() % 3 == 0) return std::nullopt;
    return answer;
  }
  bool SetVariable(std::string_view name, std::string_view) override { return name.size() % 5 != 4; }
  std::string answer;
};

// Grants each proposed rectangle unchanged, so whatever the docking arithmetic works out comes
// back to it uncorrected.
class Shell final : public window::AppBarShell {
 public:
  void New() override {}
  void Remove() override {}
  window::ScreenRect QueryPos(std::uint8_t, const window::ScreenRect& proposed) override { return proposed; }
  void SetPos(std::uint8_t, const window::ScreenRect&) override {}
  void Activate() override {}
  void WindowPosChanged() override {}
};

// Serves docking as its window host and as its preference store. PlaceWindow and Write keep what
// they are given, so later calls to WindowRect and Read see the results of earlier steps.
class Host final : public window::DockHost, public prefs::PreferenceStore {
 public:
  window::ScreenRect WorkArea() override { return work; }
  window::ScreenPoint ScreenSize() override { return {work.right, work.bottom}; }
  bool AlwaysOnTop() override { return onTop; }
  window::ScreenRect WindowRect() override { return window; }
  void PlaceWindow(const window::ScreenRect& r) override { window = r; }
  bool Destroying() override { return false; }
  std::optional<std::int32_t> Read(std::string_view name) override {
    const auto found = values.find(std::string(name));
    // A name never written gives no value, which differs from a stored 0.
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  bool Write(std::string_view name, std::int32_t value) override {
    values[std::string(name)] = value;
    return true;
  }
  window::ScreenRect work;
  window::ScreenRect window;
  bool onTop = false;
  std::map<std::string, std::int32_t> values;
};

}  // namespace

// Runs window commands, then movement, then docking in one pass. The settings record is shared by
// all three, and the command state by the last two, so the order of the blocks matters: changing
// it changes what the later ones meet, and also which input bytes feed which number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Numbers n(data, size);
  // The size is tested before 64 is added to the pointer, as a shorter input has no byte there.
  // With 64 bytes or fewer, both the arguments and the answer are empty.
  const std::string_view rest = size > 64 ? std::string_view(reinterpret_cast<const char*>(data) + 64, size - 64)
                                          : std::string_view();
  const std::size_t zero = rest.find('\0');
  const std::string_view arguments = rest.substr(0, zero);
  // The case without a zero byte needs its own branch: npos + 1 wraps to 0, and the whole argument
  // text would be taken as the answer too. For "10,20" followed by a zero and "7", the arguments
  // are "10,20" and the answer is "7".
  const std::string_view answer = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);

  settings::SettingsRecord record;
  prefs::Preferences preferences;
  System system;
  // A braced list is evaluated left to right, so these four numbers are taken in input order with
  // every compiler. They are not limited, so the edges may be reversed or so far apart that their
  // difference does not fit 32 bits.
  system.bounds = {n.Next(), n.Next(), n.Next(), n.Next()};
  // The masks keep the monitor between 1024 and 5119 wide and 768 and 4863 high, so it is never
  // empty or reversed.
  system.monitor = {0, 0, 1024 + (n.Next() & 0xFFF), 768 + (n.Next() & 0xFFF)};
  Variables variables;
  variables.answer = std::string(answer);
  window::WindowCommands windows(system, variables, record, preferences);
  using Command = void (window::WindowCommands::*)(std::string_view);
  // The commands share one signature, so each gets the same argument text in this fixed order,
  // whether or not the text suits it.
  for (Command command :
       {&window::WindowCommands::SetRect, &window::WindowCommands::SetSize, &window::WindowCommands::SetPosition,
        &window::WindowCommands::Align, &window::WindowCommands::StayOnTop,
        &window::WindowCommands::SetPlayerBehavior, &window::WindowCommands::ClickToMove,
        &window::WindowCommands::GetRect, &window::WindowCommands::GetSize,
        &window::WindowCommands::GetPlayerRectangle, &window::WindowCommands::GetNrWindows,
        &window::WindowCommands::GetWindowRectangle, &window::WindowCommands::GetMouseButtons})
    (windows.*command)(arguments);

  // Movement: any mode and parameters, from any window position.
  const window::ScreenRect own{n.Next() % 5000, n.Next() % 5000, 0, 0};
  // The remainder keeps its sign, so the corner lies between -4999 and 4999, and the masks add a
  // width and height of 0 to 1023. The sums here therefore cannot overflow, but an empty window is
  // possible.
  window::testing_support::SimulatedDesktop desktop(
      {own.left, own.top, own.left + (n.Next() & 0x3FF), own.top + (n.Next() & 0x3FF)});
  desktop.AddBehind({2, {n.Next() % 2000, n.Next() % 2000, n.Next() % 4000, n.Next() % 4000}});
  // The signed remainder gives modes from -6 to 6, so negative values reach the movement code as
  // well.
  record.SetInt32(settings::kMovementMode, n.Next() % 7);
  record.SetInt32(settings::kFollowMouseSpeed, n.Next());
  record.SetInt32(settings::kOnTopBounceFactor, n.Next());
  desktop.pointer = {n.Next(), n.Next()};
  window::MovementBehaviour movement;
  movement.SetBounceSteps(n.Next());
  movement.SetThrowVelocity(n.Next() / 3.0, n.Next() * 1e300);
  commands::CommandState state;
  state.moveXVariable = "x";
  // The behaviour, state and desktop live through all forty steps, so whatever one step leaves in
  // them is where the next begins. The one desktop fills both of the last two parameters.
  for (int i = 0; i < 40; ++i) movement.Step(record, state, false, desktop, desktop);

  // Docking: any thickness, work area, window and remembered values.
  record.SetInt32(settings::kDockLeft, 1);
  record.SetInt32(settings::kDockTop, n.Next() & 1);
  record.SetInt32(settings::kDockRight, 1);
  record.SetInt32(settings::kDockBarThickness, n.Next());
  Shell shell;
  Host host;
  host.work = {n.Next() % 100, n.Next() % 100, 800 + n.Next() % 1000, 600 + n.Next() % 1000};
  // Docking starts from the rectangle that the window commands left behind, not from the one read
  // from the input.
  host.window = system.bounds;
  host.onTop = size % 2 == 0;
  window::Docking docking(shell, host, record);
  docking.Initialise();
  // The cast comes before the remainder so that the result is 0 to 5. A signed remainder could be
  // -1, which would turn into 255 in the byte.
  docking.requestedEdge = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n.Next()) % 6);
  (void)docking.EdgeFromPosition(system.bounds);
  window::ScreenRect sizing = system.bounds;
  docking.SetDockEdge(docking.EdgeFromPosition(system.bounds), state, desktop);
  (void)docking.ClampSizing(sizing, static_cast<std::uint32_t>(n.Next()) % 10);
  docking.FinishDrag(state, desktop);
  // These names are filled only after the docking steps and before LoadPosition, so a lookup of
  // any of them finds a value. SavePosition then writes into the same map.
  for (const char* name : {"FormLeft", "FormTop", "FormWidth", "FormHeight", "FormEdge", "Float_FormLeft",
                           "Float_FormTop", "Float_FormRight", "Float_FormBottom"})
    host.values[name] = n.Next();
  (void)docking.LoadPosition(host, system.monitor, {2000, 2000});
  docking.SavePosition(host);
  return 0;
}
