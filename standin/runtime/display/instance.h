// A placed character: what the display list holds, draws and hit-tests, and
// what script machines act on.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/draw/bitmap.h"
#include "runtime/movie/movie.h"

namespace vorlane::swf {

// What a script machine keeps with a display object, of its own kind: the display list only holds it,
// and lets it go with the object.
struct ScriptSlot {
    virtual ~ScriptSlot() = default;
};

// The drawing methods' shape and pen.
struct Drawing {
    ShapeDef shape;
    Point pen;
    std::optional<FillStyle> fill;
    std::optional<LineStyle> line;
    std::vector<Edge> fillEdges;  // the fill being drawn, closed at endFill
    Point fillStart;

    // Edges drawn so far: the fill being drawn, the closed fills and the strokes.
    std::size_t EdgeCount() const;
    // An edge to the fill and the line being drawn; the pen moves to its end.
    void AddEdge(const Edge& e);
    // The fill drawn so far joins the shape, closed back to where it began.
    void FinishFill();
};

// A text field's own state: its definition as scripts changed it, what it holds, its caret.
struct TextFieldState {
    EditTextDef def;
    std::string text;       // what it holds (HTML as set in an HTML field); a bound variable's value comes first
    std::string fontName;   // a device font chosen by script in place of the definition's
    std::optional<std::string> restrict;  // the characters typing may enter (ranges, ^ to exclude); all when unset
    std::size_t caret = 0;   // in the characters it shows
    std::size_t anchor = 0;  // the selection's other end; at the caret when nothing is selected
    double hscroll = 0;      // twips the text is moved left
    std::size_t scroll = 0;  // the first line shown
};

struct VideoSurface;

struct Instance {
    std::uint64_t serial = 0;
    const Character* character = nullptr;  // not owned; null for the main timeline
    std::uint16_t characterId = 0;
    std::int32_t depth = 0;  // timeline depths from 0; scripts' from kScriptDepthStart (stage.h)
    Matrix matrix;
    ColorTransform colorTransform;
    std::string name;
    bool visible = true;
    std::uint16_t ratio = 0;      // morph shapes: 0 start .. 65535 end
    std::uint16_t clipDepth = 0;  // a mask when not 0
    std::vector<ClipAction> clipActions;
    mutable ShapeDef morphShape;  // the morph at morphRatio
    mutable int morphRatio = -1;
    Instance* parent = nullptr;  // not owned
    int nesting = 0;

    const TimelineDef* timeline = nullptr;  // sprites and the main timeline; not owned
    int frame = -1;
    bool playing = true;
    std::uint64_t bornTick = 0;
    std::map<std::int32_t, std::unique_ptr<Instance>> children;
    std::unique_ptr<ScriptSlot> script;  // what the script machine keeps with it (its variables, its object)
    bool dynamic = false;      // made by a script: the timeline leaves it alone
    bool removed = false;      // off the list, kept only until its unload events ran
    std::string dropTarget;    // _droptarget: the slash path of what it was last dragged over
    std::unique_ptr<Drawing> drawing;  // what the drawing methods drew, under the children
    const MovieDef* def = nullptr;     // the dictionary its timeline and children come from; null: the main movie's
    int level = 0;                     // a top clip (no parent): its _levelN
    std::uint64_t maskedBy = 0;        // setMask: the clip it shows through
    std::uint64_t masking = 0;         // setMask: the clip it is the mask of (and so not drawn itself)
    std::unique_ptr<TextFieldState> field;  // text fields
    // Flash 8 looks (PlaceObject3 or scripts): drawn through a layer of their own when set.
    std::vector<Filter> filters;
    BlendMode blend = BlendMode::kNormal;
    bool cacheAsBitmap = false;
    std::optional<bool> focusRect;  // its own _focusrect; none: the movie's
    std::optional<Rgba> opaqueBackground;
    std::shared_ptr<const ScriptBitmap> bitmap;  // attachBitmap: drawn under the children, one pixel a pixel
    bool bitmapSmoothing = false;
    mutable std::shared_ptr<VideoSurface> video;  // video instances: the picture shown, made when first drawn
    // scrollRect (pixels of the clip's own space): only it shows, its corner at the clip's origin.
    std::optional<Bounds> scrollRect;

    enum class ButtonState { kUp, kOver, kDown } buttonState = ButtonState::kUp;

    bool IsButton() const { return character && character->kind == Character::kButton; }
};


}  // namespace vorlane::swf
