// flash.display: DisplayObject, DisplayObjectContainer, Sprite, Shape, MovieClip, Stage and
// Graphics' outline. The objects' tree is kept in their nodes (player.h); a node tied to one of
// the stage's instances takes its name, place and frames from it and writes its moves back.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }
// Nodes hold pixels, while instances, character bounds and drawings hold twips, 20 to the pixel.
// Each crossing between them multiplies or divides by this: a matrix tx of 150 is a node x of 7.5.
constexpr double kTwips = 20;

// Turns a native's receiver into its node, or raises the script error. ThrowError must not return,
// since the pointer is dereferenced right after it. The reference points into an unordered_map, so
// it survives the insertion of other nodes but not the erasure of this one.
DisplayNode& Need(Machine& m, const Value& self) {
    DisplayNode* n = self.kind == Value::kObject ? NodeOf(m, self.o) : nullptr;
    if (!n) m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert value to flash.display.DisplayObject.");
    return *n;
}

// The node's place as a matrix: scale, then rotation, then the move.
Matrix MatrixOf(const DisplayNode& n) {
    // A NaN rotation can be stored by SetRotation. It counts as 0 here, because one NaN through
    // cos and sin would spoil the four scale terms and with them the bounds of every ancestor.
    const double r = std::isnan(n.rotation) ? 0 : n.rotation * std::numbers::pi / 180;
    // The order is a, b, c, d, tx, ty, with the move still in pixels. With scaleX 2, scaleY 1 and
    // rotation 90 this gives a = 0, b = 2, c = -1, d = 0, and NodeOf's hypot and atan2 read 2, 1
    // and 90 back out of it.
    return {n.scaleX * std::cos(r), n.scaleX * std::sin(r), -n.scaleY * std::sin(r), n.scaleY * std::cos(r), n.x, n.y};
}

// Carries the node's place, visibility and alpha to its instance. The node is what scripts read,
// so a setter changes the node first and then calls this. A node without an instance just keeps
// its values.
void WriteBack(Machine& m, DisplayNode& n) {
    if (Instance* inst = InstanceOf(m, n)) {
        Matrix mx = MatrixOf(n);
        // The node's move is in pixels and the instance's in twips. The scale terms have no unit
        // and stay as they are.
        mx.tx *= kTwips;
        mx.ty *= kTwips;
        inst->matrix = mx;
        inst->visible = n.visible;
        // Only the alpha multiplier is written, so the colour parts of the instance's transform
        // stay as they were.
        inst->colorTransform.mul[3] = n.alpha;
    }
}

// What the node and its children cover, in its own pixels.
Bounds LocalBounds(Machine& m, Object* o, int nesting = 0) {
    // The result is in the object's own space: its own scale, rotation and position are not
    // applied, and callers that want the parent's or the stage's space apply a matrix to it. It
    // stays empty when nothing in the subtree draws.
    Bounds b;
    DisplayNode* n = NodeOf(m, o);
    // Objects nested more than 64 levels below the starting one add nothing to the bounds, which
    // also limits the recursion.
    if (!n || nesting > 64) return b;
    b.Add(n->drawn);
    // A sprite character covers only what its children cover, and those are visited below. Shapes,
    // texts and other characters have bounds of their own, given in twips and turned into pixels
    // here.
    if (Instance* inst = InstanceOf(m, *n); inst && inst->character && inst->character->kind != Character::kSprite) {
        Bounds c = m.stage.CharacterBounds(*inst->character, 0);
        if (!c.Empty()) b.Add(Bounds{c.xMin / kTwips, c.yMin / kTwips, c.xMax / kTwips, c.yMax / kTwips});
    }
    for (Object* c : n->children) {
        DisplayNode* cn = NodeOf(m, c);
        if (!cn) continue;
        Bounds inner = LocalBounds(m, c, nesting + 1);
        // The child's bounds are in the child's space, so its matrix brings them into this one. A
        // child covering 0 to 10 with scaleX 2 and x 5 adds 5 to 25. Empty bounds are left out, as
        // there is nothing to transform.
        if (!inner.Empty()) b.Add(MatrixOf(*cn).Apply(inner));
    }
    return b;
}

// The walk starts at the parent of `of`, so an object is not its own ancestor. CheckAdd and
// Contains test for the same object themselves.
bool IsAncestor(Machine& m, Object* maybe, Object* of) {
    int guard = 0;
    for (Object* o = ParentOf(m, of); o && guard < 100000; o = ParentOf(m, o), ++guard)
        if (o == maybe) return true;
    return false;
}

// addedToStage / removedFromStage to an object and everything under it, parents first.
void TellStage(Machine& m, Object* o, const char* type, int nesting = 0) {
    if (nesting > 256) return;
    DispatchSimple(m, o, type);
    DisplayNode* n = NodeOf(m, o);
    if (!n) return;
    // The listeners called in this loop may add or remove children, which would invalidate
    // iterators into the live list. The copy fixes who is told to those present after this
    // object's own event.
    std::vector<Object*> children = n->children;
    for (Object* c : children) TellStage(m, c, type, nesting + 1);
}

// Takes a child out of its parent in a fixed order: both events go out while the child is still in
// the tree, so listeners can read its old parent and stage and "removed" can bubble through the
// old ancestors. Only then are the links cut. An object without a parent is left alone and sends
// nothing.
void Unparent(Machine& m, Object* child) {
    DisplayNode* n = NodeOf(m, child);
    if (!n || !n->parent) return;
    Object* parent = n->parent;
    Dispatch(m, child, NewEvent(m, m.player->eventClass, "removed", true));
    if (OnStage(m, child)) TellStage(m, child, "removedFromStage");
    // The listeners have run script since the first lookup, so both nodes are looked up afresh
    // before they are changed.
    n = NodeOf(m, child);
    DisplayNode* pn = NodeOf(m, parent);
    // Erased by value, not by a remembered index, because a listener may have reordered the list
    // or already taken the child out.
    if (pn) std::erase(pn->children, child);
    if (n) {
        n->parent = nullptr;
        // From now on SyncChildren skips this object when it looks for timeline children to take
        // away.
        n->scriptMoved = true;
        ReleaseToHolder(m, *n);
    }
}

// Both arguments must already be known to be display objects, since the nodes are dereferenced
// unchecked. AddChild and AddChildAt make sure of that, and of there being no cycle, before they
// call.
void InsertChild(Machine& m, Object* parent, Object* child, std::size_t index) {
    DisplayNode& pn = *NodeOf(m, parent);
    DisplayNode& cn = *NodeOf(m, child);
    if (cn.parent == parent) {
        // Already a child: only its place in the list changes.
        auto& list = pn.children;
        // The index is clamped after the erase, when the list is one shorter. Moving A to the end
        // of A, B, C arrives with index 3, leaves B, C, clamps to 2 and gives B, C, A. No event is
        // sent, as the parent stays the same.
        list.erase(std::find(list.begin(), list.end(), child));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
        LayOutScriptChildren(m, parent);
        return;
    }
    // This runs the listeners for "removed", which may change the new parent's list. That is why
    // the parent's node is looked up again below and the index is clamped against the size at that
    // moment.
    Unparent(m, child);
    DisplayNode& p2 = *NodeOf(m, parent);
    if (p2.children.size() >= m.stage.limits.maxInstances) m.ThrowError("Error", 1000, "The system is out of memory.");
    p2.children.insert(p2.children.begin() + static_cast<std::ptrdiff_t>(std::min(index, p2.children.size())), child);
    NodeOf(m, child)->parent = parent;
    NodeOf(m, child)->scriptMoved = true;
    // The instances are laid out before the events go out, so a listener for "added" finds the
    // object list and the stage's instances in agreement.
    LayOutScriptChildren(m, parent);
    Dispatch(m, child, NewEvent(m, m.player->eventClass, "added", true));
    // Asked after "added" has been dispatched, since a listener may have taken the child away
    // again. An object that is not on the stage by then is not told that it joined it.
    if (OnStage(m, child)) TellStage(m, child, "addedToStage");
}

// Null and undefined raise error 2007, anything else that is not a display object raises 1034. For
// a display object seen for the first time, the NodeOf call also makes its node.
Object* CheckChild(Machine& m, const Value& v) {
    if (v.IsNullish()) m.ThrowError("TypeError", 2007, "Parameter child must be non-null.");
    if (v.kind != Value::kObject || !NodeOf(m, v.o))
        m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ToString(v) + " to flash.display.DisplayObject.");
    return v.o;
}

// Like Need, but it refuses display objects that cannot hold children, such as a Shape. The
// `container` flag was set from the class when NodeOf made the node.
DisplayNode& Container(Machine& m, const Value& self) {
    DisplayNode& n = Need(m, self);
    if (!n.container) m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert value to flash.display.DisplayObjectContainer.");
    return n;
}

// Returns the child's place in the list, or raises error 2025 when the object is not a direct
// child. RemoveChild calls it for that check alone.
std::size_t IndexOfChild(Machine& m, const Value& self, Object* child) {
    auto& list = Container(m, self).children;
    auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) m.ThrowError("ArgumentError", 2025, "The supplied DisplayObject must be a child of the caller.");
    return static_cast<std::size_t>(it - list.begin());
}

// Accepts 0 up to but not including the limit and drops the fraction, so 1.9 means 1. The test is
// written as a negated condition so that NaN, for which every comparison is false, is refused too.
// With a limit of 0 no index passes.
std::size_t CheckIndex(Machine& m, const Value& v, std::size_t limit) {
    double d = m.ToNumber(v);
    if (!(d >= 0 && d < static_cast<double>(limit))) m.ThrowError("RangeError", 2006, "The supplied index is out of bounds.");
    return static_cast<std::size_t>(d);
}

// Keeps the tree free of cycles, which the recursive walks and the climbs towards the root depend
// on. It reads self.o directly, so it has to come after Container has accepted the receiver.
void CheckAdd(Machine& m, const Value& self, Object* child) {
    if (child == self.o) m.ThrowError("ArgumentError", 2024, "An object cannot be added as a child of itself.");
    if (IsAncestor(m, child, self.o))
        m.ThrowError("ArgumentError", 2150,
                     "An object cannot be added as a child to one of it's children (or children's children, etc.).");
}

Value AddChild(Machine& m, Value& self, Args& a) {
    Object* child = CheckChild(m, Arg(a, 0));
    DisplayNode& n = Container(m, self);
    CheckAdd(m, self, child);
    // For an object that is already a child, this index is one past the last valid place once it
    // has been taken out. InsertChild clamps it, so addChild moves such a child to the top.
    InsertChild(m, self.o, child, n.children.size());
    return Value::Of(child);
}

Value AddChildAt(Machine& m, Value& self, Args& a) {
    Object* child = CheckChild(m, Arg(a, 0));
    DisplayNode& n = Container(m, self);
    CheckAdd(m, self, child);
    const bool mine = NodeOf(m, child)->parent == self.o;
    // A new child may also go one past the end, while a child already in the list may not, because
    // the list does not grow. With three children a newcomer can take 0 to 3 and an existing child
    // 0 to 2.
    std::size_t index = CheckIndex(m, Arg(a, 1), n.children.size() + (mine ? 0 : 1));
    InsertChild(m, self.o, child, index);
    return Value::Of(child);
}

Value RemoveChild(Machine& m, Value& self, Args& a) {
    Object* child = CheckChild(m, Arg(a, 0));
    // Called for its error only: without it, Unparent would take the object out of whatever other
    // parent it has.
    IndexOfChild(m, self, child);
    Unparent(m, child);
    return Value::Of(child);
}

Value RemoveChildAt(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Container(m, self);
    Object* child = n.children[CheckIndex(m, Arg(a, 0), n.children.size())];
    Unparent(m, child);
    return Value::Of(child);
}

// Both ends of the range are included. An empty container called with begin 0 returns quietly,
// where the range check would otherwise raise an error because no index is below a count of 0.
Value RemoveChildren(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Container(m, self);
    const double count = static_cast<double>(n.children.size());
    double begin = a.size() > 0 ? m.ToNumber(a[0]) : 0;
    double end = a.size() > 1 ? m.ToNumber(a[1]) : 2147483647.0;
    // The largest 32-bit integer is the default for the end and means the last child. With five
    // children and begin 2, the end becomes 4 and children 2, 3 and 4 go.
    if (end == 2147483647.0) end = count - 1;
    if (count == 0 && begin == 0) return {};
    if (!(begin >= 0 && begin < count && end >= 0 && end < count && begin <= end))
        m.ThrowError("RangeError", 2006, "The supplied index is out of bounds.");
    // The range is copied first, because each Unparent shortens the list and runs listeners that
    // may change it further.
    std::vector<Object*> gone(n.children.begin() + static_cast<std::ptrdiff_t>(begin),
                              n.children.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    for (Object* c : gone) Unparent(m, c);
    return {};
}

Value GetChildAt(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Container(m, self);
    return Value::Of(n.children[CheckIndex(m, Arg(a, 0), n.children.size())]);
}

Value GetChildByName(Machine& m, Value& self, Args& a) {
    const std::string name = m.ToString(Arg(a, 0));
    // Looks at direct children only, from the bottom of the list up, so the lowest of several
    // children with the same name is returned.
    for (Object* c : Container(m, self).children)
        if (DisplayNode* cn = NodeOf(m, c); cn && cn->name == name) return Value::Of(c);
    return Value::Null();
}

Value GetChildIndex(Machine& m, Value& self, Args& a) {
    return Value::Number(static_cast<double>(IndexOfChild(m, self, CheckChild(m, Arg(a, 0)))));
}

Value SetChildIndex(Machine& m, Value& self, Args& a) {
    Object* child = CheckChild(m, Arg(a, 0));
    DisplayNode& n = Container(m, self);
    // Checked against the list as it is before the erase. Moving A in A, B, C to index 2 leaves B,
    // C, and inserting at 2 puts it at the end, so the largest index allowed is still a valid
    // place to insert.
    std::size_t index = CheckIndex(m, Arg(a, 1), n.children.size());
    std::size_t at = IndexOfChild(m, self, child);
    n.children.erase(n.children.begin() + static_cast<std::ptrdiff_t>(at));
    n.children.insert(n.children.begin() + static_cast<std::ptrdiff_t>(index), child);
    LayOutScriptChildren(m, self.o);
    return {};
}

Value SwapChildren(Machine& m, Value& self, Args& a) {
    Object* x = CheckChild(m, Arg(a, 0));
    Object* y = CheckChild(m, Arg(a, 1));
    // Both places are found before anything moves, so an object that is not a child raises its
    // error while the order is still untouched.
    std::size_t i = IndexOfChild(m, self, x), j = IndexOfChild(m, self, y);
    std::swap(Container(m, self).children[i], Container(m, self).children[j]);
    LayOutScriptChildren(m, self.o);
    return {};
}

Value SwapChildrenAt(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Container(m, self);
    std::size_t i = CheckIndex(m, Arg(a, 0), n.children.size()), j = CheckIndex(m, Arg(a, 1), n.children.size());
    std::swap(n.children[i], n.children[j]);
    LayOutScriptChildren(m, self.o);
    return {};
}

Value Contains(Machine& m, Value& self, Args& a) {
    Object* child = CheckChild(m, Arg(a, 0));
    // The result is not used: the call only refuses a receiver that is not a container.
    Container(m, self);
    // An object contains itself. Beyond that the whole chain of parents counts, so a grandchild is
    // contained too.
    return Value::Bool(child == self.o || IsAncestor(m, self.o, child));
}

Value NumChildren(Machine& m, Value& self, Args&) { return Value::Number(static_cast<double>(Container(m, self).children.size())); }

// --- DisplayObject's properties ---

template <double DisplayNode::*F>
Value GetField(Machine& m, Value& self, Args&) {
    return Value::Number(Need(m, self).*F);
}
template <double DisplayNode::*F>
Value SetField(Machine& m, Value& self, Args& a) {
    // The member pointer F picks the number to set, so one body serves scaleX and scaleY. The
    // conversion to a number comes first, and the node and its instance are touched only for a
    // real number.
    DisplayNode& n = Need(m, self);
    double v = m.ToNumber(Arg(a, 0));
    if (std::isnan(v)) return {};  // a NaN leaves the property as it was
    n.*F = v;
    WriteBack(m, n);
    return {};
}
// The reference keeps x and y in twips.
template <double DisplayNode::*F>
Value SetPosition(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    double v = m.ToNumber(Arg(a, 0));
    if (!std::isfinite(v)) return {};
    // Truncation goes towards zero: 1.23 is 24.6 twips, kept as 24, and reads back as 1.2, while
    // -1.23 reads back as -1.2. A value of 200000000 is beyond the range and reads back as
    // -107374182.4.
    double twips = std::trunc(v * kTwips);
    // Beyond what 32 bits of twips hold, the place falls to the most negative one.
    if (twips >= 2147483648.0 || twips < -2147483648.0) twips = -2147483648.0;
    n.*F = twips / kTwips;
    WriteBack(m, n);
    return {};
}
Value SetRotation(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    double v = m.ToNumber(Arg(a, 0));
    if (std::isnan(v)) {
        // Read back as set; the drawn place keeps the last good angle.
        n.rotation = v;
        return {};
    }
    if (!std::isfinite(v)) return {};
    // Brings the angle into -180 to 180 by taking off whole turns and then at most one more: 270
    // becomes -90, -200 becomes 160, and 540 becomes 180, which stays.
    v = std::fmod(v, 360);
    if (v > 180) v -= 360;
    else if (v < -180) v += 360;
    n.rotation = v;
    WriteBack(m, n);
    return {};
}
Value SetAlpha(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    double v = m.ToNumber(Arg(a, 0));
    // Unlike scale and position, where NaN leaves the old value, NaN makes the object fully
    // transparent. Other numbers are stored unclamped, so 1.5 reads back as 1.5.
    if (std::isnan(v)) v = 0;
    n.alpha = v;
    WriteBack(m, n);
    return {};
}
Value GetVisible(Machine& m, Value& self, Args&) { return Value::Bool(Need(m, self).visible); }
Value SetVisible(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    n.visible = m.ToBoolean(Arg(a, 0));
    WriteBack(m, n);
    return {};
}
Value GetName(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    if (n.isStage) return Value::Null();
    return Value::String(n.name);
}
Value SetName(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    // The main timeline's object is tied to an instance too, but NodeOf leaves timelinePlaced
    // false for an instance without a parent, so its name can be changed. The same holds for
    // objects made by scripts.
    if (n.instance && n.timelinePlaced)
        m.ThrowError("Error", 2078, "The name property of a Timeline-placed object cannot be modified.");
    n.name = Arg(a, 0).IsNullish() ? "null" : m.ToString(Arg(a, 0));
    return {};
}
Value GetParent(Machine& m, Value& self, Args&) { return Value::Of(Need(m, self).parent); }
Value GetStage(Machine& m, Value& self, Args&) {
    // Called only to refuse a receiver that is not a display object. OnStage would answer false
    // for one without an error.
    Need(m, self);
    return OnStage(m, self.o) ? Value::Of(m.player->stage) : Value::Null();
}
// Climbs until the next parent is the stage and returns the object just below it, so an object
// added directly to the stage is its own root. An object whose chain ends before the stage gets
// null.
Value GetRoot(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    if (n.isStage) return self;
    Object* o = self.o;
    int guard = 0;
    while (o && guard++ < 100000) {
        Object* p = ParentOf(m, o);
        if (p == m.player->stage) return Value::Of(o);
        if (!p) break;
        o = p;
    }
    return Value::Null();
}
Value GetZero(Machine& m, Value& self, Args&) {
    Need(m, self);
    return Value::Number(0);
}

// The box the object takes up in its parent's space, which is what width and height report. A 100
// by 50 drawing turned by 90 degrees measures 50 by 100. When nothing is drawn the box is
// zero-sized, so both read 0.
Bounds ParentBounds(Machine& m, const Value& self) {
    DisplayNode& n = Need(m, self);
    Bounds b = LocalBounds(m, self.o);
    return b.Empty() ? Bounds{0, 0, 0, 0} : MatrixOf(n).Apply(b);
}
Value GetWidth(Machine& m, Value& self, Args&) {
    Bounds b = ParentBounds(m, self);
    // Rounded to the nearest twip: a width of 33.333 is 666.66 twips, rounds to 667 and reads as
    // 33.35.
    return Value::Number(std::round((b.xMax - b.xMin) * kTwips) / kTwips);
}
Value GetHeight(Machine& m, Value& self, Args&) {
    Bounds b = ParentBounds(m, self);
    return Value::Number(std::round((b.yMax - b.yMin) * kTwips) / kTwips);
}
template <bool Width>
Value SetSize(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    double v = m.ToNumber(Arg(a, 0));
    if (!std::isfinite(v) || v < 0) return {};  // a negative size is no size to scale to
    Bounds b = LocalBounds(m, self.o);
    // No scale can give a size to an object that draws nothing, so setting its width or height
    // changes nothing.
    if (b.Empty()) return {};
    // The size without the node's own scale, rotation included.
    DisplayNode unscaled;
    // Measures the box with this axis at scale 1, while the rotation and the other axis's scale
    // stay as they are. Without rotation, a drawing 50 wide that is set to width 100 has a base of
    // 50 and gets scaleX 2, whatever its scaleX was before.
    unscaled.rotation = n.rotation;
    (Width ? unscaled.scaleY : unscaled.scaleX) = Width ? n.scaleY : n.scaleX;
    Bounds r = MatrixOf(unscaled).Apply(b);
    const double base = Width ? r.xMax - r.xMin : r.yMax - r.yMin;
    // A drawing can be flat, such as a vertical line without thickness, whose base width is 0.
    // Dividing by it would store an infinite scale.
    if (base <= 0) return {};
    (Width ? n.scaleX : n.scaleY) = v / base;
    WriteBack(m, n);
    return {};
}

// From the object's own pixels to the stage's.
Matrix GlobalMatrix(Machine& m, Object* o) {
    // Each ancestor's matrix is multiplied on the left, so the object's own place is applied first
    // and the outermost one last. The stage's node is left out. For an object off the stage the
    // result is relative to the top of its own tree.
    Matrix mx;
    int guard = 0;
    for (DisplayNode* n = NodeOf(m, o); n && !n->isStage && guard < 100000; n = NodeOf(m, n->parent), ++guard)
        mx = MatrixOf(*n) * mx;
    return mx;
}

// The object's bounds in another's space (its own when the other is null).
Bounds BoundsIn(Machine& m, Object* o, const Value& target) {
    Bounds b = LocalBounds(m, o);
    if (b.Empty()) {
        // Nothing drawn: a point at its origin.
        b = Bounds{0, 0, 0, 0};
    }
    // The bounds go up to stage space and down again into the target's, so the two objects need
    // not be related. For a null target the way down is the inverse of the way up, which gives the
    // object's own space.
    Matrix toStage = GlobalMatrix(m, o);
    Matrix fromStage;
    if (target.kind == Value::kObject && NodeOf(m, target.o)) {
        Matrix t = GlobalMatrix(m, target.o), inverse;
        // A matrix with a zero scale has no inverse. fromStage then stays the identity and the
        // result is in stage coordinates.
        if (t.Invert(inverse)) fromStage = inverse;
    } else {
        Matrix inverse;
        if (toStage.Invert(inverse)) fromStage = inverse;
    }
    return (fromStage * toStage).Apply(b);
}

Value GetBounds(Machine& m, Value& self, Args& a) {
    Need(m, self);
    Bounds b = BoundsIn(m, self.o, Arg(a, 0));
    return Value::Of(NewRectangle(m, b.xMin, b.yMin, b.xMax - b.xMin, b.yMax - b.yMin));
}

Value LocalToGlobal(Machine& m, Value& self, Args& a) {
    Need(m, self);
    double x = 0, y = 0;
    if (!ReadPoint(m, Arg(a, 0), x, y)) m.ThrowError("TypeError", 2007, "Parameter point must be non-null.");
    // The exact result is rounded to whole twips before it is handed out, as the width and height
    // getters do.
    Point p = GlobalMatrix(m, self.o).Apply(Point{x, y});
    return Value::Of(NewPoint(m, std::round(p.x * kTwips) / kTwips, std::round(p.y * kTwips) / kTwips));
}

Value GlobalToLocal(Machine& m, Value& self, Args& a) {
    Need(m, self);
    double x = 0, y = 0;
    if (!ReadPoint(m, Arg(a, 0), x, y)) m.ThrowError("TypeError", 2007, "Parameter point must be non-null.");
    Matrix inverse;
    // With a zero scale somewhere in the chain many local points share one place on the stage, so
    // there is no single answer and the origin is returned.
    if (!GlobalMatrix(m, self.o).Invert(inverse)) return Value::Of(NewPoint(m, 0, 0));
    Point p = inverse.Apply(Point{x, y});
    return Value::Of(NewPoint(m, std::round(p.x * kTwips) / kTwips, std::round(p.y * kTwips) / kTwips));
}

// Against what it covers in stage coordinates, on the stage or not.
Value HitTestPoint(Machine& m, Value& self, Args& a) {
    Need(m, self);
    Bounds local = LocalBounds(m, self.o);
    if (local.Empty()) return Value::Bool(false);
    Bounds b = GlobalMatrix(m, self.o).Apply(local);
    const double x = m.ToNumber(Arg(a, 0)), y = m.ToNumber(Arg(a, 1));
    // This tests the upright box around the object, edges included. A rotated object can therefore
    // be hit in the corners of that box, where it draws nothing.
    return Value::Bool(x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax);
}

Value HitTestObject(Machine& m, Value& self, Args& a) {
    Need(m, self);
    Object* other = CheckChild(m, Arg(a, 0));
    Bounds x = LocalBounds(m, self.o), y = LocalBounds(m, other);
    // An object that draws nothing hits nothing. The test comes before the transform, so empty
    // bounds never reach a matrix.
    if (x.Empty() || y.Empty()) return Value::Bool(false);
    x = GlobalMatrix(m, self.o).Apply(x);
    y = GlobalMatrix(m, other).Apply(y);
    // Two ranges overlap when each begins before the other ends. The comparisons include equality,
    // so boxes that merely touch count as a hit.
    return Value::Bool(x.xMin <= y.xMax && y.xMin <= x.xMax && x.yMin <= y.yMax && y.yMin <= x.yMax);
}

// --- MovieClip's frames ---

int AbsoluteFrame(Machine& m, DisplayNode& n) {  // 0-based, over all scenes
    // While frames are held, a clip reports the frame scripts last saw, not the one the timeline
    // has already moved to. A clip that has not been through MarkFramesShown still has -1 there
    // and falls through to its real frame.
    if (m.player->holdFrames && n.shownFrame >= 0) return n.shownFrame;
    // An instance's frame can be negative, and counts as the first frame here.
    if (Instance* inst = InstanceOf(m, n)) return std::max(inst->frame, 0);
    return 0;
}
const TimelineDef* TimelineOf(Machine& m, DisplayNode& n) {
    Instance* inst = InstanceOf(m, n);
    return inst ? inst->timeline : nullptr;
}
int TotalFramesOf(Machine& m, DisplayNode& n) {
    // An object without a timeline counts as having one frame, so that totalFrames and the clamp
    // in GotoAbsolute have something to work with.
    const TimelineDef* t = TimelineOf(m, n);
    return t ? static_cast<int>(t->frames.size()) : 1;
}

// A scene: its frames of the timeline and its labels (0-based frames of the whole timeline).
struct SceneSpan {
    std::string name;
    int start = 0, count = 0;
    std::vector<std::pair<std::string, int>> labels;
};
// The main timeline's scenes as the movie lists them; any other clip is one scene.
std::vector<SceneSpan> ScenesOf(Machine& m, DisplayNode& n) {
    // Builds the scene list anew at each call. The list always holds at least one scene and is
    // sorted by start, and SceneIndexAt and its callers rely on both. Frames in it are 0-based
    // over the whole timeline and are made relative only when handed to scripts.
    const int total = TotalFramesOf(m, n);
    std::vector<SceneSpan> out;
    Instance* inst = InstanceOf(m, n);
    const MovieDef* movie = m.stage.Movie();
    const bool root = inst && !inst->parent && movie;
    if (root && !movie->scenes.empty()) {
        for (auto& [offset, name] : movie->scenes) {
            SceneSpan s;
            s.name = name;
            // A scene said to begin past the last frame is pulled back to the end, where it gets a
            // count of 0.
            s.start = static_cast<int>(std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(total)));
            out.push_back(std::move(s));
        }
        // A scene's length is the gap to the next start, so the order has to be settled first.
        // Starts 0 and 10 in a timeline of 25 frames give counts 10 and 15. The stable sort keeps
        // scenes with the same start in the movie's order.
        std::stable_sort(out.begin(), out.end(), [](const SceneSpan& x, const SceneSpan& y) { return x.start < y.start; });
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i].count = std::max(0, (i + 1 < out.size() ? out[i + 1].start : total) - out[i].start);
    } else {
        out.push_back({"Scene 1", 0, total, {}});
    }
    std::vector<std::pair<std::string, int>> labels;
    if (root && !movie->scenes.empty()) {
        // Where the movie lists its scenes, its list of labels is the one scripts see.
        for (auto& [frame, name] : movie->sceneLabels) labels.emplace_back(name, static_cast<int>(frame));
    } else if (const TimelineDef* t = TimelineOf(m, n)) {
        for (std::size_t f = 0; f < t->frames.size(); ++f)
            for (const std::string& name : t->frames[f].labels) labels.emplace_back(name, static_cast<int>(f));
    }
    // Searching from the back finds the latest scene that has begun by the label's frame. With
    // scenes at 0 and 10, a label on frame 12 goes to the second, still stored as 12. A label
    // before the first scene's start joins none.
    for (auto& [name, frame] : labels)
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (frame >= it->start) {
                it->labels.emplace_back(name, frame);
                break;
            }
    return out;
}
// The last scene that starts at or before the frame. Among scenes with equal starts the later one
// wins, and a frame before them all falls to scene 0.
std::size_t SceneIndexAt(const std::vector<SceneSpan>& scenes, int frame) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (frame >= scenes[i].start) at = i;
    return at;
}

int CurrentFrameOf(Machine& m, DisplayNode& n) {
    const int frame = AbsoluteFrame(m, n);
    auto scenes = ScenesOf(m, n);
    // Scripts count from 1 within the scene: absolute frame 12 in a scene that starts at 10 is
    // frame 3.
    return frame - scenes[SceneIndexAt(scenes, frame)].start + 1;
}

Value NewFrameLabel(Machine& m, const std::string& name, int frame) {
    Klass* label = m.FindClass("flash.display.FrameLabel");
    // The label is made through its script constructor, so FrameLabelInit is what stores the two
    // arguments as its name and frame.
    Args args{Value::String(name), Value::Number(frame)};
    return m.Construct(Value::Of(label->classObject), args);
}
Value NewScene(Machine& m, const SceneSpan& s) {
    Object* scene = m.NewObject(Object::kPlain, m.FindClass("flash.display.Scene"));
    std::vector<Value> labels;
    for (auto& [name, frame] : s.labels) labels.push_back(NewFrameLabel(m, name, frame - s.start + 1));
    scene->SetDynamic("name", Value::String(s.name));
    scene->SetDynamic("labels", Value::Of(m.NewArray(std::move(labels))));
    scene->SetDynamic("numFrames", Value::Number(s.count));
    return Value::Of(scene);
}

Value CurrentFrame(Machine& m, Value& self, Args&) { return Value::Number(CurrentFrameOf(m, Need(m, self))); }
Value TotalFrames(Machine& m, Value& self, Args&) { return Value::Number(TotalFramesOf(m, Need(m, self))); }
Value FramesLoaded(Machine& m, Value& self, Args&) { return Value::Number(TotalFramesOf(m, Need(m, self))); }
Value IsPlaying(Machine& m, Value& self, Args&) {
    Instance* inst = InstanceOf(m, Need(m, self));
    return Value::Bool(inst && inst->playing);
}
// The label of the current frame (exact) or of the latest frame before it in its scene.
Value LabelAt(Machine& m, Value& self, bool exact) {
    DisplayNode& n = Need(m, self);
    const int frame = AbsoluteFrame(m, n);
    auto scenes = ScenesOf(m, n);
    const SceneSpan& s = scenes[SceneIndexAt(scenes, frame)];
    const std::pair<std::string, int>* best = nullptr;
    // The comparison with the best so far includes equality, so of several labels on one frame the
    // last one listed wins. Labels of earlier scenes are not considered, so currentLabel is null
    // until the scene reaches its first label.
    for (auto& l : s.labels)
        if (l.second <= frame && (!exact || l.second == frame) && (!best || l.second >= best->second)) best = &l;
    return best ? Value::String(best->first) : Value::Null();
}
Value CurrentLabel(Machine& m, Value& self, Args&) { return LabelAt(m, self, false); }
Value CurrentFrameLabel(Machine& m, Value& self, Args&) { return LabelAt(m, self, true); }
Value CurrentLabels(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    auto scenes = ScenesOf(m, n);
    const SceneSpan& s = scenes[SceneIndexAt(scenes, AbsoluteFrame(m, n))];
    std::vector<Value> out;
    for (auto& [name, frame] : s.labels) out.push_back(NewFrameLabel(m, name, frame - s.start + 1));
    return Value::Of(m.NewArray(std::move(out)));
}
Value CurrentScene(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    auto scenes = ScenesOf(m, n);
    return NewScene(m, scenes[SceneIndexAt(scenes, AbsoluteFrame(m, n))]);
}
Value Scenes(Machine& m, Value& self, Args&) {
    std::vector<Value> out;
    for (const SceneSpan& s : ScenesOf(m, Need(m, self))) out.push_back(NewScene(m, s));
    return Value::Of(m.NewArray(std::move(out)));
}

// All frame jumps by scripts end here. The frame is 0-based over the whole timeline and is clamped
// to it, so a jump past the end lands on the last frame. A clip that has no instance ignores the
// call.
void GotoAbsolute(Machine& m, DisplayNode& n, int frame, bool play) {
    Instance* inst = InstanceOf(m, n);
    if (!inst) return;
    frame = std::clamp(frame, 0, TotalFramesOf(m, n) - 1);
    // Going to the frame the clip is already on does not enter it again, so its tags are not run a
    // second time. Only the playing state can change.
    if (frame != inst->frame) {
        m.stage.StartRun();
        m.stage.EnterFrame(*inst, frame, false);
        m.stage.RunQueue();
    }
    // Set before the frame's script runs below, so that a stop() in that script has the last word
    // over gotoAndPlay.
    inst->playing = play;
    // The clips of the new frame must have their objects before any frame script runs, since those
    // scripts may refer to them by name. Both calls cover the whole tree under the document, and
    // both finish before the goto returns to its caller.
    SyncTimeline(m);
    RunClipFrameScripts(m);
}

// gotoAndPlay / gotoAndStop (frame, scene): a frame number counts from the scene's start; a label is
// looked for in the scene, then in the whole timeline.
void Goto(Machine& m, Value& self, const Value& where, const Value& sceneName, bool play) {
    DisplayNode& n = Need(m, self);
    auto scenes = ScenesOf(m, n);
    // Without a scene name, frame numbers and labels are taken relative to the scene the clip is
    // in now.
    std::size_t scene = SceneIndexAt(scenes, AbsoluteFrame(m, n));
    if (!sceneName.IsNullish()) {
        const std::string wanted = m.ToString(sceneName);
        auto it = std::find_if(scenes.begin(), scenes.end(), [&](const SceneSpan& s) { return s.name == wanted; });
        if (it == scenes.end()) m.ThrowError("ArgumentError", 2108, "Scene " + wanted + " was not found.");
        scene = static_cast<std::size_t>(it - scenes.begin());
    }
    const SceneSpan& s = scenes[scene];
    int frame = s.start;
    const std::string text = where.kind == Value::kString ? where.s : std::string();
    char* end = nullptr;
    const double number = where.kind == Value::kString ? std::strtod(text.c_str(), &end) : m.ToNumber(where);
    // A string that strtod reads to its very end is a frame number, so "5" means frame 5. A string
    // such as "5a", or an empty one, is looked up as a label.
    if (where.kind == Value::kString && !(!text.empty() && end && *end == 0)) {
        auto label = std::find_if(s.labels.begin(), s.labels.end(), [&](auto& l) { return l.first == text; });
        if (label != s.labels.end()) {
            frame = label->second;
        } else {
            // The label is not in the chosen scene, so the whole timeline is searched before the
            // error is raised.
            const TimelineDef* t = TimelineOf(m, n);
            auto found = t ? t->FindLabel(text) : std::nullopt;
            if (!found) m.ThrowError("ArgumentError", 2109, "Frame label " + text + " not found in scene " + s.name + ".");
            frame = static_cast<int>(*found);
        }
    } else {
        // Frame numbers from scripts begin at 1: frame 3 of a scene that starts at 10 is absolute
        // frame 12. NaN and infinity go to the scene's first frame.
        frame = s.start + (std::isfinite(number) ? static_cast<int>(number) - 1 : 0);
    }
    GotoAbsolute(m, n, frame, play);
}

Value GotoAndPlay(Machine& m, Value& self, Args& a) {
    Goto(m, self, Arg(a, 0), Arg(a, 1), true);
    return {};
}
Value GotoAndStop(Machine& m, Value& self, Args& a) {
    Goto(m, self, Arg(a, 0), Arg(a, 1), false);
    return {};
}
Value Play(Machine& m, Value& self, Args&) {
    if (Instance* inst = InstanceOf(m, Need(m, self))) inst->playing = true;
    return {};
}
Value Stop(Machine& m, Value& self, Args&) {
    if (Instance* inst = InstanceOf(m, Need(m, self))) inst->playing = false;
    return {};
}
Value NextFrame(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    // Counts over the whole timeline, so it passes from the last frame of a scene into the next
    // scene. On the very last frame the clamp in GotoAbsolute keeps the clip there, and it stops
    // all the same.
    GotoAbsolute(m, n, AbsoluteFrame(m, n) + 1, false);
    return {};
}
Value PrevFrame(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    GotoAbsolute(m, n, std::max(AbsoluteFrame(m, n) - 1, 0), false);
    return {};
}
// To the first frame of the next or the previous scene, playing.
template <int Step>
Value ToScene(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    auto scenes = ScenesOf(m, n);
    const int at = static_cast<int>(SceneIndexAt(scenes, AbsoluteFrame(m, n))) + Step;
    // Before the first scene and after the last there is nowhere to go, and the call then leaves
    // both the frame and the playing state alone.
    if (at >= 0 && at < static_cast<int>(scenes.size())) GotoAbsolute(m, n, scenes[static_cast<std::size_t>(at)].start, true);
    return {};
}

// addFrameScript(frame, function, frame, function, ...): null removes a frame's script.
Value AddFrameScript(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return {};
    auto& scripts = m.frameScripts[self.o];
    // Arguments are taken in pairs, and a last frame number without its function is ignored.
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        double frame = m.ToNumber(a[i]);
        // Frame numbers are 0-based here, unlike those of gotoAndPlay. The negated test also skips
        // NaN, and a skipped pair does not stop the ones after it.
        if (!(frame >= 0 && frame < 16000)) continue;
        if (a[i + 1].kind == Value::kObject && a[i + 1].o->kind == Object::kFunction)
            scripts[static_cast<int>(frame)] = a[i + 1];
        else
            scripts.erase(static_cast<int>(frame));
    }
    return {};
}

// --- Graphics: drawn into the shape the stage draws under the object's children (the drawing
// ActionScript 1/2's drawing methods make), and measured for the bounds its owner reports ---

DisplayNode* OwnerNode(Machine& m, const Value& self) {
    // Finds the display object a Graphics object draws for. The answer is null when the receiver
    // is not in the table GraphicsOf fills, and the drawing methods then do nothing.
    if (self.kind != Value::kObject) return nullptr;
    auto it = m.player->graphicsOwner.find(self.o);
    return it == m.player->graphicsOwner.end() ? nullptr : NodeOf(m, it->second);
}
Drawing& DrawingOf(Machine& m, DisplayNode& n) {
    // The drawing belongs to the instance when the node has one, as that is what the stage draws,
    // and to the node otherwise. It is made on first use. GraphicsClear destroys it, so the
    // reference must not be kept across calls.
    if (Instance* inst = InstanceOf(m, n)) {
        if (!inst->drawing) inst->drawing = std::make_unique<Drawing>();
        return *inst->drawing;
    }
    if (!n.ownDrawing) n.ownDrawing = std::make_shared<Drawing>();
    return *n.ownDrawing;
}
// A coordinate within a range the shape's sums stay finite in; non-finite ones are 0.
double Coord(Machine& m, const Args& a, std::size_t i) {
    double v = i < a.size() ? m.ToNumber(a[i]) : 0;
    return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0;
}
Rgba Colour(Machine& m, const Args& a, std::size_t rgb, std::size_t alpha) {
    // The colour is 0xRRGGBB and each cast keeps the low eight bits, so 0xFF8000 gives 255, 128
    // and 0. The alpha from 0 to 1 is scaled and rounded, so 0.5 becomes 128. A missing or
    // non-finite alpha is opaque.
    const std::uint32_t c = Machine::ToUint32(rgb < a.size() ? m.ToNumber(a[rgb]) : 0);
    double al = alpha < a.size() ? m.ToNumber(a[alpha]) : 1;
    if (!std::isfinite(al)) al = 1;
    return Rgba{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c),
                static_cast<std::uint8_t>(std::clamp(al, 0.0, 1.0) * 255 + 0.5)};
}
// Grows the measured bounds by a square around the point, where pad is half the line's thickness.
void Cover(DisplayNode& n, double x, double y, double pad) {
    n.drawn.Add(Point{x - pad, y - pad});
    n.drawn.Add(Point{x + pad, y + pad});
}
// The fill drawn so far joins the shape, closed back to where it began.
// An edge (in pixels) to the fill and the line being drawn, while the shape holds fewer than a parsed one may.
void AddEdge(Machine& m, DisplayNode& n, Point control, Point to, bool curved) {
    // The drawing's pen is in twips, while the bounds and the arguments are in pixels. Every edge
    // is both measured for the node's bounds and added to the shape.
    Drawing& d = DrawingOf(m, n);
    const Point from{d.pen.x / kTwips, d.pen.y / kTwips};
    if (curved) {
        // The bounds follow 17 points on the curve and not its control point, which lies outside
        // it. From (0, 0) to (100, 0) with the control at (50, 100), the curve reaches only y = 50
        // at t = 0.5.
        for (int i = 0; i <= 16; ++i) {
            const double t = i / 16.0, u = 1 - t;
            Cover(n, u * u * from.x + 2 * u * t * control.x + t * t * to.x, u * u * from.y + 2 * u * t * control.y + t * t * to.y, n.penHalf);
        }
    } else {
        Cover(n, from.x, from.y, n.penHalf);
        Cover(n, to.x, to.y, n.penHalf);
    }
    n.penX = to.x;
    n.penY = to.y;
    // Once the shape is full it takes no more edges, so a script drawing without end cannot grow
    // it further. The bounds and the node's own pen have already moved on by then.
    if (d.EdgeCount() >= m.stage.limits.parse.maxEdgesPerShape) return;
    Edge e{d.pen, {control.x * kTwips, control.y * kTwips}, {to.x * kTwips, to.y * kTwips}, curved};
    // Callers pass a zero point as the control of a straight edge. It is replaced by the midpoint,
    // so the edge's control lies on the line itself.
    if (!curved) e.control = {(e.from.x + e.to.x) / 2, (e.from.y + e.to.y) / 2};
    d.AddEdge(e);
}
void PenTo(Machine& m, DisplayNode& n, double x, double y) {
    Drawing& d = DrawingOf(m, n);
    // The fill has to be closed before fillStart moves, as it closes back to the point where it
    // began.
    d.FinishFill();
    d.pen = d.fillStart = {x * kTwips, y * kTwips};
    n.penX = x;
    n.penY = y;
}
Value GraphicsClear(Machine& m, Value& self, Args&) {
    if (DisplayNode* n = OwnerNode(m, self)) {
        n->drawn = Bounds{};
        n->penX = n->penY = n->penHalf = 0;
        // The drawing may be with the instance or with the node, so both are dropped. The current
        // fill and line style go with it, and the next drawing call starts from a new, empty one.
        if (Instance* inst = InstanceOf(m, *n)) inst->drawing.reset();
        n->ownDrawing.reset();
    }
    return {};
}
Value GraphicsIgnore(Machine&, Value&, Args&) { return {}; }
Value BeginFill(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) {
        Drawing& d = DrawingOf(m, *n);
        // Whatever was drawn under the previous fill is finished with that fill's colour before
        // the new one replaces it. The new area begins at the pen.
        d.FinishFill();
        d.fill = FillStyle{};
        d.fill->color = Colour(m, a, 0, 1);
        d.fillStart = d.pen;
    }
    return {};
}
Value EndFill(Machine& m, Value& self, Args&) {
    if (DisplayNode* n = OwnerNode(m, self)) {
        Drawing& d = DrawingOf(m, *n);
        d.FinishFill();
        d.fill.reset();
    }
    return {};
}
Value LineStyle(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) {
        Drawing& d = DrawingOf(m, *n);
        // A missing or null thickness becomes -1, and negative or non-finite ones are treated
        // alike: lines are turned off and add nothing to the bounds.
        double t = a.empty() || a[0].IsNullish() ? -1 : m.ToNumber(a[0]);
        if (!(std::isfinite(t) && t >= 0)) {
            n->penHalf = 0;
            d.line.reset();
            return {};
        }
        // A thinner line still counts as one pixel wide in the bounds, so thickness 0 adds half a
        // pixel on each side.
        n->penHalf = std::max(t, 1.0) / 2;
        // The qualified name is needed because the native function LineStyle hides the struct of
        // the same name in this scope.
        d.line = vorlane::swf::LineStyle{};
        // The width is kept in twips and capped at 255 pixels, which is 5100 twips.
        d.line->width = std::min(t, 255.0) * kTwips;
        d.line->color = Colour(m, a, 1, 2);
    }
    return {};
}
Value MoveTo(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) PenTo(m, *n, Coord(m, a, 0), Coord(m, a, 1));
    return {};
}
Value LineTo(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) AddEdge(m, *n, {}, {Coord(m, a, 0), Coord(m, a, 1)}, false);
    return {};
}
Value CurveTo(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self))
        AddEdge(m, *n, {Coord(m, a, 0), Coord(m, a, 1)}, {Coord(m, a, 2), Coord(m, a, 3)}, true);
    return {};
}
void Box(Machine& m, DisplayNode& n, double x, double y, double w, double h) {
    // The outline goes once around and returns to the corner it started from, so the line is drawn
    // on all four sides. A negative width or height only turns the direction round.
    PenTo(m, n, x, y);
    AddEdge(m, n, {}, {x + w, y}, false);
    AddEdge(m, n, {}, {x + w, y + h}, false);
    AddEdge(m, n, {}, {x, y + h}, false);
    AddEdge(m, n, {}, {x, y}, false);
    DrawingOf(m, n).FinishFill();
}
// An ellipse in the box, as eight curves.
void Oval(Machine& m, DisplayNode& n, double cx, double cy, double rx, double ry) {
    PenTo(m, n, cx + rx, cy);
    for (int i = 1; i <= 8; ++i) {
        const double angle = i * std::numbers::pi / 4, mid = angle - std::numbers::pi / 8;
        // The control point lies where the tangents at both ends of a 45 degree arc meet, further
        // out than the radius by 1 / cos(22.5°), about 1.082. For radius 100 it is at about 108.2,
        // and the middle of the curve comes to about 100.3, close to the true circle.
        const double c = 1 / std::cos(std::numbers::pi / 8);
        AddEdge(m, n, {cx + rx * c * std::cos(mid), cy + ry * c * std::sin(mid)}, {cx + rx * std::cos(angle), cy + ry * std::sin(angle)}, true);
    }
    DrawingOf(m, n).FinishFill();
}
Value DrawRect(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) Box(m, *n, Coord(m, a, 0), Coord(m, a, 1), Coord(m, a, 2), Coord(m, a, 3));
    return {};
}
Value DrawCircle(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) {
        const double r = Coord(m, a, 2);
        Oval(m, *n, Coord(m, a, 0), Coord(m, a, 1), r, r);
    }
    return {};
}
Value DrawEllipse(Machine& m, Value& self, Args& a) {
    if (DisplayNode* n = OwnerNode(m, self)) {
        const double w = Coord(m, a, 2), h = Coord(m, a, 3);
        // Scripts give the corner and the size of the box, while Oval takes the centre and the two
        // radii.
        Oval(m, *n, Coord(m, a, 0) + w / 2, Coord(m, a, 1) + h / 2, w / 2, h / 2);
    }
    return {};
}
Value GraphicsOf(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    // Made at the first read and kept, so scripts get the same object each time. The graphicsOwner
    // entry is what leads the drawing methods back to this display object.
    if (!n.graphics) {
        n.graphics = m.NewObject(Object::kPlain, m.player->graphicsClass);
        m.player->graphicsOwner[n.graphics] = self.o;
    }
    return Value::Of(n.graphics);
}

// --- Stage ---

Value StageWidth(Machine& m, Value&, Args&) { return Value::Number(m.stage.WidthPixels()); }
Value StageHeight(Machine& m, Value&, Args&) { return Value::Number(m.stage.HeightPixels()); }
Value StageFrameRate(Machine& m, Value&, Args&) { return Value::Number(m.stage.FrameRate()); }
Value StageIgnoreSet(Machine&, Value&, Args&) { return {}; }
Value StageInvalidate(Machine& m, Value&, Args&) {
    m.player->invalidated = true;
    return {};
}
// --- LoaderInfo: the main movie's, for its root and the stage ---

constexpr const char* kLoaderInfoFields[] = {
    "bytesLoaded", "bytesTotal", "url", "loaderURL", "contentType", "actionScriptVersion", "swfVersion",
    "frameRate", "width", "height", "content", "loader", "isURLInaccessible", "sameDomain", "childAllowsParent",
    "parentAllowsChild", "parameters", "sharedEvents", "applicationDomain",
};
// Sets how many getters InstallDisplay makes. It follows the table, so a new name gets its getter
// without a change here.
constexpr int kLoaderInfoFieldCount = static_cast<int>(std::size(kLoaderInfoFields));

Value LoaderInfoValue(Machine& m, int field) {
    const MovieDef* movie = m.stage.Movie();
    if (!movie) return Value::Null();
    PlayerState& p = *m.player;
    // The slot is taken by reference, so the object is made at the first read and the same one is
    // returned later. What a script stores on it is still there at the next read.
    auto made = [&](Object*& slot, const char* cls) {
        if (!slot) slot = m.NewObject(Object::kPlain, m.FindClass(cls));
        return Value::Of(slot);
    };
    // The case numbers are positions in kLoaderInfoFields, so the table and the switch must change
    // together. The default covers 13 to 15: sameDomain, childAllowsParent and parentAllowsChild.
    switch (field) {
    case 0: case 1: return Value::Number(static_cast<double>(movie->fileBytes));
    case 2: case 3: return Value::String(m.stage.movieUrl);
    case 4: return Value::String("application/x-shockwave-flash");
    case 5: return Value::Number(3);
    case 6: return Value::Number(movie->version);
    case 7: return Value::Number(movie->frameRate);
    // The frame's size is in twips, so a frame from 0 to 11000 is 550 pixels wide.
    case 8: return Value::Number(std::round((movie->frameSize.xMax - movie->frameSize.xMin) / kTwips));
    case 9: return Value::Number(std::round((movie->frameSize.yMax - movie->frameSize.yMin) / kTwips));
    case 10: return Value::Of(m.documentObject);
    case 11: return Value::Null();
    case 12: return Value::Bool(false);
    case 16: return made(p.loaderParameters, "Object");
    case 17: return made(p.loaderSharedEvents, "flash.events.EventDispatcher");
    case 18: return made(p.applicationDomain, "flash.system.ApplicationDomain");
    default: return Value::Bool(true);
    }
}
template <int N>
Value LoaderInfoField(Machine& m, Value&, Args&) {
    // A native getter is not told which property it serves, so each field gets its own instance of
    // this template with its number built in.
    return LoaderInfoValue(m, N);
}
template <int... N>
void LoaderInfoFields(Machine& m, Klass* k, std::integer_sequence<int, N...>) {
    (m.NativeGetter(k, kLoaderInfoFields[N], LoaderInfoField<N>), ...);
}

Value GetLoaderInfo(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    // The document's object and the stage share one LoaderInfo. All other display objects get
    // null, and so does everyone while no movie is loaded.
    if (!(n.isStage || self.o == m.documentObject) || !m.stage.Movie()) return Value::Null();
    PlayerState& p = *m.player;
    if (!p.loaderInfo) p.loaderInfo = m.NewObject(Object::kPlain, p.loaderInfoClass);
    return Value::Of(p.loaderInfo);
}

Value NoConstruct(Machine& m, Value&, Args&) {
    m.ThrowError("ArgumentError", 2012, "Stage$ class cannot be instantiated.");
}

// Properties a display class keeps for scripts without acting on them yet (buttonMode, mouseEnabled...).
struct Kept {
    const char* name;
    Value initial;
};
// One list for all classes. A property's position in it is the N of its getter and setter and also
// the key in DisplayNode::kept, so entries must not be moved or removed while objects are alive.
std::vector<Kept>& KeptProperties() {
    static std::vector<Kept> list;
    return list;
}
template <int N>
Value GetKept(Machine& m, Value& self, Args&) {
    DisplayNode& n = Need(m, self);
    auto it = n.kept.find(N);
    // A node stores only what a script has set. Until then the initial value from the list is
    // returned, so kept properties cost nothing on objects that do not use them.
    return it == n.kept.end() ? KeptProperties()[N].initial : it->second;
}
template <int N>
Value SetKept(Machine& m, Value& self, Args& a) {
    DisplayNode& n = Need(m, self);
    const Value& initial = KeptProperties()[N].initial;
    Value v = Arg(a, 0);
    // The kind of the initial value decides the type: setting buttonMode to 1 stores true. A
    // property whose initial value is null, such as mask, takes the value unconverted.
    if (initial.kind == Value::kBool) v = Value::Bool(m.ToBoolean(v));
    else if (initial.kind == Value::kNumber) v = Value::Number(m.ToNumber(v));
    else if (initial.kind == Value::kString) v = Value::String(m.ToString(v));
    n.kept[N] = v;
    return {};
}
template <int... N>
void KeepAt(Machine& m, Klass* k, int i, std::integer_sequence<int, N...>) {
    // The index is known only at run time, but each getter and setter has it built in. The tables
    // hold one function for each possible index, and i picks the pair.
    static const NativeFn getters[] = {GetKept<N>...};
    static const NativeFn setters[] = {SetKept<N>...};
    m.NativeGetter(k, KeptProperties()[static_cast<std::size_t>(i)].name, getters[i]);
    m.NativeSetter(k, KeptProperties()[static_cast<std::size_t>(i)].name, setters[i]);
}
// The number of getters and setters compiled in, and so the most properties the list can hold.
constexpr int kMostKept = 64;

Value DisplayInit(Machine& m, Value& self, Args&) {
    // Looking the node up makes it, and with it the object's tie to an instance, if no earlier
    // call did. For a Graphics object, which uses this constructor as well, the lookup finds no
    // display class and does nothing.
    if (self.kind == Value::kObject) NodeOf(m, self.o);
    return {};
}

Value FrameLabelInit(Machine& m, Value& self, Args& a) {
    if (self.kind != Value::kObject) return {};
    self.o->SetDynamic("name", Value::String(m.ToString(Arg(a, 0))));
    self.o->SetDynamic("frame", Value::Number(m.ToNumber(Arg(a, 1))));
    return {};
}

// The symbol a class of the movie's is bound to by SymbolClass, if any.
void LearnSymbols(Machine& m) {
    if (!m.stage.Movie()) return;
    // The bindings can stand in any frame's tags, so the whole timeline is read. Character 0
    // stands for the main timeline and is left out. When a character is bound twice, emplace keeps
    // the first name.
    for (auto& frame : m.stage.Movie()->timeline.frames)
        for (auto& [id, name] : frame.symbolClasses)
            if (id != 0) m.player->symbolClasses.emplace(id, name);
}

// Returns the sprite that a script's class is bound to, or 0 for none. Bindings to other kinds of
// character are passed over, because only a sprite brings a timeline to attach.
std::uint16_t BoundSymbol(Machine& m, Klass* k) {
    if (!k || !k->abc || !m.stage.Movie()) return 0;
    if (m.player->symbolClasses.empty()) LearnSymbols(m);
    for (auto& [id, name] : m.player->symbolClasses) {
        if (m.FindClass(name) != k) continue;
        const Character* c = m.stage.Movie()->Find(id);
        if (c && c->kind == Character::kSprite) return id;
    }
    return 0;
}

// Makes the display object of a placed instance: its class by SymbolClass, else by its kind.
Object* MakeForInstance(Machine& m, Instance& inst) {
    Klass* k = nullptr;
    // Read straight from the table, without filling it. ConstructDocument therefore learns the
    // bindings before the first clip is made.
    if (auto it = m.player->symbolClasses.find(inst.characterId); it != m.player->symbolClasses.end() && !inst.def)
        k = m.FindClass(it->second);
    if (!k && inst.character) {
        switch (inst.character->kind) {
        case Character::kSprite: k = m.player->movieClipClass; break;
        case Character::kEditText: k = m.player->textFieldClass; break;
        case Character::kButton: k = m.FindClass("flash.display.SimpleButton"); break;
        default: k = m.player->shapeClass; break;
        }
    }
    if (!k || !k->classObject) return nullptr;
    Object* made = nullptr;
    // Makings nest: the new clip's NodeOf creates its own timeline children through this function.
    // The outer pending pair is put back afterwards, so an object still waiting to be claimed
    // further out finds its instance.
    const std::uint64_t saved = m.player->pendingInstance;
    Klass* savedClass = m.player->pendingClass;
    m.player->pendingInstance = inst.serial;
    // Names who may claim the instance. Without it, another display object made earlier in the
    // same constructor would take it, since NodeOf gives it to the first one it sees.
    m.player->pendingClass = k;
    // An uncaught error in the clip's constructor ends here. The result is then null, and the
    // pending pair is still restored.
    RunGuarded(m, [&] {
        Args none;
        Value v = m.Construct(Value::Of(k->classObject), none);
        if (v.kind == Value::kObject) made = v.o;
    });
    m.player->pendingInstance = saved;
    m.player->pendingClass = savedClass;
    return made;
}

// The instance's children as the timeline has them, joined to the node's list in depth order.
void SyncChildren(Machine& m, Object* o, int nesting, bool placing = true) {
    DisplayNode* n = NodeOf(m, o);
    Instance* inst = n ? InstanceOf(m, *n) : nullptr;
    if (!inst || nesting > 64) return;
    // Timeline children that went.
    std::vector<Object*> gone;
    // The ones to go are gathered first, because dispatching their events runs script that may
    // change this list.
    for (Object* c : n->children) {
        DisplayNode* cn = NodeOf(m, c);
        // Only children the timeline still answers for are considered. Objects without an
        // instance, and ones a script has moved, stay whatever the timeline does.
        if (!cn || !cn->instance || cn->scriptMoved) continue;
        Instance* ci = m.stage.Lookup(cn->instance);
        // A child is gone when its serial no longer finds an instance, when that instance is
        // marked removed, or when it now sits under another parent.
        if (!ci || ci->removed || ci->parent != inst) gone.push_back(c);
    }
    for (Object* c : gone) {
        // Sent while the child is still in the list and has its parent, so that the event can
        // bubble. The links are cut right after.
        RunGuarded(m, [&] { Dispatch(m, c, NewEvent(m, m.player->eventClass, "removed", true)); });
        if (DisplayNode* pn = NodeOf(m, o)) std::erase(pn->children, c);
        if (DisplayNode* cn = NodeOf(m, c)) cn->parent = nullptr;
        m.player->byInstance.erase(NodeOf(m, c) ? NodeOf(m, c)->instance : 0);
    }
    std::vector<Instance*> placed;
    // An instance that has an object is in byInstance, so running this again for the same frame
    // makes nothing twice.
    if (placing)
    for (auto& [depth, child] : inst->children)
        if (child && !child->removed && !m.player->byInstance.count(child->serial)) placed.push_back(child.get());
    for (Instance* ci : placed) {
        Object* c = MakeForInstance(m, *ci);
        DisplayNode* pn = NodeOf(m, o);
        DisplayNode* cn = c ? NodeOf(m, c) : nullptr;
        if (!cn || !pn || cn->parent) continue;
        // After the last timeline child below it.
        std::size_t at = 0;
        // Children without an instance under this one do not count in the comparison. With
        // timeline children at depths 1 and 5, one placed at depth 3 goes between them, directly
        // after the child at depth 1.
        for (std::size_t i = 0; i < pn->children.size(); ++i) {
            DisplayNode* sn = NodeOf(m, pn->children[i]);
            Instance* si = sn ? InstanceOf(m, *sn) : nullptr;
            if (si && si->parent == inst && si->depth < ci->depth) at = i + 1;
        }
        pn->children.insert(pn->children.begin() + static_cast<std::ptrdiff_t>(at), c);
        cn->parent = o;
        if (!ci->name.empty()) {
            // The clip is stored under its instance name in the parent before "added" is sent, so
            // listeners can already use it. A declared variable is set through its binding, and
            // otherwise the name becomes a dynamic property if the class allows one. Setting may
            // run a script's setter, hence the guard.
            RunGuarded(m, [&] {
                Name name = m.PublicName(ci->name);
                if (m.FindBinding(o, name)) m.SetProperty(Value::Of(o), name, Value::Of(c));
                else if (o->klass && !o->klass->sealed) o->SetDynamic(ci->name, Value::Of(c));
            });
        }
        RunGuarded(m, [&] { Dispatch(m, c, NewEvent(m, m.player->eventClass, "added", true)); });
        if (OnStage(m, c)) TellStage(m, c, "addedToStage");
    }
    if (DisplayNode* pn = NodeOf(m, o)) {
        // Copied because making objects deeper down runs constructors and listeners, which may
        // change this list.
        std::vector<Object*> children = pn->children;
        for (Object* c : children) SyncChildren(m, c, nesting + 1, placing);
    }
}

// Runs the frame scripts from the parent down to its children, each at most once for a stay on a
// frame. An error in one script is reported and does not keep the others from running.
void RunScriptsOf(Machine& m, Object* o, int nesting) {
    DisplayNode* n = NodeOf(m, o);
    if (!n || nesting > 64) return;
    if (Instance* inst = InstanceOf(m, *n)) {
        auto owner = m.frameScripts.find(o);
        if (owner != m.frameScripts.end() && inst->frame != n->scriptFrame) {
            // Noted before the script is called. A script that calls gotoAndStop for its own frame
            // comes back here through GotoAbsolute, and would otherwise start itself again without
            // end. Frames that have no script are noted too, so going from 3 to 4 and back runs
            // frame 3 again.
            n->scriptFrame = inst->frame;
            auto script = owner->second.find(inst->frame);
            if (script != owner->second.end()) {
                // The function is copied, since the script may replace or remove its own entry
                // with addFrameScript while it runs.
                Value fn = script->second;
                RunGuarded(m, [&] {
                    Args none;
                    m.Call(fn, Value::Of(o), none);
                });
            }
        }
    }
    // The script may have changed the tree, so the node is looked up again and the children are
    // those the script left behind.
    if ((n = NodeOf(m, o))) {
        std::vector<Object*> children = n->children;
        for (Object* c : children) RunScriptsOf(m, c, nesting + 1);
    }
}

}  // namespace

// Nodes keep a serial and not a pointer, so an instance that has gone is found missing at the next
// lookup. Serial 0 means the node is tied to none.
Instance* InstanceOf(Machine& m, const DisplayNode& n) { return n.instance ? m.stage.Lookup(n.instance) : nullptr; }

void KeepProperty(Machine& m, Klass* k, const char* name, Value initial) {
    auto& list = KeptProperties();
    // Beyond the last compiled getter there is nothing to bind, so the property is not added to
    // the class at all.
    if (list.size() >= kMostKept) return;
    list.push_back({name, std::move(initial)});
    KeepAt(m, k, static_cast<int>(list.size() - 1), std::make_integer_sequence<int, kMostKept>{});
}

// Finds an object's node, or makes it the first time a display object is seen. Making it is where
// an object is tied to the stage: it claims the pending instance, brings its symbol's timeline, or
// is handed to GiveOwnInstance. That can run script, so a first call is more than a lookup.
DisplayNode* NodeOf(Machine& m, Object* o) {
    if (!o) return nullptr;
    PlayerState& p = *m.player;
    auto it = p.nodes.find(o);
    if (it != p.nodes.end()) return &it->second;
    if (!o->klass || !p.displayObjectClass || !o->klass->IsSubclassOf(p.displayObjectClass)) return nullptr;
    DisplayNode& n = p.nodes[o];
    n.container = o->klass->IsSubclassOf(p.containerClass);
    // MakeForInstance or ConstructDocument left an instance for the object being made. A null
    // pendingClass, as for the document, lets the first display object take it.
    if (p.pendingInstance && (!p.pendingClass || o->klass == p.pendingClass)) {
        p.pendingClass = nullptr;
        if (Instance* inst = m.stage.Lookup(p.pendingInstance)) {
            n.instance = inst->serial;
            n.timelinePlaced = inst->parent != nullptr;
            n.name = inst->name;
            const Matrix& mx = inst->matrix;
            // The reverse of MatrixOf: pixels from twips, the scales from the lengths of the
            // matrix's two columns, and the angle from the first column.
            n.x = mx.tx / kTwips;
            n.y = mx.ty / kTwips;
            n.scaleX = std::hypot(mx.a, mx.b);
            n.scaleY = std::hypot(mx.c, mx.d);
            n.rotation = std::atan2(mx.b, mx.a) * 180 / std::numbers::pi;
            n.visible = inst->visible;
            n.alpha = inst->colorTransform.mul[3];
            // Entered before the children are synced below, so that the parent's own sync does not
            // see this instance as one without an object.
            p.byInstance[inst->serial] = o;
            if (!inst->parent && p.stage) {
                // The main timeline's object: on the stage before anything of its own is made.
                n.parent = p.stage;
                p.nodes[p.stage].children.push_back(o);
            }
        }
        // Cleared before the children are made, or the first of them could claim this object's
        // instance as its own.
        p.pendingInstance = 0;
        // The clips the timeline placed in its first frame are made before the rest of its constructor runs.
        if (n.container) SyncChildren(m, o, 0);
        return &p.nodes[o];
    }
    // Objects that claimed an instance have left by now, so this is one a script made. It gets the
    // next default name, from a counter that belongs to the stage: "instance1", "instance2" and so
    // on.
    n.name = "instance" + std::to_string(++m.stage.unnamedInstances);
    // An object of a class a symbol is bound to brings that symbol's timeline with it.
    if (const std::uint16_t id = BoundSymbol(m, o->klass)) {
        if (!p.holder) {
            p.holder = std::make_unique<Instance>();
            p.holder->nesting = 0;
        }
        PlaceTag place;
        // The depth grows with each call, so two held instances never share a place in the holder.
        if (Instance* inst = m.stage.CreateInstance(p.holder.get(), id, p.nextHeldDepth++, place)) {
            DisplayNode& made = p.nodes[o];
            made.instance = inst->serial;
            made.name = inst->name.empty() ? made.name : inst->name;
            p.byInstance[inst->serial] = o;
            // The clips in the symbol's first frame get their objects now, before the rest of the
            // script's constructor can ask for them.
            if (made.container) SyncChildren(m, o, 0);
        }
    }
    // No symbol was attached, either because the class has none or because the instance could not
    // be created.
    if (!p.nodes[o].instance) GiveOwnInstance(m, o, p.nodes[o]);
    return &p.nodes[o];
}

bool StageToLocal(Machine& m, Object* o, double& x, double& y) {
    Matrix inverse;
    // x and y are changed only on success, so a caller that gets false still has the stage point
    // in them.
    if (!GlobalMatrix(m, o).Invert(inverse)) return false;
    const Point local = inverse.Apply(Point{x, y});
    x = local.x;
    y = local.y;
    return true;
}

Object* ObjectAtPoint(Machine& m, Object* from, double x, double y, int nesting) {
    DisplayNode* n = NodeOf(m, from);
    // An invisible object hides its children from the search as well.
    if (!n || !n->visible || nesting > 64) return nullptr;
    const std::vector<Object*> children = n->children;
    // The list runs from back to front, so it is searched from its end: the child drawn on top is
    // asked first and hides those below it.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Object* hit = ObjectAtPoint(m, *it, x, y, nesting + 1)) return hit;
    // Its own drawing, under its children.
    Bounds own = n->drawn;
    if (Instance* inst = InstanceOf(m, *n); inst && inst->character && inst->character->kind != Character::kSprite) {
        Bounds c = m.stage.CharacterBounds(*inst->character, 0);
        if (!c.Empty()) own.Add(Bounds{c.xMin / kTwips, c.yMin / kTwips, c.xMax / kTwips, c.yMax / kTwips});
    }
    double lx = x, ly = y;
    // The point is brought into the object's own space and compared with its untransformed box, so
    // a rotated object is tested against its turned box and not the upright one around it. A
    // container that draws nothing itself is never the answer, though its children can be.
    if (own.Empty() || !StageToLocal(m, from, lx, ly)) return nullptr;
    return lx >= own.xMin && lx <= own.xMax && ly >= own.yMin && ly <= own.yMax ? from : nullptr;
}

Object* ParentOf(Machine& m, Object* o) {
    DisplayNode* n = NodeOf(m, o);
    return n ? n->parent : nullptr;
}

bool OnStage(Machine& m, Object* o) {
    int guard = 0;
    // The stage itself counts as being on the stage. Before ConstructDocument has made the stage,
    // no object does.
    for (; o && guard < 100000; o = ParentOf(m, o), ++guard)
        if (o == m.player->stage) return true;
    return false;
}

Object* ConstructDocument(Machine& m, Klass* k, Instance& root) {
    PlayerState& p = *m.player;
    // Has to come first: the document's clips are made inside NodeOf below, and MakeForInstance
    // looks up their classes in this table.
    LearnSymbols(m);
    if (!p.stage) {
        p.stage = m.NewObject(Object::kPlain, p.stageClass);
        // The stage's node is entered directly. NodeOf would treat the stage as an object made by
        // a script and give it a default name and an instance of its own.
        DisplayNode& s = p.nodes[p.stage];
        s.isStage = s.container = true;
    }
    // The object is on the stage before its constructor runs, as the reference's root is.
    Object* document = m.NewObject(Object::kPlain, k);
    m.documentObject = document;  // what its constructor finds as the movie's content
    // Lets the NodeOf call below tie the document to the root instance. That instance has no
    // parent, which is why NodeOf puts the object straight under the stage.
    p.pendingInstance = root.serial;
    p.pendingClass = nullptr;
    // This first lookup does the work: it claims the root instance, joins the stage and makes the
    // clips of the first frame. Their constructors thus run before the document's own, which
    // starts in the Invoke below.
    NodeOf(m, document)->name = "root1";
    Args none;
    Value self = Value::Of(document);
    m.Invoke(k->init, k->scope, self, none, k);
    // Then it hears that it joined the stage, as a child the script adds does.
    RunGuarded(m, [&] {
        Dispatch(m, document, NewEvent(m, p.eventClass, "added", true));
        Dispatch(m, document, NewEvent(m, p.eventClass, "addedToStage"));
    });
    return document;
}

void SyncTimeline(Machine& m, bool placing) {
    if (m.documentObject) SyncChildren(m, m.documentObject, 0, placing);
}

void MarkFramesShown(Machine& m) {
    // Objects enter byInstance after their nodes are made, so NodeOf only looks up here and does
    // not add to the map being walked. The frames noted are what AbsoluteFrame reports while
    // holdFrames is set.
    for (auto& [serial, o] : m.player->byInstance)
        if (Instance* inst = m.stage.Lookup(serial))
            if (DisplayNode* n = NodeOf(m, o)) n->shownFrame = inst->frame;
}

void RunClipFrameScripts(Machine& m) {
    if (m.documentObject) RunScriptsOf(m, m.documentObject, 0);
}

// Builds the classes from the base down, since each NativeClass call takes its parent's Klass. The
// pointers stored in the player's state are needed for more than that: NodeOf decides by
// displayObjectClass and containerClass what gets a node and what may have children.
void InstallDisplay(Machine& m) {
    PlayerState& p = *m.player;
    // A second install would otherwise go on from the old positions and run into the limit of 64,
    // leaving the last properties unbound.
    KeptProperties().clear();
    // InstallEvents must have run before this, as its class is the parent of everything here.
    Klass* dispatcher = m.FindClass("flash.events.EventDispatcher");
    Klass* display = p.displayObjectClass = m.NativeClass("flash.display", "DisplayObject", dispatcher, Native::kNone, DisplayInit);
    m.NativeGetter(display, "x", GetField<&DisplayNode::x>);
    m.NativeSetter(display, "x", SetPosition<&DisplayNode::x>);
    m.NativeGetter(display, "y", GetField<&DisplayNode::y>);
    m.NativeSetter(display, "y", SetPosition<&DisplayNode::y>);
    m.NativeGetter(display, "scaleX", GetField<&DisplayNode::scaleX>);
    m.NativeSetter(display, "scaleX", SetField<&DisplayNode::scaleX>);
    m.NativeGetter(display, "scaleY", GetField<&DisplayNode::scaleY>);
    m.NativeSetter(display, "scaleY", SetField<&DisplayNode::scaleY>);
    m.NativeGetter(display, "rotation", GetField<&DisplayNode::rotation>);
    m.NativeSetter(display, "rotation", SetRotation);
    m.NativeGetter(display, "alpha", GetField<&DisplayNode::alpha>);
    m.NativeSetter(display, "alpha", SetAlpha);
    m.NativeGetter(display, "visible", GetVisible);
    m.NativeSetter(display, "visible", SetVisible);
    m.NativeGetter(display, "name", GetName);
    m.NativeSetter(display, "name", SetName);
    m.NativeGetter(display, "parent", GetParent);
    m.NativeGetter(display, "stage", GetStage);
    m.NativeGetter(display, "root", GetRoot);
    m.NativeGetter(display, "width", GetWidth);
    m.NativeSetter(display, "width", SetSize<true>);
    m.NativeGetter(display, "height", GetHeight);
    m.NativeSetter(display, "height", SetSize<false>);
    m.NativeGetter(display, "mouseX", GetZero);
    m.NativeGetter(display, "mouseY", GetZero);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"getBounds", GetBounds}, {"getRect", GetBounds},
                            {"localToGlobal", LocalToGlobal}, {"globalToLocal", GlobalToLocal},
                            {"hitTestPoint", HitTestPoint}, {"hitTestObject", HitTestObject}})
        m.NativeTraitMethod(display, name, fn);
    KeepProperty(m, display, "cacheAsBitmap", Value::Bool(false));
    KeepProperty(m, display, "blendMode", Value::String("normal"));
    KeepProperty(m, display, "mask", Value::Null());
    KeepProperty(m, display, "opaqueBackground", Value::Null());

    m.NativeGetter(display, "loaderInfo", GetLoaderInfo);
    p.loaderInfoClass = m.NativeClass("flash.display", "LoaderInfo", dispatcher, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; });
    LoaderInfoFields(m, p.loaderInfoClass, std::make_integer_sequence<int, kLoaderInfoFieldCount>{});
    Klass* interactive = m.NativeClass("flash.display", "InteractiveObject", display, Native::kNone, DisplayInit);
    for (auto [name, v] : {std::pair<const char*, Value>{"mouseEnabled", Value::Bool(true)}, {"doubleClickEnabled", Value::Bool(false)},
                           {"tabEnabled", Value::Bool(false)}, {"tabIndex", Value::Number(-1)}, {"focusRect", Value::Null()}})
        KeepProperty(m, interactive, name, v);
    Klass* container = p.containerClass = m.NativeClass("flash.display", "DisplayObjectContainer", interactive, Native::kNone, DisplayInit);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"addChild", AddChild}, {"addChildAt", AddChildAt},
                            {"removeChild", RemoveChild}, {"removeChildAt", RemoveChildAt},
                            {"removeChildren", RemoveChildren}, {"getChildAt", GetChildAt},
                            {"getChildByName", GetChildByName}, {"getChildIndex", GetChildIndex},
                            {"setChildIndex", SetChildIndex}, {"swapChildren", SwapChildren},
                            {"swapChildrenAt", SwapChildrenAt}, {"contains", Contains}})
        m.NativeTraitMethod(container, name, fn);
    m.NativeGetter(container, "numChildren", NumChildren);
    KeepProperty(m, container, "mouseChildren", Value::Bool(true));
    KeepProperty(m, container, "tabChildren", Value::Bool(true));

    Klass* stage = p.stageClass = m.NativeClass("flash.display", "Stage", container, Native::kNone, DisplayInit);
    // Scripts cannot make a stage. ConstructDocument creates the only one through NewObject.
    stage->construct = NoConstruct;
    m.NativeGetter(stage, "stageWidth", StageWidth);
    m.NativeGetter(stage, "stageHeight", StageHeight);
    m.NativeGetter(stage, "frameRate", StageFrameRate);
    m.NativeSetter(stage, "frameRate", StageIgnoreSet);
    m.NativeTraitMethod(stage, "invalidate", StageInvalidate);
    for (auto [name, v] : {std::pair<const char*, Value>{"scaleMode", Value::String("showAll")}, {"align", Value::String("")},
                           {"quality", Value::String("HIGH")}, {"displayState", Value::String("normal")}, {"focus", Value::Null()}})
        KeepProperty(m, stage, name, v);

    Klass* sprite = p.spriteClass = m.NativeClass("flash.display", "Sprite", container, Native::kNone, DisplayInit);
    m.NativeGetter(sprite, "graphics", GraphicsOf);
    KeepProperty(m, sprite, "buttonMode", Value::Bool(false));
    KeepProperty(m, sprite, "useHandCursor", Value::Bool(true));
    Klass* shape = p.shapeClass = m.NativeClass("flash.display", "Shape", display, Native::kNone, DisplayInit);
    m.NativeGetter(shape, "graphics", GraphicsOf);
    m.NativeClass("flash.display", "SimpleButton", interactive, Native::kNone, DisplayInit);

    Klass* clip = p.movieClipClass = m.NativeClass("flash.display", "MovieClip", sprite, Native::kNone, DisplayInit, false);
    m.NativeTraitMethod(clip, "addFrameScript", AddFrameScript);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"gotoAndPlay", GotoAndPlay}, {"gotoAndStop", GotoAndStop},
                            {"play", Play}, {"stop", Stop}, {"nextFrame", NextFrame}, {"prevFrame", PrevFrame},
                            {"nextScene", ToScene<1>}, {"prevScene", ToScene<-1>}})
        m.NativeTraitMethod(clip, name, fn);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"currentFrame", CurrentFrame}, {"totalFrames", TotalFrames},
                            {"framesLoaded", FramesLoaded}, {"isPlaying", IsPlaying}, {"currentLabel", CurrentLabel},
                            {"currentFrameLabel", CurrentFrameLabel}, {"currentLabels", CurrentLabels},
                            {"currentScene", CurrentScene}, {"scenes", Scenes}})
        m.NativeGetter(clip, name, fn);

    Klass* label = m.NativeClass("flash.display", "FrameLabel", dispatcher, Native::kNone, FrameLabelInit, false);
    (void)label;
    m.NativeClass("flash.display", "Scene", m.objectClass, Native::kNone, [](Machine&, Value&, Args&) { return Value{}; }, false);

    Klass* graphics = p.graphicsClass = m.NativeClass("flash.display", "Graphics", m.objectClass, Native::kNone, DisplayInit);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"clear", GraphicsClear}, {"lineStyle", LineStyle},
                            {"moveTo", MoveTo}, {"lineTo", LineTo}, {"curveTo", CurveTo}, {"drawRect", DrawRect},
                            {"drawCircle", DrawCircle}, {"drawEllipse", DrawEllipse}, {"drawRoundRect", DrawRect},
                            {"beginFill", BeginFill}, {"endFill", EndFill},
                            {"beginGradientFill", GraphicsIgnore}, {"beginBitmapFill", GraphicsIgnore},
                            {"lineGradientStyle", GraphicsIgnore}})
        m.NativeTraitMethod(graphics, name, fn);

}

}  // namespace vorlane::swf::avm2
