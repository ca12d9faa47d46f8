// What the display list asks of the script machine that runs a movie's code.
//
// The display list decides what happens when: frames entered, clips placed and
// removed, the order of the script queue, clip events, button and key input,
// loads finishing. The machine decides what a movie's code makes of it. One
// machine serves one stage; each kind of script (ActionScript 1/2, 3) has its
// own, and the display list knows none of them beyond this interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorlane::swf {

struct Instance;

// What a load's listener hears: onLoadStart, onLoadProgress (bytes loaded, bytes in all),
// onLoadComplete (the status), onLoadInit, onLoadError (the reason).
struct LoadNotice {
    const char* event = "";
    Instance* target = nullptr;  // the clip or level loaded into; null when it went
    std::vector<double> numbers;
    std::string error;
};

class ScriptMachine {
public:
    virtual ~ScriptMachine() = default;

    // A new movie replaces the old one: every object, variable and timer of the old one goes.
    virtual void Reset() = 0;

    // A display object came into the list, or its name changed.
    virtual void InstanceCreated(Instance& inst) = 0;
    virtual void InstanceRenamed(Instance& inst) = 0;
    // A clip leaves the list, or loses what it held when another movie loads into it: its variables go.
    virtual void ForgetVariables(Instance& inst) = 0;

    // The entries of the script queue, in the order the display list keeps: actions (a frame's,
    // a button's, a clip event's) run on a clip, a placed clip meeting its registered class, a handler.
    virtual void RunActions(Instance& context, std::span<const std::uint8_t> code, int nesting) = 0;
    virtual void ConstructPlaced(Instance& clip) = 0;
    // argument: a clip passed to the handler (a text field's onChanged passes the field).
    virtual void CallClipHandler(Instance& clip, const char* name, Instance* argument = nullptr) = 0;
    // A script gave the clip a function of that name (a clip with button handlers acts as a button).
    virtual bool HasClipHandler(const Instance& clip, const char* name) const = 0;

    // Clip events: to one clip (onClipEvent), or to every clip, with the handler of that name.
    virtual void ClipEvent(Instance& clip, std::uint32_t event, int keyCode = 0) = 0;
    virtual void BroadcastClipEvent(std::uint32_t event, const char* handler, int keyCode = 0) = 0;
    // The mouse moved, went down or up: its listeners, then every clip's event.
    virtual void MouseEvent(std::uint32_t event, const char* handler) = 0;
    // A key was pressed (and, with no word of its release, released): true when a listener heard it.
    virtual bool KeyEvent(int keyCode) = 0;
    // The keyboard focus moved (either may be null): the one that lost it and the one that has it hear it,
    // then the listeners of the focus.
    virtual void FocusChanged(Instance* old, Instance* now) = 0;
    // When the host tells key releases apart: the press alone, then the release when it comes.
    virtual bool KeyDown(int keyCode) = 0;
    virtual void KeyUp(int keyCode) = 0;

    // Once a tick, after the frame's scripts and enterFrame: the timers that are due, then the
    // sounds that played to their end (the tokens a start handed the mixer), then whatever
    // housekeeping the machine does between ticks.
    virtual void RunTimers() = 0;
    virtual void SoundsEnded(const std::vector<std::uint64_t>& tokens) = 0;
    virtual void EndOfTick() = 0;

    // Variables as text, for text fields bound to them and for the host: false when there is none.
    virtual bool ReadVariable(Instance& scope, const std::string& name, std::string& text) = 0;
    virtual void WriteVariable(Instance& scope, const std::string& name, const std::string& text) = 0;
    // A variable file's name=value pairs arrived for a clip.
    virtual void VariablesLoaded(Instance& target, const std::string& text) = 0;

    // A load that a script asked for (its listener, by the token the machine gave) made progress;
    // ForgetLoader when the load is over either way.
    virtual void TellLoader(std::uint64_t loader, const LoadNotice& notice) = 0;
    virtual void ForgetLoader(std::uint64_t loader) = 0;
};

}  // namespace vorlane::swf
