// The movie player: a stage (the display list, drawing, text, sound and input)
// with the script machine that runs its movie's scripts. Hosts (the control,
// render.exe, swfplay, the tests) use only this class and host.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/stage.h"

namespace vorlane::swf {

class Avm1Machine;
namespace avm2 {
class Machine;
}
class MachineSwitch;

class Player : public Stage {
public:
    explicit Player(Host* host = nullptr, PlayerLimits limits = {});  // host not owned
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // A variable of the main timeline, as text.
    void SetVariable(const std::string& name, const std::string& value);
    // nullopt when no such variable exists.
    std::optional<std::string> GetVariable(const std::string& name);

    // Loads as Stage::Load does; a movie whose FileAttributes say ActionScript 3 runs on that machine,
    // starting with the code of the frame it entered.
    bool Load(std::span<const std::uint8_t> file, std::string* error = nullptr, bool enterFirstFrame = true);

private:
    std::unique_ptr<Avm1Machine> avm1;
    std::unique_ptr<avm2::Machine> avm2;
    std::unique_ptr<MachineSwitch> machines;
};

}  // namespace vorlane::swf
