// The user input swfplay replays: a JSON list of events (mouse, keys, typed
// text, text-editing commands, the clipboard, and Wait to let a frame run),
// read whole before anything plays so that a damaged file runs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::swfplay {

enum class TextControl {
    kMoveLeft, kMoveRight, kMoveLeftWord, kMoveRightWord, kMoveLeftLine, kMoveRightLine,
    kMoveLeftDocument, kMoveRightDocument,
    kSelectLeft, kSelectRight, kSelectLeftWord, kSelectRightWord, kSelectLeftLine, kSelectRightLine,
    kSelectLeftDocument, kSelectRightDocument, kSelectAll,
    kCopy, kCut, kPaste, kBackspace, kDelete, kBackspaceWord, kDeleteWord, kEnter,
};

struct InputEvent {
    enum class Type {
        kMouseMove, kMouseDown, kMouseUp, kMouseWheel,
        kKeyDown, kKeyUp, kTextInput, kTextControl, kSetClipboardText,
        kImePreedit, kImeCommit, kFocusGained, kFocusLost, kWait,
    };
    enum class Button { kNone, kLeft, kMiddle, kRight };

    Type type = Type::kWait;
    int number = 0;  // 1-based place in the file
    double x = 0, y = 0;  // stage pixels
    Button button = Button::kNone;
    // A key: the player's key code for a named key (0 when it has none), or the character a character key
    // types. typedByNext: the next event is the text input that types this key's character.
    int keyCode = 0;
    std::uint32_t character = 0;
    bool typedByNext = false;
    TextControl control = TextControl::kMoveLeft;
    std::string text;  // the clipboard's text, or what an input method composes
};

const char* TypeName(InputEvent::Type type);

// The events of the file, or nullopt with a message naming the file and the place.
std::optional<std::vector<InputEvent>> ReadInputEvents(std::string_view text, const std::string& fileName,
                                                       std::string& error);

}  // namespace vorlane::swfplay
