// Text fields: what they hold and show, their drawing and typing into them.
// What scripts reach them by is the TextField library (avm1/lib_textfield.cpp).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "runtime/units.h"
#include "runtime/display/stage.h"

namespace vorlane::swf {

namespace {

constexpr double kRunInset = 2;  // device pixels the host draws a line in from its run's edges
constexpr Rgba kSelectionColour{0x99, 0xCC, 0xFF, 0xFF};

// Length of the vector (p, q): how far one unit along a matrix axis reaches on the device,
// whatever the rotation. An axis of (3, 4) gives 5.
double Scale(double p, double q) { return std::sqrt(p * p + q * q); }

bool IsBreak(std::uint16_t c) { return c == '\r' || c == '\n'; }

// The edges of a rectangle, one closed loop.
void AddRect(std::vector<Edge>& edges, const Bounds& b) {
    const Point corners[] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
    for (int i = 0; i < 4; ++i) {
        Point from = corners[i], to = corners[(i + 1) % 4];
        // The middle point is the side's midpoint, so the edge stays straight even when it is read
        // as a curve with a control point.
        edges.push_back({from, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to, false});
    }
}

}  // namespace

// From version 6 on a movie's text is UTF-8; before that each byte is one code. Caret, anchor and
// line indexes count these codes, not bytes.
Codes Stage::TextCodes(const std::string& text) const {
    if (movie->version >= 6) return DecodeUtf8(text);
    Codes codes;
    codes.reserve(text.size());
    // Without the cast a byte such as 0xE9 would be sign-extended to 0xFFE9 where char is signed.
    for (char c : text) codes.push_back(static_cast<unsigned char>(c));
    return codes;
}

// The way back from TextCodes. Below version 6 a code over 0xFF has no byte to stand for it and
// becomes '?', so 0x20AC does not survive the round trip.
std::string Stage::CodesText(const Codes& codes) const {
    if (movie->version >= 6) return EncodeUtf8(codes);
    std::string text;
    for (std::uint16_t c : codes) text.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return text;
}

// The field's own font name wins over the font of its definition, and bold and italic are taken
// from that font only when its name is. Text and position are left for the caller to fill in.
TextRun Stage::DeviceFontOf(const TextFieldState& field, const FontDef* font, double fontHeight) const {
    TextRun run;
    run.fontHeight = fontHeight;
    run.fontName = !field.fontName.empty() ? field.fontName : font ? font->name : std::string();
    if (font && field.fontName.empty()) {
        run.bold = font->bold;
        run.italic = font->italic;
    }
    return run;
}

// Makes the state on first use, with its own copy of the definition, so a change to one instance's
// field leaves the character and its other instances alone. FindFieldAt and CollectInputFields
// read inst.field directly, so they count an instance as a field only once this state exists.
TextFieldState* Stage::FieldOf(Instance& inst) {
    if (!inst.character || inst.character->kind != Character::kEditText) return nullptr;
    if (!inst.field) {
        inst.field = std::make_unique<TextFieldState>();
        inst.field->def = inst.character->editText;
        inst.field->text = inst.field->def.initialText;
    }
    return inst.field.get();
}

// A bound variable that can be read is the truth, even when it differs from field.text; the stored
// text serves when there is no variable, no parent or the read fails.
std::string Stage::FieldContents(const TextFieldState& field, Instance* parent) {
    std::string text;
    if (!field.def.variable.empty() && parent && machine->ReadVariable(*parent, field.def.variable, text)) return text;
    return field.text;
}

// Caret and anchor index the decoded form of this text, with any markup already taken out, so
// editing has to start from here and not from FieldContents.
std::string Stage::FieldPlain(const TextFieldState& field, Instance* parent) {
    std::string contents = FieldContents(field, parent);
    return field.def.html ? HtmlToPlain(contents) : contents;
}

// Stores the text and then writes the same cut value to the variable, so FieldContents gives one
// answer from either place. The limit counts bytes, markup included. The caret is left as it was,
// so callers set it themselves.
void Stage::SetFieldContents(Instance& inst, const std::string& contents) {
    TextFieldState* field = FieldOf(inst);
    if (!field) return;
    field->text = contents.size() > limits.maxStringLength ? contents.substr(0, limits.maxStringLength) : contents;
    if (!field->def.variable.empty() && inst.parent) machine->WriteVariable(*inst.parent, field->def.variable, field->text);
}

// Chooses how characters are measured, breaks the text into lines and shifts them by the field's
// scroll. The positions that come back are therefore scrolled, in the field's own units. A null
// toDevice measures device fonts at one pixel per kTwipsPerPixel units.
FieldLayout Stage::LayOutField(const TextFieldState& field, Instance* parent, const Matrix* toDevice) {
    const EditTextDef& def = field.def;
    Codes shown = TextCodes(FieldPlain(field, parent));
    // One asterisk for each code keeps the length, so caret and selection indexes still fit the
    // layout.
    if (def.password)
        for (auto& c : shown) c = '*';
    const Character* fontChar = DictOf(parent).Find(def.fontId);
    const FontDef* font = fontChar && fontChar->kind == Character::kFont ? &fontChar->font : nullptr;
    TextMeasures measures;
    // A font name set on the field turns outlines off even if the definition's font has glyphs.
    // RenderEditText repeats this test, and the two must agree or characters are drawn with one
    // font at places measured for another.
    if (font && def.useOutlines && !font->glyphs.empty() && field.fontName.empty()) {
        // From the font's em units to field units: with a height of 240 and an em square of 1024,
        // an advance of 512 becomes 120.
        const double scale = def.fontHeight / font->emSquare;
        measures.advance = [font, scale, &def](std::uint16_t code) {
            auto index = font->GlyphFor(code);
            // A code without a glyph still takes room, half the font height; a glyph with no
            // advance takes 0.6 of it. At a height of 240 those are 120 and 144.
            if (!index) return def.fontHeight / 2;
            const Glyph& g = font->glyphs[*index];
            return g.advance > 0 ? g.advance * scale : def.fontHeight * 0.6;
        };
        if (!font->kerning.empty())
            measures.kerning = [font, scale](std::uint16_t a, std::uint16_t b) { return font->Kerning(a, b) * scale; };
        measures.ascent = font->ascent > 0 ? font->ascent * scale : def.fontHeight * 0.8;
        measures.descent = font->descent > 0 ? font->descent * scale : def.fontHeight * 0.2;
    } else {
        // Device fonts are measured by the host at the size they are drawn, then brought back to twips.
        Matrix m = toDevice ? *toDevice : Matrix{1 / kTwipsPerPixel, 0, 0, 1 / kTwipsPerPixel, 0, 0};
        const double sx = Scale(m.a, m.b), sy = Scale(m.c, m.d);
        const double pixels = def.fontHeight * sy;
        TextRun style = DeviceFontOf(field, font, pixels);
        // Held by a shared pointer so that copies of the closure fill one cache, and the host is
        // asked once for each different code in a layout.
        auto widths = std::make_shared<std::unordered_map<std::uint16_t, double>>();
        measures.advance = [this, style, sx, widths](std::uint16_t code) mutable {
            auto it = widths->find(code);
            if (it != widths->end()) return it->second;
            style.text = CodesText({code});
            // The host answers in device pixels, and dividing by the horizontal scale brings the
            // width back: 7 pixels at a scale of 0.05 are 140 units. A zero scale would divide by
            // zero, so it gives no width.
            double width = sx > 0 && style.fontHeight > 0 ? host->TextWidth(style) / sx : 0;
            // A negative or non-finite width from the host would spoil the position of the
            // characters after it.
            if (!std::isfinite(width) || width < 0) width = 0;
            widths->emplace(code, width);
            return width;
        };
        // These proportions stand when the scale is zero or the host's figures are unusable.
        // Ascent and descent are taken from the host as a pair or not at all.
        double ascent = def.fontHeight * 0.8, descent = def.fontHeight * 0.2;
        if (sy > 0 && pixels > 0) {
            double a = 0, d = 0;
            host->FontExtent(style, a, d);
            if (std::isfinite(a) && std::isfinite(d) && a >= 0 && d >= 0) {
                ascent = a / sy;
                descent = d / sy;
            }
        }
        measures.ascent = ascent;
        measures.descent = descent;
    }
    FieldLayout layout = LayoutField(def, shown, measures);
    layout.Scroll(field.hscroll, field.scroll);
    return layout;
}

// Moves the scroll just far enough to show the caret. It reads the stored text and caret, so both
// must be set before the call.
void Stage::KeepCaretInView(Instance& inst) {
    TextFieldState* field = FieldOf(inst);
    if (!field) return;
    Matrix toDevice = DeviceMatrixOf(inst);
    FieldLayout layout = LayOutField(*field, inst.parent, &toDevice);
    // The text can have become shorter through its variable since the caret was placed, so the
    // index is clamped before it is used.
    const std::size_t caret = std::min(field->caret, TextCodes(FieldPlain(*field, inst.parent)).size());
    const std::size_t line = layout.LineOf(caret);
    // Across: only a field that does not wrap runs past its box. Positions here are unscrolled.
    if (!field->def.wordWrap) {
        const LaidOutLine& l = layout.lines[line];
        // The layout has already been shifted by hscroll, so adding it back gives positions that
        // do not depend on the present scroll.
        const double x = layout.CaretX(caret) + field->hscroll, left = l.left + field->hscroll, right = l.right + field->hscroll;
        double scroll = field->hscroll;
        // With the line's room from 40 to 1040 and the caret at 1240, an unscrolled field scrolls
        // to 200. If the caret then goes to 100, it lies left of the room and the scroll falls to
        // 60.
        if (x - scroll > right) scroll = x - right;
        if (x - scroll < left) scroll = x - left;
        // Never further than the text overhangs the room: a width of 1500 in a room of 1000 allows
        // at most 500. Text that fits is brought back to 0.
        scroll = std::min(scroll, std::max(0.0, layout.textWidth - (right - left)));
        field->hscroll = std::isfinite(scroll) ? std::max(0.0, scroll) : 0;
    } else {
        field->hscroll = 0;
    }
    // Down: the caret's line among the lines shown.
    if (line < field->scroll) field->scroll = line;
    if (line >= field->scroll + layout.visibleLines) field->scroll = line + 1 - layout.visibleLines;
}

// An auto-sized field has to be laid out to know its box. The null matrix measures it at the
// default scale, so the answer does not depend on where or how large the field is drawn.
Bounds Stage::FieldBox(Instance& inst) {
    TextFieldState* field = FieldOf(inst);
    if (!field) return {};
    if (!field->def.autoSize) return field->def.bounds;
    return LayOutField(*field, inst.parent, nullptr).box;
}

// Fills a box, less the hole if one is given. Both are in the space that m maps to the device.
void Stage::FillFieldBox(const Canvas& canvas, const ClipRect& clip, const Bounds& outer, const Bounds* hole,
                          Rgba color, const Matrix& m, const ColorTransform& cx) {
    FillStyle fill;
    fill.color = color;
    FillLayer layer{fill, {}};
    // Unrotated, a field's boxes are snapped to whole device pixels (each edge down to the pixel it falls in).
    const bool upright = m.b == 0 && m.c == 0;
    auto snapped = [&](const Bounds& b) {
        Bounds d = m.Apply(b);
        // Edges at 10.2 and 20.9 become 10 and 20. Both sides round down, so boxes that share an
        // edge meet without a gap or an overlap.
        return Bounds{std::floor(d.xMin), std::floor(d.yMin), std::floor(d.xMax), std::floor(d.yMax)};
    };
    const Bounds box = upright ? snapped(outer) : outer;
    AddRect(layer.edges, box);
    if (hole) AddRect(layer.edges, upright ? snapped(*hole) : *hole);  // even-odd: the inner loop is left open
    ShapeDef shape;
    shape.bounds = box;
    shape.fills.push_back(std::move(layer));
    // Snapped edges are device pixels already and go with the identity; m would transform them a
    // second time.
    RenderShape(canvas, clip, shape, upright ? Matrix{} : m, cx);
}

// Paints from back to front: background, border, selection, characters, caret. The layout is made
// with the same m as the drawing, so device fonts are measured at the size they appear.
void Stage::RenderEditText(const Canvas& canvas, const ClipRect& clip, const Character& ch, const Instance* owner,
                            const Matrix& m, const ColorTransform& cx) {
    // A field on the display list has its own state; one drawn inside a button state shows its definition.
    TextFieldState standalone;
    const TextFieldState* field = owner && owner->character == &ch ? owner->field.get() : nullptr;
    // Without a parent FieldContents cannot read a variable, so a field drawn from its definition
    // shows its initial text.
    Instance* parent = field ? owner->parent : nullptr;
    if (!field) {
        standalone.def = ch.editText;
        standalone.text = ch.editText.initialText;
        field = &standalone;
    }
    const EditTextDef& def = field->def;
    FieldLayout layout = LayOutField(*field, parent, &m);
    const Bounds& box = layout.box;

    if (def.background) FillFieldBox(canvas, clip, box, nullptr, def.backgroundColor, m, cx);
    if (def.border && m.b == 0 && m.c == 0) {
        // Unrotated: one device pixel wide along the snapped box's edges, the right and bottom ones on the
        // pixels just past it, each side stopping short of the corner the next one starts from.
        const Bounds d = m.Apply(box);
        const double x0 = std::floor(d.xMin), y0 = std::floor(d.yMin), x1 = std::floor(d.xMax), y1 = std::floor(d.yMax);
        if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x1 > x0 && y1 > y0) {
            // For a box from 10,20 to 50,40 the top fills row 20, the bottom row 40, the left
            // column 10 and the right column 50. The sides are whole device pixels, so they are
            // passed with the identity and snapping leaves them as they are.
            const Bounds sides[] = {{x0, y0, x1, y0 + 1}, {x0, y1, x1, y1 + 1}, {x0, y0, x0 + 1, y1}, {x1, y0, x1 + 1, y1}};
            for (const Bounds& side : sides) FillFieldBox(canvas, clip, side, nullptr, def.borderColor, Matrix{}, cx);
        }
    } else if (def.border) {
        // One device pixel wide inside the box, whatever the field's scale.
        const double sx = Scale(m.a, m.b), sy = Scale(m.c, m.d);
        if (sx > 0 && sy > 0) {
            // One device pixel is 1 / scale field units, or 20 at a scale of 0.05. Where the box
            // is too small to leave an inside, the border colour fills all of it.
            Bounds inner{box.xMin + 1 / sx, box.yMin + 1 / sy, box.xMax - 1 / sx, box.yMax - 1 / sy};
            FillFieldBox(canvas, clip, box, inner.Empty() ? nullptr : &inner, def.borderColor, m, cx);
        }
    }

    // What follows is clipped to the box. The background and border used the caller's clip,
    // because the right and bottom border pixels lie just outside the box.
    ClipRect inside = clip;
    Bounds deviceBox = m.Apply(box);
    inside.left = std::max(inside.left, FloorPixel(deviceBox.xMin));
    inside.top = std::max(inside.top, FloorPixel(deviceBox.yMin));
    inside.right = std::min(inside.right, CeilPixel(deviceBox.xMax));
    inside.bottom = std::min(inside.bottom, CeilPixel(deviceBox.yMax));
    if (inside.right <= inside.left || inside.bottom <= inside.top) return;

    // Built by the same steps as in LayOutField, because the begin and end of each line are
    // indexes into this sequence.
    Codes shown = TextCodes(FieldPlain(*field, parent));
    if (def.password)
        for (auto& c : shown) c = '*';
    const Character* fontChar = DictOf(parent).Find(def.fontId);
    const FontDef* font = fontChar && fontChar->kind == Character::kFont ? &fontChar->font : nullptr;
    const bool outlines = font && def.useOutlines && !font->glyphs.empty() && field->fontName.empty();
    const Rgba color = cx.Apply(def.color);

    // The selection of the field with the focus, behind its characters.
    const bool focused = owner && owner->serial == focusedField && field == owner->field.get();
    if (focused && field->caret != field->anchor) {
        // Caret and anchor can be in either order and can lie past the end of text that has
        // changed, so they are sorted and clamped first.
        const std::size_t from = std::min({field->caret, field->anchor, shown.size()});
        const std::size_t to = std::min(std::max(field->caret, field->anchor), shown.size());
        for (const LaidOutLine& line : layout.lines) {
            // The part of the selection on this line, made relative to the line's start for x. A
            // selection of 3 to 12 on a line of 5 to 10 runs from x[0] to x[5], the position after
            // the last character.
            std::size_t begin = std::max(from, line.begin), end = std::min(to, line.end);
            if (begin >= end) continue;
            Bounds marked{line.x[begin - line.begin], line.top, line.x[end - line.begin], line.bottom};
            FillFieldBox(canvas, inside, marked, nullptr, kSelectionColour, m, cx);
        }
    }

    // Fully transparent text skips the drawing of characters only; the caret below still shows.
    if (color.a != 0) {
        for (const LaidOutLine& line : layout.lines) {
            if (line.top > box.yMax) break;  // the lines below the box cannot show
            if (line.end <= line.begin) continue;
            if (outlines) {
                TextRecord record;
                // The untransformed colour, because cx is handed to RenderGlyphs as well. Device
                // text gets the transformed colour in the run instead.
                record.color = def.color;
                record.height = def.fontHeight;
                record.y = line.baseline;
                for (std::size_t i = line.begin; i < line.end; ++i)
                    if (auto index = font->GlyphFor(shown[i]))
                        record.glyphs.push_back({static_cast<std::uint16_t>(*index), line.x[i - line.begin]});
                RenderGlyphs(canvas, inside, *font, record, m, cx);
                continue;
            }
            // A line in one run the host aligns in its room; a justified one word by word where the layout put them.
            auto drawRun = [&](std::size_t begin, std::size_t end, double left, TextRun::Align align) {
                Bounds room = m.Apply(Bounds{left, line.top, line.right, line.bottom});
                TextRun run = DeviceFontOf(*field, font, def.fontHeight * Scale(m.c, m.d));
                // Widened by the inset the host keeps from the run's edges, so the text itself
                // starts at the edge of its room. The clip stays at the field's box.
                run.left = room.xMin - kRunInset;
                run.top = room.yMin - kRunInset;
                run.right = room.xMax + kRunInset;
                run.bottom = room.yMax + kRunInset;
                run.clipLeft = inside.left;
                run.clipTop = inside.top;
                run.clipRight = inside.right;
                run.clipBottom = inside.bottom;
                run.color = color;
                run.align = align;
                run.text = CodesText(Codes(shown.begin() + static_cast<std::ptrdiff_t>(begin),
                                            shown.begin() + static_cast<std::ptrdiff_t>(end)));
                host->DrawText(canvas, run);
            };
            if (!line.spread) {
                drawRun(line.begin, line.end, line.left,
                        def.align == EditTextDef::kRight    ? TextRun::kRight
                        : def.align == EditTextDef::kCenter ? TextRun::kCenter
                                                            : TextRun::kLeft);
                continue;
            }
            // Spaces are not drawn; the stretched gaps come from the positions in line.x. In "ab
            // cd" the runs are 0 to 2 and 4 to 6, and the second space gives an empty word that is
            // skipped.
            for (std::size_t word = line.begin; word < line.end;) {
                std::size_t end = word;
                while (end < line.end && shown[end] != ' ') ++end;
                if (end > word) drawRun(word, end, line.x[word - line.begin], TextRun::kLeft);
                word = end + 1;
            }
        }
    }

    // The caret of the field with the focus: a one-pixel bar the line's height, in the text's colour.
    if (focused) {
        std::size_t caret = std::min(field->caret, shown.size());
        const LaidOutLine& line = layout.lines[layout.LineOf(caret)];
        Point top = m.Apply(Point{layout.CaretX(caret), line.top});
        Point bottom = m.Apply(Point{layout.CaretX(caret), line.bottom});
        // A matrix that flips the field puts the line's bottom above its top, so the two are
        // ordered here.
        Bounds bar{std::round(top.x), std::min(top.y, bottom.y), std::round(top.x) + 1, std::max(top.y, bottom.y)};
        Rgba caretColor = color;
        caretColor.a = 255;
        // The bar is in device pixels and its colour has been through cx already, so both
        // transforms are the identity.
        FillFieldBox(canvas, inside, bar, nullptr, caretColor, Matrix{}, ColorTransform{});
    }
}

// ---- Focus and typing ----

Matrix Stage::DeviceMatrixOf(const Instance& inst) const {
    Viewport vp = viewportSet ? lastViewport : Viewport{0, 0, WidthPixels(), HeightPixels()};
    Matrix toDevice = ViewMatrix(vp);
    std::vector<const Instance*> chain;
    // Gathered from the instance outwards, ending before the one that has no parent, then
    // multiplied in reverse so that the outermost matrix comes first.
    for (const Instance* i = &inst; i && i->parent; i = i->parent) chain.push_back(i);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) toDevice = toDevice * (*it)->matrix;
    return toDevice;
}

// Searches depth first and leaves found untouched when it returns false. toDevice maps the
// parent's space, which is why the instance's bounds are tested with it and not with m.
bool Stage::FindFieldAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found,
                         int nesting) const {
    if (!inst.visible || nesting > limits.maxNesting) return false;
    Matrix m = toDevice * inst.matrix;
    if (inst.field) {
        // A field that can be selected takes a press (and the focus), editable or not.
        const EditTextDef& def = inst.field->def;
        // A field that cannot be selected lets the press through to whatever lies behind it.
        if (def.noSelect) return false;
        if (toDevice.Apply(InstanceBounds(inst, nesting)).Contains(p)) {
            found = inst.serial;
            return true;
        }
        return false;
    }
    // From the last depth back, so that of two overlapping fields the front one takes the press.
    for (auto it = inst.children.rbegin(); it != inst.children.rend(); ++it)
        if (FindFieldAt(*it->second, m, p, found, nesting + 1)) return true;
    return false;
}

std::uint64_t Stage::FieldAt(double x, double y) const {
    if (!root) return 0;
    Viewport vp = viewportSet ? lastViewport : Viewport{0, 0, WidthPixels(), HeightPixels()};
    std::uint64_t found = 0;
    FindFieldAt(*root, ViewMatrix(vp), {x, y}, found, 0);
    return found;
}

void Stage::FocusField(std::uint64_t serial) {
    // Both records must name the field already before the change of focus can be skipped.
    if (serial == focusedField && serial == focus) return;
    SetFocus(serial);
}

// The list is in depth order, with a clip's fields at the clip's own place, and this is the order
// FocusNextField steps through. A hidden clip leaves out everything inside it.
void Stage::CollectInputFields(const Instance& inst, std::vector<std::uint64_t>& out, int nesting) const {
    if (!inst.visible || nesting > limits.maxNesting) return;
    if (inst.field) {
        if (!inst.field->def.readOnly && !inst.field->def.noSelect) out.push_back(inst.serial);
        return;
    }
    for (const auto& [depth, child] : inst.children) CollectInputFields(*child, out, nesting + 1);
}

bool Stage::FocusNextField() {
    if (!root) return false;
    std::vector<std::uint64_t> fields;
    CollectInputFields(*root, fields, 0);
    if (fields.empty()) return false;
    auto at = std::find(fields.begin(), fields.end(), focusedField);
    // Wraps round from the last field, and starts at the first when the focus is on none of them.
    // The end test comes first because at + 1 may not be formed past the end.
    std::uint64_t next = at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1);
    FocusField(next);
    if (Instance* inst = Lookup(next); inst && inst->field) {
        // Selects all the text with the caret at its end, so typing replaces the contents.
        inst->field->anchor = 0;
        inst->field->caret = TextCodes(FieldPlain(*inst->field, inst->parent)).size();
        KeepCaretInView(*inst);
    }
    return true;
}

std::string Stage::FocusedField() const {
    const Instance* field = Lookup(focusedField);
    return field ? TargetPath(*field, false) : std::string();
}

namespace {

// What an edit does to a field's characters: the caret and the selection's other end move with it.
struct Editing {
    Codes codes;
    // Both must stay within 0 and codes.size(), since they are used as iterator offsets without a
    // check. Equal values mean there is no selection.
    std::size_t caret, anchor;
    std::size_t maxLength;  // 0 no limit
    bool changed = false;

    std::size_t SelectionStart() const { return std::min(caret, anchor); }
    std::size_t SelectionEnd() const { return std::max(caret, anchor); }
    // The result tells delete and backspace whether a selection went; only if none did do they
    // remove a single character.
    bool EraseSelection() {
        if (caret == anchor) return false;
        std::size_t from = SelectionStart(), to = SelectionEnd();
        codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(from), codes.begin() + static_cast<std::ptrdiff_t>(to));
        caret = anchor = from;
        changed = true;
        return true;
    }
    void Insert(const Codes& text, std::size_t cap) {
        // Erasing first lets the selection's room be used again: a full field of 10 with 3
        // selected takes 3 codes of a paste of 5. If nothing fits, the erasure still stands.
        EraseSelection();
        std::size_t room = cap > codes.size() ? cap - codes.size() : 0;
        if (maxLength != 0) room = std::min(room, maxLength > codes.size() ? maxLength - codes.size() : 0);
        std::size_t n = std::min(room, text.size());
        if (n == 0) return;
        codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(caret), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        caret = anchor = caret + n;
        changed = true;
    }
};

}  // namespace

// Works on a copy and writes it back through CommitEdit. True means the key was used, even if
// nothing changed, as with left at the start; false leaves it to the caller.
bool Stage::EditField(Instance& inst, int keyCode, std::uint32_t character) {
    TextFieldState* field = FieldOf(inst);
    if (!field || field->def.readOnly) return false;
    Editing e{TextCodes(FieldPlain(*field, inst.parent)), 0, 0, field->def.maxLength};
    e.caret = std::min(field->caret, e.codes.size());
    e.anchor = std::min(field->anchor, e.codes.size());
    if (character == 0 && keyCode >= 32 && keyCode <= 126) character = static_cast<std::uint32_t>(keyCode);
    auto collapse = [&](std::size_t at) { e.caret = e.anchor = at; };
    if (character != 0) {
        // Control characters are refused here, and so is what does not fit a single 16-bit code.
        if (character < 32 || character == 127 || character > 0xFFFF) return false;
        std::optional<std::uint16_t> allowed = static_cast<std::uint16_t>(character);
        if (field->restrict) allowed = RestrictedCharacter(TextCodes(*field->restrict), *allowed);
        // What the restriction gives back is inserted, not what was typed. A refused character
        // still counts as handled and leaves the selection alone.
        if (allowed) e.Insert({*allowed}, limits.maxStringLength);
    } else {
        switch (keyCode) {
        case 1:  // left: to the selection's start, or one back
            // With 2 to 5 selected the caret goes to 2, not one back from where it was.
            collapse(e.caret != e.anchor ? e.SelectionStart() : e.caret > 0 ? e.caret - 1 : 0);
            break;
        case 2:  // right
            collapse(e.caret != e.anchor ? e.SelectionEnd() : std::min(e.caret + 1, e.codes.size()));
            break;
        // Home and end look for line breaks in the text, so in a wrapped line they go to the ends
        // of the whole paragraph.
        case 3: {  // home: the start of the line
            std::size_t at = e.caret;
            while (at > 0 && !IsBreak(e.codes[at - 1])) --at;
            collapse(at);
            break;
        }
        case 4: {  // end
            std::size_t at = e.caret;
            while (at < e.codes.size() && !IsBreak(e.codes[at])) ++at;
            collapse(at);
            break;
        }
        case 6:  // delete
            if (!e.EraseSelection() && e.caret < e.codes.size()) {
                e.codes.erase(e.codes.begin() + static_cast<std::ptrdiff_t>(e.caret));
                e.changed = true;
            }
            break;
        case 8:  // backspace
            if (!e.EraseSelection() && e.caret > 0) {
                // The caret steps back first and then names the character to erase; the anchor
                // follows so that no selection appears.
                e.codes.erase(e.codes.begin() + static_cast<std::ptrdiff_t>(--e.caret));
                e.anchor = e.caret;
                e.changed = true;
            }
            break;
        case 14:    // up
        case 15: {  // down: to the nearest place on the line above or below
            if (!field->def.multiline) return false;
            Matrix toDevice = DeviceMatrixOf(inst);
            FieldLayout layout = LayOutField(*field, inst.parent, &toDevice);
            std::size_t line = layout.LineOf(e.caret);
            bool up = keyCode == 14;
            // On the first or last line there is nowhere to go, but a selection is still dropped.
            if (up ? line == 0 : line + 1 >= layout.lines.size()) {
                collapse(e.caret);
                break;
            }
            // Keeps the caret's distance across and takes the baseline of the other line as the
            // height at which to look for the nearest place.
            collapse(layout.CaretAt(layout.CaretX(e.caret), layout.lines[up ? line - 1 : line + 1].baseline));
            break;
        }
        case 13:  // enter: a new line where the field has more than one
            if (!field->def.multiline) return false;
            e.Insert({'\r'}, limits.maxStringLength);
            break;
        default: return false;
        }
    }
    CommitEdit(inst, e.codes, e.caret, e.anchor, e.changed);
    return true;
}

// The caret and contents are stored before the view is adjusted, because KeepCaretInView reads
// both. The handler runs last, when the field is settled, and only for a real change of text.
void Stage::CommitEdit(Instance& inst, const Codes& codes, std::size_t caret, std::size_t anchor, bool changed) {
    TextFieldState* field = FieldOf(inst);
    if (!field) return;
    field->caret = caret;
    field->anchor = anchor;
    if (changed) {
        std::string plain = CodesText(codes);
        // An HTML field stores markup, so the plain text is converted before it goes in and
        // FieldPlain can take it out again.
        SetFieldContents(inst, field->def.html ? PlainToHtml(plain) : plain);
    }
    KeepCaretInView(inst);
    if (!changed) return;
    // Looked up again by serial after the contents were written; if nothing is found, no handler
    // is called.
    if (Instance* live = Lookup(inst.serial)) {
        StartRun();
        machine->CallClipHandler(*live, "onChanged", live);
        RunQueue();
    }
}

// For copy and cut text receives the selection; for paste it supplies what to insert. False means
// only that no field has the focus.
bool Stage::FieldCommand(EditCommand command, std::string& text) {
    Instance* inst = Lookup(focusedField);
    TextFieldState* field = inst ? FieldOf(*inst) : nullptr;
    if (!field) return false;
    Editing e{TextCodes(FieldPlain(*field, inst->parent)), 0, 0, field->def.maxLength};
    e.caret = std::min(field->caret, e.codes.size());
    e.anchor = std::min(field->anchor, e.codes.size());
    switch (command) {
    case EditCommand::kSelectAll:
        e.anchor = 0;
        e.caret = e.codes.size();
        break;
    case EditCommand::kCopy:
    case EditCommand::kCut:
        // A password's characters stay in the field.
        text = field->def.password ? std::string()
                                   : CodesText(Codes(e.codes.begin() + static_cast<std::ptrdiff_t>(e.SelectionStart()),
                                                     e.codes.begin() + static_cast<std::ptrdiff_t>(e.SelectionEnd())));
        // In a read-only field cut acts as copy. EraseSelection marks the change, so CommitEdit
        // stores the text and calls the handler.
        if (command == EditCommand::kCut && !field->def.readOnly && !field->def.password) e.EraseSelection();
        break;
    case EditCommand::kPaste: {
        if (field->def.readOnly) return true;
        Codes pasted = TextCodes(text);
        // A single-line field takes the first line.
        if (!field->def.multiline) pasted.erase(std::find_if(pasted.begin(), pasted.end(), IsBreak), pasted.end());
        std::erase_if(pasted, [](std::uint16_t c) { return c < 32 && !IsBreak(c) && c != '\t'; });
        if (field->restrict) {
            const Codes pattern = TextCodes(*field->restrict);
            Codes kept;
            // Filtered before the insertion, so refused characters do not use up the field's
            // maximum length.
            for (std::uint16_t c : pasted)
                if (auto allowed = RestrictedCharacter(pattern, c)) kept.push_back(*allowed);
            pasted = std::move(kept);
        }
        e.Insert(pasted, limits.maxStringLength);
        break;
    }
    }
    CommitEdit(*inst, e.codes, e.caret, e.anchor, e.changed);
    return true;
}

// Replacement from code and not from typing: read-only, maximum length and restriction are not
// consulted, the view is not moved and onChanged is not called.
void Stage::ReplaceFieldText(Instance& inst, std::size_t from, std::size_t to, const std::string& text) {
    TextFieldState* field = FieldOf(inst);
    if (!field) return;
    Codes codes = TextCodes(FieldPlain(*field, inst.parent));
    // The end is clamped first and the start to it, so from <= to <= size. In a text of 5, a range
    // of 8 to 9 becomes 5 to 5 and the new text is appended.
    to = std::min(to, codes.size());
    from = std::min(from, to);
    Codes with = TextCodes(text);
    // Room is counted after the removal: with a limit of 100, 98 codes and 3 of them replaced, 5
    // may go in. The inner minimum keeps the unsigned subtraction from wrapping when the rest is
    // already over the limit.
    with.resize(std::min(with.size(), limits.maxStringLength - std::min(limits.maxStringLength, codes.size() - (to - from))));
    codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(from), codes.begin() + static_cast<std::ptrdiff_t>(to));
    codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(from), with.begin(), with.end());
    field->caret = field->anchor = from + with.size();
    std::string plain = CodesText(codes);
    SetFieldContents(inst, field->def.html ? PlainToHtml(plain) : plain);
}

// Printable ASCII goes by way of KeyPress like other keys. Anything else goes straight to the
// focused field with no key code, and EditField refuses the control characters among it.
bool Stage::CharacterTyped(std::uint32_t code) {
    if (code >= 32 && code <= 126) return KeyPress(static_cast<int>(code));
    Instance* field = Lookup(focusedField);
    return field && EditField(*field, 0, code);
}

}  // namespace vorlane::swf
