// The pointer and the keyboard: buttons found under the pointer and their
// states, button actions, key presses to buttons, fields and listeners.
#include "runtime/display/stage.h"

namespace vorlane::swf {

// ---- Input ----

bool Stage::FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found,
                          int nesting) const {
    if (!inst.visible || nesting > limits.maxNesting) return false;
    DictScope dictionary(dict_, inst.def);
    Matrix m = toDevice * inst.matrix;
    if (inst.IsButton()) {
        for (const auto& rec : inst.character->button.records) {
            if (!(rec.states & 8)) continue;
            const Character* inner = Dict().Find(rec.character);
            if (!inner) continue;
            if ((m * rec.matrix).Apply(CharacterBounds(*inner, nesting + 1)).Contains(p)) {
                found = inst.serial;
                return true;
            }
        }
        return false;
    }
    for (auto it = inst.children.rbegin(); it != inst.children.rend(); ++it)
        if (FindButtonAt(*it->second, m, p, found, nesting + 1)) return true;
    // A clip with button handlers acts as a button over its bounds.
    if (inst.parent && inst.timeline) {
        for (const char* handler : {"onPress", "onRelease", "onRollOver", "onRollOut"}) {
            if (!machine->HasClipHandler(inst, handler)) continue;
            Bounds local;
            if (inst.drawing) local.Add(inst.drawing->shape.bounds);
            for (const auto& [depth, child] : inst.children) local.Add(InstanceBounds(*child, nesting + 1));
            if (m.Apply(local).Contains(p)) {
                found = inst.serial;
                return true;
            }
            break;
        }
    }
    return false;
}

std::uint64_t Stage::ButtonAt(double x, double y) const {
    if (!root) return 0;
    Viewport vp = lastViewport;
    if (!viewportSet) vp = {0, 0, WidthPixels(), HeightPixels()};
    std::uint64_t found = 0;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (FindButtonAt(*it->second, ViewMatrix(vp), {x, y}, found, 0)) return found;
    FindButtonAt(*root, ViewMatrix(vp), {x, y}, found, 0);
    return found;
}

void Stage::RunButtonActions(Instance& button, bool press, bool release, int keyCode, std::uint16_t transitions) {
    const std::uint64_t serial = button.serial;
    // Handlers a script set (on the clip or button, or its class), then a button's own actions.
    if (press) machine->CallClipHandler(button, "onPress");
    if (release && Lookup(serial)) machine->CallClipHandler(button, "onRelease");
    if ((transitions & 0x0040) && Lookup(serial)) machine->CallClipHandler(button, "onReleaseOutside");
    if (!Lookup(serial) || !button.IsButton()) return;
    for (const auto& cond : button.character->button.conditions) {
        bool match = (press && cond.OnPress()) || (release && cond.OnRelease()) ||
                     (keyCode != 0 && cond.keyCode == keyCode) || (cond.conditions & transitions);
        if (!match) continue;
        Instance* live = Lookup(serial);
        if (!live || !live->parent) break;
        if (queue.size() < limits.maxQueuedScripts) queue.push_back({live->parent->serial, cond.actions});
    }
}

bool Stage::MouseMove(double x, double y) {
    if (!root) return false;
    std::uint64_t over = ButtonAt(x, y);
    if (over != hoverButton) {
        StartRun();
        if (Instance* old = Lookup(hoverButton)) {
            old->buttonState = Instance::ButtonState::kUp;
            PlayButtonSound(*old, 0);
            machine->CallClipHandler(*old, "onRollOut");
            if (Instance* still = Lookup(hoverButton); still && still->IsButton()) RunButtonActions(*still, false, false, 0, 0x0200);
        }
        hoverButton = over;
        if (Instance* now = Lookup(hoverButton); now && pressedButton == 0) {
            PlayButtonSound(*now, 1);
            machine->CallClipHandler(*now, "onRollOver");
            if (Instance* still = Lookup(hoverButton); still && still->IsButton()) RunButtonActions(*still, false, false, 0, 0x0100);
        }
        RunQueue();
    }
    if (x != lastMouseX || y != lastMouseY) {
        lastMouseX = x;
        lastMouseY = y;
        StartRun();
        machine->MouseEvent(ClipAction::kMouseMove, "onMouseMove");
    }
    if (Instance* now = Lookup(hoverButton))
        now->buttonState = pressedButton == hoverButton ? Instance::ButtonState::kDown : Instance::ButtonState::kOver;
    hoverField = hoverButton ? 0 : FieldAt(x, y);
    // A press that began in a field selects from where it landed to where the pointer is.
    if (Instance* field = Lookup(selectingField); field && field->serial == focusedField) {
        Matrix toDevice = DeviceMatrixOf(*field), inverse;
        if (toDevice.Invert(inverse)) {
            Point local = inverse.Apply(Point{x, y});
            field->field->caret = LayOutField(*field->field, field->parent, &toDevice).CaretAt(local.x, local.y);
            KeepCaretInView(*field);
        }
    }
    return hoverButton != 0;
}

bool Stage::MouseDown(double x, double y) {
    MouseMove(x, y);
    if (!root) return false;
    StartRun();
    machine->MouseEvent(ClipAction::kMouseDown, "onMouseDown");
    Instance* button = Lookup(hoverButton);
    // A press on an editable text field gives it the keyboard, the caret where it landed; one elsewhere takes the focus away.
    std::uint64_t field = button ? 0 : FieldAt(x, y);
    FocusField(field);
    if (Instance* focused = Lookup(field)) {
        Matrix toDevice = DeviceMatrixOf(*focused), inverse;
        if (toDevice.Invert(inverse)) {
            Point local = inverse.Apply(Point{x, y});
            focused->field->caret = focused->field->anchor =
                LayOutField(*focused->field, focused->parent, &toDevice).CaretAt(local.x, local.y);
        }
        selectingField = field;
        return true;
    }
    if (!button) return false;
    pressedButton = button->serial;
    button->buttonState = Instance::ButtonState::kDown;
    PlayButtonSound(*button, 2);
    StartRun();
    RunButtonActions(*button, true, false, 0);
    RunQueue();
    return true;
}

bool Stage::MouseUp(double x, double y) {
    MouseMove(x, y);
    selectingField = 0;
    if (!root) return false;
    StartRun();
    machine->MouseEvent(ClipAction::kMouseUp, "onMouseUp");
    std::uint64_t pressed = pressedButton;
    pressedButton = 0;
    Instance* button = Lookup(pressed);
    if (!button) return false;
    bool over = hoverButton == pressed;
    button->buttonState = over ? Instance::ButtonState::kOver : Instance::ButtonState::kUp;
    StartRun();
    if (over) {
        PlayButtonSound(*button, 3);
        RunButtonActions(*button, false, true, 0);
    } else {
        RunButtonActions(*button, false, false, 0, 0x0040);
    }
    RunQueue();
    return true;
}

bool Stage::KeyPressIn(Instance& inst, int keyCode, int nesting) {
    if (nesting > limits.maxNesting) return false;
    bool reacted = false;
    std::vector<std::uint64_t> serials;
    for (auto& [depth, child] : inst.children) serials.push_back(child->serial);
    for (std::uint64_t serial : serials) {
        Instance* child = Lookup(serial);
        if (!child) continue;
        if (child->IsButton()) {
            for (const auto& cond : child->character->button.conditions)
                if (cond.keyCode == keyCode) reacted = true;
            RunButtonActions(*child, false, false, keyCode);
        } else if (child->timeline) {
            reacted |= KeyPressIn(*child, keyCode, nesting + 1);
        }
    }
    return reacted;
}

bool Stage::KeyPress(int keyCode) {
    if (!root || keyCode <= 0 || keyCode > 127) return false;
    // The field with the focus takes editing keys and characters before the buttons see them; Tab moves the focus on.
    Instance* field = Lookup(focusedField);
    bool reacted = keyCode == 18 ? FocusNextField() : field && EditField(*field, keyCode, 0);
    if (!reacted) {
        StartRun();
        reacted = KeyPressIn(*root, keyCode, 0);
        std::vector<std::uint64_t> levelSerials;
        for (auto& [n, level] : levels) levelSerials.push_back(level->serial);
        for (std::uint64_t serial : levelSerials)
            if (Instance* level = Lookup(serial)) reacted |= KeyPressIn(*level, keyCode, 0);
        RunQueue();
    }
    // Then the key listeners and the clips' key events: the key goes down and, with no word of its release, up.
    lastKey = keyCode;
    keysDown[keyCode] = true;
    StartRun();
    if (machine->KeyEvent(keyCode)) reacted = true;
    return reacted;
}

}  // namespace vorlane::swf
