#include "runtime/player.h"

#include "runtime/avm1/machine.h"

namespace vorlane::swf {

Player::Player(Host* host, PlayerLimits limits) : Stage(host, limits), avm1(std::make_unique<Avm1Machine>(*this)) {
    SetScriptMachine(avm1.get());
}

Player::~Player() = default;

void Player::SetVariable(const std::string& name, const std::string& value) { avm1->SetVariable(name, value); }

std::optional<std::string> Player::GetVariable(const std::string& name) { return avm1->GetVariable(name); }

}  // namespace vorlane::swf
