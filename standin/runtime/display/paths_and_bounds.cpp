// Finding display objects: by target path ("_root.a.b", "/a/b", "_level2"),
// by level, and how much room each takes.
#include <cctype>
#include <cmath>

#include "runtime/display/stage.h"
#include "runtime/units.h"

namespace vorlane::swf {

// ---- Variables and paths ----

std::string Stage::TargetPath(const Instance& inst, bool slash) const {
    // Parents are gathered from the instance upwards, so the names are written back in reverse.
    // The top clip is not among them; its level number stands for it. A clip b inside a gives
    // "_level0.a.b" or "/a/b" in level 0, and "_level2/a/b" in level 2.
    std::vector<const Instance*> chain;
    const Instance* top = &inst;
    for (const Instance* i = &inst; i && i->parent; i = i->parent) {
        chain.push_back(i);
        top = i->parent;
    }
    const std::string level = "_level" + std::to_string(top->level);
    std::string out = slash ? (top->level ? level : "") : level;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (slash ? "/" : ".") + (*it)->name;
    if (slash && out.empty()) out = "/";
    return out;
}

// Walks the path one segment at a time from the context and gives null once a segment leads
// nowhere. An empty path is the context itself, and a leading slash starts from the top, so "/"
// alone resolves to the top clip.
Instance* Stage::ResolveTarget(Instance* context, const std::string& path) const {
    if (path.empty()) return context;
    Instance* cur = context;
    std::string p = path;
    // One slash makes the whole path a slash path, so the dot in "a.b/c" stays part of the first
    // name.
    const bool slash = p.find('/') != std::string::npos;
    if (slash && p[0] == '/') {
        cur = TopOf(context);
        p.erase(0, 1);
    }
    const char sep = slash ? '/' : '.';
    std::size_t start = 0;
    while (cur && start <= p.size()) {
        std::size_t end = p.find(sep, start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        start = end + 1;
        if (seg.empty()) {
            if (end >= p.size()) break;
            continue;
        }
        // The reserved words are tried before child names. _root is the top of the level reached
        // so far, not necessarily level 0.
        if (EqualsNoCase(seg, "_root")) {
            cur = TopOf(cur);
        } else if (int level = LevelNumber(seg); level >= 0) {
            cur = Level(level);
        } else if (EqualsNoCase(seg, "_parent") || seg == "..") {
            cur = cur->parent;
        } else if (EqualsNoCase(seg, "this")) {
        } else {
            Instance* found = nullptr;
            for (auto& [depth, child] : cur->children)
                if (!child->name.empty() && SameName(child->name, seg)) {
                    found = child.get();
                    break;
                }
            cur = found;
        }
        if (end >= p.size()) break;
    }
    return cur;
}


// ---- Properties ----

// Each character's bounds are worked out once per outermost call: sprites and
// buttons may place the same definition many times over many levels (or
// place themselves), which would otherwise cost the fan-out to the power of
// the nesting limit.
Bounds Stage::CharacterBounds(const Character& c, int nesting) const {
    // The outermost call starts with an empty memo; the nested calls made through DefinitionBounds
    // share it. The guard lowers the depth again on each return path, which is what lets the next
    // outermost call be recognised.
    if (boundsDepth_ == 0) {
        boundsMemo_.clear();
        boundsActive_.clear();
    }
    ++boundsDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{boundsDepth_};
    if (const auto found = boundsMemo_.find(&c); found != boundsMemo_.end()) return found->second;
    if (!boundsActive_.insert(&c).second) return Bounds{};  // a definition inside itself
    const Bounds b = DefinitionBounds(c, nesting);
    boundsActive_.erase(&c);
    boundsMemo_.emplace(&c, b);
    return b;
}

Bounds Stage::DefinitionBounds(const Character& c, int nesting) const {
    Bounds b;
    switch (c.kind) {
    case Character::kShape: return c.shape.bounds;
    case Character::kEditText: return c.editText.bounds;
    case Character::kVideo:
        b.Add(Point{0, 0});
        b.Add(Point{c.video.width * kTwipsPerPixel, c.video.height * kTwipsPerPixel});
        return b;
    case Character::kText: return c.text.matrix.Apply(c.text.bounds);
    case Character::kMorph:
        b.Add(c.morph.startBounds);
        b.Add(c.morph.endBounds);
        return b;
    case Character::kSprite: {
        // The first frame's display list, as a button state or a fresh clip shows it.
        if (nesting > limits.maxNesting) return b;
        std::map<std::uint16_t, std::pair<std::uint16_t, Matrix>> list;
        for (const auto& tag : c.sprite.timeline.frames.front().displayTags)
            if (tag.kind == ControlTag::kPlace && tag.place.character)
                list[tag.place.depth] = {*tag.place.character, tag.place.matrix.value_or(Matrix{})};
        for (const auto& [depth, placed] : list)
            if (const Character* inner = Dict().Find(placed.first))
                b.Add(placed.second.Apply(CharacterBounds(*inner, nesting + 1)));
        return b;
    }
    case Character::kButton:
        if (nesting > limits.maxNesting) return b;
        // Bit 1 is the state RenderCharacter draws when a button is neither over nor down; the box
        // does not follow the pointer.
        for (const auto& rec : c.button.records)
            if (rec.states & 1)
                if (const Character* inner = Dict().Find(rec.character))
                    b.Add(rec.matrix.Apply(CharacterBounds(*inner, nesting + 1)));
        return b;
    default: return b;
    }
}

// The result is in the parent's space, since the instance's own matrix is applied last. That lets
// the loop over children add their boxes as they come. Hidden children count too.
Bounds Stage::InstanceBounds(const Instance& inst, int nesting) const {
    DictScope dictionary(dict_, inst.def);
    Bounds local;
    if (inst.timeline) {
        if (inst.drawing) local.Add(inst.drawing->shape.bounds);
        if (inst.bitmap && !inst.bitmap->disposed)
            local.Add(Bounds{0, 0, inst.bitmap->image.width * kTwipsPerPixel, inst.bitmap->image.height * kTwipsPerPixel});
        for (const auto& [depth, child] : inst.children) local.Add(InstanceBounds(*child, nesting + 1));
    } else if (inst.field) {
        // Laying out may read the bound variable; that leaves the player as it was.
        local = const_cast<Stage*>(this)->FieldBox(const_cast<Instance&>(inst));
    } else if (inst.character) {
        local = CharacterBounds(*inst.character, nesting);
    }
    // A scroll rectangle replaces whatever was measured. Its sides are in pixels and its content
    // is shown from the origin: with 20 twips to a pixel, x from 10 to 110 gives a box from 0 to
    // 2000.
    if (inst.scrollRect)
        local = Bounds{0, 0, (inst.scrollRect->xMax - inst.scrollRect->xMin) * kTwipsPerPixel,
                       (inst.scrollRect->yMax - inst.scrollRect->yMin) * kTwipsPerPixel};
    return inst.matrix.Apply(local);
}

const MovieDef& Stage::DictOf(const Instance* inst) const { return inst && inst->def ? *inst->def : *movie; }

Instance* Stage::TopOf(Instance* inst) const {
    if (!inst) return root.get();
    while (inst->parent) inst = inst->parent;
    return inst;
}

Instance* Stage::Level(int n) const {
    if (n == 0) return root.get();
    auto it = levels.find(n);
    return it == levels.end() ? nullptr : it->second.get();
}

// Gives -1 for a name that is not a level: "_level12" is 12, while "_level" and "_level1x" are -1.
// Testing n before it grows keeps it at 1000009 or less, far from overflow.
int Stage::LevelNumber(const std::string& name) {
    if (name.size() < 7 || !StartsWithNoCase(name, "_level")) return -1;
    int n = 0;
    for (std::size_t i = 6; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 100000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::size_t Drawing::EdgeCount() const {
    std::size_t edges = fillEdges.size();
    for (auto& s : shape.strokes) edges += s.edges.size();
    for (auto& f : shape.fills) edges += f.edges.size();
    return edges;
}

// A curve stays inside the triangle of its ends and control point, so adding all three is sure to
// cover it. The pen moves even when neither fill nor line is set.
void Drawing::AddEdge(const Edge& e) {
    shape.bounds.Add(e.from);
    shape.bounds.Add(e.to);
    shape.bounds.Add(e.control);
    if (fill) fillEdges.push_back(e);
    if (line) {
        // A new stroke only where the line style changed, so one style's edges stay together.
        if (shape.strokes.empty() || shape.strokes.back().style.width != line->width ||
            !(shape.strokes.back().style.color == line->color))
            shape.strokes.push_back({*line, {}});
        shape.strokes.back().edges.push_back(e);
    }
    pen = e.to;
}

// Closes the open fill with a straight edge where the pen is more than 0.01 from its start: from
// (100,40) back to (0,0) the control is (50,20). The edge goes into the fill alone, so the stroke
// stays open.
void Drawing::FinishFill() {
    if (fill && !fillEdges.empty()) {
        if (std::fabs(pen.x - fillStart.x) > 0.01 || std::fabs(pen.y - fillStart.y) > 0.01)
            fillEdges.push_back({pen, {(pen.x + fillStart.x) / 2, (pen.y + fillStart.y) / 2}, fillStart, false});
        shape.fills.push_back({*fill, std::move(fillEdges)});
    }
    // Also needed after the move, which leaves the vector in an unspecified state.
    fillEdges.clear();
}

}  // namespace vorlane::swf
