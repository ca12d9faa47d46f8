// TextField and TextFormat: the methods of fields (their formats, replacing
// their text), new TextFormat, and the properties scripts read and set on a
// field (text, htmlText, scroll, its look and behaviour).
#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/units.h"
#include "runtime/avm1/natives.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {
namespace {


// Packs the channels as 0xRRGGBB and drops alpha, which scripts do not see in these numbers: red
// 255, green 128, blue 0 gives 16711680 + 32768 = 16744448.
double ColourNumber(Rgba c) { return static_cast<double>((c.r << 16) | (c.g << 8) | c.b); }

// The reverse of ColourNumber, with alpha supplied by the caller because the number has none. A
// fraction is cut off, NaN and infinities give black, and the step through a signed 64-bit integer
// lets negatives wrap, so -1 becomes white.
Rgba ColourOf(double number, std::uint8_t alpha) {
    std::uint32_t v = std::isfinite(number) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(number)) : 0;
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), alpha};
}

// AlignOf matches against these same names, so a name changed here changes both what scripts read
// and what they may set.
const char* AlignName(EditTextDef::Align align) {
    switch (align) {
    case EditTextDef::kRight: return "right";
    case EditTextDef::kCenter: return "center";
    case EditTextDef::kJustify: return "justify";
    default: return "left";
    }
}

// Tries each alignment's name from AlignName, ignoring case. The empty result matters to callers:
// SetFieldProperty takes it as autoSize off, and ApplyTextFormat then keeps the old alignment, so
// it must not fall back to left.
std::optional<EditTextDef::Align> AlignOf(const std::string& name) {
    for (auto align : {EditTextDef::kLeft, EditTextDef::kRight, EditTextDef::kCenter, EditTextDef::kJustify})
        if (EqualsNoCase(name, AlignName(align))) return align;
    return std::nullopt;
}

}  // namespace

struct Avm1Machine::Libraries::TextFieldLibrary {
    // Fields come from the timeline and createTextField.
    static Value Construct(Avm1Machine& p, NativeCall& call) { return Value::Undefined(); }

    // new TextFormat(font, size, color, bold, italic, underline, url, target, align, leftMargin, rightMargin,
    // indent, leading): what is not given stays null, and setTextFormat leaves it alone.
    static Value ConstructFormat(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kPlain, p.textFormatProto);
        if (!o) return Value::Undefined();
        const char* names[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                               "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
        auto& args = call.args;
        // All thirteen members are always created, and an argument passed as undefined counts as
        // not given. With two arguments, font and size are set and the other eleven are null.
        for (std::size_t i = 0; i < std::size(names); ++i)
            o->properties[names[i]] = i < args.size() && args[i].type != Value::kUndefined ? args[i] : Value::Null();
        return Value::Of(o);
    }

    // A method of fields; undefined on any other clip.
    template <ClipNative method>
    static Value OnField(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // This check is what lets the methods wrapped by OnField use field.field without testing
        // it themselves.
        return clip.field ? method(p, clip, call) : Value::Undefined();
    }

    // Each call builds a new object, so a script that changes the result does not touch the field
    // until it hands the format to setTextFormat.
    static Value GetTextFormat(Avm1Machine& p, Instance& field, NativeCall& call) { return p.TextFormatOf(field); }

    // The format is the last argument (after a character range, applied here to the whole field).
    static Value SetTextFormat(Avm1Machine& p, Instance& field, NativeCall& call) {
        // In setTextFormat(3, 8, format) the format is the third argument, in
        // setTextFormat(format) the first; back() finds it in both. It must not be called on an
        // empty list, hence the test.
        if (!call.args.empty()) p.ApplyTextFormat(field, call.args.back());
        return Value::Undefined();
    }

    static Value ReplaceSel(Avm1Machine& p, Instance& field, NativeCall& call) {
        // The caret may lie before or after the anchor, so the two are put in order: caret 7 and
        // anchor 3 replace from 3 to 7. When they are equal the range is empty and the text is
        // only inserted.
        const std::size_t caret = field.field->caret, anchor = field.field->anchor;
        p.stage.ReplaceFieldText(field, std::min(caret, anchor), std::max(caret, anchor), call.Text(0));
        return Value::Undefined();
    }

    // replaceText(from, to, text)
    static Value ReplaceText(Avm1Machine& p, Instance& field, NativeCall& call) {
        // NaN, infinities and negative numbers become 0, and a fraction is cut off, so 2.9 gives
        // 2. The cap at 1e9 keeps the conversion to an unsigned index in range.
        auto index = [&](std::size_t i) {
            double n = call.Number(i);
            return std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e9)) : std::size_t{0};
        };
        p.stage.ReplaceFieldText(field, index(0), index(1), call.Text(2));
        return Value::Undefined();
    }

    // The format methods and the two that replace text pass through OnField and so need a field;
    // getDepth and removeTextField are the natives of ordinary clips and skip that test. The "New"
    // pair shares its functions with the plain pair, so no separate format is kept for text added
    // later.
    static constexpr auto kPrototype = Members({
        {"getTextFormat", OnClip<OnField<GetTextFormat>>},
        {"getNewTextFormat", OnClip<OnField<GetTextFormat>>},
        {"setTextFormat", OnClip<OnField<SetTextFormat>>},
        {"setNewTextFormat", OnClip<OnField<SetTextFormat>>},
        {"replaceSel", OnClip<OnField<ReplaceSel>>},
        {"replaceText", OnClip<OnField<ReplaceText>>},
        {"getDepth", OnClip<GetDepth>},
        {"removeTextField", OnClip<RemoveMovieClip>},
    });
};

void Avm1Machine::Libraries::OpenTextField(Avm1Machine& p) {
    Constructor(p, TextFieldLibrary::Construct, "TextField", p.textFieldProto);
    Constructor(p, TextFieldLibrary::ConstructFormat, "TextFormat", p.textFormatProto);
    // This writes through the prototype, so it has to follow the Constructor call that is given
    // it.
    p.textFieldProto->builtIns = TextFieldLibrary::kPrototype;
}

// ---- Script access: the properties of a field ----

bool Avm1Machine::GetFieldProperty(Instance& inst, const std::string& name, Value& out) {
    // A false result means the name was not handled here, either because the instance is no field
    // or because no branch knows the name; out is then left untouched. Names match without regard
    // to case.
    TextFieldState* field = stage.FieldOf(inst);
    if (!field) return false;
    const EditTextDef& def = field->def;
    auto is = [&](const char* n) { return EqualsNoCase(name, n); };
    if (is("text")) {
        out = Value::String(stage.FieldPlain(*field, inst.parent));
    } else if (is("htmlText")) {
        // A field that is not in HTML mode gives its plain text here, the same string as text.
        out = Value::String(def.html ? stage.FieldContents(*field, inst.parent) : stage.FieldPlain(*field, inst.parent));
    } else if (is("textColor")) {
        out = Value::Number(ColourNumber(def.color));
    } else if (is("variable")) {
        out = def.variable.empty() ? Value::Null() : Value::String(def.variable);
    } else if (is("maxChars")) {
        // A stored limit of 0 means no limit, which scripts read as null; SetFieldProperty turns
        // anything below 1 back into 0.
        out = def.maxLength == 0 ? Value::Null() : Value::Number(static_cast<double>(def.maxLength));
    } else if (is("restrict")) {
        // An empty string is a restriction of its own and reads back as such; only an unset one
        // reads as null.
        out = field->restrict ? Value::String(*field->restrict) : Value::Null();
    } else if (is("length")) {
        // Counts the character codes of the plain text, not the bytes of the string that holds
        // them.
        out = Value::Number(static_cast<double>(stage.TextCodes(stage.FieldPlain(*field, inst.parent)).size()));
    } else if (is("password")) {
        out = Value::Bool(def.password);
    } else if (is("multiline")) {
        out = Value::Bool(def.multiline);
    } else if (is("wordWrap")) {
        out = Value::Bool(def.wordWrap);
    } else if (is("html")) {
        out = Value::Bool(def.html);
    } else if (is("border")) {
        out = Value::Bool(def.border);
    } else if (is("background")) {
        out = Value::Bool(def.background);
    } else if (is("borderColor")) {
        out = Value::Number(ColourNumber(def.borderColor));
    } else if (is("backgroundColor")) {
        out = Value::Number(ColourNumber(def.backgroundColor));
    } else if (is("selectable")) {
        out = Value::Bool(!def.noSelect);
    } else if (is("embedFonts")) {
        out = Value::Bool(def.useOutlines);
    } else if (is("type")) {
        out = Value::String(def.readOnly ? "dynamic" : "input");
    } else if (is("autoSize")) {
        // The flag only says on or off; the direction comes from the field's alignment. Justify is
        // no autoSize direction, so it reads as left.
        out = Value::String(def.autoSize ? AlignName(def.align == EditTextDef::kJustify ? EditTextDef::kLeft : def.align)
                                         : "none");
    } else if (is("textWidth") || is("textHeight")) {
        // Sizes are measured by a fresh layout on each read, so they follow any change made just
        // before. The layout works in twips, twenty to a pixel: 250 twips is 12.5 and reads as 13.
        FieldLayout layout = stage.LayOutField(*field, inst.parent, nullptr);
        out = Value::Number(std::round((is("textWidth") ? layout.textWidth : layout.textHeight) / kTwipsPerPixel));
    } else if (is("scroll")) {
        // Stored from 0 but shown to scripts from 1, so a field at its top reads 1.
        out = Value::Number(static_cast<double>(field->scroll + 1));
    } else if (is("maxscroll")) {
        FieldLayout layout = stage.LayOutField(*field, inst.parent, nullptr);
        std::size_t lines = layout.lines.size();
        // The highest first line that still fills the view: 10 lines with 4 visible give 7. The
        // comparison comes first because the counts are unsigned and would wrap if all lines fit.
        out = Value::Number(static_cast<double>(lines > layout.visibleLines ? lines - layout.visibleLines + 1 : 1));
    } else if (is("hscroll")) {
        out = Value::Number(std::round(field->hscroll / kTwipsPerPixel));
    } else if (is("maxhscroll")) {
        FieldLayout layout = stage.LayOutField(*field, inst.parent, nullptr);
        // The first line's box stands for the width of the view, so the layout must hold at least
        // one line. Text 5000 twips wide in a room of 4000 can scroll 1000, which reads as 50
        // pixels; a wrapping field never scrolls sideways.
        double room = layout.lines.front().right - layout.lines.front().left;
        out = Value::Number(def.wordWrap ? 0 : std::round(std::max(0.0, layout.textWidth - room) / kTwipsPerPixel));
    } else {
        return false;
    }
    return true;
}

// True means the name belongs to the field, even when the value is ignored, as with a read-only
// name or a scroll position that is not a number. Conversions take the movie's version, since
// script values convert differently between versions.
bool Avm1Machine::SetFieldProperty(Instance& inst, const std::string& name, const Value& value) {
    TextFieldState* field = stage.FieldOf(inst);
    if (!field) return false;
    EditTextDef& def = field->def;
    const int version = stage.movie->version;
    auto is = [&](const char* n) { return EqualsNoCase(name, n); };
    auto flag = [&] { return value.ToBool(version); };
    if (is("text")) {
        std::string plain = value.ToString(version);
        // An HTML field keeps its contents as markup, so plain text is converted before it is
        // stored.
        stage.SetFieldContents(inst, def.html ? PlainToHtml(plain) : plain);
    } else if (is("htmlText")) {
        stage.SetFieldContents(inst, value.ToString(version));
    } else if (is("textColor")) {
        // The script's number carries no alpha, so the field's own is kept. Border and background
        // colours are instead made fully opaque.
        def.color = ColourOf(value.ToNumber(version), def.color.a);
    } else if (is("variable")) {
        // Null and undefined clear the name; converting them would store them as text.
        def.variable = value.type == Value::kNull || value.type == Value::kUndefined ? std::string() : value.ToString(version);
    } else if (is("maxChars")) {
        double n = value.ToNumber(version);
        // Anything below 1 or not finite removes the limit, and 5.7 becomes 5. The cap keeps the
        // cast in range.
        def.maxLength = std::isfinite(n) && n >= 1 ? static_cast<std::size_t>(std::min(n, 1e9)) : 0;
    } else if (is("restrict")) {
        if (value.type == Value::kNull || value.type == Value::kUndefined)
            field->restrict.reset();
        else
            field->restrict = value.ToString(version);
    } else if (is("password")) {
        def.password = flag();
    } else if (is("multiline")) {
        def.multiline = flag();
    } else if (is("wordWrap")) {
        def.wordWrap = flag();
    } else if (is("html")) {
        def.html = flag();
    } else if (is("border")) {
        def.border = flag();
    } else if (is("background")) {
        def.background = flag();
    } else if (is("borderColor")) {
        def.borderColor = ColourOf(value.ToNumber(version), 255);
    } else if (is("backgroundColor")) {
        def.backgroundColor = ColourOf(value.ToNumber(version), 255);
    } else if (is("selectable")) {
        def.noSelect = !flag();
    } else if (is("embedFonts")) {
        def.useOutlines = flag();
    } else if (is("type")) {
        def.readOnly = !EqualsNoCase(value.ToString(version), "input");
        // A field that can no longer be typed into gives up the focus. Serials count from 1, so 0
        // means no field has it.
        if (def.readOnly && stage.focusedField == inst.serial) stage.focusedField = 0;
    } else if (is("autoSize")) {
        // True counts as "left" and false as "none"; other values go by their text. A name AlignOf
        // does not know, "none" included, turns sizing off.
        std::string how = value.type == Value::kBool ? (value.ToBool(version) ? "left" : "none") : value.ToString(version);
        auto align = AlignOf(how);
        def.autoSize = align.has_value();
        // Turning autoSize on also realigns the text: true on a right-aligned field makes it
        // left-aligned. "justify" turns sizing on but leaves the alignment as it was.
        if (align && *align != EditTextDef::kJustify) def.align = *align;
    } else if (is("scroll") || is("hscroll")) {
        double n = value.ToNumber(version);
        if (!std::isfinite(n)) return true;
        FieldLayout layout = stage.LayOutField(*field, inst.parent, nullptr);
        if (is("scroll")) {
            std::size_t lines = layout.lines.size();
            std::size_t most = lines > layout.visibleLines ? lines - layout.visibleLines : 0;
            // Clamped as a double before the cast, so 0 or a negative number cannot wrap. With 10
            // lines and 4 visible, setting 9 asks for index 8, is held to 6, and reads back as 7,
            // the same as maxscroll.
            field->scroll = static_cast<std::size_t>(std::clamp(std::floor(n) - 1, 0.0, static_cast<double>(most)));
        } else {
            double room = layout.lines.front().right - layout.lines.front().left;
            double most = def.wordWrap ? 0 : std::max(0.0, layout.textWidth - room);
            // Scripts give pixels and the field stores twips, so 30 is kept as 600 if the text is
            // that much wider than its room. The limit is the one maxhscroll reports.
            field->hscroll = std::clamp(n * kTwipsPerPixel, 0.0, most);
        }
    } else if (is("length") || is("textWidth") || is("textHeight") || is("maxscroll") || is("maxhscroll")) {
        // Read only.
    } else {
        return false;
    }
    return true;
}

Value Avm1Machine::TextFormatOf(Instance& inst) {
    TextFieldState* field = stage.FieldOf(inst);
    Object* format = NewObject(Object::kPlain, textFormatProto ? textFormatProto : objectProto);
    // An instance without a field gives a format with no members set; undefined comes back only
    // when the object itself could not be made.
    if (!field || !format) return format ? Value::Of(format) : Value::Undefined();
    const EditTextDef& def = field->def;
    const Character* fontChar = stage.DictOf(&inst).Find(def.fontId);
    // A name left by ApplyTextFormat wins, as it is set only when no embedded font matched.
    // Otherwise the font character behind fontId names it, and failing that the name is empty.
    std::string fontName = !field->fontName.empty() ? field->fontName
                           : fontChar && fontChar->kind == Character::kFont ? fontChar->font.name
                                                                            : std::string();
    auto& p = format->properties;
    p["font"] = Value::String(fontName);
    p["size"] = Value::Number(def.fontHeight / kTwipsPerPixel);
    p["color"] = Value::Number(ColourNumber(def.color));
    p["align"] = Value::String(AlignName(def.align));
    p["leftMargin"] = Value::Number(def.leftMargin / kTwipsPerPixel);
    p["rightMargin"] = Value::Number(def.rightMargin / kTwipsPerPixel);
    p["indent"] = Value::Number(def.indent / kTwipsPerPixel);
    p["leading"] = Value::Number(def.leading / kTwipsPerPixel);
    // Both come from the font character's own flags and stay false when fontId finds no font.
    bool bold = false, italic = false;
    if (fontChar && fontChar->kind == Character::kFont) {
        bold = fontChar->font.bold;
        italic = fontChar->font.italic;
    }
    p["bold"] = Value::Bool(bold);
    p["italic"] = Value::Bool(italic);
    p["underline"] = Value::Bool(false);
    p["url"] = Value::String("");
    p["target"] = Value::String("");
    return Value::Of(format);
}

void Avm1Machine::ApplyTextFormat(Instance& inst, const Value& format) {
    TextFieldState* field = stage.FieldOf(inst);
    if (!field || !format.IsObject()) return;
    EditTextDef& def = field->def;
    const int version = stage.movie->version;
    // Treats a missing member and the nulls that new TextFormat fills in alike. It overwrites out
    // before testing it, so the one variable v can serve every member in turn.
    auto given = [&](const char* name, Value& out) {
        out = GetMember(format, name);
        return out.type != Value::kNull && out.type != Value::kUndefined;
    };
    // Pixels to twips, leaving the old value when the number is not finite or has a sign that is
    // not allowed. A leftMargin of -3 changes nothing, while an indent of -3 is stored as -60.
    auto twips = [&](const Value& v, double& into, bool signedValue) {
        double n = v.ToNumber(version);
        if (std::isfinite(n) && (signedValue || n >= 0)) into = std::clamp(n, -1e5, 1e5) * kTwipsPerPixel;
    };
    Value v;
    if (given("font", v)) {
        // An embedded font of that name if the movie has one; otherwise the system's font of that name.
        std::string name = v.ToString(version);
        // Set first and cleared again if the search below finds an embedded font, so a name that
        // remains always means no embedded match.
        field->fontName = name;
        // Fonts without glyphs are passed over, since they have no outlines to draw with. If
        // several fonts share the name, the first in the dictionary's order is taken.
        for (const auto& [id, c] : stage.movie->dictionary)
            if (c->kind == Character::kFont && !c->font.glyphs.empty() && EqualsNoCase(c->font.name, name)) {
                def.fontId = id;
                field->fontName.clear();
                break;
            }
    }
    if (given("size", v)) {
        double n = v.ToNumber(version);
        // Zero, negative and non-finite sizes leave the height alone, and larger ones stop at
        // 10000 pixels.
        if (std::isfinite(n) && n > 0) def.fontHeight = std::min(n, 10000.0) * kTwipsPerPixel;
    }
    if (given("color", v)) def.color = ColourOf(v.ToNumber(version), def.color.a);
    // An unknown name keeps the current alignment, and "justify" is accepted here, unlike in
    // autoSize.
    if (given("align", v))
        if (auto align = AlignOf(v.ToString(version))) def.align = *align;
    if (given("leftMargin", v)) twips(v, def.leftMargin, false);
    if (given("rightMargin", v)) twips(v, def.rightMargin, false);
    // Indent and leading may be negative, which the margins above may not.
    if (given("indent", v)) twips(v, def.indent, true);
    if (given("leading", v)) twips(v, def.leading, true);
}

}  // namespace vorlane::swf
