// flash.geom for ActionScript 2: Rectangle, Point and ColorTransform, as
// objects with plain members (x, y, width, height; the multipliers and
// offsets) that the bitmap and filter natives read back.
#include <cmath>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// Gives scripts rectangles, points and colour transforms as plain objects whose whole state is in
// named properties, so the methods look the members up again on each call and a script may change
// them in between. OpenGeom puts the three classes into the package and hands Class the prototype
// fields of p that the constructors use for new objects. NewRectangle and NewPoint build the same
// objects for native code. Colour transforms also get an rgb accessor on their prototype, which
// works on the same offsets and multipliers that concat combines.
struct Avm1Machine::Libraries::GeomLibrary {
    // An argument that is left out and one passed as undefined both take the fallback, while null
    // still goes through the number conversion. A Rectangle made with the single argument 5 has x
    // 5 and 0 for the other three.
    static double NumberOr(NativeCall& call, std::size_t i, double fallback) {
        return i < call.args.size() && call.Arg(i).type != Value::kUndefined ? call.Number(i) : fallback;
    }

    static Value ConstructRectangle(Avm1Machine& p, NativeCall& call) {
        Object* r = NewRectangle(p, NumberOr(call, 0, 0), NumberOr(call, 1, 0), NumberOr(call, 2, 0), NumberOr(call, 3, 0));
        return Value::Of(r);
    }

    static Value RectangleToString(Avm1Machine& p, NativeCall& call) {
        const Value& self = call.self;
        // The members go to text as they are, without the number conversion that RectangleClone
        // makes.
        auto part = [&](const char* name) { return p.Text(p.GetMember(self, name)); };
        return Value::String("(x=" + part("x") + ", y=" + part("y") + ", w=" + part("width") + ", h=" + part("height") + ")");
    }

    static Value RectangleClone(Avm1Machine& p, NativeCall& call) {
        // Members are converted to numbers under the caller's format, so a width holding the
        // string "12" is 12 in the clone. Only the four members are carried over, not others a
        // script has added.
        auto n = [&](const char* name) { return p.Primitive(p.GetMember(call.self, name)).ToNumber(call.version); };
        return Value::Of(NewRectangle(p, n("x"), n("y"), n("width"), n("height")));
    }

    static Value RectangleIsEmpty(Avm1Machine& p, NativeCall& call) {
        auto n = [&](const char* name) { return p.Primitive(p.GetMember(call.self, name)).ToNumber(call.version); };
        // Written as "not greater than 0" so that NaN counts as empty too: width 10 with height
        // NaN gives true, where a test for height <= 0 would give false.
        return Value::Bool(!(n("width") > 0) || !(n("height") > 0));
    }

    static Value ConstructPoint(Avm1Machine& p, NativeCall& call) {
        return Value::Of(NewPoint(p, NumberOr(call, 0, 0), NumberOr(call, 1, 0)));
    }

    static Value PointToString(Avm1Machine& p, NativeCall& call) {
        return Value::String("(x=" + p.Text(p.GetMember(call.self, "x")) + ", y=" + p.Text(p.GetMember(call.self, "y")) + ")");
    }

    // The order is a rule the code relies on: index i below 4 is a channel's multiplier and 4 + i
    // the same channel's offset. It is also the order of the constructor's arguments and of the
    // text.
    static constexpr const char* kTransformNames[8] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                                       "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

    static Value ConstructColorTransform(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kPlain, p.colorTransformProto);
        if (!o) return Value::Undefined();
        // Arguments not given leave a transform that changes nothing, with multipliers 1 and
        // offsets 0.
        for (int i = 0; i < 8; ++i)
            o->properties[kTransformNames[i]] = Value::Number(NumberOr(call, static_cast<std::size_t>(i), i < 4 ? 1 : 0));
        return Value::Of(o);
    }

    static Value ColorTransformToString(Avm1Machine& p, NativeCall& call) {
        std::string out = "(";
        for (int i = 0; i < 8; ++i) {
            if (i) out += ", ";
            out += std::string(kTransformNames[i]) + "=" + p.Text(p.GetMember(call.self, kTransformNames[i]));
        }
        return Value::String(out + ")");
    }

    // The conversion follows the format of the stage's movie, not the version of the call as in
    // the Rectangle methods.
    static double Member(Avm1Machine& p, const Value& o, const char* name) {
        return p.Primitive(p.GetMember(o, name)).ToNumber(p.stage.movie->version);
    }

    // rgb: the red, green and blue offsets as one colour; setting it makes them the colour's bytes and the
    // three multipliers 0.
    static Value ColorTransformRgb(Avm1Machine& p, NativeCall& call) {
        // Each offset keeps only its low byte, so -1 counts as 255 and 256 as 0. Offsets 255, 128
        // and 0 shift by 16, 8 and 0 and give 0xFF8000.
        std::uint32_t rgb = 0;
        for (int i = 0; i < 3; ++i)
            rgb |= (static_cast<std::uint32_t>(ToInt32(Member(p, call.self, kTransformNames[4 + i]))) & 0xFF) << (16 - 8 * i);
        return Value::Number(rgb);
    }
    static Value SetColorTransformRgb(Avm1Machine& p, NativeCall& call) {
        if (!call.self.IsObject() || call.args.empty()) return Value::Undefined();
        const std::uint32_t rgb = ToUint32(call.Number(0));
        // The loop stops at 3, so alphaMultiplier and alphaOffset keep their values, and the top
        // byte of the number is ignored.
        for (int i = 0; i < 3; ++i) {
            p.SetMember(call.self, kTransformNames[i], Value::Number(0));
            p.SetMember(call.self, kTransformNames[4 + i], Value::Number((rgb >> (16 - 8 * i)) & 0xFF));
        }
        return Value::Undefined();
    }

    // concat(second): this becomes second applied first, then this: multipliers multiply, and second's offsets
    // are scaled by this one's multipliers before its own are added.
    static Value ColorTransformConcat(Avm1Machine& p, NativeCall& call) {
        const Value& second = call.Arg(0);
        if (!call.self.IsObject() || !second.IsObject()) return Value::Undefined();
        // The prototype chain decides, not the members: an object that merely has the eight names
        // is refused. The count of 256 ends the walk if a script has linked the chain into a ring.
        bool isTransform = false;
        int guard = 0;
        for (const Object* o = second.object->proto; o && guard < 256 && !isTransform; o = o->proto, ++guard)
            isTransform = o == p.colorTransformProto;
        if (!isTransform) return Value::Undefined();
        // All results wait here until the reading is done, so no read sees a member already
        // replaced, even when second is this same object.
        double mul[4], add[4];
        for (int i = 0; i < 4; ++i) {
            const double m1 = Member(p, call.self, kTransformNames[i]), o1 = Member(p, call.self, kTransformNames[4 + i]);
            const double m2 = Member(p, second, kTransformNames[i]), o2 = Member(p, second, kTransformNames[4 + i]);
            // With m1 0.5, o1 10, m2 0.5 and o2 100 this gives 0.25 and 60. A channel of 200 then
            // becomes 110, the same as taking it through second (200) and then this (110).
            mul[i] = m1 * m2;
            add[i] = o1 + m1 * o2;
        }
        for (int i = 0; i < 4; ++i) {
            p.SetMember(call.self, kTransformNames[i], Value::Number(mul[i]));
            p.SetMember(call.self, kTransformNames[4 + i], Value::Number(add[i]));
        }
        return Value::Undefined();
    }

    static constexpr auto kRectanglePrototype = Members({
        {"toString", RectangleToString},
        {"clone", RectangleClone},
        {"isEmpty", RectangleIsEmpty},
    });
    static constexpr auto kPointPrototype = Members({
        {"toString", PointToString},
    });
    // rgb is not in this table because it needs a getter and a setter; OpenGeom adds it.
    static constexpr auto kColorTransformPrototype = Members({
        {"toString", ColorTransformToString},
        {"concat", ColorTransformConcat},
    });
};

// Falls back to the plain object prototype while the Rectangle class has none, so native code can
// call this at any time. The result is null when no object could be made.
Object* Avm1Machine::Libraries::NewRectangle(Avm1Machine& p, double x, double y, double width, double height) {
    Object* r = p.NewObject(Object::kPlain, p.rectangleProto ? p.rectangleProto : p.objectProto);
    if (!r) return nullptr;
    r->properties["x"] = Value::Number(x);
    r->properties["y"] = Value::Number(y);
    r->properties["width"] = Value::Number(width);
    r->properties["height"] = Value::Number(height);
    return r;
}

Object* Avm1Machine::Libraries::NewPoint(Avm1Machine& p, double x, double y) {
    Object* o = p.NewObject(Object::kPlain, p.pointProto ? p.pointProto : p.objectProto);
    if (!o) return nullptr;
    o->properties["x"] = Value::Number(x);
    o->properties["y"] = Value::Number(y);
    return o;
}

// Compares function addresses, so another toString added to this library has to be listed here to
// be recognised.
bool Avm1Machine::Libraries::GivesGeomText(NativeFunction native) {
    return native && (native == GeomLibrary::RectangleToString || native == GeomLibrary::PointToString ||
                      native == GeomLibrary::ColorTransformToString);
}

void Avm1Machine::Libraries::OpenGeom(Avm1Machine& p, Object* package) {
    // Each class stands alone: if one cannot be made, its name stays out of the package and the
    // others are still tried.
    if (Object* c = Class(p, GeomLibrary::ConstructRectangle, p.rectangleProto, GeomLibrary::kRectanglePrototype))
        package->properties["Rectangle"] = Value::Of(c);
    if (Object* c = Class(p, GeomLibrary::ConstructPoint, p.pointProto, GeomLibrary::kPointPrototype))
        package->properties["Point"] = Value::Of(c);
    if (Object* c = Class(p, GeomLibrary::ConstructColorTransform, p.colorTransformProto, GeomLibrary::kColorTransformPrototype)) {
        package->properties["ColorTransform"] = Value::Of(c);
        Object* getter = p.NewNative(GeomLibrary::ColorTransformRgb);
        Object* setter = p.NewNative(GeomLibrary::SetColorTransformRgb);
        // One accessor on the prototype serves all transforms, since both functions work on
        // call.self. It is added only when both halves exist, so rgb never has a getter without
        // its setter.
        if (getter && setter && p.colorTransformProto)
            p.colorTransformProto->accessors["rgb"] = {Value::Of(getter), Value::Of(setter)};
    }
}

}  // namespace vorlane::swf
