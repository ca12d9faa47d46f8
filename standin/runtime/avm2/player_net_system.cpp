// The media, net and system classes a movie reads without a running sound or a network:
// SoundTransform and SoundMixer's settings, URLRequest, System's clipboard, Security's answers
// for a local movie, and ExternalInterface, which no container of ours offers.
#include <algorithm>
#include <cmath>

#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

using Args = std::vector<Value>;
const Value kNone;
// Gives kNone for a missing argument. The setters below test Arg for a nullish value before they
// read a[0], so they count on kNone being nullish when the list is empty.
const Value& Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : kNone; }

// Checks the class, subclasses included, and then returns the object's own map of named values by
// reference, so writing to the result changes the object. The class name serves only the text of
// the error.
std::map<std::string, Value>& FieldsOf(Machine& m, const Value& self, Klass* k, const char* className) {
    if (self.kind != Value::kObject || !self.o->klass || !self.o->klass->IsSubclassOf(k))
        m.ThrowError("TypeError", 1034, std::string("Type Coercion failed: cannot convert value to ") + className + ".");
    return m.player->fields[self.o];
}

// --- SoundTransform: a volume and the four channel gains; pan is read back from the gains ---

Klass* soundTransformClass(Machine& m) { return m.FindClass("flash.media.SoundTransform"); }

// Reads the number straight out of the value without converting it, so the fields it is used on
// must hold numbers; the writers of the sound fields here all store Value::Number.
double FieldNumber(std::map<std::string, Value>& f, const char* name, double initial) {
    auto it = f.find(name);
    return it == f.end() ? initial : it->second.n;
}

std::map<std::string, Value>& TransformOf(Machine& m, const Value& self) {
    return FieldsOf(m, self, soundTransformClass(m), "flash.media.SoundTransform");
}

// Only one side is lowered: max drops a negative pan from the left gain, min a positive one from
// the right. Pan 0.75 gives left sqrt(1 - 0.75) = 0.5 and right 1; pan -0.75 gives the mirror
// image; pan 1 silences the left. TransformPan undoes this, so the two formulas must change
// together.
void SetPan(std::map<std::string, Value>& f, double pan) {
    // Panning one way leaves that side whole and lowers the other by its power.
    f["leftToLeft"] = Value::Number(std::sqrt(1 - std::max(0.0, pan)));
    f["rightToRight"] = Value::Number(std::sqrt(1 + std::min(0.0, pan)));
    // The cross gains are cleared because TransformPan reports 0 while either of them is set.
    f["leftToRight"] = Value::Number(0);
    f["rightToLeft"] = Value::Number(0);
}

Value TransformInit(Machine& m, Value& self, Args& a) {
    auto& f = TransformOf(m, self);
    // Tests the argument count instead of using Arg, so that a missing volume means 1 rather than
    // whatever an absent value converts to. Pan in the next line defaults to 0 the same way.
    f["volume"] = Value::Number(a.size() > 0 ? m.ToNumber(a[0]) : 1);
    SetPan(f, a.size() > 1 ? m.ToNumber(a[1]) : 0);
    return {};
}

// One getter for all the plain fields: the name is part of the type, so each instance is a
// separate function with the signature that registration wants.
template <const char* Name>
Value TransformGet(Machine& m, Value& self, Args&) {
    return Value::Number(FieldNumber(TransformOf(m, self), Name, 0));
}
template <const char* Name>
Value TransformSet(Machine& m, Value& self, Args& a) {
    // The value is kept as given, without clamping. Setting a gain does not touch the other gains,
    // yet it can change what pan reads next.
    TransformOf(m, self)[Name] = Value::Number(m.ToNumber(Arg(a, 0)));
    return {};
}

Value TransformPan(Machine& m, Value& self, Args&) {
    auto& f = TransformOf(m, self);
    const double ll = FieldNumber(f, "leftToLeft", 1), rr = FieldNumber(f, "rightToRight", 1);
    if (FieldNumber(f, "leftToRight", 0) != 0 || FieldNumber(f, "rightToLeft", 0) != 0) return Value::Number(0);
    return Value::Number(ll < 1 ? 1 - ll * ll : rr * rr - 1);
}
Value TransformSetPan(Machine& m, Value& self, Args& a) {
    // Overwrites all four gains, so any set one by one before are lost; the volume stays.
    SetPan(TransformOf(m, self), m.ToNumber(Arg(a, 0)));
    return {};
}

// A string literal cannot be a template argument, but an array with static storage can. These same
// names are the keys in the field map, so they must match the ones SetPan and TransformInit write.
constexpr char kVolume[] = "volume", kLeftToLeft[] = "leftToLeft", kLeftToRight[] = "leftToRight",
               kRightToLeft[] = "rightToLeft", kRightToRight[] = "rightToRight";

// Runs the constructor's own code with no arguments, so a transform made from C++ starts with the
// same defaults as one made by a script. Init takes its parameters by non-const reference, hence
// the named locals.
Object* NewTransform(Machine& m) {
    Object* o = m.NewObject(Object::kPlain, soundTransformClass(m));
    Value v = Value::Of(o);
    Args none;
    TransformInit(m, v, none);
    return o;
}

// A copy, so that changing what a getter gave changes nothing until it is set back.
Object* CopyTransform(Machine& m, Object* from) {
    Object* o = NewTransform(m);
    // Copies the whole map over the defaults, gains and volume together, so a field added later is
    // carried along.
    m.player->fields[o] = m.player->fields[from];
    return o;
}

// --- SoundMixer ---

Value MixerBufferTime(Machine& m, Value&, Args&) { return Value::Number(m.player->soundBufferTime); }
Value MixerSetBufferTime(Machine& m, Value&, Args& a) {
    m.player->soundBufferTime = Machine::ToInt32(m.ToNumber(Arg(a, 0)));
    return {};
}
Value MixerStopAll(Machine& m, Value&, Args&) {
    // Without a host there is nothing playing through one to stop, and the call does nothing.
    if (m.stage.host) m.stage.host->StopSounds();
    return {};
}
Value MixerTransform(Machine& m, Value&, Args&) {
    PlayerState& p = *m.player;
    // Made on first read, so a movie that never touches the mixer's transform leaves the pointer
    // null; other readers of it must expect that.
    if (!p.mixerTransform) p.mixerTransform = NewTransform(m);
    return Value::Of(CopyTransform(m, p.mixerTransform));
}
Value MixerSetTransform(Machine& m, Value&, Args& a) {
    const Value& v = Arg(a, 0);
    if (v.IsNullish()) m.ThrowError("TypeError", 2007, "Parameter soundTransform must be non-null.");
    // Called only for its check, which throws when the value is no SoundTransform; the result is
    // not needed.
    TransformOf(m, v);
    m.player->mixerTransform = CopyTransform(m, v.o);
    return {};
}

// --- URLRequest ---

Klass* requestClass(Machine& m) { return m.FindClass("flash.net.URLRequest"); }
std::map<std::string, Value>& RequestOf(Machine& m, const Value& self) {
    return FieldsOf(m, self, requestClass(m), "flash.net.URLRequest");
}

Value RequestInit(Machine& m, Value& self, Args& a) {
    auto& f = RequestOf(m, self);
    // A null address stays null and does not become the text "null".
    f["url"] = a.empty() || a[0].IsNullish() ? Value::Null() : Value::String(m.ToString(a[0]));
    f["method"] = Value::String("GET");
    f["data"] = Value::Null();
    f["contentType"] = Value::String("application/x-www-form-urlencoded");
    // Each request gets an array of its own, so headers pushed onto one do not show up in another.
    f["requestHeaders"] = Value::Of(m.NewArray());
    return {};
}
// Gives back the stored value itself. For requestHeaders that is the held array, so a script can
// add headers through the getter, unlike the mixer's transform, which is copied.
template <const char* Name>
Value RequestGet(Machine& m, Value& self, Args&) {
    auto& f = RequestOf(m, self);
    auto it = f.find(Name);
    return it == f.end() ? Value::Null() : it->second;
}
Value RequestSetUrl(Machine& m, Value& self, Args& a) {
    RequestOf(m, self)["url"] = Arg(a, 0).IsNullish() ? Value::Null() : Value::String(m.ToString(a[0]));
    return {};
}
// Both checks come before the write, so a refused value leaves the old method in place. "Get" is
// refused, and "post" is accepted and read back as "post", without being raised to capitals.
Value RequestSetMethod(Machine& m, Value& self, Args& a) {
    auto& f = RequestOf(m, self);
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter method must be non-null.");
    const std::string method = m.ToString(a[0]);
    // Only these spellings: the methods in capitals or in small letters, never mixed.
    if (method != "GET" && method != "get" && method != "POST" && method != "post")
        m.ThrowError("ArgumentError", 2008, "Parameter method must be one of the accepted values.");
    f["method"] = Value::String(method);
    return {};
}
Value RequestSetData(Machine& m, Value& self, Args& a) {
    // Stored as it comes, with no conversion or check, since data may be of any type.
    RequestOf(m, self)["data"] = Arg(a, 0);
    return {};
}
Value RequestSetContentType(Machine& m, Value& self, Args& a) {
    RequestOf(m, self)["contentType"] = Arg(a, 0).IsNullish() ? Value::Null() : Value::String(m.ToString(a[0]));
    return {};
}
Value RequestSetHeaders(Machine& m, Value& self, Args& a) {
    RequestOf(m, self)["requestHeaders"] = Arg(a, 0);
    return {};
}
constexpr char kUrl[] = "url", kMethod[] = "method", kData[] = "data", kContentType[] = "contentType",
               kHeaders[] = "requestHeaders";

// --- System, Security, ExternalInterface ---

Value SetClipboard(Machine& m, Value&, Args& a) {
    // Tested before the conversion, because in ECMAScript null converts to the ordinary text
    // "null" and could not be told apart afterwards.
    if (Arg(a, 0).IsNullish()) m.ThrowError("TypeError", 2007, "Parameter string must be non-null.");
    m.CheckString(m.ToString(a[0]));
    return {};
}

// Marked as not returning so that ExternalCall may end without a value; this holds only as long as
// ThrowError never returns.
[[noreturn]] void NoContainer(Machine& m) {
    m.ThrowError("Error", 2067,
                 "The ExternalInterface is not available in this container. ExternalInterface requires Internet "
                 "Explorer ActiveX, Firefox, Mozilla 1.7.5 and greater, or other browsers that support NPRuntime.");
}
// Stands behind both call and addCallback, so either one throws whatever its arguments are.
Value ExternalCall(Machine& m, Value&, Args&) { NoContainer(m); }

// Serves as the constructor of the classes that have only static members and as the body of the
// Security methods that accept a call and do nothing.
Value Nothing(Machine&, Value&, Args&) { return {}; }

}  // namespace

// The helpers above find SoundTransform and URLRequest by full name on each use, not through a
// kept pointer, so a package or class name changed here must change there too.
void InstallNetSystem(Machine& m) {
    Klass* transform = m.NativeClass("flash.media", "SoundTransform", m.objectClass, Native::kNone, TransformInit);
    m.NativeGetter(transform, "volume", TransformGet<kVolume>);
    m.NativeSetter(transform, "volume", TransformSet<kVolume>);
    m.NativeGetter(transform, "leftToLeft", TransformGet<kLeftToLeft>);
    m.NativeSetter(transform, "leftToLeft", TransformSet<kLeftToLeft>);
    m.NativeGetter(transform, "leftToRight", TransformGet<kLeftToRight>);
    m.NativeSetter(transform, "leftToRight", TransformSet<kLeftToRight>);
    m.NativeGetter(transform, "rightToLeft", TransformGet<kRightToLeft>);
    m.NativeSetter(transform, "rightToLeft", TransformSet<kRightToLeft>);
    m.NativeGetter(transform, "rightToRight", TransformGet<kRightToRight>);
    m.NativeSetter(transform, "rightToRight", TransformSet<kRightToRight>);
    // These two have no field behind them; both work on the gains registered above.
    m.NativeGetter(transform, "pan", TransformPan);
    m.NativeSetter(transform, "pan", TransformSetPan);

    // Everything on the mixer is static, marked by the last argument, and its state lives in the
    // player, so there is one mixer per player.
    Klass* mixer = m.NativeClass("flash.media", "SoundMixer", m.objectClass, Native::kNone, Nothing);
    m.NativeGetter(mixer, "bufferTime", MixerBufferTime, true);
    m.NativeSetter(mixer, "bufferTime", MixerSetBufferTime, true);
    m.NativeGetter(mixer, "soundTransform", MixerTransform, true);
    m.NativeSetter(mixer, "soundTransform", MixerSetTransform, true);
    m.NativeMethod(mixer, "stopAll", MixerStopAll, true);

    Klass* request = m.NativeClass("flash.net", "URLRequest", m.objectClass, Native::kNone, RequestInit);
    m.NativeGetter(request, "url", RequestGet<kUrl>);
    m.NativeSetter(request, "url", RequestSetUrl);
    m.NativeGetter(request, "method", RequestGet<kMethod>);
    m.NativeSetter(request, "method", RequestSetMethod);
    m.NativeGetter(request, "data", RequestGet<kData>);
    m.NativeSetter(request, "data", RequestSetData);
    m.NativeGetter(request, "contentType", RequestGet<kContentType>);
    m.NativeSetter(request, "contentType", RequestSetContentType);
    m.NativeGetter(request, "requestHeaders", RequestGet<kHeaders>);
    m.NativeSetter(request, "requestHeaders", RequestSetHeaders);

    Klass* system = m.NativeClass("flash.system", "System", m.objectClass, Native::kNone, Nothing);
    m.NativeMethod(system, "setClipboard", SetClipboard, true);

    // A movie played from a file is trusted with the files beside it.
    Klass* security = m.NativeClass("flash.system", "Security", m.objectClass, Native::kNone, Nothing);
    m.NativeConstant(security, "REMOTE", Value::String("remote"));
    m.NativeConstant(security, "LOCAL_WITH_FILE", Value::String("localWithFile"));
    m.NativeConstant(security, "LOCAL_WITH_NETWORK", Value::String("localWithNetwork"));
    m.NativeConstant(security, "LOCAL_TRUSTED", Value::String("localTrusted"));
    // The same text as LOCAL_TRUSTED, so a script comparing the two finds them equal. There is no
    // setter, and the answer does not depend on the movie.
    m.NativeGetter(security, "sandboxType", [](Machine&, Value&, Args&) { return Value::String("localTrusted"); }, true);
    m.NativeMethod(security, "allowDomain", Nothing, true);
    m.NativeMethod(security, "allowInsecureDomain", Nothing, true);
    m.NativeMethod(security, "loadPolicyFile", Nothing, true);

    Klass* external = m.NativeClass("flash.external", "ExternalInterface", m.objectClass, Native::kNone, Nothing);
    // Says false in step with NoContainer: a script that asks first never reaches the error. If
    // call is ever made to work, this answer has to change with it.
    m.NativeGetter(external, "available", [](Machine&, Value&, Args&) { return Value::Bool(false); }, true);
    m.NativeGetter(external, "objectID", [](Machine&, Value&, Args&) { return Value::Null(); }, true);
    m.NativeMethod(external, "call", ExternalCall, true);
    m.NativeMethod(external, "addCallback", ExternalCall, true);
}

}  // namespace vorlane::swf::avm2
