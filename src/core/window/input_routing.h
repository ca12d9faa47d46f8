#pragma once
// How the main window routes input between the form, the windowless player
// and the engine: system-key translation, the interaction switches, the edit
// shortcuts and the answers to the engine's registered query message.
// Message numbers are the system's; this header stays portable.

#include <cstdint>
#include <optional>

namespace vorlane::window {

namespace msg {
inline constexpr std::uint32_t kMove = 0x0003;
inline constexpr std::uint32_t kSetCursor = 0x0020;
inline constexpr std::uint32_t kNcHitTest = 0x0084;
inline constexpr std::uint32_t kKeyFirst = 0x0100;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kChar = 0x0102;
inline constexpr std::uint32_t kDeadChar = 0x0103;
inline constexpr std::uint32_t kSysKeyDown = 0x0104;
inline constexpr std::uint32_t kSysKeyUp = 0x0105;
inline constexpr std::uint32_t kSysChar = 0x0106;
inline constexpr std::uint32_t kSysDeadChar = 0x0107;
inline constexpr std::uint32_t kKeyLast = 0x0109;
inline constexpr std::uint32_t kCommand = 0x0111;
inline constexpr std::uint32_t kSysCommand = 0x0112;
inline constexpr std::uint32_t kTimer = 0x0113;
inline constexpr std::uint32_t kMouseFirst = 0x0200;
inline constexpr std::uint32_t kMouseMove = 0x0200;
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kMouseWheel = 0x020A;
inline constexpr std::uint32_t kHtClient = 1;
}  // namespace msg

struct TranslatedKey {
  std::uint32_t message = 0;
  std::uint32_t lParam = 0;
  friend bool operator==(const TranslatedKey&, const TranslatedKey&) = default;
};

// System-key messages (bit 25 of lParam clear) become ordinary key messages
// unless Alt is down, so keys such as F10 reach the movie. With Alt down the
// message stays and bit 29 (context code) is set. Other messages pass as they are.
[[nodiscard]] TranslatedKey TranslateSystemKey(std::uint32_t message, std::uint32_t lParam, bool altDown) noexcept;

// "VRLE" as a little-endian number.
inline constexpr std::int32_t kEngineQuerySignature = 0x454C5256;

struct ClientCorners {
  std::int32_t left = 0;  // screen coordinates of the client area
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The answer to the registered query message.
[[nodiscard]] std::int32_t AnswerEngineQuery(std::uint32_t wParam, std::uint32_t lParam,
                                             const ClientCorners& client) noexcept;

// Ctrl+V/X/C/A typed as characters: the player's paste, cut, copy and
// select-all commands (WM_COMMAND wParam).
[[nodiscard]] std::optional<std::uint32_t> EditCommandForChar(std::uint32_t character) noexcept;

enum class PlayerRoute {
  FormOldProc,  // the form's previous window procedure
  Abandon,      // dropped silently: nothing forwarded, no drag
  ResultOne,    // swallowed with result 1
  Windowless,   // offered to the player's windowless object
};

struct PlayerRouteInput {
  std::uint32_t message = 0;
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
  bool engineTimer = false;  // WM_TIMER of the engine timer
  bool rightClickMenu = false;
  bool hasWindowless = false;
  bool customCursor = false;
  bool mouseInteraction = false;
  bool keyboardInteraction = false;
};

struct PlayerRouteDecision {
  PlayerRoute route = PlayerRoute::FormOldProc;
  // The message as it is to be forwarded (edit shortcuts are rewritten).
  std::uint32_t message = 0;
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
  bool mouse = false;          // remember its point as the last mouse point
  bool setPlayerMenu = false;  // right press: the player's Menu property on
  bool focusForm = false;      // left press: the form takes the keyboard focus
};

[[nodiscard]] bool IsMouseMessage(std::uint32_t message) noexcept;
[[nodiscard]] bool IsKeyMessage(std::uint32_t message) noexcept;

// Where the main window procedure sends a message after its own handlers.
[[nodiscard]] PlayerRouteDecision RouteToPlayer(const PlayerRouteInput& in) noexcept;

}  // namespace vorlane::window
