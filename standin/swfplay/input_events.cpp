/*
 * Turns a JSON list of input events into InputEvent values, all or nothing. ReadInputEvents parses
 * the text, checks that it is a list of bounded length and hands the elements in order to one
 * EventReader. The reader finds the event's row in kTypes, refuses fields the row doesn't list,
 * then checks the fields that type needs and stores those the event carries. The first failure
 * ends the read with a message that says where it happened. A last pass marks each character key
 * press directly followed by text input, so the stroke isn't typed twice.
 */
#include "swfplay/input_events.h"

#include <cmath>
#include <initializer_list>

#include "swfplay/json_reader.h"

namespace vorlane::swfplay {

namespace {

using Type = InputEvent::Type;

// Checked once the document is parsed, before the events are allocated; it also keeps the event
// number well within an int.
constexpr std::size_t kMaxEvents = 100000;
constexpr double kMaxCoordinate = 1e7;  // stage pixels either way; anything further is no place on a stage

// The fields listed are the ones allowed; whether one is required is decided in
// EventReader::Event, as with "cursor", which may be left out.
struct TypeEntry {
    const char* name;
    Type type;
    std::initializer_list<const char*> fields;  // besides "type"
};

// Rows may stand in any order, since Event searches by name and TypeName by type. A new type needs
// a row here and a case in Event's switch.
constexpr TypeEntry kTypes[] = {
    {"MouseMove", Type::kMouseMove, {"pos", "btn"}},
    {"MouseDown", Type::kMouseDown, {"pos", "btn", "index"}},
    {"MouseUp", Type::kMouseUp, {"pos", "btn"}},
    {"MouseWheel", Type::kMouseWheel, {"lines", "pixels"}},
    {"KeyDown", Type::kKeyDown, {"key"}},
    {"KeyUp", Type::kKeyUp, {"key"}},
    {"TextInput", Type::kTextInput, {"codepoint"}},
    {"TextControl", Type::kTextControl, {"code"}},
    {"SetClipboardText", Type::kSetClipboardText, {"text"}},
    {"ImePreedit", Type::kImePreedit, {"text", "cursor"}},
    {"ImeCommit", Type::kImeCommit, {"text"}},
    {"FocusGained", Type::kFocusGained, {}},
    {"FocusLost", Type::kFocusLost, {}},
    {"Wait", Type::kWait, {}},
};

// Named keys and the player's key codes (0: a key the player has no code for, such as Shift).
struct NamedKey {
    const char* name;
    int keyCode;
    // The character the key types, or 0 for none. Enter has a code but no character, so a text
    // input after it doesn't set typedByNext.
    std::uint32_t character;
};

// Keys with neither code nor character are listed so that a recorded press is accepted; a name not
// in the table is an error. Names must match exactly, case included.
constexpr NamedKey kNamedKeys[] = {
    {"ArrowLeft", 1, 0}, {"ArrowRight", 2, 0}, {"Home", 3, 0}, {"End", 4, 0}, {"Insert", 5, 0}, {"Delete", 6, 0},
    {"Backspace", 8, 0}, {"Enter", 13, 0}, {"ArrowUp", 14, 0}, {"ArrowDown", 15, 0}, {"PageUp", 16, 0},
    {"PageDown", 17, 0}, {"Tab", 18, 0}, {"Escape", 19, 0}, {"Space", 0, ' '},
    // The keypad's keys with Num Lock off move as the keys they are marked with.
    {"NumpadLeft", 1, 0}, {"NumpadRight", 2, 0}, {"NumpadHome", 3, 0}, {"NumpadEnd", 4, 0}, {"NumpadInsert", 5, 0},
    {"NumpadDelete", 6, 0}, {"NumpadEnter", 13, 0}, {"NumpadUp", 14, 0}, {"NumpadDown", 15, 0},
    {"NumpadPageUp", 16, 0}, {"NumpadPageDown", 17, 0}, {"NumpadClear", 0, 0},
    {"LeftShift", 0, 0}, {"RightShift", 0, 0}, {"LeftControl", 0, 0}, {"RightControl", 0, 0}, {"LeftAlt", 0, 0},
    {"RightAlt", 0, 0}, {"LeftMeta", 0, 0}, {"RightMeta", 0, 0}, {"ContextMenu", 0, 0}, {"CapsLock", 0, 0},
    {"NumLock", 0, 0}, {"ScrollLock", 0, 0}, {"Pause", 0, 0}, {"PrintScreen", 0, 0}, {"Unknown", 0, 0},
    {"F1", 0, 0}, {"F2", 0, 0}, {"F3", 0, 0}, {"F4", 0, 0}, {"F5", 0, 0}, {"F6", 0, 0}, {"F7", 0, 0}, {"F8", 0, 0},
    {"F9", 0, 0}, {"F10", 0, 0}, {"F11", 0, 0}, {"F12", 0, 0}, {"F13", 0, 0}, {"F14", 0, 0}, {"F15", 0, 0},
    {"F16", 0, 0}, {"F17", 0, 0}, {"F18", 0, 0}, {"F19", 0, 0}, {"F20", 0, 0}, {"F21", 0, 0}, {"F22", 0, 0},
    {"F23", 0, 0}, {"F24", 0, 0},
};

struct ControlName {
    const char* name;
    TextControl control;
};

// The accepted "code" values of a TextControl event; Event fails on a name that has no row here.
constexpr ControlName kControls[] = {
    {"MoveLeft", TextControl::kMoveLeft}, {"MoveRight", TextControl::kMoveRight},
    {"MoveLeftWord", TextControl::kMoveLeftWord}, {"MoveRightWord", TextControl::kMoveRightWord},
    {"MoveLeftLine", TextControl::kMoveLeftLine}, {"MoveRightLine", TextControl::kMoveRightLine},
    {"MoveLeftDocument", TextControl::kMoveLeftDocument}, {"MoveRightDocument", TextControl::kMoveRightDocument},
    {"SelectLeft", TextControl::kSelectLeft}, {"SelectRight", TextControl::kSelectRight},
    {"SelectLeftWord", TextControl::kSelectLeftWord}, {"SelectRightWord", TextControl::kSelectRightWord},
    {"SelectLeftLine", TextControl::kSelectLeftLine}, {"SelectRightLine", TextControl::kSelectRightLine},
    {"SelectLeftDocument", TextControl::kSelectLeftDocument},
    {"SelectRightDocument", TextControl::kSelectRightDocument}, {"SelectAll", TextControl::kSelectAll},
    {"Copy", TextControl::kCopy}, {"Cut", TextControl::kCut}, {"Paste", TextControl::kPaste},
    {"Backspace", TextControl::kBackspace}, {"Delete", TextControl::kDelete},
    {"BackspaceWord", TextControl::kBackspaceWord}, {"DeleteWord", TextControl::kDeleteWord},
    {"Enter", TextControl::kEnter},
};

// The one character a string holds (UTF-8), or nullopt when it holds none or more.
std::optional<std::uint32_t> SingleCharacter(const std::string& s) {
    if (s.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(s[0]);
    // The lead byte's top bits give the length in bytes. A continuation byte (10xxxxxx) or 0xF8
    // and above gives 0 and is refused.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // The string must be exactly that long, so "ab" is refused, and so is a letter followed by a
    // separate combining mark.
    if (length == 0 || s.size() != length) return std::nullopt;
    // Keeps the lead byte's payload bits, to which the loop adds six for each further byte: C3 A9
    // gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
    std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c >> 6) != 0x2) return std::nullopt;
        code = (code << 6) | (c & 0x3F);
    }
    return code;
}

// Holds references to the file name and the error string, so both must outlive it. One reader
// serves the whole list, and where_ is rewritten for each event.
class EventReader {
public:
    EventReader(const std::string& fileName, std::string& error) : fileName_(fileName), error_(error) {}

    // Fills out in place and expects it freshly initialised: fields the event leaves out keep
    // their initial values, and MouseButton relies on the button starting as kNone.
    bool Event(const JsonValue& v, int number, InputEvent& out) {
        where_ = fileName_ + ": event " + std::to_string(number) + " (line " + std::to_string(v.line) + ")";
        out.number = number;
        if (v.kind != JsonValue::Kind::kObject) return Fail("an event must be an object with a \"type\"");
        const JsonValue* type = v.Member("type");
        if (!type) return Fail("\"type\" is missing");
        if (type->kind != JsonValue::Kind::kString) return Fail("\"type\" must be a string");
        const TypeEntry* entry = nullptr;
        for (const auto& t : kTypes)
            if (type->text == t.name) entry = &t;
        if (!entry) return Fail("unknown event type \"" + type->text + "\"");
        out.type = entry->type;
        // Runs before the required fields are looked for, so a misspelt "poss" is reported as
        // unexpected rather than as a missing "pos".
        for (const auto& [name, value] : v.members) {
            bool known = name == "type";
            for (const char* field : entry->fields) known |= name == field;
            if (!known) return Fail("unexpected field \"" + name + "\" in a " + type->text + " event");
        }
        switch (out.type) {
        case Type::kMouseMove:
        case Type::kMouseDown:
        case Type::kMouseUp:
            // The first check to fail sets the message and stops the rest. ClickCount is called
            // for all three types, but the table lets "index" through for MouseDown alone.
            return Position(v, out) && MouseButton(v, out, out.type != Type::kMouseMove) && ClickCount(v);
        case Type::kMouseWheel: {
            const JsonValue* lines = v.Member("lines");
            const JsonValue* pixels = v.Member("pixels");
            // True when both are present or both are absent; exactly one of the two is wanted.
            if ((lines != nullptr) == (pixels != nullptr)) return Fail("a MouseWheel event needs \"lines\" or \"pixels\"");
            return Number(lines ? *lines : *pixels, lines ? "lines" : "pixels");
        }
        case Type::kKeyDown:
        case Type::kKeyUp: return Key(v, out);
        case Type::kTextInput: {
            const JsonValue* c = v.Member("codepoint");
            if (!c) return Fail("\"codepoint\" is missing");
            std::optional<std::uint32_t> code;
            if (c->kind == JsonValue::Kind::kString) code = SingleCharacter(c->text);
            // A four-byte sequence can encode values up to 0x1FFFFF, past the end of Unicode,
            // hence the upper bound.
            if (!code || *code > 0x10FFFF) return Fail("\"codepoint\" must be a string of one character");
            out.character = *code;
            return true;
        }
        case Type::kTextControl: {
            const JsonValue* code = v.Member("code");
            if (!code || code->kind != JsonValue::Kind::kString) return Fail("\"code\" must name a text command");
            for (const auto& c : kControls)
                if (code->text == c.name) {
                    out.control = c.control;
                    return true;
                }
            return Fail("unknown text command \"" + code->text + "\"");
        }
        case Type::kSetClipboardText:
        case Type::kImeCommit: return Text(v, out);
        case Type::kImePreedit: {
            if (!Text(v, out)) return false;
            // A missing cursor and a null one are equally accepted.
            const JsonValue* cursor = v.Member("cursor");
            if (cursor && cursor->kind != JsonValue::Kind::kNull) {
                // The size is tested before the elements are touched. If Number fails, its message
                // is replaced by the fuller one below.
                if (cursor->kind != JsonValue::Kind::kArray || cursor->elements.size() != 2 ||
                    !Number(cursor->elements[0], "cursor") || !Number(cursor->elements[1], "cursor"))
                    return Fail("\"cursor\" must be null or [start, end]");
            }
            return true;
        }
        case Type::kFocusGained:
        case Type::kFocusLost:
        case Type::kWait: return true;
        }
        // Types from kTypes have all returned by now. A row added there without a case above would
        // end up here and be accepted with its values unchecked.
        return true;
    }

    // Returns false so that a check can report and leave in one statement; error_ is the caller's
    // string.
    bool Fail(const std::string& message) {
        error_ = where_ + ": " + message;
        return false;
    }

private:
    // Checks the kind alone; callers that need the value read it themselves.
    bool Number(const JsonValue& v, const char* name) {
        if (v.kind != JsonValue::Kind::kNumber) return Fail(std::string("\"") + name + "\" must be a number");
        return true;
    }

    bool Position(const JsonValue& v, InputEvent& out) {
        const JsonValue* pos = v.Member("pos");
        if (!pos) return Fail("\"pos\" is missing");
        // Kind and length come first, since the later operands index elements 0 and 1.
        if (pos->kind != JsonValue::Kind::kArray || pos->elements.size() != 2 ||
            pos->elements[0].kind != JsonValue::Kind::kNumber || pos->elements[1].kind != JsonValue::Kind::kNumber)
            return Fail("\"pos\" must be [x, y] in stage pixels");
        out.x = pos->elements[0].number;
        out.y = pos->elements[1].number;
        // The limit applies to the magnitude and is inclusive: -1e7 passes, -1e7 - 1 does not.
        if (std::fabs(out.x) > kMaxCoordinate || std::fabs(out.y) > kMaxCoordinate)
            return Fail("\"pos\" lies too far off the stage");
        return true;
    }

    bool MouseButton(const JsonValue& v, InputEvent& out, bool required) {
        const JsonValue* btn = v.Member("btn");
        // A mouse move may come without a button; out.button is then left as it was.
        if (!btn) return required ? Fail("\"btn\" is missing") : true;
        if (btn->kind == JsonValue::Kind::kString) {
            if (btn->text == "Left") out.button = InputEvent::Button::kLeft;
            if (btn->text == "Middle") out.button = InputEvent::Button::kMiddle;
            if (btn->text == "Right") out.button = InputEvent::Button::kRight;
        }
        // A "btn" that isn't a string and a name that isn't known both leave kNone, so one test
        // and one message cover them.
        if (out.button == InputEvent::Button::kNone) return Fail("\"btn\" must be \"Left\", \"Middle\" or \"Right\"");
        return true;
    }

    bool ClickCount(const JsonValue& v) {
        const JsonValue* index = v.Member("index");
        return !index || Number(*index, "index");
    }

    bool Text(const JsonValue& v, InputEvent& out) {
        const JsonValue* text = v.Member("text");
        if (!text || text->kind != JsonValue::Kind::kString) return Fail("\"text\" must be a string");
        out.text = text->text;
        return true;
    }

    // A key is given either by name, looked up in kNamedKeys, or as an object with a single "Char"
    // or "Numpad" member, which sets the character and leaves keyCode alone.
    bool Key(const JsonValue& v, InputEvent& out) {
        const JsonValue* key = v.Member("key");
        if (!key) return Fail("\"key\" is missing");
        if (key->kind == JsonValue::Kind::kString) {
            for (const auto& k : kNamedKeys)
                if (key->text == k.name) {
                    out.keyCode = k.keyCode;
                    out.character = k.character;
                    return true;
                }
            return Fail("unknown key \"" + key->text + "\"");
        }
        // Exactly one member is allowed, so an object with both "Char" and "Numpad" gets the
        // general message at the end, as does one with some other member name.
        if (key->kind == JsonValue::Kind::kObject && key->members.size() == 1 &&
            key->members[0].value.kind == JsonValue::Kind::kString) {
            const auto& [form, value] = key->members[0];
            std::optional<std::uint32_t> c = SingleCharacter(value.text);
            if (form == "Char") {
                // Control characters are refused in this form; keys such as Enter, Tab and
                // Backspace go by name.
                if (!c || *c < 32 || *c == 127) return Fail("a \"Char\" key must be one printable character");
                out.character = *c;
                return true;
            }
            if (form == "Numpad") {
                // The bound must be tested before the cast to char: U+0131 would otherwise narrow
                // to 0x31, the digit '1', and pass.
                if (!c || *c > 127 || std::string_view("0123456789.+-*/").find(static_cast<char>(*c)) == std::string_view::npos)
                    return Fail("a \"Numpad\" key must be a digit, '.', '+', '-', '*' or '/'");
                out.character = *c;
                return true;
            }
        }
        return Fail("\"key\" must be a key's name, {\"Char\": \"a\"} or {\"Numpad\": \"1\"}");
    }

    const std::string& fileName_;
    std::string& error_;
    std::string where_;
};

}  // namespace

const char* TypeName(InputEvent::Type type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t.name;
    // Reached just for a type that has no row in the table.
    return "event";
}

std::optional<std::vector<InputEvent>> ReadInputEvents(std::string_view text, const std::string& fileName,
                                                       std::string& error) {
    JsonError jsonError;
    std::optional<JsonValue> document = ParseJson(text, jsonError);
    if (!document) {
        // A syntax error has no event to point at, so the message carries the parser's line and
        // column instead of where_.
        error = fileName + ": line " + std::to_string(jsonError.line) + ", column " + std::to_string(jsonError.column) +
                ": " + jsonError.message;
        return std::nullopt;
    }
    if (document->kind != JsonValue::Kind::kArray) {
        error = fileName + ": the events must be a list ([...]), not " + JsonValue::KindName(document->kind);
        return std::nullopt;
    }
    // Exactly kMaxEvents is still accepted.
    if (document->elements.size() > kMaxEvents) {
        error = fileName + ": more than " + std::to_string(kMaxEvents) + " events";
        return std::nullopt;
    }
    // Sized up front so that each event starts out initialised and is filled in place.
    std::vector<InputEvent> events(document->elements.size());
    EventReader reader(fileName, error);
    // Events are numbered from 1 in messages. On a failure the reader has already set error, and
    // the events read so far are discarded.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!reader.Event(document->elements[i], static_cast<int>(i + 1), events[i])) return std::nullopt;
    // A character key followed by the text input it gives is one key stroke, typed once.
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        if (events[i].type == Type::kKeyDown && events[i].character != 0 && events[i + 1].type == Type::kTextInput)
            events[i].typedByNext = true;
    return events;
}

}  // namespace vorlane::swfplay
