// Key, Mouse and Stage: the keyboard's state and key codes, the pointer, and
// the stage's size; each broadcasts to the listeners it keeps.
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::KeyMouseStageLibrary {
    // A key as the player holds it (button key codes, characters) to the code scripts compare with Key's constants.
    static int KeyCodeForScripts(int code) {
        switch (code) {
        case 1: return 37;
        case 2: return 39;
        case 3: return 36;
        case 4: return 35;
        case 5: return 45;
        case 6: return 46;
        case 14: return 38;
        case 15: return 40;
        case 16: return 33;
        case 17: return 34;
        case 18: return 9;
        case 19: return 27;
        default: return code >= 'a' && code <= 'z' ? code - 32 : code;
        }
    }

    static Value IsDown(Avm1Machine& p, NativeCall& call) {
        double code = call.Number(0);
        for (auto& [key, down] : p.stage.keysDown)
            if (down && KeyCodeForScripts(key) == code) return Value::Bool(true);
        return Value::Bool(false);
    }

    static Value GetCode(Avm1Machine& p, NativeCall& call) { return Value::Number(KeyCodeForScripts(p.stage.lastKey)); }

    static Value GetAscii(Avm1Machine& p, NativeCall& call) {
        return Value::Number(p.stage.lastKey >= 32 ? p.stage.lastKey : KeyCodeForScripts(p.stage.lastKey) == 13 ? 13 : 0);
    }

    // The pointer stays as the host shows it; both answer 1, as for a pointer that was showing.
    static Value Show(Avm1Machine& p, NativeCall& call) { return Value::Number(1); }
    static Value Hide(Avm1Machine& p, NativeCall& call) { return Value::Number(1); }

    // Selection: the keyboard focus as a target path (null for none), and moving it.
    static Value GetFocus(Avm1Machine& p, NativeCall& call) {
        Instance* focused = p.stage.Lookup(p.stage.focus);
        return focused ? Value::String(p.stage.TargetPath(*focused, false)) : Value::Null();
    }
    static Value SetFocus(Avm1Machine& p, NativeCall& call) {
        const Value& to = call.Arg(0);
        Instance* target = p.ClipOf(to);
        if (!target && to.type == Value::kString) target = p.stage.ResolveTarget(p.stage.root.get(), to.text);
        if (!target) {
            if (to.type != Value::kNull && to.type != Value::kUndefined) return Value::Bool(false);
            p.stage.SetFocus(0);
            return Value::Bool(true);
        }
        return Value::Bool(p.stage.SetFocus(target->serial));
    }

    // Stage's properties as scripts see them (getters and setters).
    static Value StageWidth(Avm1Machine& p, NativeCall&) { return Value::Number(ScriptStageSize(p).first); }
    static Value StageHeight(Avm1Machine& p, NativeCall&) { return Value::Number(ScriptStageSize(p).second); }
    // The stage's size in pixels: the movie's, or the viewport's when the movie is not scaled.
    static std::pair<double, double> ScriptStageSize(Avm1Machine& p) {
        if (p.stage.GetScaleMode() == ScaleMode::kNoScale && p.stage.viewportSet)
            return {static_cast<double>(p.stage.lastViewport.width), static_cast<double>(p.stage.lastViewport.height)};
        return {static_cast<double>(p.stage.WidthPixels()), static_cast<double>(p.stage.HeightPixels())};
    }
    static Value GetAlign(Avm1Machine& p, NativeCall&) { return Value::String(p.stage.stageAlign); }
    // The letters L, T, R and B it names, in that order, whatever else it holds.
    static Value SetAlign(Avm1Machine& p, NativeCall& call) {
        const std::string text = call.Text(0);
        std::string align;
        for (char letter : {'L', 'T', 'R', 'B'})
            if (text.find(letter) != std::string::npos || text.find(static_cast<char>(letter - 'A' + 'a')) != std::string::npos)
                align.push_back(letter);
        p.stage.stageAlign = align;
        return Value::Undefined();
    }
    // What the host set comes through: noScale is the stage's own mode, the others the name scripts gave.
    static Value GetScaleMode(Avm1Machine& p, NativeCall&) {
        if (p.stage.GetScaleMode() == ScaleMode::kNoScale) return Value::String("noScale");
        return Value::String(p.stage.stageScaleModeName == "noScale" ? "showAll" : p.stage.stageScaleModeName);
    }
    static Value SetScaleMode(Avm1Machine& p, NativeCall& call) {
        const std::string text = call.Text(0);
        std::string mode = "showAll";
        for (const char* known : {"showAll", "exactFit", "noBorder", "noScale"})
            if (EqualsNoCase(text, known)) mode = known;
        const auto before = ScriptStageSize(p);
        p.stage.stageScaleModeName = mode;
        p.stage.SetScaleMode(mode == "noScale" ? ScaleMode::kNoScale : ScaleMode::kShowAll);
        // Its listeners hear of a size that changed with it.
        if (ScriptStageSize(p) != before) p.NotifyListeners(p.stageObject, "onResize");
        return Value::Undefined();
    }
    static Value DisplayState(Avm1Machine& p, NativeCall&) { return Value::String("normal"); }
    static Value Ignore(Avm1Machine& p, NativeCall&) { return Value::Undefined(); }

    static void Accessor(Avm1Machine& p, Object* o, const char* name, NativeFunction get, NativeFunction set) {
        Object* getter = p.NewNative(get);
        Object* setter = p.NewNative(set);
        if (getter && setter) o->accessors[name] = {Value::Of(getter), Value::Of(setter)};
    }

    // An object with these members and a list of listeners, kept in into.
    static Object* Broadcaster(Avm1Machine& p, Object*& into, std::span<const BuiltIn> members) {
        Object* o = Plain(p, members);
        Object* listeners = o ? p.NewArray() : nullptr;
        if (!listeners) return nullptr;
        o->properties["_listeners"] = Value::Of(listeners);
        into = o;
        return o;
    }

    static constexpr auto kKeyMembers = Members({
        {"addListener", AddListener},
        {"removeListener", RemoveListener},
        {"broadcastMessage", BroadcastMessage},
        {"isDown", IsDown},
        {"getCode", GetCode},
        {"getAscii", GetAscii},
        BuiltIn::Number("BACKSPACE", 8),
        BuiltIn::Number("TAB", 9),
        BuiltIn::Number("ENTER", 13),
        BuiltIn::Number("SHIFT", 16),
        BuiltIn::Number("CONTROL", 17),
        BuiltIn::Number("ESCAPE", 27),
        BuiltIn::Number("SPACE", 32),
        BuiltIn::Number("PGUP", 33),
        BuiltIn::Number("PGDN", 34),
        BuiltIn::Number("END", 35),
        BuiltIn::Number("HOME", 36),
        BuiltIn::Number("LEFT", 37),
        BuiltIn::Number("UP", 38),
        BuiltIn::Number("RIGHT", 39),
        BuiltIn::Number("DOWN", 40),
        BuiltIn::Number("INSERT", 45),
        BuiltIn::Number("DELETEKEY", 46),
        BuiltIn::Number("CAPSLOCK", 20),
    });
    static constexpr auto kMouseMembers = Members({
        {"addListener", AddListener},
        {"removeListener", RemoveListener},
        {"broadcastMessage", BroadcastMessage},
        {"show", Show},
        {"hide", Hide},
    });
    static constexpr auto kSelectionMembers = Members({
        {"addListener", AddListener},
        {"removeListener", RemoveListener},
        {"broadcastMessage", BroadcastMessage},
        {"getFocus", GetFocus},
        {"setFocus", SetFocus},
    });
    static constexpr auto kStageMembers = Members({
        {"addListener", AddListener},
        {"removeListener", RemoveListener},
        {"broadcastMessage", BroadcastMessage},
    });
};

Object* Avm1Machine::Libraries::MakeKey(Avm1Machine& p) {
    return KeyMouseStageLibrary::Broadcaster(p, p.keyObject, KeyMouseStageLibrary::kKeyMembers);
}

Object* Avm1Machine::Libraries::MakeMouse(Avm1Machine& p) {
    return KeyMouseStageLibrary::Broadcaster(p, p.mouseObject, KeyMouseStageLibrary::kMouseMembers);
}

Object* Avm1Machine::Libraries::MakeSelection(Avm1Machine& p) {
    Object* unused = nullptr;
    return KeyMouseStageLibrary::Broadcaster(p, unused, KeyMouseStageLibrary::kSelectionMembers);
}

Object* Avm1Machine::Libraries::MakeStage(Avm1Machine& p) {
    using L = KeyMouseStageLibrary;
    Object* stage = L::Broadcaster(p, p.stageObject, L::kStageMembers);
    if (stage) {
        L::Accessor(p, stage, "width", L::StageWidth, L::Ignore);
        L::Accessor(p, stage, "height", L::StageHeight, L::Ignore);
        L::Accessor(p, stage, "align", L::GetAlign, L::SetAlign);
        L::Accessor(p, stage, "scaleMode", L::GetScaleMode, L::SetScaleMode);
        L::Accessor(p, stage, "displayState", L::DisplayState, L::Ignore);
    }
    return stage;
}

}  // namespace vorlane::swf
