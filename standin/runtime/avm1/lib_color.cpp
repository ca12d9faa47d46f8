// Color: a clip's colour transform, set and read as one colour or as its
// multipliers (percent) and offsets.
#include <algorithm>
#include <cmath>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::ColorLibrary {
    // new Color(clip or target path)
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        Object* o = p.NewObject(Object::kColor, p.colorProto);
        if (!o) return Value::Undefined();
        Instance* clip = p.ClipOf(call.Arg(0));
        // An empty path names no clip here (elsewhere it can mean the current timeline).
        if (!clip && call.Arg(0).type == Value::kString && !call.Text(0).empty())
            clip = p.stage.ResolveTarget(p.stage.root.get(), call.Text(0));
        o->clip = clip ? clip->serial : 0;
        return Value::Of(o);
    }

    // A method on the transform of the Color's clip; undefined when the clip is gone.
    using TransformMethod = Value (*)(Avm1Machine&, ColorTransform&, NativeCall&);
    template <TransformMethod method>
    static Value OnTransform(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfOf(Object::kColor);
        Instance* clip = self ? p.stage.Lookup(self->clip) : nullptr;
        return clip ? method(p, clip->colorTransform, call) : Value::Undefined();
    }

    static Value SetRgb(Avm1Machine& p, ColorTransform& cx, NativeCall& call) {
        auto rgb = ToUint32(call.Number(0));
        for (int i = 0; i < 3; ++i) cx.mul[i] = 0;
        cx.add[0] = (rgb >> 16) & 0xFF;
        cx.add[1] = (rgb >> 8) & 0xFF;
        cx.add[2] = rgb & 0xFF;
        return Value::Undefined();
    }

    static Value GetRgb(Avm1Machine& p, ColorTransform& cx, NativeCall& call) {
        auto channel = [&](int i) { return static_cast<std::uint32_t>(std::clamp(cx.add[i], 0.0, 255.0)); };
        return Value::Number((channel(0) << 16) | (channel(1) << 8) | channel(2));
    }

    // The transform object's members: multiplier and offset of red, green, blue and alpha.
    static constexpr const char* kNames[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};

    // What cannot be a number of the transform counts as none (the stored form is a fixed-point integer).
    static double Finite(double v) { return std::isfinite(v) ? v : 0; }

    static Value SetTransform(Avm1Machine& p, ColorTransform& cx, NativeCall& call) {
        Value t = call.Arg(0);
        if (!t.IsObject()) return Value::Undefined();
        // Only the object's own members count: one its prototype lends leaves that part as it was.
        for (int i = 0; i < 4; ++i) {
            Value a, b;
            if (p.OwnProperty(t.object, kNames[i][0], a) && a.type != Value::kUndefined)
                cx.mul[i] = Finite(p.Primitive(a).ToNumber(call.version)) / 100;
            if (p.OwnProperty(t.object, kNames[i][1], b) && b.type != Value::kUndefined)
                cx.add[i] = Finite(p.Primitive(b).ToNumber(call.version));
        }
        return Value::Undefined();
    }

    static Value GetTransform(Avm1Machine& p, ColorTransform& cx, NativeCall& call) {
        Object* t = p.NewObject(Object::kPlain, p.objectProto);
        if (!t) return Value::Undefined();
        for (int i = 0; i < 4; ++i) {
            t->properties[kNames[i][0]] = Value::Number(cx.mul[i] * 100);
            t->properties[kNames[i][1]] = Value::Number(cx.add[i]);
        }
        return Value::Of(t);
    }

    static constexpr auto kPrototype = Members({
        {"setRGB", OnTransform<SetRgb>},
        {"getRGB", OnTransform<GetRgb>},
        {"setTransform", OnTransform<SetTransform>},
        {"getTransform", OnTransform<GetTransform>},
    });
};

Object* Avm1Machine::Libraries::MakeColor(Avm1Machine& p) { return Class(p, ColorLibrary::Construct, p.colorProto, ColorLibrary::kPrototype); }

}  // namespace vorlane::swf
