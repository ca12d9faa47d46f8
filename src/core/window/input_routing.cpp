#include "core/window/input_routing.h"

namespace vorlane::window {

namespace {
constexpr std::uint32_t kExtendedKeyAltBit = 1u << 25;
constexpr std::uint32_t kContextCodeBit = 1u << 29;
}  // namespace

TranslatedKey TranslateSystemKey(std::uint32_t message, std::uint32_t lParam, bool altDown) noexcept {
  const bool systemKey = message >= msg::kSysKeyDown && message <= msg::kSysDeadChar;
  if (!systemKey || (lParam & kExtendedKeyAltBit) != 0) return {message, lParam};
  if (altDown) return {message, lParam | kContextCodeBit};
  return {message - 4, lParam & ~kContextCodeBit};
}

std::int32_t AnswerEngineQuery(std::uint32_t wParam, std::uint32_t lParam, const ClientCorners& client) noexcept {
  if (wParam == 0) return kEngineQuerySignature;
  if (wParam == 1) {
    const bool bottomRight = (lParam & 1u) != 0;
    switch (lParam & 0xFEu) {
      case 0: return bottomRight ? client.right : client.left;
      case 2: return bottomRight ? client.bottom : client.top;
      default: break;
    }
  }
  return -1;
}

std::optional<std::uint32_t> EditCommandForChar(std::uint32_t character) noexcept {
  switch (character) {
    case 22: return 0xE125u;  // Ctrl+V: paste
    case 24: return 0xE123u;  // Ctrl+X: cut
    case 3: return 0xE122u;   // Ctrl+C: copy
    case 1: return 0xE12Au;   // Ctrl+A: select all
    default: return std::nullopt;
  }
}

bool IsMouseMessage(std::uint32_t message) noexcept {
  return message >= msg::kMouseFirst && message <= msg::kMouseWheel;
}

bool IsKeyMessage(std::uint32_t message) noexcept {
  return message >= msg::kKeyFirst && message <= msg::kKeyLast;
}

PlayerRouteDecision RouteToPlayer(const PlayerRouteInput& in) noexcept {
  PlayerRouteDecision d;
  d.message = in.message;
  d.wParam = in.wParam;
  d.lParam = in.lParam;

  const bool rightButton = in.message == msg::kRButtonDown || in.message == msg::kRButtonUp;
  if ((in.message == msg::kTimer && in.engineTimer) || (rightButton && !in.rightClickMenu)) return d;

  const bool cursorForForm =
      in.message == msg::kSetCursor && (in.customCursor || (in.lParam & 0xFFFFu) != msg::kHtClient);
  if (!in.hasWindowless || in.message == msg::kNcHitTest || cursorForForm) return d;

  if (IsMouseMessage(in.message)) {
    if (!in.mouseInteraction) {
      d.route = PlayerRoute::Abandon;
      return d;
    }
    d.mouse = true;
  }
  d.setPlayerMenu = in.message == msg::kRButtonDown;
  d.focusForm = in.message == msg::kLButtonDown;

  if (!in.keyboardInteraction && IsKeyMessage(in.message)) {
    d.route = PlayerRoute::ResultOne;
    return d;
  }
  if (in.message == msg::kChar) {
    if (const auto command = EditCommandForChar(in.wParam)) {
      d.message = msg::kCommand;
      d.wParam = *command;
      d.lParam = 0;
    }
  }
  if (d.message == msg::kSysCommand || d.message == msg::kMove) return d;
  d.route = PlayerRoute::Windowless;
  return d;
}

}  // namespace vorlane::window
