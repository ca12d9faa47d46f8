// flash.geom's Point and Rectangle: their numbers are kept beside the object (the classes are sealed,
// so nothing of them shows as a dynamic property), with the arithmetic and texts of the reference.
#include <algorithm>
#include <cmath>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
// For arguments that must be present: a missing one comes back as kNone and then meets the type
// check or number conversion of the caller. Num below gives 0 instead.
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// The gate in front of the stored numbers: null, a primitive or an object of another class ends in
// error 1034, while instances of subclasses pass. The slots are x, y, width, height; a Point uses
// the first two and keeps the others at 0. The result refers to the stored array, so callers that
// write `auto&` change the object and those that write `auto` work on a copy.
std::array<double, 4>& Numbers(Machine& m, const Value& self, Klass* k, const char* what) {
    if (self.kind != Value::kObject || !self.o->klass || !self.o->klass->IsSubclassOf(k))
        m.ThrowError("TypeError", 1034, std::string("Type Coercion failed: cannot convert value to flash.geom.") + what + ".");
    return m.player->geom[self.o];
}
std::array<double, 4>& P(Machine& m, const Value& v) { return Numbers(m, v, m.player->pointClass, "Point"); }
std::array<double, 4>& R(Machine& m, const Value& v) { return Numbers(m, v, m.player->rectangleClass, "Rectangle"); }

// A missing argument counts as 0, which is how the constructors get their defaults; one that is
// present goes through the machine's number conversion.
double Num(Machine& m, const Args& a, std::size_t i) { return i < a.size() ? m.ToNumber(a[i]) : 0; }

template <int I>
Value GetN(Machine& m, Value& self, Args&) { return Value::Number(m.player->geom[self.o][I]); }
// Changes one slot and leaves the rest. On a Rectangle, setting x therefore moves the whole shape:
// x=10, width=30 set to x=15 puts the right edge at 45, not 40. SetRectSide is the one that
// resizes.
template <int I>
Value SetN(Machine& m, Value& self, Args& a) {
    m.player->geom[self.o][I] = m.ToNumber(Arg(a, 0));
    return {};
}

Value PointInit(Machine& m, Value& self, Args& a) {
    // Fills the object the machine has already made; with no arguments the point is the origin.
    auto& p = P(m, self);
    p = {Num(m, a, 0), Num(m, a, 1), 0, 0};
    return {};
}
Value PointLength(Machine& m, Value& self, Args&) {
    auto& p = P(m, self);
    // hypot avoids the overflow that squaring large coordinates by hand could cause.
    return Value::Number(std::hypot(p[0], p[1]));
}
Value PointToString(Machine& m, Value& self, Args&) {
    auto& p = P(m, self);
    return Value::String("(x=" + m.ToString(Value::Number(p[0])) + ", y=" + m.ToString(Value::Number(p[1])) + ")");
}
Value PointAdd(Machine& m, Value& self, Args& a) {
    // The operand is checked by P like the receiver, so adding anything but a Point throws.
    // Neither point changes; the sum is a new object.
    auto p = P(m, self);
    auto& q = P(m, Arg(a, 0));
    return Value::Of(NewPoint(m, p[0] + q[0], p[1] + q[1]));
}
Value PointSubtract(Machine& m, Value& self, Args& a) {
    auto p = P(m, self);
    auto& q = P(m, Arg(a, 0));
    return Value::Of(NewPoint(m, p[0] - q[0], p[1] - q[1]));
}
Value PointClone(Machine& m, Value& self, Args&) {
    auto p = P(m, self);
    return Value::Of(NewPoint(m, p[0], p[1]));
}
Value PointEquals(Machine& m, Value& self, Args& a) {
    auto p = P(m, self);
    auto& q = P(m, Arg(a, 0));
    // Compares exactly, without tolerance, so 0.1 + 0.2 does not equal 0.3, and a point holding
    // NaN is not equal even to itself.
    return Value::Bool(p[0] == q[0] && p[1] == q[1]);
}
Value PointOffset(Machine& m, Value& self, Args& a) {
    auto& p = P(m, self);
    p[0] += Num(m, a, 0);
    p[1] += Num(m, a, 1);
    return {};
}
// Scales the point in place to the given length, keeping its direction: (3, 4) has length 5, so
// normalize(10) multiplies by 10 / 5 = 2 and leaves (6, 8).
Value PointNormalize(Machine& m, Value& self, Args& a) {
    auto& p = P(m, self);
    const double len = std::hypot(p[0], p[1]);
    // A zero vector has no direction and would divide by zero, so it stays as it is. A NaN length
    // fails the test too.
    if (len > 0) {
        const double to = Num(m, a, 0) / len;
        p[0] *= to;
        p[1] *= to;
    }
    return {};
}
// Registered as static: self is ignored and both points come from the arguments, each checked by
// P.
Value PointDistance(Machine& m, Value&, Args& a) {
    auto p = P(m, Arg(a, 0));
    auto& q = P(m, Arg(a, 1));
    return Value::Number(std::hypot(p[0] - q[0], p[1] - q[1]));
}
Value PointInterpolate(Machine& m, Value&, Args& a) {
    auto p = P(m, Arg(a, 0));
    auto q = P(m, Arg(a, 1));
    const double f = Num(m, a, 2);
    // The weight f belongs to the first point: f = 1 gives p, f = 0 gives q. With p = (10, 0), q =
    // (0, 0) and f = 0.25 the result is (2.5, 0). Values outside 0 to 1 are not clamped and run on
    // along the line.
    return Value::Of(NewPoint(m, q[0] + f * (p[0] - q[0]), q[1] + f * (p[1] - q[1])));
}
// The angle is in radians, as std::cos and std::sin take it.
Value PointPolar(Machine& m, Value&, Args& a) {
    const double len = Num(m, a, 0), angle = Num(m, a, 1);
    return Value::Of(NewPoint(m, len * std::cos(angle), len * std::sin(angle)));
}

// Rectangle: x, y, width, height.
Value RectInit(Machine& m, Value& self, Args& a) {
    R(m, self) = {Num(m, a, 0), Num(m, a, 1), Num(m, a, 2), Num(m, a, 3)};
    return {};
}
Value RectToString(Machine& m, Value& self, Args&) {
    auto& r = R(m, self);
    auto n = [&](double v) { return m.ToString(Value::Number(v)); };
    return Value::String("(x=" + n(r[0]) + ", y=" + n(r[1]) + ", w=" + n(r[2]) + ", h=" + n(r[3]) + ")");
}
// Left and top are the stored x and y; right and bottom are derived, so x=10, width=30 gives right
// = 40. Only the chosen arm of the conditional is evaluated, so Side - 2 never indexes below zero.
template <int Side>  // 0 left, 1 top, 2 right, 3 bottom
Value RectSide(Machine& m, Value& self, Args&) {
    auto& r = R(m, self);
    return Value::Number(Side < 2 ? r[Side] : r[Side - 2] + r[Side]);
}
// Moves one edge and holds the opposite one. With x=10, width=30, left = 15 gives width 30 + 10 -
// 15 = 25 and x = 15, the right edge still at 40; right = 50 would give width 40.
template <int Side>
Value SetRectSide(Machine& m, Value& self, Args& a) {
    auto& r = R(m, self);
    const double v = m.ToNumber(Arg(a, 0));
    if (Side < 2) {
        // Has to come before the next assignment, because it needs the old x or y.
        r[Side + 2] += r[Side] - v;  // the far side stays
        r[Side] = v;
    } else {
        r[Side] = v - r[Side - 2];
    }
    return {};
}
Value RectIsEmpty(Machine& m, Value& self, Args&) {
    auto& r = R(m, self);
    // Written as "not greater than zero" so that NaN counts as empty along with zero and negative
    // sizes.
    return Value::Bool(!(r[2] > 0) || !(r[3] > 0));
}
Value RectSetEmpty(Machine& m, Value& self, Args&) {
    R(m, self) = {0, 0, 0, 0};
    return {};
}
Value RectClone(Machine& m, Value& self, Args&) {
    auto r = R(m, self);
    return Value::Of(NewRectangle(m, r[0], r[1], r[2], r[3]));
}
Value RectEquals(Machine& m, Value& self, Args& a) {
    auto r = R(m, self);
    // Compares all four numbers exactly, so two empty rectangles at different places are not
    // equal.
    return Value::Bool(r == R(m, Arg(a, 0)));
}
Value RectContains(Machine& m, Value& self, Args& a) {
    auto& r = R(m, self);
    const double x = Num(m, a, 0), y = Num(m, a, 1);
    // The left and top edges belong to the rectangle, the right and bottom ones do not: with x=10,
    // width=30, 10 is inside and 40 is outside. A rectangle of zero or negative size contains
    // nothing.
    return Value::Bool(x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3]);
}
Value RectContainsPoint(Machine& m, Value& self, Args& a) {
    auto p = P(m, Arg(a, 0));
    // Packs the coordinates as arguments so that RectContains alone decides which edges count.
    Args xy{Value::Number(p[0]), Value::Number(p[1])};
    return RectContains(m, self, xy);
}
Value RectOffset(Machine& m, Value& self, Args& a) {
    auto& r = R(m, self);
    r[0] += Num(m, a, 0);
    r[1] += Num(m, a, 1);
    return {};
}
Value RectInflate(Machine& m, Value& self, Args& a) {
    auto& r = R(m, self);
    const double dx = Num(m, a, 0), dy = Num(m, a, 1);
    // Grows on both sides, so the centre stays: dx = 5 turns x=10, width=30 into x=5, width=40.
    // Negative amounts shrink and can make the size negative. The right side is computed wholly
    // from the old values before r is overwritten.
    r = {r[0] - dx, r[1] - dy, r[2] + 2 * dx, r[3] + 2 * dy};
    return {};
}
bool Empty(const std::array<double, 4>& r) { return !(r[2] > 0) || !(r[3] > 0); }
// The overlap runs from the larger of the near edges to the smaller of the far ones: (0, 0, 10,
// 10) and (5, 5, 10, 10) give (5, 5, 5, 5).
Value RectIntersection(Machine& m, Value& self, Args& a) {
    auto r = R(m, self);
    auto q = R(m, Arg(a, 0));
    const double x0 = std::max(r[0], q[0]), y0 = std::max(r[1], q[1]);
    const double x1 = std::min(r[0] + r[2], q[0] + q[2]), y1 = std::min(r[1] + r[3], q[1] + q[3]);
    // Rectangles that merely touch have x1 == x0 or y1 == y0 and share no area. Every case without
    // overlap yields all zeros, position included.
    if (Empty(r) || Empty(q) || x1 <= x0 || y1 <= y0) return Value::Of(NewRectangle(m, 0, 0, 0, 0));
    return Value::Of(NewRectangle(m, x0, y0, x1 - x0, y1 - y0));
}
// Builds the intersection and asks whether it has any area, so the two methods cannot disagree.
Value RectIntersects(Machine& m, Value& self, Args& a) {
    Value inter = RectIntersection(m, self, a);
    return Value::Bool(!Empty(R(m, inter)));
}
Value RectUnion(Machine& m, Value& self, Args& a) {
    auto r = R(m, self);
    auto q = R(m, Arg(a, 0));
    // An empty rectangle adds nothing, not even its position; otherwise one at the origin would
    // stretch the result to (0, 0). When both are empty the argument's numbers are returned.
    if (Empty(r)) return Value::Of(NewRectangle(m, q[0], q[1], q[2], q[3]));
    if (Empty(q)) return Value::Of(NewRectangle(m, r[0], r[1], r[2], r[3]));
    const double x0 = std::min(r[0], q[0]), y0 = std::min(r[1], q[1]);
    const double x1 = std::max(r[0] + r[2], q[0] + q[2]), y1 = std::max(r[1] + r[3], q[1] + q[3]);
    // The smallest rectangle around both, gaps included: (0, 0, 10, 10) and (20, 5, 10, 10) give
    // (0, 0, 30, 15).
    return Value::Of(NewRectangle(m, x0, y0, x1 - x0, y1 - y0));
}

}  // namespace

// Needs InstallGeom to have run, since it sets pointClass.
Object* NewPoint(Machine& m, double x, double y) {
    Object* o = m.NewObject(Object::kPlain, m.player->pointClass);
    m.player->geom[o] = {x, y, 0, 0};
    return o;
}

Object* NewRectangle(Machine& m, double x, double y, double w, double h) {
    Object* o = m.NewObject(Object::kPlain, m.player->rectangleClass);
    m.player->geom[o] = {x, y, w, h};
    return o;
}

// The form of the check that does not throw: for anything but a Point it returns false and leaves
// x and y untouched.
bool ReadPoint(Machine& m, const Value& v, double& x, double& y) {
    if (v.kind != Value::kObject || !v.o->klass || !v.o->klass->IsSubclassOf(m.player->pointClass)) return false;
    auto& p = m.player->geom[v.o];
    x = p[0];
    y = p[1];
    return true;
}

void InstallGeom(Machine& m) {
    PlayerState& p = *m.player;
    // The class is kept in the player state because P and NewPoint compare against it and build
    // from it; rectangleClass below serves the same way.
    Klass* point = p.pointClass = m.NativeClass("flash.geom", "Point", m.objectClass, Native::kNone, PointInit);
    m.NativeGetter(point, "x", GetN<0>);
    m.NativeSetter(point, "x", SetN<0>);
    m.NativeGetter(point, "y", GetN<1>);
    m.NativeSetter(point, "y", SetN<1>);
    m.NativeGetter(point, "length", PointLength);
    // The first entry spells out its pair type, from which the type of the whole list is deduced;
    // the bare braces after it convert to that.
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"toString", PointToString}, {"add", PointAdd},
                            {"subtract", PointSubtract}, {"clone", PointClone}, {"equals", PointEquals},
                            {"offset", PointOffset}, {"normalize", PointNormalize}})
        m.NativeTraitMethod(point, name, fn);
    m.NativeMethod(point, "distance", PointDistance, true);
    m.NativeMethod(point, "interpolate", PointInterpolate, true);
    m.NativeMethod(point, "polar", PointPolar, true);

    Klass* rect = p.rectangleClass = m.NativeClass("flash.geom", "Rectangle", m.objectClass, Native::kNone, RectInit);
    m.NativeGetter(rect, "x", GetN<0>);
    m.NativeSetter(rect, "x", SetN<0>);
    m.NativeGetter(rect, "y", GetN<1>);
    m.NativeSetter(rect, "y", SetN<1>);
    m.NativeGetter(rect, "width", GetN<2>);
    m.NativeSetter(rect, "width", SetN<2>);
    m.NativeGetter(rect, "height", GetN<3>);
    m.NativeSetter(rect, "height", SetN<3>);
    // The sides store nothing of their own; they are views on the four slots, so they always agree
    // with x, y, width and height.
    m.NativeGetter(rect, "left", RectSide<0>);
    m.NativeSetter(rect, "left", SetRectSide<0>);
    m.NativeGetter(rect, "top", RectSide<1>);
    m.NativeSetter(rect, "top", SetRectSide<1>);
    m.NativeGetter(rect, "right", RectSide<2>);
    m.NativeSetter(rect, "right", SetRectSide<2>);
    m.NativeGetter(rect, "bottom", RectSide<3>);
    m.NativeSetter(rect, "bottom", SetRectSide<3>);
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"toString", RectToString}, {"isEmpty", RectIsEmpty},
                            {"setEmpty", RectSetEmpty}, {"clone", RectClone}, {"equals", RectEquals},
                            {"contains", RectContains}, {"containsPoint", RectContainsPoint}, {"offset", RectOffset},
                            {"inflate", RectInflate}, {"intersection", RectIntersection},
                            {"intersects", RectIntersects}, {"union", RectUnion}})
        m.NativeTraitMethod(rect, name, fn);
}

}  // namespace vorlane::swf::avm2
