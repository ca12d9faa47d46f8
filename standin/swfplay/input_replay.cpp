/*
 * Turns each recorded input event into calls on the player, one event per call of Deliver.
 * Pointer, key, character and focus events go straight through. Editing commands go through a
 * clipboard string that lives here, so a copy in one event feeds a paste in a later one, and the
 * order of the events matters. Kinds of input the player cannot take end in PassOver, which writes
 * a note instead of stopping the replay.
 */
#include "swfplay/input_replay.h"

#include <cstdio>

namespace vorlane::swfplay {

namespace {

using Type = InputEvent::Type;

// The editing commands the player takes as its editing keys (key codes as KeyPress reads them).
int EditingKey(TextControl control) {
    switch (control) {
    case TextControl::kMoveLeft: return 1;
    case TextControl::kMoveRight: return 2;
    case TextControl::kMoveLeftLine: return 3;
    case TextControl::kMoveRightLine: return 4;
    case TextControl::kDelete: return 6;
    case TextControl::kBackspace: return 8;
    case TextControl::kEnter: return 13;
    // Zero is no editing key, and Deliver reads it as "not supported": kMoveLeftLine gives 3 and
    // is pressed, while kMoveLeftWord gives 0 and is passed over.
    default: return 0;
    }
}

}  // namespace

void InputReplay::PassOver(const InputEvent& event, const std::string& what) {
    // The insert fails for a text already in the set, so the wording of what is the key that keeps
    // the notes to one per kind. With null notes nothing is written or remembered.
    if (!notes_ || !noted_.insert(what).second) return;
    std::fprintf(notes_, "swfplay: %s: event %d: the player takes no %s; such input is passed over\n",
                 fileName_.c_str(), event.number, what.c_str());
}

void InputReplay::Deliver(const InputEvent& event) {
    switch (event.type) {
    case Type::kMouseMove: player_.MouseMove(event.x, event.y); break;
    // Only the left button presses; the others move the pointer there.
    case Type::kMouseDown:
        if (event.button == InputEvent::Button::kLeft) {
            player_.MouseDown(event.x, event.y);
        } else {
            player_.MouseMove(event.x, event.y);
            PassOver(event, "middle or right button");
        }
        break;
    case Type::kMouseUp:
        if (event.button == InputEvent::Button::kLeft) {
            player_.MouseUp(event.x, event.y);
        } else {
            // The note for such a button is left to its kMouseDown.
            player_.MouseMove(event.x, event.y);
        }
        break;
    case Type::kKeyDown:
        // A character key whose text input follows is typed by that; its release comes with its KeyUp.
        if (event.keyCode != 0) {
            player_.KeyPress(event.keyCode);
        } else if (event.character != 0 && !event.typedByNext) {
            player_.CharacterTyped(event.character);
        } else if (event.character == 0) {
            // Reached only when key code and character are both 0. A character key with
            // typedByNext set matches no branch, since calling CharacterTyped here too would type
            // it twice.
            PassOver(event, "key without a key code (Shift, Control, Alt, the function and lock keys)");
        }
        break;
    case Type::kKeyUp:
        // A character key is released under its own character, so 'a' gives 97. Beyond 32 to 126
        // no release is sent, and no note is written.
        if (event.keyCode != 0) {
            player_.KeyUp(event.keyCode);
        } else if (event.character >= 32 && event.character <= 126) {
            player_.KeyUp(static_cast<int>(event.character));
        }
        break;
    case Type::kTextInput:
        // Control characters come with the key that KeyDown already gave (Tab, Enter, Backspace).
        if (event.character >= 32 && event.character != 127) player_.CharacterTyped(event.character);
        break;
    case Type::kTextControl: {
        if (player_.FocusedField().empty()) break;  // editing commands reach only a field with the keyboard
        std::string text;
        switch (event.control) {
        case TextControl::kCopy:
        case TextControl::kCut: {
            const bool cut = event.control == TextControl::kCut;
            // The clipboard changes only when the command succeeds, so a failed copy keeps the
            // earlier text.
            if (player_.FieldCommand(cut ? swf::Player::EditCommand::kCut : swf::Player::EditCommand::kCopy, text))
                clipboard_ = text;
            break;
        }
        case TextControl::kPaste:
            // The player gets a copy, so the same clipboard text can be pasted again.
            text = clipboard_;
            player_.FieldCommand(swf::Player::EditCommand::kPaste, text);
            break;
        case TextControl::kSelectAll: player_.FieldCommand(swf::Player::EditCommand::kSelectAll, text); break;
        default:
            if (int key = EditingKey(event.control)) {
                player_.KeyPress(key);
            } else {
                PassOver(event, "word, document or selecting moves of the caret");
            }
        }
        break;
    }
    case Type::kSetClipboardText: clipboard_ = event.text; break;
    case Type::kMouseWheel: PassOver(event, "mouse wheel"); break;
    case Type::kImePreedit:
    case Type::kImeCommit: PassOver(event, "input method composition"); break;
    case Type::kFocusGained: player_.WindowFocus(true); break;
    case Type::kFocusLost: player_.WindowFocus(false); break;
    case Type::kWait: break;
    }
}

}  // namespace vorlane::swfplay
