// flash.filters for ActionScript 2: the filter classes as objects whose
// members are the filter's parameters (in the constructor's order, with the
// documented defaults), and the one reading of such an object into the
// drawing's Filter that BitmapData.applyFilter and the display list use.
#include <algorithm>
#include <cmath>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

namespace {

// Carries filters and other look properties between scripts and a clip. The tables of parameters
// drive Construct, which stores each argument or its default as a plain member, so a script can
// change it freely afterwards. FilterOf goes the other way: it knows the class by the native
// constructor its prototype leads to, then reads the members by name and brings many of them into
// range. SetLookProperty runs FilterOf over an array to replace a clip's filters, and
// GetLookProperty makes fresh objects from the stored ones. A row's place in kClasses is the index
// that ties a class to its constructor.
constexpr double kDegrees = 3.14159265358979323846 / 180;

// The type decides which of the three defaults counts; an array has none here, and Construct makes
// one. Rows are filled by position, so a string's default must be preceded by a number and a
// boolean.
struct Param {
    const char* name;
    enum Type { kNumber, kBool, kString, kArray } type = kNumber;
    double number = 0;
    bool boolean = false;
    const char* text = "";
};

// params only points at a table, so the tables must live as long as the program, as the constants
// below do.
struct FilterClass {
    const char* name;
    Filter::Kind kind;
    std::span<const Param> params;
};

// In this and the tables below, the order of rows is the order of the constructor's arguments, and
// the names are the members that FilterOf reads. Moving or renaming a row changes what scripts
// see.
constexpr Param kBlurParams[] = {{"blurX", Param::kNumber, 4}, {"blurY", Param::kNumber, 4}, {"quality", Param::kNumber, 1}};
constexpr Param kGlowParams[] = {
    {"color", Param::kNumber, 0xFF0000}, {"alpha", Param::kNumber, 1},    {"blurX", Param::kNumber, 6},
    {"blurY", Param::kNumber, 6},        {"strength", Param::kNumber, 2}, {"quality", Param::kNumber, 1},
    {"inner", Param::kBool},             {"knockout", Param::kBool},
};
constexpr Param kDropShadowParams[] = {
    {"distance", Param::kNumber, 4}, {"angle", Param::kNumber, 45},   {"color", Param::kNumber, 0},
    {"alpha", Param::kNumber, 1},    {"blurX", Param::kNumber, 4},    {"blurY", Param::kNumber, 4},
    {"strength", Param::kNumber, 1}, {"quality", Param::kNumber, 1},  {"inner", Param::kBool},
    {"knockout", Param::kBool},      {"hideObject", Param::kBool},
};
constexpr Param kBevelParams[] = {
    {"distance", Param::kNumber, 4},       {"angle", Param::kNumber, 45},        {"highlightColor", Param::kNumber, 0xFFFFFF},
    {"highlightAlpha", Param::kNumber, 1}, {"shadowColor", Param::kNumber, 0},   {"shadowAlpha", Param::kNumber, 1},
    {"blurX", Param::kNumber, 4},          {"blurY", Param::kNumber, 4},         {"strength", Param::kNumber, 1},
    {"quality", Param::kNumber, 1},        {"type", Param::kString, 0, false, "inner"}, {"knockout", Param::kBool},
};
// Shared by the gradient glow and the gradient bevel, which differ only in their kind.
constexpr Param kGradientParams[] = {
    {"distance", Param::kNumber, 4}, {"angle", Param::kNumber, 45},  {"colors", Param::kArray}, {"alphas", Param::kArray},
    {"ratios", Param::kArray},       {"blurX", Param::kNumber, 4},   {"blurY", Param::kNumber, 4},
    {"strength", Param::kNumber, 1}, {"quality", Param::kNumber, 1}, {"type", Param::kString, 0, false, "inner"},
    {"knockout", Param::kBool},
};
constexpr Param kColorMatrixParams[] = {{"matrix", Param::kArray}};
// A colour and alpha of 0 make the default colour fully transparent black.
constexpr Param kConvolutionParams[] = {
    {"matrixX", Param::kNumber, 0},         {"matrixY", Param::kNumber, 0}, {"matrix", Param::kArray},
    {"divisor", Param::kNumber, 1},         {"bias", Param::kNumber, 0},    {"preserveAlpha", Param::kBool, 0, true},
    {"clamp", Param::kBool, 0, true},       {"color", Param::kNumber, 0},   {"alpha", Param::kNumber, 0},
};

// Both directions search this table: FilterOf by constructor, GetLookProperty by kind. A kind must
// therefore appear once only, or the later row would win.
constexpr FilterClass kClasses[] = {
    {"BlurFilter", Filter::kBlur, kBlurParams},
    {"GlowFilter", Filter::kGlow, kGlowParams},
    {"DropShadowFilter", Filter::kDropShadow, kDropShadowParams},
    {"BevelFilter", Filter::kBevel, kBevelParams},
    {"GradientGlowFilter", Filter::kGradientGlow, kGradientParams},
    {"GradientBevelFilter", Filter::kGradientBevel, kGradientParams},
    {"ColorMatrixFilter", Filter::kColorMatrix, kColorMatrixParams},
    {"ConvolutionFilter", Filter::kConvolution, kConvolutionParams},
};
constexpr std::size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// The casts keep the low byte of each shift, so bits above the 24 of the colour are dropped. Alpha
// goes from 0..1 to 0..255 with rounding, so 0.5 becomes 128; one that is not finite counts as 0.
Rgba ColourOf(double rgb, double alpha) {
    const std::uint32_t c = ToUint32(rgb);
    const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0;
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c),
            static_cast<std::uint8_t>(std::lround(a * 255))};
}

}  // namespace

struct Avm1Machine::Libraries::FiltersLibrary {
    // One instance per class, because a native function is not told which class it was called for.
    // The distinct function is also the mark by which FilterOf recognises the class.
    template <std::size_t index>
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        const FilterClass& c = kClasses[index];
        Object* proto = nullptr;
        // The machine has no field for these prototypes, unlike dateProto or errorProto, so the
        // prototype is fetched through the class in the global package. Without it the object
        // falls back to the plain object prototype.
        if (Object* ctor = GlobalFilterClass(p, index)) {
            Value pv = p.GetMember(Value::Of(ctor), "prototype");
            if (pv.IsObject()) proto = pv.object;
        }
        Object* o = p.NewObject(Object::kPlain, proto ? proto : p.objectProto);
        if (!o) return Value::Undefined();
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            const Param& param = c.params[i];
            // Undefined counts as left out and takes the default, so a script can skip an argument
            // in the middle; null counts as given.
            const bool given = i < call.args.size() && call.Arg(i).type != Value::kUndefined;
            Value v;
            switch (param.type) {
            case Param::kNumber: v = Value::Number(given ? call.Number(i) : param.number); break;
            case Param::kBool: v = Value::Bool(given ? p.Primitive(call.Arg(i)).ToBool(call.version) : param.boolean); break;
            case Param::kString: v = Value::String(given ? call.Text(i) : param.text); break;
            case Param::kArray: {
                if (given && call.Arg(i).IsObject()) {
                    // The script's own array is kept, not a copy, so later changes to its elements
                    // show in the filter object.
                    v = call.Arg(i);
                } else {
                    Object* array = p.NewObject(Object::kArray, p.arrayProto);
                    if (!array) return Value::Undefined();
                    // The default is the identity, four rows of five: entries 0, 6, 12 and 18 are
                    // 1, so each channel maps to itself. For the other classes the array starts
                    // empty.
                    if (c.kind == Filter::kColorMatrix)
                        for (int k = 0; k < 20; ++k) array->elements.push_back(Value::Number(k % 6 == 0 ? 1 : 0));
                    v = Value::Of(array);
                }
                break;
            }
            }
            o->properties[param.name] = v;
        }
        return Value::Of(o);
    }

    // The class constructor the filter package holds for an index, if the package was made.
    static Object* GlobalFilterClass(Avm1Machine& p, std::size_t index) {
        Object* flash = GlobalObject(p, "flash");
        if (!flash) return nullptr;
        Value filters = p.GetMember(Value::Of(flash), "filters");
        if (!filters.IsObject()) return nullptr;
        Value c = p.GetMember(filters, kClasses[index].name);
        return c.IsObject() ? c.object : nullptr;
    }

    static Value Clone(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self) return Value::Undefined();
        // Taking over the prototype is what keeps the clone recognisable to FilterOf.
        Object* o = p.NewObject(Object::kPlain, self->proto);
        if (!o) return Value::Undefined();
        // Copies the members but not what they refer to: a clone's matrix or colors is the same
        // array as the original's.
        o->properties = self->properties;
        return Value::Of(o);
    }

    static constexpr auto kPrototype = Members({
        {"clone", Clone},
    });

    // Entry i must be Construct<i>, in step with kClasses. A class added there without an entry
    // here would leave a null function at the end.
    static constexpr NativeFunction kConstructors[kClassCount] = {Construct<0>, Construct<1>, Construct<2>, Construct<3>,
                                                                  Construct<4>, Construct<5>, Construct<6>, Construct<7>};
};

void Avm1Machine::Libraries::OpenFilters(Avm1Machine& p, Object* package) {
    for (std::size_t i = 0; i < kClassCount; ++i) {
        // Starts from null on each turn, so no class is handed the prototype of the one before.
        Object* proto = nullptr;
        Object* c = Class(p, FiltersLibrary::kConstructors[i], proto, FiltersLibrary::kPrototype);
        // Stops at the first failure; the classes already made stay in the package.
        if (!c) return;
        package->properties[kClasses[i].name] = Value::Of(c);
    }
}

// Reads a script's filter object into out. It returns false, with out unchanged, for a value that
// is no object or whose prototype does not lead to one of the constructors above.
bool Avm1Machine::Libraries::FilterOf(Avm1Machine& p, const Value& v, int version, Filter& out) {
    if (!v.IsObject() || !v.object->proto) return false;
    Value ctor = p.GetMember(Value::Of(v.object->proto), "constructor");
    if (!ctor.IsObject()) return false;
    // One past the last class stands for not found.
    std::size_t index = kClassCount;
    for (std::size_t i = 0; i < kClassCount; ++i)
        if (ctor.object->native == FiltersLibrary::kConstructors[i]) index = i;
    if (index == kClassCount) return false;
    auto number = [&](const char* name) { return p.Primitive(p.GetMember(v, name)).ToNumber(version); };
    auto flag = [&](const char* name) { return p.Primitive(p.GetMember(v, name)).ToBool(version); };
    // Reads at most limit elements, whatever the array's length, and gives an empty list when the
    // member is no object. The out inside is the lambda's own vector, not the Filter being filled.
    auto numbers = [&](const char* name, std::size_t limit) {
        std::vector<double> out;
        Value a = p.GetMember(v, name);
        if (a.IsObject())
            for (std::size_t i = 0; i < a.object->elements.size() && i < limit; ++i)
                out.push_back(p.Primitive(a.object->elements[i]).ToNumber(version));
        return out;
    };
    Filter f;
    f.kind = kClasses[index].kind;
    auto passes = [&] {
        const double q = number("quality");
        // The clamp comes before the cast so that a huge number cannot overflow the int. A quality
        // of 2.9 gives 2 passes, 40 gives 15, and NaN gives 0.
        f.passes = std::isfinite(q) ? static_cast<int>(std::clamp(q, 0.0, 15.0)) : 0;
    };
    auto blur = [&] {
        f.blurX = number("blurX");
        f.blurY = number("blurY");
        passes();
    };
    auto placement = [&] {
        f.distance = number("distance");
        // Scripts give degrees, the Filter holds radians: 45 becomes about 0.785. GetLookProperty
        // divides by the same constant on the way back.
        f.angle = number("angle") * kDegrees;
    };
    switch (f.kind) {
    case Filter::kBlur: blur(); break;
    case Filter::kGlow:
        blur();
        f.color = ColourOf(number("color"), number("alpha"));
        f.strength = number("strength");
        f.inner = flag("inner");
        f.knockout = flag("knockout");
        break;
    case Filter::kDropShadow:
        blur();
        placement();
        f.color = ColourOf(number("color"), number("alpha"));
        f.strength = number("strength");
        f.inner = flag("inner");
        f.knockout = flag("knockout");
        // The sense is turned round: hiding the object means not drawing the source with its
        // shadow.
        f.compositeSource = !flag("hideObject");
        break;
    case Filter::kBevel:
    case Filter::kGradientBevel:
    case Filter::kGradientGlow: {
        blur();
        placement();
        f.strength = number("strength");
        f.knockout = flag("knockout");
        const std::string type = p.Text(p.GetMember(v, "type"));
        // The comparison is exact, including case. Any text other than these two, such as "outer",
        // leaves both flags false, which GetLookProperty reports as "outer".
        f.inner = type == "inner";
        f.onTop = type == "full";
        if (f.kind == Filter::kBevel) {
            f.highlight = ColourOf(number("highlightColor"), number("highlightAlpha"));
            // A bevel's shadow uses the same field as the single colour of glow and drop shadow;
            // only the highlight has a field of its own.
            f.color = ColourOf(number("shadowColor"), number("shadowAlpha"));
        } else {
            std::vector<double> colours = numbers("colors", 16), alphas = numbers("alphas", 16), ratios = numbers("ratios", 16);
            // A stop needs all three values, so the shortest list sets the number: 3 colours, 2
            // alphas and 3 ratios give 2 stops.
            const std::size_t n = std::min({colours.size(), alphas.size(), ratios.size()});
            for (std::size_t i = 0; i < n; ++i) {
                GradientStop stop;
                stop.color = ColourOf(colours[i], alphas[i]);
                // Clamped before the narrowing cast, which would otherwise wrap: 300 becomes 255,
                // not 44.
                stop.ratio = static_cast<std::uint8_t>(std::isfinite(ratios[i]) ? std::clamp(ratios[i], 0.0, 255.0) : 0);
                f.gradient.push_back(stop);
            }
        }
        break;
    }
    case Filter::kColorMatrix: {
        std::vector<double> m = numbers("matrix", 20);
        // Fills all 20 entries whatever the script gave: those missing or not finite become 0.
        for (std::size_t i = 0; i < 20; ++i) f.colorMatrix[i] = i < m.size() && std::isfinite(m[i]) ? m[i] : 0;
        break;
    }
    case Filter::kConvolution: {
        const double mx = number("matrixX"), my = number("matrixY");
        // Each side is held to 15, which matches the limit of 225 (15 x 15) numbers read for the
        // matrix below.
        f.matrixX = std::isfinite(mx) ? static_cast<int>(std::clamp(mx, 0.0, 15.0)) : 0;
        f.matrixY = std::isfinite(my) ? static_cast<int>(std::clamp(my, 0.0, 15.0)) : 0;
        f.matrix = numbers("matrix", 225);
        f.divisor = number("divisor");
        f.bias = number("bias");
        f.preserveAlpha = flag("preserveAlpha");
        f.clamp = flag("clamp");
        f.defaultColor = ColourOf(number("color"), number("alpha"));
        break;
    }
    }
    // The result is handed over only here, when it is complete.
    out = std::move(f);
    return true;
}

}  // namespace vorlane::swf

namespace vorlane::swf {

namespace {

// The name at position i belongs to blend mode i + 1. The getter subtracts that 1 and the setter
// adds it, and the setter's limit of 14 is the length of this list.
constexpr const char* kBlendNames[] = {"normal", "layer",   "multiply", "screen", "lighten", "darken",  "difference",
                                       "add",    "subtract", "invert",  "alpha",  "erase",   "overlay", "hardlight"};

}  // namespace

// Returns true when the name is one of these properties and out has been set, even to undefined.
// False means the name is not handled here, as for every name in a movie below version 8.
bool Avm1Machine::GetLookProperty(Instance& inst, const std::string& name, Value& out) {
    if (stage.movie->version < 8) return false;
    if (EqualsNoCase(name, "blendMode")) {
        out = Value::String(kBlendNames[static_cast<int>(inst.blend) - 1]);
        return true;
    }
    if (EqualsNoCase(name, "cacheAsBitmap")) {
        // Reads as true while the clip has filters, though its own flag is not changed; once the
        // filters are gone, the flag the script set shows again.
        out = Value::Bool(inst.cacheAsBitmap || !inst.filters.empty());
        return true;
    }
    if (EqualsNoCase(name, "scrollRect")) {
        if (!inst.scrollRect) {
            out = Value::Undefined();
        } else {
            const Bounds& r = *inst.scrollRect;
            // The clip stores edges and scripts see sizes: edges 10 and 60 come back as x 10 and
            // width 50.
            out = Value::Of(Libraries::NewRectangle(*this, r.xMin, r.yMin, r.xMax - r.xMin, r.yMax - r.yMin));
        }
        return true;
    }
    if (EqualsNoCase(name, "opaqueBackground")) {
        if (!inst.opaqueBackground) {
            out = Value::Undefined();
        } else {
            const Rgba c = *inst.opaqueBackground;
            // Alpha is left out, as the setter stores it as 255.
            out = Value::Number(static_cast<double>(c.r << 16 | c.g << 8 | c.b));
        }
        return true;
    }
    if (EqualsNoCase(name, "filters")) {
        // A new array of filter objects each time: changing it changes nothing until it is set again.
        Object* array = NewObject(Object::kArray, arrayProto);
        if (!array) return false;
        Object* package = nullptr;
        if (Object* flash = Libraries::GlobalObject(*this, "flash")) {
            Value filters = GetMember(Value::Of(flash), "filters");
            if (filters.IsObject()) package = filters.object;
        }
        for (const Filter& f : inst.filters) {
            std::size_t index = kClassCount;
            for (std::size_t i = 0; i < kClassCount; ++i)
                if (kClasses[i].kind == f.kind) index = i;
            // A filter that cannot be made into an object is skipped, so the array can be shorter
            // than the clip's list, and it is empty when the package is missing.
            if (!package || index == kClassCount) continue;
            Value ctor = GetMember(Value::Of(package), kClasses[index].name);
            if (!ctor.IsObject()) continue;
            std::vector<Value> none;
            NativeCall call{*this, Value::Null(), none, 0, stage.movie->version};
            // Called without arguments, the constructor gives an object with the right prototype
            // and every parameter at its default, ready for the values below.
            Value made = Libraries::FiltersLibrary::kConstructors[index](*this, call);
            if (!made.IsObject()) continue;
            // The filter's values under the names of its class's parameters.
            Object* o = made.object;
            auto colour = [](Rgba c) { return Value::Number(static_cast<double>(c.r << 16 | c.g << 8 | c.b)); };
            // Alpha was rounded to a byte, so a script that set 0.5 reads back 128 / 255, about
            // 0.502.
            auto alpha = [](Rgba c) { return Value::Number(c.a / 255.0); };
            // One table serves all the classes. The count test below passes only names the
            // constructor has made, so a blur takes blurX, blurY and quality and ignores the rest.
            const std::pair<const char*, Value> values[] = {
                {"blurX", Value::Number(f.blurX)},           {"blurY", Value::Number(f.blurY)},
                {"quality", Value::Number(f.passes)},        {"strength", Value::Number(f.strength)},
                {"distance", Value::Number(f.distance)},     {"angle", Value::Number(f.angle / kDegrees)},
                {"inner", Value::Bool(f.inner)},             {"knockout", Value::Bool(f.knockout)},
                {"hideObject", Value::Bool(!f.compositeSource)}, {"color", colour(f.color)},
                {"alpha", alpha(f.color)},                   {"highlightColor", colour(f.highlight)},
                {"highlightAlpha", alpha(f.highlight)},      {"shadowColor", colour(f.color)},
                {"shadowAlpha", alpha(f.color)},
                {"type", Value::String(f.inner ? "inner" : f.onTop ? "full" : "outer")},
            };
            for (const auto& [key, v] : values)
                if (o->properties.count(key)) o->properties[key] = v;
            if (f.kind == Filter::kColorMatrix)
                if (Object* m = NewObject(Object::kArray, arrayProto)) {
                    for (double v : f.colorMatrix) m->elements.push_back(Value::Number(v));
                    o->properties["matrix"] = Value::Of(m);
                }
            array->elements.push_back(made);
        }
        out = Value::Of(array);
        return true;
    }
    return false;
}

// True means the name was recognised, not that the value was accepted: an unusable blend mode
// still returns true and leaves the clip as it was.
bool Avm1Machine::SetLookProperty(Instance& inst, const std::string& name, const Value& value) {
    if (stage.movie->version < 8) return false;
    const int version = stage.movie->version;
    if (EqualsNoCase(name, "blendMode")) {
        const Value v = Primitive(value);
        if (v.type == Value::kString) {
            for (int i = 0; i < 14; ++i)
                if (v.text == kBlendNames[i]) inst.blend = static_cast<BlendMode>(i + 1);
        } else {
            const double n = v.ToNumber(version);
            // NaN fails both comparisons, so it changes nothing. A fraction is cut off: 3.7
            // selects mode 3, "multiply".
            if (n >= 1 && n <= 14) inst.blend = static_cast<BlendMode>(static_cast<int>(n));
        }
        return true;
    }
    if (EqualsNoCase(name, "cacheAsBitmap")) {
        inst.cacheAsBitmap = Primitive(value).ToBool(version);
        return true;
    }
    if (EqualsNoCase(name, "scrollRect")) {
        // Cleared first, so a value that is no object, or has a member that is not finite, removes
        // the rectangle instead of keeping the old one.
        inst.scrollRect.reset();
        if (value.IsObject()) {
            auto n = [&](const char* key) { return Primitive(GetMember(value, key)).ToNumber(version); };
            const double x = n("x"), y = n("y"), w = n("width"), h = n("height");
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))
                inst.scrollRect = Bounds{std::clamp(x, -1e7, 1e7), std::clamp(y, -1e7, 1e7), std::clamp(x + w, -1e7, 1e7),
                                         std::clamp(y + h, -1e7, 1e7)};
        }
        return true;
    }
    if (EqualsNoCase(name, "opaqueBackground")) {
        // Only these two remove the background; any other value is converted to a number, so 0
        // means opaque black, not none.
        if (value.type == Value::kUndefined || value.type == Value::kNull) {
            inst.opaqueBackground.reset();
        } else {
            const std::uint32_t c = ToUint32(Primitive(value).ToNumber(version));
            inst.opaqueBackground = Rgba{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c), 255};
        }
        return true;
    }
    if (EqualsNoCase(name, "filters")) {
        // Starts empty, so setting anything but an array clears the clip's filters.
        std::vector<Filter> filters;
        if (value.IsObject() && value.object->kind == Object::kArray)
            for (const Value& element : value.object->elements) {
                Filter f;
                // Elements that are not filters are left out without an error. The size is tested
                // first, so once 64 are held, the remaining elements are not read.
                if (filters.size() < 64 && Libraries::FilterOf(*this, element, version, f)) filters.push_back(std::move(f));
            }
        // The new list replaces the old in one step, after all the script's objects have been
        // read.
        inst.filters = std::move(filters);
        return true;
    }
    return false;
}

}  // namespace vorlane::swf
