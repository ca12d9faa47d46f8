#include "core/desktop/joystick.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/settings/offsets.h"

namespace vorlane::desktop {
namespace {

constexpr std::uint32_t kLeft = 0;
constexpr std::uint32_t kRight = 65535;
constexpr std::uint32_t kUp = 0;
constexpr std::uint32_t kDown = 65535;
constexpr std::uint32_t kCentre = kAxisCentre;
constexpr std::uint32_t kHalfRight = kAxisCentre + 16000;  // partly deflected

// Simulated sticks: readings queued per joystick, input recorded as text.
class FakeHost final : public JoystickHost {
 public:
  std::array<std::deque<JoystickReading>, 2> readings;
  std::array<bool, 2> connected{true, true};
  std::vector<int> reads;
  std::vector<std::string> events;
  ScreenRect control{100, 50, 401, 301};
  ScreenPoint cursor{300, 200};

  void Queue(int index, std::uint32_t x, std::uint32_t y, std::uint32_t buttons = 0) {
    readings[static_cast<std::size_t>(index)].push_back({x, y, buttons});
  }
  void Read(int index, JoystickReading& reading) override {
    reads.push_back(index);
    auto& queue = readings[static_cast<std::size_t>(index)];
    if (!connected[static_cast<std::size_t>(index)] || queue.empty()) return;
    reading = queue.front();
    queue.pop_front();
  }
  void PostKey(std::uint8_t key, bool down) override {
    events.push_back(std::string(down ? "press " : "release ") + static_cast<char>(key));
  }
  void LeftButton(bool down) override { events.push_back(down ? "left down" : "left up"); }
  ScreenRect ControlRect() override { return control; }
  ScreenPoint CursorPos() override { return cursor; }
  void SetCursorPos(ScreenPoint point) override {
    cursor = point;
    events.push_back("cursor " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
};

JoystickKeys Keys() {
  JoystickKeys keys;
  keys.directions[0] = {'U', 'D', 'L', 'R'};
  keys.directions[1] = {'8', '2', '4', '6'};
  keys.buttons[0] = {'1', '2', '3', '4'};
  keys.buttons[1] = {'a', 'b', 'c', 'd'};
  return keys;
}

using Events = std::vector<std::string>;

// The key table of mode 3 as the record holds it: up, down, left, right of
// each stick (49056, 49060), then, past ten reserved bytes, buttons 1 to 4
// of each (49074, 49078).
TEST(Joystick, KeyTableFromTheRecord) {
  settings::SettingsRecord record;
  for (std::uint32_t offset = settings::kJoystick1DirectionKeys; offset < settings::kJoystick1Disabled; ++offset)
    record.SetByte(offset, static_cast<std::uint8_t>(offset - 49000));
  const JoystickKeys keys = JoystickKeysFrom(record);
  using Four = std::array<std::uint8_t, 4>;
  EXPECT_EQ(keys.directions[0], (Four{56, 57, 58, 59}));
  EXPECT_EQ(keys.directions[1], (Four{60, 61, 62, 63}));
  EXPECT_EQ(keys.buttons[0], (Four{74, 75, 76, 77}));
  EXPECT_EQ(keys.buttons[1], (Four{78, 79, 80, 81}));
  EXPECT_EQ(JoystickKeysFrom(settings::SettingsRecord()).directions[0], (Four{0, 0, 0, 0}));
}

TEST(Joystick, AxisNormalisationHasADeadZoneAndReachesBothEnds) {
  struct Case {
    std::uint32_t value;
    double expected;
  } cases[] = {
      {0, -1.0}, {14684, -0.5}, {29367, 29367.0 / 29368 - 1}, {29368, 0.0}, {kCentre, 0.0},
      {36168, 0.0}, {36169, 1.0 / 29367}, {65535, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NormaliseAxis(c.value), c.expected) << c.value;
}

TEST(Joystick, PartialDeflectionWindow) {
  struct Case {
    std::uint32_t value;
    bool partly;
  } cases[] = {
      {kCentre, false}, {kCentre + 5400, false}, {kCentre + 5401, true}, {kCentre - 5401, true},
      {kCentre + 31999, true}, {kCentre + 32000, false}, {kCentre - 31999, true}, {0, false}, {65535, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PartlyDeflected(c.value), c.partly) << c.value;
}

TEST(Joystick, ModesFromTheSettingsValue) {
  EXPECT_EQ(JoystickModeOf(-1), JoystickMode::Off);
  EXPECT_EQ(JoystickModeOf(0), JoystickMode::Off);
  EXPECT_EQ(JoystickModeOf(1), JoystickMode::MouseAbsolute);
  EXPECT_EQ(JoystickModeOf(2), JoystickMode::MouseRelative);
  EXPECT_EQ(JoystickModeOf(3), JoystickMode::Keys);
  EXPECT_EQ(JoystickModeOf(4), JoystickMode::Off);
}

// A stick that reports only the centre or its extremes is ignored until it
// has once been seen partly deflected; from then on full swings count.
TEST(Joystick, ExtremesAreIgnoredUntilTheStickWasOncePartlyDeflected) {
  FakeHost host;
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::Keys, Keys());
  const std::array<bool, 2> onlyFirst{false, true};
  host.Queue(0, kRight, kCentre);
  host.Queue(0, kLeft, kDown);
  poll.Tick(host, onlyFirst);
  poll.Tick(host, onlyFirst);
  EXPECT_EQ(host.events, Events{});
  host.Queue(0, kHalfRight, kCentre);
  host.Queue(0, kLeft, kCentre);
  poll.Tick(host, onlyFirst);
  poll.Tick(host, onlyFirst);
  EXPECT_EQ(host.events, (Events{"press R", "release R", "press L"}));
}

TEST(Joystick, KeysModeReleasesTheOldDirectionBeforePressingTheNew) {
  FakeHost host;
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::Keys, Keys());
  const std::array<bool, 2> onlyFirst{false, true};
  for (auto [x, y] : {std::pair{kHalfRight, kCentre}, {kLeft, kCentre}, {kRight, kCentre}, {kRight, kCentre},
                      {kCentre, kCentre}, {kCentre, kUp}, {kCentre, kDown}, {kCentre, kCentre}, {kCentre, kCentre}})
    host.Queue(0, x, y);
  for (int i = 0; i < 9; ++i) poll.Tick(host, onlyFirst);
  EXPECT_EQ(host.events, (Events{"press R",                 // partly right
                                 "release R", "press L",    // full left
                                 "release L", "press R",    // full left to full right in one reading
                                 "press R",                 // held: pressed again on every reading
                                 "release R",               // back in the centre zone
                                 "press U", "release U", "press D", "release D"}));
  EXPECT_EQ(host.reads, std::vector<int>(9, 0));
}

TEST(Joystick, KeysModeButtonsPressAndReleaseOncePerChange) {
  FakeHost host;
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::Keys, Keys());
  const std::array<bool, 2> onlySecond{true, false};
  for (std::uint32_t buttons : {0b0001u, 0b0001u, 0b1010u, 0u}) host.Queue(1, kCentre, kCentre, buttons);
  for (int i = 0; i < 4; ++i) poll.Tick(host, onlySecond);
  EXPECT_EQ(host.events, (Events{"press a", "release a", "press b", "press d", "release b", "release d"}));
  EXPECT_EQ(host.reads, std::vector<int>(4, 1));
}

TEST(Joystick, KeysModeAlternatesBetweenTwoSticks) {
  FakeHost host;
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::Keys, Keys());
  host.Queue(1, kHalfRight, kCentre);
  host.Queue(0, kCentre, kCentre, 1);
  host.Queue(1, kCentre, kCentre);
  poll.Tick(host, {false, false});
  poll.Tick(host, {false, false});
  poll.Tick(host, {false, false});
  EXPECT_EQ(host.reads, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(host.events, (Events{"press 6", "press 1", "release 6"}));
}

TEST(Joystick, DisabledSticksAreNotRead) {
  struct Case {
    JoystickMode mode;
    std::array<bool, 2> disabled;
    std::vector<int> reads;
  } cases[] = {
      {JoystickMode::Keys, {true, true}, {}},
      {JoystickMode::Keys, {true, false}, {1, 1, 1}},
      {JoystickMode::Keys, {false, true}, {0, 0, 0}},
      {JoystickMode::MouseAbsolute, {true, false}, {}},
      {JoystickMode::MouseRelative, {false, true}, {0, 0, 0}},
      {JoystickMode::MouseAbsolute, {false, false}, {0, 0, 0}},
      {JoystickMode::Off, {false, false}, {}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    JoystickPoll poll;
    poll.SetHandler(c.mode, Keys());
    for (int i = 0; i < 3; ++i) poll.Tick(host, c.disabled);
    EXPECT_EQ(host.reads, c.reads) << static_cast<int>(c.mode) << c.disabled[0] << c.disabled[1];
  }
}

TEST(Joystick, AStickThatCannotBeReadGivesNoInput) {
  for (JoystickMode mode : {JoystickMode::MouseAbsolute, JoystickMode::MouseRelative, JoystickMode::Keys}) {
    FakeHost host;
    host.connected = {false, false};
    JoystickPoll poll;
    poll.SetHandler(mode, Keys());
    for (int i = 0; i < 5; ++i) poll.Tick(host, {false, false});
    EXPECT_FALSE(host.reads.empty());
    EXPECT_EQ(host.events, Events{}) << static_cast<int>(mode);
  }
}

TEST(Joystick, AbsoluteMouseModePlacesTheCursorOverTheControl) {
  FakeHost host;  // control 401 x 301 at (100, 50)
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::MouseAbsolute, Keys());
  const std::array<bool, 2> enabled{false, false};
  host.Queue(0, kHalfRight, kCentre);                 // x = (48768 - 36168) / 29367
  host.Queue(0, kHalfRight + 100, kCentre);           // less than 0.01 away: not moved
  host.Queue(0, kLeft, kUp, 0b0001);                  // corner, left button down
  host.Queue(0, kRight, kDown, 0b1110);               // other corner, buttons 2 to 4
  host.Queue(0, kRight, kDown, 0);
  for (int i = 0; i < 5; ++i) poll.Tick(host, enabled);
  const double x = (kHalfRight - 36168.0) / 29367.0;
  const int expectedX = 100 + static_cast<int>(std::nearbyint(400 * (x + 1) / 2));
  EXPECT_EQ(host.events, (Events{"cursor " + std::to_string(expectedX) + ",200", "left down", "cursor 100,50",
                                 "left up", "press  ", "press A", "press S", "cursor 500,350", "release  ",
                                 "release A", "release S"}));
}

TEST(Joystick, AbsoluteMouseModeRoundsHalvesToEven) {
  FakeHost host;
  host.control = {0, 0, 6, 6};  // (w - 1) * (x + 1) / 2 = 2.5 * (x + 1)
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::MouseAbsolute, Keys());
  host.Queue(0, kHalfRight, kCentre);  // makes the stick count as moved once
  host.Queue(0, kCentre, kCentre);     // x = 0: 2.5 rounds to 2, not 3
  for (int i = 0; i < 2; ++i) poll.Tick(host, {false, false});
  EXPECT_EQ(host.events, (Events{"cursor 4,2", "cursor 2,2"}));
}

TEST(Joystick, RelativeMouseModeStepsAndStaysInsideTheControl) {
  FakeHost host;  // control x 100..500, y 50..350; cursor at (300, 200)
  JoystickPoll poll;
  poll.SetHandler(JoystickMode::MouseRelative, Keys());
  host.Queue(0, kHalfRight, kCentre);  // x = 0.429...: +21
  host.Queue(0, kRight, kDown);        // +50, +50
  host.Queue(0, kRight, kDown);        // not moved: no step
  host.Queue(0, kLeft, kUp);           // -50, -50
  for (int i = 0; i < 4; ++i) poll.Tick(host, {false, false});
  EXPECT_EQ(host.events, (Events{"cursor 321,200", "cursor 371,250", "cursor 321,200"}));

  host.events.clear();
  host.cursor = {490, 60};
  host.Queue(0, kHalfRight, kCentre);
  host.Queue(0, kRight, kUp);
  for (int i = 0; i < 2; ++i) poll.Tick(host, {false, false});
  EXPECT_EQ(host.events, (Events{"cursor 500,60", "cursor 500,50"}));
}

}  // namespace
}  // namespace vorlane::desktop
