// flash.text.TextField's basics over the stage's text fields: a field the timeline placed reads and
// writes the stage's field state; one a script made keeps its text and box itself until it is placed.
#include <cmath>

#include "runtime/avm2/player.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// A field a script made starts as an empty box of 100 by 100 pixels.
constexpr double kDefaultBox = 100;

// What one call needs to know about a field, gathered afresh by FieldOf. State is set only if inst
// is, so code that has tested state may use inst freely; with neither, the text lives in the
// node's kept values.
struct Field {
    DisplayNode& node;
    Instance* inst;
    TextFieldState* state;  // the stage's, for a placed field
};

Field FieldOf(Machine& m, const Value& self) {
    // The class is checked before the node is asked for. An object of another class and a field
    // without a node end in the same error.
    DisplayNode* n = self.kind == Value::kObject && self.o->klass && self.o->klass->IsSubclassOf(m.player->textFieldClass)
                         ? NodeOf(m, self.o)
                         : nullptr;
    if (!n) m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert value to flash.text.TextField.");
    Instance* inst = InstanceOf(m, *n);
    return {*n, inst, inst ? m.stage.FieldOf(*inst) : nullptr};
}

// What an unplaced field holds, as HTML or as plain text.
std::string& Held(DisplayNode& n, bool& html) {
    // In kept, -1 holds the text and -2 whether it is HTML; -3 and -4 are used further down for
    // the colour and autoSize. An empty text is entered on first use so that a reference can be
    // returned, and callers write through it. The html result tells what was held before such a
    // write, so a setter must update -2 itself.
    auto it = n.kept.find(-1);
    if (it == n.kept.end()) it = n.kept.emplace(-1, Value::String("")).first;
    // The count test comes first because indexing a missing key would insert it.
    html = n.kept.count(-2) && n.kept[-2].b;
    return it->second.s;
}

std::string PlainOf(Machine& m, Field f) {
    // A placed field's text comes from the stage, which is also given the parent clip. Only an
    // unplaced field falls back to what the node holds.
    if (f.state) return m.stage.FieldPlain(*f.state, f.inst->parent);
    bool html = false;
    std::string& held = Held(f.node, html);
    return html ? HtmlToPlain(held) : held;
}

void SetPlain(Machine& m, Field f, const std::string& text) {
    // The check runs before anything is changed, and it sees the text as the script gave it,
    // before any escaping lengthens it.
    m.CheckString(text);
    if (f.state) {
        // A plain text in an HTML field: its markup characters are text.
        std::string contents = text;
        // The stage will read these contents as markup, so the special characters are escaped: the
        // three characters a<b are stored as the six of a&lt;b. A field that is not HTML takes the
        // text unchanged.
        if (f.state->def.html) {
            contents.clear();
            for (char c : text) {
                if (c == '<') contents += "&lt;";
                else if (c == '>') contents += "&gt;";
                else if (c == '&') contents += "&amp;";
                else contents += c;
            }
        }
        m.stage.SetFieldContents(*f.inst, contents);
        return;
    }
    bool html = false;
    Held(f.node, html) = text;
    // The flag is cleared along with the write, or plain text set after an HTML text would still
    // be converted as markup when read.
    f.node.kept[-2] = Value::Bool(false);
}

Value GetText(Machine& m, Value& self, Args&) { return Value::String(PlainOf(m, FieldOf(m, self))); }
Value SetText(Machine& m, Value& self, Args& a) {
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter text must be non-null.");
    SetPlain(m, FieldOf(m, self), m.ToString(Arg(a, 0)));
    return {};
}
Value AppendText(Machine& m, Value& self, Args& a) {
    Field f = FieldOf(m, self);
    // The text is read as plain text, extended and set again as a whole, so the result is plain
    // text even if the field held HTML.
    SetPlain(m, f, PlainOf(m, f) + m.ToString(Arg(a, 0)));
    return {};
}
Value GetLength(Machine& m, Value& self, Args&) {
    // The length counts the units ToUnits splits the text into, not the bytes of the string, which
    // can be more.
    return Value::Number(static_cast<double>(ToUnits(PlainOf(m, FieldOf(m, self))).size()));
}
Value GetHtmlText(Machine& m, Value& self, Args&) {
    Field f = FieldOf(m, self);
    // A placed field gives its markup only if it is an HTML field and otherwise its plain text. An
    // unplaced one, below, gives back what was last set, in whichever form.
    if (f.state) return Value::String(f.state->def.html ? m.stage.FieldContents(*f.state, f.inst->parent) : PlainOf(m, f));
    bool html = false;
    return Value::String(Held(f.node, html));
}
Value SetHtmlText(Machine& m, Value& self, Args& a) {
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter text must be non-null.");
    Field f = FieldOf(m, self);
    const std::string html = m.ToString(Arg(a, 0));
    m.CheckString(html);
    if (f.state) {
        // From here on the field counts as HTML: SetPlain will escape what it is given, and
        // GetHtmlText will return the stored contents.
        f.state->def.html = true;
        m.stage.SetFieldContents(*f.inst, html);
        return {};
    }
    bool isHtml = false;
    Held(f.node, isHtml) = html;
    f.node.kept[-2] = Value::Bool(true);
    return {};
}
Value GetTextColor(Machine& m, Value& self, Args&) {
    Field f = FieldOf(m, self);
    if (f.state) {
        const Rgba& c = f.state->def.color;
        // The channels are packed with red highest: 0x12, 0x34 and 0x56 give 0x123456. Alpha is
        // not part of the value.
        return Value::Number(static_cast<double>((static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b));
    }
    auto it = f.node.kept.find(-3);
    return it == f.node.kept.end() ? Value::Number(0) : it->second;
}
Value SetTextColor(Machine& m, Value& self, Args& a) {
    Field f = FieldOf(m, self);
    // Bits above the lowest 24 are dropped, so 0xFF123456 sets the same colour as 0x123456, and a
    // placed field's alpha is left as it was.
    const std::uint32_t v = Machine::ToUint32(m.ToNumber(Arg(a, 0))) & 0xFFFFFF;
    if (f.state) {
        f.state->def.color.r = static_cast<std::uint8_t>(v >> 16);
        f.state->def.color.g = static_cast<std::uint8_t>(v >> 8);
        f.state->def.color.b = static_cast<std::uint8_t>(v);
    }
    f.node.kept[-3] = Value::Number(v);
    return {};
}
Value GetAutoSize(Machine& m, Value& self, Args&) {
    Field f = FieldOf(m, self);
    auto it = f.node.kept.find(-4);
    // The word a script set is preferred because the stage's own flag can only say on or off and
    // could not tell "right" or "center" from "left". Without one, a field with the flag on reads
    // as "left".
    if (it != f.node.kept.end()) return it->second;
    return Value::String(f.state && f.state->def.autoSize ? "left" : "none");
}
Value SetAutoSize(Machine& m, Value& self, Args& a) {
    Field f = FieldOf(m, self);
    const std::string v = m.ToString(Arg(a, 0));
    // The word is checked before either copy is written, so a rejected one leaves the field
    // unchanged.
    if (v != "none" && v != "left" && v != "right" && v != "center")
        m.ThrowError("ArgumentError", 2008, "Parameter autoSize must be one of the accepted values.");
    if (f.state) f.state->def.autoSize = v != "none";
    f.node.kept[-4] = Value::String(v);
    return {};
}

// A field's width and height are its box's, scaled; setting them sizes the box, not the scale.
template <bool Width>
Value GetBox(Machine& m, Value& self, Args&) {
    Field f = FieldOf(m, self);
    // The two sources use different units: a placed field's box has 20 units to the pixel and is
    // divided below, while an unplaced node's drawn bounds are already in pixels.
    Bounds b = f.inst ? m.stage.FieldBox(*f.inst) : f.node.drawn;
    double size = Width ? b.xMax - b.xMin : b.yMax - b.yMin;
    if (f.inst) size /= 20;
    // A field flipped by a negative scale still has a positive size, and the result is rounded to
    // a twentieth of a pixel. A placed box 2000 units wide at scale 1.5 reads 150.
    return Value::Number(std::round(size * std::abs(Width ? f.node.scaleX : f.node.scaleY) * 20) / 20);
}
template <bool Width>
Value SetBox(Machine& m, Value& self, Args& a) {
    Field f = FieldOf(m, self);
    double v = m.ToNumber(Arg(a, 0));
    // NaN and infinity are ignored and leave the box as it was, while a negative size becomes 0.
    if (!std::isfinite(v)) return {};
    v = std::max(v, 0.0);
    if (f.state) {
        // Only the far edge moves, so the field keeps its left or top. With xMin at 40, a width of
        // 50 pixels puts xMax at 40 + 50 * 20 = 1040.
        Bounds& b = f.state->def.bounds;
        (Width ? b.xMax : b.yMax) = (Width ? b.xMin : b.yMin) + v * 20;
        return {};
    }
    Bounds& b = f.node.drawn;
    (Width ? b.xMax : b.yMax) = (Width ? b.xMin : b.yMin) + v;
    return {};
}

Value TextFieldInit(Machine& m, Value& self, Args&) {
    if (self.kind != Value::kObject) return {};
    DisplayNode* n = NodeOf(m, self.o);
    // Only a node with no instance on the stage gets the default box, set straight in pixels. A
    // placed field has its box from the stage.
    if (n && !n->instance) n->drawn = Bounds{0, 0, kDefaultBox, kDefaultBox};
    return {};
}

}  // namespace

void InstallText(Machine& m) {
    Klass* interactive = m.FindClass("flash.display.InteractiveObject");
    // FieldOf checks objects against the class stored here, so it must be set before any of the
    // accessors can run.
    Klass* field = m.player->textFieldClass = m.NativeClass("flash.text", "TextField", interactive, Native::kNone, TextFieldInit);
    m.NativeGetter(field, "text", GetText);
    m.NativeSetter(field, "text", SetText);
    m.NativeGetter(field, "htmlText", GetHtmlText);
    m.NativeSetter(field, "htmlText", SetHtmlText);
    m.NativeGetter(field, "length", GetLength);
    m.NativeGetter(field, "textColor", GetTextColor);
    m.NativeSetter(field, "textColor", SetTextColor);
    m.NativeGetter(field, "autoSize", GetAutoSize);
    m.NativeSetter(field, "autoSize", SetAutoSize);
    m.NativeGetter(field, "width", GetBox<true>);
    m.NativeSetter(field, "width", SetBox<true>);
    m.NativeGetter(field, "height", GetBox<false>);
    m.NativeSetter(field, "height", SetBox<false>);
    m.NativeTraitMethod(field, "appendText", AppendText);
    for (auto [name, v] : {std::pair<const char*, Value>{"multiline", Value::Bool(false)}, {"wordWrap", Value::Bool(false)},
                           {"selectable", Value::Bool(true)}, {"type", Value::String("dynamic")},
                           {"border", Value::Bool(false)}, {"background", Value::Bool(false)},
                           {"embedFonts", Value::Bool(false)}, {"maxChars", Value::Number(0)},
                           {"condenseWhite", Value::Bool(false)}, {"displayAsPassword", Value::Bool(false)}})
        KeepProperty(m, field, name, v);
    Klass* autoSize = m.NativeClass("flash.text", "TextFieldAutoSize", m.objectClass, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; });
    // These strings have to stay the same as the words SetAutoSize accepts, or a script using the
    // constants would get an ArgumentError.
    for (auto [name, v] : {std::pair{"NONE", "none"}, {"LEFT", "left"}, {"RIGHT", "right"}, {"CENTER", "center"}})
        m.NativeConstant(autoSize, name, Value::String(v));
    Klass* type = m.NativeClass("flash.text", "TextFieldType", m.objectClass, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; });
    for (auto [name, v] : {std::pair{"DYNAMIC", "dynamic"}, {"INPUT", "input"}})
        m.NativeConstant(type, name, Value::String(v));
}

}  // namespace vorlane::swf::avm2
