// MovieClip: the methods of its prototype (the timeline, attaching,
// duplicating and removing clips, depths, bounds and points, hit tests,
// loading, masks) and the drawing methods, which draw into a shape of the
// clip's own under its children.
#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/units.h"
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// Lets scripts steer, create, measure and draw into clips on the stage. The natives take the clip
// they act on, and the table binds them to script names through OnClip; a few live in Libraries
// itself, outside this struct, and ClipMethod runs natives of the same form for the interpreter.
// Script depths are shifted by a fixed offset before they reach the display list, and lengths are
// turned from pixels into twips. Drawing methods go through Draw, which hands them a Pen over the
// clip's Drawing. The hit tests at the end walk instances, then characters, then shapes.
struct Avm1Machine::Libraries::MovieClipLibrary {
    // Script depth 0 is therefore stored as 16384, and display list depths below that belong to
    // the timeline. Internal adds the offset and GetDepth takes it off again.
    static constexpr int kDepthOffset = 16384;  // timeline depth 1 is script depth -16383

    // Clips come from the timeline and the clip methods: new MovieClip makes a plain object of its prototype.
    static Value Construct(Avm1Machine& p, NativeCall& call) { return Value::Undefined(); }

    // A depth argument as the display list's depth: the number wraps as a 32-bit integer, at least the timeline's 0.
    static std::int32_t Internal(double d) {
        // The sum is done in 64 bits because a script depth near 2147483647 plus the offset would
        // overflow 32. A depth of 10 becomes 16394, and -20000 would become -3616 and is held at
        // 0.
        const std::int64_t script = ToInt32(d);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(script + kDepthOffset, 0, INT32_MAX));
    }
    // The highest script depth removeMovieClip reaches; the ones above are the player's own.
    static constexpr std::int64_t kHighestRemovable = 2130690031;
    // As a script depth this is 2130690044, so Attach still fills the 13 depths above
    // kHighestRemovable, which removeMovieClip then leaves alone.
    static constexpr std::int32_t kHighestInternal = 2130706428;  // nothing is made above it

    static Matrix GlobalMatrix(const Instance* inst) {
        Matrix m;
        std::vector<const Instance*> chain;
        // The walk stops at the instance without a parent, so the root's own matrix is left out,
        // and the root itself gets the identity.
        for (const Instance* i = inst; i && i->parent; i = i->parent) chain.push_back(i);
        // The chain was gathered from the inside out and is multiplied in reverse, outermost
        // first, so that a point meets the clip's own matrix before its parents'.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * (*it)->matrix;
        return m;
    }

    // A new clip of the symbol (an empty one for 0) in parent at a script depth.
    static Instance* Attach(Avm1Machine& p, Instance& parent, std::uint16_t characterId, const std::string& name,
                            std::int32_t internal) {
        if (internal > kHighestInternal) return nullptr;
        PlaceTag place;
        place.name = name;
        Instance* made = nullptr;
        if (characterId == 0) {
            // Character 0 is in no dictionary, so the shared empty sprite is handed over as the
            // character to use.
            made = p.stage.CreateInstance(&parent, 0, internal, place, p.stage.emptySprite.get());
        } else {
            made = p.stage.CreateInstance(&parent, characterId, internal, place);
        }
        if (made) made->dynamic = true;
        return made;
    }

    static Value Play(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // Just the flag changes; no frame is entered here.
        clip.playing = true;
        return Value::Undefined();
    }

    static Value Stop(Avm1Machine& p, Instance& clip, NativeCall& call) {
        clip.playing = false;
        return Value::Undefined();
    }

    // A frame given as an object goes by its text (its own toString): a label, or a number written out.
    static Value FrameArgument(Avm1Machine& p, const Value& v) {
        Value frame = p.Primitive(v);
        return frame.IsObject() ? Value::String(p.Text(frame)) : frame;
    }

    static Value GotoAndPlay(Avm1Machine& p, Instance& clip, NativeCall& call) {
        p.GotoIn(clip, FrameArgument(p, call.Arg(0)), true);
        return Value::Undefined();
    }

    static Value GotoAndStop(Avm1Machine& p, Instance& clip, NativeCall& call) {
        p.GotoIn(clip, FrameArgument(p, call.Arg(0)), false);
        return Value::Undefined();
    }

    static Value NextFrame(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // clip.frame counts from 0 but GotoIn takes numbers from 1. At index 4 the clip shows
        // frame 5, so the next frame is number 6, which is 4 + 2.
        p.GotoIn(clip, Value::Number(clip.frame + 2), false);
        return Value::Undefined();
    }

    static Value PrevFrame(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // The index itself is the number of the frame before: at index 4, frame 5 is showing and 4
        // is the previous one.
        p.GotoIn(clip, Value::Number(clip.frame), false);
        return Value::Undefined();
    }

    // attachMovie(linkage name, name, depth, initial properties)
    static Value AttachMovie(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // The linkage names of the movie the clip belongs to.
        const MovieDef& dictionary = p.stage.DictOf(&clip);
        auto it = dictionary.exports.find(call.Text(0));
        if (it == dictionary.exports.end()) return Value::Undefined();
        const Character* c = dictionary.Find(it->second);
        // Other kinds of exported symbol, such as a shape, cannot be attached and give undefined.
        if (!c || c->kind != Character::kSprite) return Value::Undefined();
        double d = call.Number(2);
        Instance* made = Attach(p, clip, it->second, call.Text(1), Internal(d));
        if (!made) return Value::Undefined();
        Object* object = p.ClipObject(*made);
        if (!object) return Value::Undefined();
        // A class registered for the symbol: the clip becomes one of its instances.
        Value registered = p.global->properties.count("__class_" + call.Text(0)) ? p.global->properties["__class_" + call.Text(0)]
                                                                                 : Value::Undefined();
        if (registered.IsObject()) {
            Value proto = p.GetMember(registered, "prototype");
            // The prototype is switched before the initial properties are set and before the
            // constructor runs, so both already meet the registered class.
            if (proto.IsObject()) object->proto = proto.object;
            p.MadeByClass(object, registered);
        }
        // Initial properties are copied before the constructor is called, so that it can read
        // them.
        if (call.Arg(3).IsObject())
            for (const std::string& name : p.EnumerableNames(call.args[3]))
                p.SetMember(Value::Of(object), name, p.GetMember(call.args[3], name));
        std::vector<Value> none;
        // The clip's object exists already, so the class is called as a plain function with that
        // object as its this, and with no arguments.
        if (registered.IsObject()) p.CallValue(registered, Value::Of(object), none, call.depth);
        // Then its onLoad, its own or its class's: once the script that attached it is done.
        if (p.stage.Lookup(made->serial)) {
            Stage::Script load{made->serial, {}};
            load.handler = "onLoad";
            p.stage.QueueScript(load);
        }
        return p.stage.Lookup(made->serial) ? Value::Of(object) : Value::Undefined();
    }

    // createTextField(name, depth, x, y, width, height): the field at x, y, its box width by height.
    static Value CreateTextField(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // Pixels to twips. Infinite and NaN arguments count as 0 and the rest are held within a
        // million pixels, which keeps the matrix and bounds finite.
        auto coordinate = [&](std::size_t i) {
            double v = call.Number(i);
            return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) * kTwipsPerPixel : 0.0;
        };
        double d = call.Number(1);
        const std::int32_t internal = Internal(d);
        PlaceTag place;
        place.name = call.Text(0);
        // Position goes into the matrix and size into the field's bounds, which begin at 0, 0.
        // With x 10, y 20, width 100 and height 30 the matrix moves by 200 and 400 twips and the
        // box is 2000 by 600.
        place.matrix = Matrix{1, 0, 0, 1, coordinate(2), coordinate(3)};
        Instance* made = p.stage.CreateInstance(&clip, 0, internal, place, p.stage.scriptTextField.get());
        if (!made || !made->field) return Value::Undefined();
        made->dynamic = true;
        // Negative sizes become 0, so the box cannot turn inside out.
        made->field->def.bounds = Bounds{0, 0, std::max(0.0, coordinate(4)), std::max(0.0, coordinate(5))};
        return Value::Of(p.ClipObject(*made));
    }

    static Value CreateEmptyMovieClip(Avm1Machine& p, Instance& clip, NativeCall& call) {
        double d = call.Number(1);
        Instance* made = Attach(p, clip, 0, call.Text(0), Internal(d));
        return made ? Value::Of(p.ClipObject(*made)) : Value::Undefined();
    }

    // getBounds(space), localToGlobal(point), globalToLocal(point): in pixels.
    static Value Geometry(Avm1Machine& p, Instance& clip, NativeCall& call, bool bounds, bool toLocal) {
        // One body serves three methods: bounds picks getBounds, and otherwise toLocal picks the
        // direction in which the point is converted.
        const int version = call.version;
        Matrix toGlobal = GlobalMatrix(&clip);
        if (!bounds) {
            Value point = call.Arg(0);
            if (!point.IsObject()) return Value::Undefined();
            Point at{p.Primitive(p.GetMember(point, "x")).ToNumber(version) * kTwipsPerPixel,
                     p.Primitive(p.GetMember(point, "y")).ToNumber(version) * kTwipsPerPixel};
            Matrix m = toGlobal;
            // Invert writes the inverse into m, and runs just for globalToLocal. A clip scaled to
            // nothing has no inverse, and the script's point is then left as it was.
            if (toLocal && !toGlobal.Invert(m)) return Value::Undefined();
            at = m.Apply(at);
            // The result goes back into the point the script passed in; the method itself returns
            // undefined.
            p.SetMember(point, "x", Value::Number(at.x / kTwipsPerPixel));
            p.SetMember(point, "y", Value::Number(at.y / kTwipsPerPixel));
            return Value::Undefined();
        }
        Bounds local;
        {
            // InstanceBounds counts the clip's own matrix in, so the identity stands in for it
            // while the box is measured, giving the box in the clip's own space. The saved matrix
            // has to go back straight after.
            Matrix saved = clip.matrix;
            clip.matrix = Matrix{};
            local = p.stage.InstanceBounds(clip);
            clip.matrix = saved;
        }
        Matrix into;
        // With no clip given, or the clip itself, into stays the identity and the box is reported
        // in the clip's own space. The same happens when the other space cannot be inverted.
        if (Instance* space = p.ClipOf(call.Arg(0)); space && space != &clip) {
            Matrix spaceGlobal = GlobalMatrix(space), inverse;
            // Reads from right to left: clip to global, then global to the other space. When that
            // space is the parent, the parents' matrices cancel and clip.matrix is what remains.
            if (spaceGlobal.Invert(inverse)) into = inverse * toGlobal;
        }
        Bounds b = into.Apply(local);
        Object* o = p.NewObject(Object::kPlain, p.objectProto);
        if (!o) return Value::Undefined();
        // An empty box reports one and the same number for all four sides, so a width taken as
        // xMax - xMin comes out as 0.
        const bool empty = b.Empty();
        o->properties["xMin"] = Value::Number(empty ? 6710886.35 : b.xMin / kTwipsPerPixel);
        o->properties["xMax"] = Value::Number(empty ? 6710886.35 : b.xMax / kTwipsPerPixel);
        o->properties["yMin"] = Value::Number(empty ? 6710886.35 : b.yMin / kTwipsPerPixel);
        o->properties["yMax"] = Value::Number(empty ? 6710886.35 : b.yMax / kTwipsPerPixel);
        return Value::Of(o);
    }
    static Value GetBounds(Avm1Machine& p, Instance& clip, NativeCall& call) { return Geometry(p, clip, call, true, false); }
    static Value LocalToGlobal(Avm1Machine& p, Instance& clip, NativeCall& call) { return Geometry(p, clip, call, false, false); }
    static Value GlobalToLocal(Avm1Machine& p, Instance& clip, NativeCall& call) { return Geometry(p, clip, call, false, true); }

    // hitTest(clip): the boxes overlap; hitTest(x, y, shape flag): the point is in the box, or on what the clip draws.
    static Value HitTest(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // InstanceBounds already includes the instance's own matrix, so just the parents' matrices
        // are applied on top. Using GlobalMatrix(i) here would count that matrix twice.
        auto globalBounds = [&](const Instance* i) {
            Matrix m = i->parent ? GlobalMatrix(i->parent) : Matrix{};
            return m.Apply(p.stage.InstanceBounds(*i));
        };
        Bounds mine = globalBounds(&clip);
        if (mine.Empty()) return Value::Bool(false);
        if (Instance* other = p.ClipOf(call.Arg(0))) {
            Bounds theirs = globalBounds(other);
            // Touching counts as overlap: a box ending at x 100 hits one that begins at 100.
            return Value::Bool(!theirs.Empty() && mine.xMin <= theirs.xMax && theirs.xMin <= mine.xMax &&
                               mine.yMin <= theirs.yMax && theirs.yMin <= mine.yMax);
        }
        const Point point{call.Number(0) * kTwipsPerPixel, call.Number(1) * kTwipsPerPixel};
        // The box is tested first in both modes, so the costlier shape test runs just for points
        // inside it.
        if (!mine.Contains(point)) return Value::Bool(false);
        if (call.Arg(2).ToBool(call.version))
            return Value::Bool(p.HitsInstance(clip, clip.parent ? GlobalMatrix(clip.parent) : Matrix{}, point, 0));
        return Value::Bool(true);
    }

    // swapDepths(clip or depth): the clip trades depths with whatever is at the other; the timeline leaves it alone
    // from then on.
    static Value SwapDepths(Avm1Machine& p, Instance& clip, NativeCall& call) {
        Instance* parent = clip.parent;
        if (!parent) return Value::Undefined();
        int to;
        if (Instance* other = p.ClipOf(call.Arg(0))) {
            // Depths are keys in one parent's list, so trading is possible between siblings alone.
            if (other->parent != parent) return Value::Undefined();
            to = other->depth;
        } else {
            double d = call.Number(0);
            if (!std::isfinite(d)) return Value::Undefined();
            to = Internal(d);
        }
        const auto from = clip.depth;
        const std::int32_t target = to;
        if (from == target) return Value::Undefined();
        auto mine = std::move(parent->children[from]);
        // The count comes first because operator[] would otherwise add an empty entry at a depth
        // nobody holds.
        auto theirs = parent->children.count(target) ? std::move(parent->children[target]) : nullptr;
        // Both pointers have been moved out, so both entries are erased before either clip goes
        // back. With no clip at the target, the old depth thus ends up absent and not holding
        // null.
        parent->children.erase(from);
        parent->children.erase(target);
        // A clip's depth must match its key in children: RemoveMovieClip looks the clip up by it.
        mine->depth = target;
        // The clip the method was called on is marked; the one it trades with keeps the flag it
        // had.
        mine->dynamic = true;
        parent->children[target] = std::move(mine);
        if (theirs) {
            theirs->depth = from;
            parent->children[from] = std::move(theirs);
        }
        return Value::Undefined();
    }

    static Value GetNextHighestDepth(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // Starting one below script depth 0 leaves timeline children out of the count. With no
        // script clips the answer is 0; with one at script depth 5, stored as 16389, it is 6.
        std::int64_t highest = kDepthOffset - 1;
        for (auto& [d, child] : clip.children) highest = std::max<std::int64_t>(highest, d);
        return Value::Number(static_cast<double>(highest + 1 - kDepthOffset));
    }

    static Value GetUrl(Avm1Machine& p, Instance& clip, NativeCall& call) {
        std::string url = call.Text(0);
        if (StartsWithNoCaseText(url, "FSCommand:")) {
            // The prefix is 10 characters long, so "FSCommand:quit" passes on "quit", with the
            // second argument as the command's own.
            p.stage.host->FsCommand(url.substr(10), call.Text(1));
        } else if (int level = Stage::LevelNumber(call.Text(1)); level >= 0) {
            p.QueueMovieLoad(url, nullptr, level);  // as the action does: a stage.movie into a level
        } else {
            p.stage.host->OpenUrl(url, call.Text(1));
        }
        return Value::Undefined();
    }

    static Value LoadVariables(Avm1Machine& p, Instance& clip, NativeCall& call) {
        p.stage.LoadVariables(call.Text(0), &clip);
        return Value::Undefined();
    }

    static Value LoadMovie(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // The target is the clip, and -1 says that no level is meant; GetUrl does the reverse,
        // with a null clip and a level.
        p.QueueMovieLoad(call.Text(0), &clip, -1);
        return Value::Undefined();
    }

    static Value UnloadMovie(Avm1Machine& p, Instance& clip, NativeCall& call) {
        p.QueueMovieLoad("", &clip, -1);
        return Value::Undefined();
    }

    static Value GetInstanceAtDepth(Avm1Machine& p, Instance& clip, NativeCall& call) {
        const double d = call.Number(0);
        // Depths below the timeline's lowest are turned away before Internal sees them, since it
        // would raise them to 0 and find whatever sits there.
        if (!std::isfinite(d) || d < -16384) return Value::Undefined();
        auto it = clip.children.find(Internal(d));
        return it == clip.children.end() ? Value::Undefined() : p.ClipValue(*it->second);
    }

    // The version is that of the movie the clip belongs to, so a clip of a loaded movie may answer
    // differently from the root.
    static Value GetSwfVersion(Avm1Machine& p, Instance& clip, NativeCall& call) { return Value::Number(p.stage.DictOf(&clip).version); }

    // setMask(clip) or setMask(null): a clip masks one clip at a time, and is masked by one.
    static Value SetMask(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // The link is kept at both ends as serial numbers, with 0 for none. Both ends of the old
        // link are cleared before the new mask is looked at.
        if (Instance* old = p.stage.Lookup(clip.maskedBy)) old->masking = 0;
        clip.maskedBy = 0;
        Instance* mask = p.ClipOf(call.Arg(0));
        if (!mask && call.Arg(0).type == Value::kString) mask = p.stage.ResolveTarget(&clip, call.Text(0));
        // No mask found means the mask is off, which is true; a clip asked to mask itself gives
        // false. In both cases the former mask has already gone.
        if (!mask || mask == &clip) return Value::Bool(mask == nullptr);
        // If the new mask was serving another clip, that clip loses it, which keeps the pairing
        // one to one.
        if (Instance* before = p.stage.Lookup(mask->masking)) before->maskedBy = 0;
        mask->masking = clip.serial;
        clip.maskedBy = mask->serial;
        return Value::Bool(true);
    }

    // Dragging is not followed: the clip stays where it is.
    static Value StopDrag(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // The stage is not told which clip asked, so calling this on one clip can end a drag begun
        // on another.
        p.stage.StopDrag();
        return Value::Undefined();
    }

    // A movie is there whole: what it loaded is all of it.
    // A movie comes whole: its file's size loaded and in all; an empty clip made by a script holds none.
    static Value GetBytes(Avm1Machine& p, Instance& clip, NativeCall& call) {
        // An empty clip whose def differs from its parent's holds a movie of its own, and that
        // movie's size is reported instead of 0.
        if (clip.character == p.stage.emptySprite.get() && (!clip.parent || clip.def == clip.parent->def))
            return Value::Number(0);
        return Value::Number(static_cast<double>(p.stage.DictOf(&clip).fileBytes));
    }

    // ---- The drawing methods ----

    struct Pen {
        Avm1Machine& p;
        Instance& clip;
        NativeCall& call;
        Drawing& d;
        // Counted once per call, which is enough for the limit in AddEdge because a drawing method
        // adds at most one edge through it.
        std::size_t edges;  // in the drawing when the method began

        // A coordinate or width argument, within a range the shape's sums stay finite in; non-finite ones are 0.
        double Number(std::size_t i) const {
            double v = call.Number(i);
            return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0;
        }
        Rgba Colour(std::size_t rgbIndex, std::size_t alphaIndex) const {
            double value = call.Number(rgbIndex);
            auto rgb = ToUint32(value);
            double alpha = alphaIndex < call.args.size() ? Number(alphaIndex) : 100;
            // The colour number is read as 0xRRGGBB. Alpha goes from 0..100 to 0..255, so 20 gives
            // 51. The added half rounds: 100 * 2.55 falls just short of 255 in doubles and would
            // be cut to 254.
            return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
                        static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 100.0) * 2.55 + 0.5)};
        }
        // The fill drawn so far joins the shape, closed back to where it began.
        void FinishFill() { d.FinishFill(); }
        // An edge to the fill and the line being drawn, while the shape holds fewer than a parsed shape may.
        void AddEdge(Edge e) {
            // Past the limit the edge is dropped and the script is not told, since drawing methods
            // return undefined either way.
            if (edges >= p.stage.limits.parse.maxEdgesPerShape) return;
            d.AddEdge(e);
        }
    };

    // A drawing method: the clip's drawing is made when a script first draws.
    using PenMethod = void (*)(Pen&);
    template <PenMethod method>
    static Value Draw(Avm1Machine& p, Instance& clip, NativeCall& call) {
        if (!clip.drawing) clip.drawing = std::make_unique<Drawing>();
        Drawing& d = *clip.drawing;
        Pen pen{p, clip, call, d, d.EdgeCount()};
        // Clear destroys the Drawing that d and pen.d refer to, so neither may be used after this
        // call.
        method(pen);
        return Value::Undefined();
    }

    // beginFill(rgb, alpha); beginFill() ends the fill.
    static void BeginFill(Pen& pen) {
        Drawing& d = pen.d;
        // The pending fill is finished before the style changes, so that the edges drawn so far
        // keep the colour they were drawn with.
        pen.FinishFill();
        if (pen.call.args.empty()) {
            d.fill.reset();
            return;
        }
        d.fill = FillStyle{};
        d.fill->color = pen.Colour(0, 1);
        d.fillStart = d.pen;
    }

    // beginGradientFill(type, colours, alphas, ratios, matrix): the matrix a box or {a, b, d, e, g, h}.
    static void BeginGradientFill(Pen& pen) {
        Avm1Machine& p = pen.p;
        Drawing& d = pen.d;
        NativeCall& call = pen.call;
        const int version = call.version;
        pen.FinishFill();
        FillStyle f;
        f.kind = FillStyle::kGradient;
        f.gradient.kind = EqualsNoCase(call.Text(0), "radial") ? Gradient::kRadial : Gradient::kLinear;
        Value colours = call.Arg(1), alphas = call.Arg(2), ratios = call.Arg(3), matrix = call.Arg(4);
        // Leaving here, or below when there are no stops, keeps the fill style that was in force
        // before; just its pending edges have been finished.
        if (!colours.IsObject() || !alphas.IsObject() || !ratios.IsObject()) return;
        const auto& c = colours.object->elements;
        for (std::size_t i = 0; i < c.size() && i < 15; ++i) {
            auto rgb = ToUint32(p.Primitive(c[i]).ToNumber(version));
            // Lists of unequal length are allowed: a colour with no alpha is opaque, and one with
            // no ratio sits at 0.
            double a = i < alphas.object->elements.size() ? p.Primitive(alphas.object->elements[i]).ToNumber(version) : 100;
            double r = i < ratios.object->elements.size() ? p.Primitive(ratios.object->elements[i]).ToNumber(version) : 0;
            // The clamp comes before the cast because turning an out-of-range double into an 8-bit
            // integer is undefined.
            f.gradient.stops.push_back({static_cast<std::uint8_t>(std::isfinite(r) ? std::clamp(r, 0.0, 255.0) : 0),
                                        {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                         static_cast<std::uint8_t>(rgb),
                                         static_cast<std::uint8_t>((std::isfinite(a) ? std::clamp(a, 0.0, 100.0) : 100) * 2.55 + 0.5)}});
        }
        if (f.gradient.stops.empty()) return;
        auto field = [&](const char* name) {
            double v = p.Primitive(p.GetMember(matrix, name)).ToNumber(version);
            return std::isfinite(v) ? v : 0.0;
        };
        if (matrix.IsObject() && EqualsNoCase(p.Text(p.GetMember(matrix, "matrixType")), "box")) {
            double x = field("x"), y = field("y"), w = field("w"), h = field("h"), r = field("r");
            // The gradient is defined on a square 32768 twips wide, so this scale shrinks it to
            // the box: a width of 100 pixels gives 2000 / 32768, about 0.061.
            double sx = w * kTwipsPerPixel / 32768, sy = h * kTwipsPerPixel / 32768;
            // Scale and then rotation by r, in radians. The square is centred on its origin, so
            // the shift goes to the middle of the box: x 0 and width 100 move it by 1000 twips.
            f.gradient.matrix = {sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r),
                                 (x + w / 2) * kTwipsPerPixel, (y + h / 2) * kTwipsPerPixel};
        } else if (matrix.IsObject()) {
            // {a, b, d, e, g, h}: the gradient's 1638.4-pixel square to the clip, in pixels.
            f.gradient.matrix = {field("a"), field("b"), field("d"), field("e"), field("g") * kTwipsPerPixel,
                                 field("h") * kTwipsPerPixel};
        }
        d.fill = std::move(f);
        d.fillStart = d.pen;
    }

    // lineStyle(width, rgb, alpha); lineStyle() ends the line.
    static void SetLineStyle(Pen& pen) {
        Drawing& d = pen.d;
        if (pen.call.args.empty() || pen.call.Arg(0).type == Value::kUndefined) {
            // Unlike the fill methods, this one leaves the pending fill open, so a line can change
            // or stop halfway round a filled outline.
            d.line.reset();
            return;
        }
        d.line = LineStyle{};
        d.line->width = std::clamp(pen.Number(0), 0.0, 255.0) * kTwipsPerPixel;
        d.line->color = pen.Colour(1, 2);
    }

    static void MoveTo(Pen& pen) {
        Drawing& d = pen.d;
        // A move closes the current outline but not the fill style, so the next edges begin a new
        // outline in the same fill from here.
        pen.FinishFill();
        d.pen = {pen.Number(0) * kTwipsPerPixel, pen.Number(1) * kTwipsPerPixel};
        d.fillStart = d.pen;
    }

    static void LineTo(Pen& pen) {
        Drawing& d = pen.d;
        Point to{pen.Number(0) * kTwipsPerPixel, pen.Number(1) * kTwipsPerPixel};
        // A quadratic curve with its control at the midpoint is the straight line itself, so the
        // edge stays correct even for code that reads the control point.
        pen.AddEdge({d.pen, {(d.pen.x + to.x) / 2, (d.pen.y + to.y) / 2}, to, false});
    }

    static void CurveTo(Pen& pen) {
        // The first pair of arguments is the control point and the second pair the end of the
        // curve.
        pen.AddEdge({pen.d.pen, {pen.Number(0) * kTwipsPerPixel, pen.Number(1) * kTwipsPerPixel},
                     {pen.Number(2) * kTwipsPerPixel, pen.Number(3) * kTwipsPerPixel}, true});
    }

    static void EndFill(Pen& pen) {
        pen.FinishFill();
        pen.d.fill.reset();
    }

    // Pen position, line and fill styles go along with the edges; the next drawing method begins
    // with a new Drawing.
    static void Clear(Pen& pen) { pen.clip.drawing.reset(); }

    // OnClip adapts functions that take an Instance to the form the table needs. Both byte
    // counters share GetBytes, so a script comparing loaded with total finds them equal.
    static constexpr auto kPrototype = Members({
        {"play", OnClip<Play>},
        {"stop", OnClip<Stop>},
        {"gotoAndPlay", OnClip<GotoAndPlay>},
        {"gotoAndStop", OnClip<GotoAndStop>},
        {"nextFrame", OnClip<NextFrame>},
        {"prevFrame", OnClip<PrevFrame>},
        {"attachMovie", OnClip<AttachMovie>},
        {"duplicateMovieClip", OnClip<DuplicateMovieClip>},
        {"removeMovieClip", OnClip<RemoveMovieClip>},
        {"createEmptyMovieClip", OnClip<CreateEmptyMovieClip>},
        {"attachBitmap", OnClip<AttachBitmap>},
        {"getBounds", OnClip<GetBounds>},
        {"hitTest", OnClip<HitTest>},
        {"swapDepths", OnClip<SwapDepths>},
        {"getDepth", OnClip<GetDepth>},
        {"getNextHighestDepth", OnClip<GetNextHighestDepth>},
        {"localToGlobal", OnClip<LocalToGlobal>},
        {"globalToLocal", OnClip<GlobalToLocal>},
        {"beginFill", OnClip<Draw<BeginFill>>},
        {"beginGradientFill", OnClip<Draw<BeginGradientFill>>},
        {"lineStyle", OnClip<Draw<SetLineStyle>>},
        {"moveTo", OnClip<Draw<MoveTo>>},
        {"lineTo", OnClip<Draw<LineTo>>},
        {"curveTo", OnClip<Draw<CurveTo>>},
        {"endFill", OnClip<Draw<EndFill>>},
        {"clear", OnClip<Draw<Clear>>},
        {"getURL", OnClip<GetUrl>},
        {"loadVariables", OnClip<LoadVariables>},
        {"startDrag", OnClip<Libraries::StartDrag>},
        {"stopDrag", OnClip<StopDrag>},
        {"getBytesLoaded", OnClip<GetBytes>},
        {"getBytesTotal", OnClip<GetBytes>},
        {"loadMovie", OnClip<LoadMovie>},
        {"unloadMovie", OnClip<UnloadMovie>},
        {"getInstanceAtDepth", OnClip<GetInstanceAtDepth>},
        {"getSWFVersion", OnClip<GetSwfVersion>},
        {"setMask", OnClip<SetMask>},
        {"createTextField", OnClip<CreateTextField>},
        // Clips and buttons with handlers show the hand until a script says otherwise (from format 6).
        [] {
            BuiltIn b = BuiltIn::Bool("useHandCursor", true);
            b.fromVersion = 6;
            return b;
        }(),
    });
};

// duplicateMovieClip(name, depth): beside the clip, as it is now.
Value Avm1Machine::Libraries::DuplicateMovieClip(Avm1Machine& p, Instance& clip, NativeCall& call) {
    // The copy goes under the same parent, so the root, which has none, cannot be duplicated.
    if (!clip.parent || !clip.character) return Value::Undefined();
    const std::string name = call.Text(0);  // the name is read before the depth
    double d = call.Number(1);
    const std::int32_t internal = MovieClipLibrary::Internal(d);
    if (internal > MovieClipLibrary::kHighestInternal) return Value::Undefined();
    // Transform, colour and clip actions are carried over through the tag. The original's current
    // frame, children and script variables are not, as the copy is made anew from the symbol.
    PlaceTag place;
    place.name = name;
    place.matrix = clip.matrix;
    place.colorTransform = clip.colorTransform;
    place.clipActions = clip.clipActions;
    // What the drawing methods drew comes along (taken now: a copy at the original's own depth replaces it).
    std::unique_ptr<Drawing> drawing = clip.drawing ? std::make_unique<Drawing>(*clip.drawing) : nullptr;
    // A clip made from the empty sprite has no symbol to be found by its id, so the sprite is
    // passed along as Attach does; for others the null leaves the choice to the id.
    Instance* made = p.stage.CreateInstance(clip.parent, clip.characterId, internal, place,
                                      clip.character == p.stage.emptySprite.get() ? p.stage.emptySprite.get() : nullptr);
    if (!made) return Value::Undefined();
    made->dynamic = true;
    if (drawing) made->drawing = std::move(drawing);
    Object* object = p.ClipObject(*made);
    if (!object) return Value::Undefined();
    // Its initial properties, as attachMovie's.
    if (call.Arg(2).IsObject())
        for (const std::string& name : p.EnumerableNames(call.args[2]))
            p.SetMember(Value::Of(object), name, p.GetMember(call.args[2], name));
    return p.stage.Lookup(made->serial) ? Value::Of(object) : Value::Undefined();
}

Value Avm1Machine::Libraries::RemoveMovieClip(Avm1Machine& p, Instance& clip, NativeCall& call) {
    // Only clips scripts made (or moved to a script depth) can be removed.
    Instance* parent = clip.parent;
    // A clip at timeline depth 3 is left alone, while one at 16384, script depth 0, may go.
    if (!parent || clip.depth < MovieClipLibrary::kDepthOffset ||
        clip.depth - MovieClipLibrary::kDepthOffset > MovieClipLibrary::kHighestRemovable)
        return Value::Undefined();
    auto it = parent->children.find(clip.depth);
    // RemoveChild works by depth, so the entry there must first prove to be this very clip and not
    // another that has taken its place.
    if (it != parent->children.end() && it->second.get() == &clip) p.stage.RemoveChild(*parent, clip.depth);
    return Value::Undefined();
}

Value Avm1Machine::Libraries::StartDrag(Avm1Machine& p, Instance& clip, NativeCall& call) {
    std::optional<Bounds> within;
    // The limits count when all four are given after the lock flag; with fewer than five arguments
    // the drag is unbounded.
    if (call.args.size() >= 5) {
        double v[4];
        for (std::size_t i = 0; i < 4; ++i) {
            // Argument 0 is the lock flag, so the sides are read from arguments 1 to 4.
            v[i] = call.Number(i + 1);
            if (!std::isfinite(v[i])) v[i] = 0;
            v[i] = std::clamp(v[i], -1e7, 1e7) * kTwipsPerPixel;
        }
        within = Bounds{v[0], v[1], v[2], v[3]};
    }
    p.stage.StartDrag(clip, call.Arg(0).ToBool(call.version), within);
    return Value::Undefined();
}

Value Avm1Machine::Libraries::GetDepth(Avm1Machine& p, Instance& clip, NativeCall& call) {
    // The reverse of Internal's shift: a clip at timeline depth 1 reports -16383.
    return Value::Number(static_cast<double>(clip.depth) - MovieClipLibrary::kDepthOffset);
}

void Avm1Machine::Libraries::OpenMovieClip(Avm1Machine& p) {
    Constructor(p, MovieClipLibrary::Construct, "MovieClip", p.clipProto);
    p.clipProto->builtIns = MovieClipLibrary::kPrototype;
}

// The clip must not be null, as it is dereferenced without a test. The call gets the version of
// the stage's main movie, whichever movie the clip came from.
Value Avm1Machine::ClipMethod(Value (*method)(Avm1Machine&, Instance&, NativeCall&), Instance* clip, std::vector<Value>& args, int depth) {
    const Value none;  // the interpreter gives the clip itself, no receiver
    NativeCall call{*this, none, args, depth, stage.movie->version};
    return method(*this, *clip, call);
}

// ---- Hit tests ----

bool Avm1Machine::HitsShape(const ShapeDef& shape, Point p) const {
    // One buffer for all the edges, emptied for each, so that flattening curves need not allocate
    // every time.
    std::vector<Point> points;
    // Hands each edge on as straight pieces from e.from to its end, so the fill and stroke tests
    // below deal with line segments alone.
    auto segments = [&](const Edge& e, auto&& each) {
        points.clear();
        if (e.curved) {
            FlattenQuad(e.from, e.control, e.to, points);
        } else {
            points.push_back(e.to);
        }
        Point a = e.from;
        for (const Point& b : points) {
            each(a, b);
            a = b;
        }
    };
    // Casts a ray from the point to the right and counts the fill edges it crosses.
    for (const FillLayer& fill : shape.fills) {
        int crossings = 0, winding = 0;
        for (const Edge& e : fill.edges)
            segments(e, [&](Point a, Point b) {
                // The strict comparison on both ends makes a corner lying exactly on the ray count
                // once: with the point at y 10, a piece from 0 to 10 is skipped and the next, from
                // 10 to 20, counts. Level pieces are skipped too, which keeps the division below
                // from dividing by zero.
                if ((a.y > p.y) == (b.y > p.y)) return;
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x <= p.x) return;
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            });
        // The rules differ where outlines overlap. Inside two nested outlines drawn the same way,
        // the winding is 2 and hits, while 2 crossings are even and miss.
        if (shape.nonZeroWinding ? winding != 0 : (crossings & 1)) return true;
    }
    for (const StrokeLayer& stroke : shape.strokes) {
        // Strokes thinner than 20 twips, one pixel, are treated as that wide, so a hairline can
        // still be hit.
        const double half = std::max(stroke.style.width, 20.0) / 2;
        bool near = false;
        for (const Edge& e : stroke.edges) {
            segments(e, [&](Point a, Point b) {
                const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
                // t is how far along the piece the nearest point lies, and length is the squared
                // length. A piece of no length uses its start, and the clamp keeps the nearest
                // point between the ends.
                double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
                // Squares are compared to spare a square root. Measuring to the nearest point
                // makes the ends and joints round.
                if (ex * ex + ey * ey <= half * half) near = true;
            });
            if (near) return true;
        }
    }
    return false;
}

bool Avm1Machine::HitsCharacter(const Character& c, const Instance* owner, const Matrix& toGlobal, Point global, int nesting) const {
    if (nesting > stage.limits.maxNesting) return false;
    Matrix inverse;
    // A character scaled to nothing has no inverse and cannot be hit.
    if (!toGlobal.Invert(inverse)) return false;
    const Point local = inverse.Apply(global);
    switch (c.kind) {
    // The bounds turn most misses away before the edges are walked.
    case Character::kShape: return c.shape.bounds.Contains(local) && HitsShape(c.shape, local);
    case Character::kMorph: {
        ShapeDef shape;
        // The ratio runs from 0 to 65535 and is scaled to 0..1, so 32768 is about halfway. Without
        // an owner, as inside a button, the start shape is used.
        InterpolateMorph(c.morph, owner ? owner->ratio / 65535.0 : 0, shape);
        return HitsShape(shape, local);
    }
    // Records whose states have the 8 bit set are tried, until one is hit. The point stays global
    // and each level inverts its own combined matrix. Nested buttons are passed over.
    case Character::kButton:
        for (const auto& rec : c.button.records)
            if (rec.states & 8)
                if (const Character* inner = stage.Dict().Find(rec.character); inner && inner->kind != Character::kButton)
                    if (HitsCharacter(*inner, nullptr, toGlobal * rec.matrix, global, nesting + 1)) return true;
        return false;
    // A sprite must have at least one frame here, as front() is undefined on an empty list. The
    // test against &c stops a sprite from directly holding itself, and longer loops end at the
    // nesting limit.
    case Character::kSprite: {
        // A clip inside a button state: its first frame.
        for (const auto& tag : c.sprite.timeline.frames.front().displayTags)
            if (tag.kind == ControlTag::kPlace && tag.place.character)
                if (const Character* inner = stage.Dict().Find(*tag.place.character); inner && inner != &c && inner->kind != Character::kButton)
                    if (HitsCharacter(*inner, nullptr, toGlobal * tag.place.matrix.value_or(Matrix{}), global, nesting + 1)) return true;
        return false;
    }
    default: return stage.CharacterBounds(c, nesting).Contains(local);  // text: its box
    }
}

bool Avm1Machine::HitsInstance(const Instance& inst, const Matrix& parentToGlobal, Point global, int nesting) const {
    if (nesting > stage.limits.maxNesting) return false;
    // Character ids mean something just within their own movie, so the instance's dictionary is
    // put in place for the lookups HitsCharacter makes through stage.Dict().
    Stage::DictScope dictionary(stage.dict_, inst.def);
    const Matrix toGlobal = parentToGlobal * inst.matrix;
    // Without a timeline the instance is a leaf, such as a shape or text, and its character
    // decides; with no character it is not hit.
    if (!inst.timeline) return inst.character && HitsCharacter(*inst.character, &inst, toGlobal, global, nesting);
    // The clip's own drawing is in its local space, so the point is brought back there. If the
    // matrix cannot be inverted the drawing is passed over and the children are still tried.
    if (inst.drawing) {
        Matrix inverse;
        if (toGlobal.Invert(inverse) && HitsShape(inst.drawing->shape, inverse.Apply(global))) return true;
    }
    // Each child adds its own matrix to the one passed down, so toGlobal must already hold this
    // instance's matrix.
    for (const auto& [depth, child] : inst.children)
        if (HitsInstance(*child, toGlobal, global, nesting + 1)) return true;
    return false;
}

}  // namespace vorlane::swf
