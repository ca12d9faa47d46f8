/*
 * Joins a stage to two script machines, which are built with the player and kept for its whole
 * life. The stage is given a single forwarding machine, whose Reset picks the target from the
 * movie the stage then holds; the calls that follow go through that one pointer. Host variables
 * bypass the forwarding and reach the ActionScript 1/2 machine directly, guarded by the same
 * choice.
 */
#include "runtime/player.h"

#include "runtime/avm1/machine.h"
#include "runtime/avm2/machine.h"

namespace vorlane::swf {

// The stage calls one machine; this one hands each call to the machine of the movie's kind, chosen
// when a new movie resets it.
class MachineSwitch : public ScriptMachine {
public:
    MachineSwitch(Stage& stage, ScriptMachine& as2, ScriptMachine& as3) : stage(stage), as2(as2), as3(as3) {}
    bool ActionScript3() const { return active == &as3; }

    // Without a movie the choice falls on as2. When the kind changes, the outgoing machine gets a
    // Reset of its own before the pointer moves, since later calls no longer reach it; when the
    // kind stays the same, there is just one Reset.
    void Reset() override {
        const MovieDef* movie = stage.Movie();
        ScriptMachine* next = movie && movie->actionScript3 ? &as3 : &as2;
        if (next != active) active->Reset();
        active = next;
        active->Reset();
    }
    void InstanceCreated(Instance& inst) override { active->InstanceCreated(inst); }
    void InstanceRenamed(Instance& inst) override { active->InstanceRenamed(inst); }
    void ForgetVariables(Instance& inst) override { active->ForgetVariables(inst); }
    void RunActions(Instance& context, std::span<const std::uint8_t> code, int nesting) override {
        active->RunActions(context, code, nesting);
    }
    void ConstructPlaced(Instance& clip) override { active->ConstructPlaced(clip); }
    void CallClipHandler(Instance& clip, const char* name, Instance* argument) override {
        active->CallClipHandler(clip, name, argument);
    }
    bool HasClipHandler(const Instance& clip, const char* name) const override { return active->HasClipHandler(clip, name); }
    void ClipEvent(Instance& clip, std::uint32_t event, int keyCode) override { active->ClipEvent(clip, event, keyCode); }
    void BroadcastClipEvent(std::uint32_t event, const char* handler, int keyCode) override {
        active->BroadcastClipEvent(event, handler, keyCode);
    }
    void MouseEvent(std::uint32_t event, const char* handler) override { active->MouseEvent(event, handler); }
    bool KeyEvent(int keyCode) override { return active->KeyEvent(keyCode); }
    void FocusChanged(Instance* old, Instance* now) override { active->FocusChanged(old, now); }
    bool KeyDown(int keyCode) override { return active->KeyDown(keyCode); }
    void KeyUp(int keyCode) override { active->KeyUp(keyCode); }
    void RunTimers() override { active->RunTimers(); }
    void SoundsEnded(const std::vector<std::uint64_t>& tokens) override { active->SoundsEnded(tokens); }
    void EndOfTick() override { active->EndOfTick(); }
    bool ReadVariable(Instance& scope, const std::string& name, std::string& text) override {
        return active->ReadVariable(scope, name, text);
    }
    void WriteVariable(Instance& scope, const std::string& name, const std::string& text) override {
        active->WriteVariable(scope, name, text);
    }
    void VariablesLoaded(Instance& target, const std::string& text) override { active->VariablesLoaded(target, text); }
    void TellLoader(std::uint64_t loader, const LoadNotice& notice) override { active->TellLoader(loader, notice); }
    void ForgetLoader(std::uint64_t loader) override { active->ForgetLoader(loader); }

private:
    Stage& stage;
    ScriptMachine& as2;
    ScriptMachine& as3;
    // Points at as2 from the start, so calls made before the first Reset have a target and
    // ActionScript3() answers false.
    ScriptMachine* active = &as2;
};

// The switch binds references to both machines, so it is built after them. Members are destroyed
// in reverse order of declaration, so it also goes before them; keep that order in the class.
Player::Player(Host* host, PlayerLimits limits)
    : Stage(host, limits), avm1(std::make_unique<Avm1Machine>(*this)), avm2(std::make_unique<avm2::Machine>(*this)),
      machines(std::make_unique<MachineSwitch>(*this, *avm1, *avm2)) {
    // The stage gets a bare pointer; ownership stays with machines.
    SetScriptMachine(machines.get());
}

// Defaulted here because unique_ptr needs complete types to delete, and the header only declares
// the three classes.
Player::~Player() = default;

bool Player::Load(std::span<const std::uint8_t> file, std::string* error, bool enterFirstFrame) {
    if (!Stage::Load(file, error, enterFirstFrame)) return false;
    // Asked after Stage::Load, so that the answer is about the new movie. With enterFirstFrame
    // false no frame code is started here.
    if (enterFirstFrame && machines->ActionScript3()) avm2->RunEnteredFrames();
    return true;
}

// The host's variables are the ActionScript 1/2 timeline's; an ActionScript 3 movie has none to give.
void Player::SetVariable(const std::string& name, const std::string& value) {
    if (!machines->ActionScript3()) avm1->SetVariable(name, value);
}

// For an ActionScript 3 movie the caller gets the same nullopt as for a variable that does not
// exist.
std::optional<std::string> Player::GetVariable(const std::string& name) {
    if (machines->ActionScript3()) return std::nullopt;
    return avm1->GetVariable(name);
}

}  // namespace vorlane::swf
