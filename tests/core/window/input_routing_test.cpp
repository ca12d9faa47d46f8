#include "core/window/input_routing.h"

#include <gtest/gtest.h>

namespace vorlane::window {
namespace {

constexpr std::uint32_t kAltBit = 1u << 29;
constexpr std::uint32_t kBit25 = 1u << 25;

TEST(TranslateSystemKey, PlainSystemKeysBecomeOrdinaryKeys) {
  struct Case {
    std::uint32_t message, lParam;
    bool alt;
    TranslatedKey expected;
  } cases[] = {
      {0x104, 0x00440001, false, {0x100, 0x00440001}},            // F10 alone: WM_KEYDOWN
      {0x105, 0xC0440001 | kAltBit, false, {0x101, 0xC0440001}},  // bit 29 cleared
      {0x106, 0, false, {0x102, 0}},
      {0x107, 0, false, {0x103, 0}},
      {0x104, 0x00440001, true, {0x104, 0x00440001 | kAltBit}},  // with Alt: stays, bit 29 set
      {0x104, kBit25, false, {0x104, kBit25}},                   // bit 25 set: untouched
      {0x100, 0, false, {0x100, 0}},                             // not a system key
      {0x108, 0, false, {0x108, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslateSystemKey(c.message, c.lParam, c.alt), c.expected) << std::hex << c.message;
}

TEST(AnswerEngineQuery, SignatureCornersAndMinusOne) {
  const ClientCorners client{10, 20, 410, 320};
  struct Case {
    std::uint32_t wParam, lParam;
    std::int32_t expected;
  } cases[] = {
      {0, 0, 0x454C5256},  {0, 12345, 0x454C5256}, {1, 0, 10},   {1, 2, 20}, {1, 1, 410},
      {1, 3, 320},         {1, 0x100, 10},          {1, 4, -1},   {1, 5, -1}, {1, 0xFE, -1},
      {2, 0, -1},          {0xFFFFFFFF, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnswerEngineQuery(c.wParam, c.lParam, client), c.expected) << c.wParam << "/" << c.lParam;
  // The signature is the four bytes "VRLE", first byte lowest.
  const char bytes[] = {'V', 'R', 'L', 'E'};
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  EXPECT_EQ(static_cast<std::int32_t>(value), kEngineQuerySignature);
}

PlayerRouteInput Base(std::uint32_t message) {
  PlayerRouteInput in;
  in.message = message;
  in.hasWindowless = true;
  in.rightClickMenu = true;
  in.mouseInteraction = true;
  in.keyboardInteraction = true;
  return in;
}

TEST(RouteToPlayer, InteractionSwitchesAndSpecialMessages) {
  struct Case {
    const char* what;
    PlayerRouteInput in;
    PlayerRoute expected;
  } cases[] = {
      {"left press", Base(0x201), PlayerRoute::Windowless},
      {"mouse move", Base(0x200), PlayerRoute::Windowless},
      {"wheel", Base(0x20A), PlayerRoute::Windowless},
      {"key down", Base(0x100), PlayerRoute::Windowless},
      {"syscommand", Base(0x112), PlayerRoute::FormOldProc},
      {"move", Base(0x003), PlayerRoute::FormOldProc},
      {"hit test", Base(0x084), PlayerRoute::FormOldProc},
      {"paint-less message", Base(0x0F), PlayerRoute::Windowless},
  };
  for (const auto& c : cases) EXPECT_EQ(RouteToPlayer(c.in).route, c.expected) << c.what;

  auto mouseOff = Base(0x201);
  mouseOff.mouseInteraction = false;
  EXPECT_EQ(RouteToPlayer(mouseOff).route, PlayerRoute::Abandon);
  mouseOff.message = 0x200;
  EXPECT_EQ(RouteToPlayer(mouseOff).route, PlayerRoute::Abandon);
  mouseOff.message = 0x100;  // keys are not mouse messages
  EXPECT_EQ(RouteToPlayer(mouseOff).route, PlayerRoute::Windowless);

  for (std::uint32_t key = 0x100; key <= 0x109; ++key) {
    auto keysOff = Base(key);
    keysOff.keyboardInteraction = false;
    EXPECT_EQ(RouteToPlayer(keysOff).route, PlayerRoute::ResultOne) << std::hex << key;
  }

  // Without the windowless object everything stays with the form, even with mouse off.
  auto noPlayer = Base(0x201);
  noPlayer.hasWindowless = false;
  noPlayer.mouseInteraction = false;
  EXPECT_EQ(RouteToPlayer(noPlayer).route, PlayerRoute::FormOldProc);

  auto timer = Base(0x113);
  timer.engineTimer = true;
  EXPECT_EQ(RouteToPlayer(timer).route, PlayerRoute::FormOldProc);
  timer.engineTimer = false;
  EXPECT_EQ(RouteToPlayer(timer).route, PlayerRoute::Windowless);

  for (std::uint32_t button : {0x204u, 0x205u}) {
    auto right = Base(button);
    right.rightClickMenu = false;
    EXPECT_EQ(RouteToPlayer(right).route, PlayerRoute::FormOldProc);
    right.rightClickMenu = true;
    EXPECT_EQ(RouteToPlayer(right).route, PlayerRoute::Windowless);
  }
}

TEST(RouteToPlayer, CursorMessages) {
  auto cursor = Base(0x020);
  cursor.lParam = 1;  // HTCLIENT
  EXPECT_EQ(RouteToPlayer(cursor).route, PlayerRoute::Windowless);
  cursor.lParam = 0x02000002;  // HTCAPTION
  EXPECT_EQ(RouteToPlayer(cursor).route, PlayerRoute::FormOldProc);
  cursor.lParam = 0x02000001;  // client, mouse message in the high word
  EXPECT_EQ(RouteToPlayer(cursor).route, PlayerRoute::Windowless);
  cursor.customCursor = true;
  EXPECT_EQ(RouteToPlayer(cursor).route, PlayerRoute::FormOldProc);
}

TEST(RouteToPlayer, FlagsForPressesAndMousePoints) {
  const auto left = RouteToPlayer(Base(0x201));
  EXPECT_TRUE(left.focusForm);
  EXPECT_TRUE(left.mouse);
  EXPECT_FALSE(left.setPlayerMenu);
  const auto right = RouteToPlayer(Base(0x204));
  EXPECT_TRUE(right.setPlayerMenu);
  EXPECT_FALSE(right.focusForm);
  EXPECT_FALSE(RouteToPlayer(Base(0x100)).mouse);
}

TEST(RouteToPlayer, EditShortcutsBecomePlayerCommands) {
  struct Case {
    std::uint32_t character, command;
  } cases[] = {{22, 0xE125}, {24, 0xE123}, {3, 0xE122}, {1, 0xE12A}};
  for (const auto& c : cases) {
    auto in = Base(0x102);
    in.wParam = c.character;
    in.lParam = 0x2F0001;
    const auto d = RouteToPlayer(in);
    EXPECT_EQ(d.route, PlayerRoute::Windowless);
    EXPECT_EQ(d.message, 0x111u);
    EXPECT_EQ(d.wParam, c.command);
    EXPECT_EQ(d.lParam, 0u);
  }
  auto plain = Base(0x102);
  plain.wParam = 'v';
  const auto d = RouteToPlayer(plain);
  EXPECT_EQ(d.message, 0x102u);
  EXPECT_EQ(d.wParam, static_cast<std::uint32_t>('v'));
  // Keyboard off wins over the shortcut.
  auto off = Base(0x102);
  off.wParam = 22;
  off.keyboardInteraction = false;
  EXPECT_EQ(RouteToPlayer(off).route, PlayerRoute::ResultOne);
  // A Ctrl+V key press (not a character) stays a key press.
  auto key = Base(0x100);
  key.wParam = 22;
  EXPECT_EQ(RouteToPlayer(key).message, 0x100u);
}

}  // namespace
}  // namespace vorlane::window
