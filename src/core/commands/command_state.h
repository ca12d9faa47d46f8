#pragma once
// Run-time state the movie commands write and other parts of the engine
// read. Held by the main window for the run; nothing of it is stored. The
// custom display mode is shared with full-screen mode and is reached through
// CommandHandlers instead.

#include <array>
#include <cstdint>
#include <string>

namespace vorlane::commands {

struct CommandState {
  // While set, the movement behaviours do nothing.
  bool movementSuspended = false;

  // Index 0 is joystick 1. The joystick part fills them from the settings at start-up.
  std::array<bool, 2> joystickDisabled{};

  // Notification targets: movie variable names and key codes.
  std::string dragVariable;
  std::string widthVariable;
  std::string heightVariable;
  std::string dockVariable;
  std::string moveXVariable;
  std::string moveYVariable;
  std::int32_t dragKey = 0;
  std::int32_t resizeKey = 0;
  std::int32_t dockKey = 0;
  std::int32_t moveKey = 0;
  // menuKey 0 switches the menu notification off.
  std::int32_t menuKey = 0;
  std::string menuVariable;
};

}  // namespace vorlane::commands
