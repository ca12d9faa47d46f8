// The built-in objects of the action machine: Object, Function, Array,
// String, Number, Boolean, Math, Date, Color, Sound, LoadVars, Key, Mouse,
// the MovieClip methods (timeline, attaching and removing clips, depths,
// bounds, hit tests, the drawing methods), listeners, intervals and the clip
// events (onEnterFrame, onClipEvent, the button-like handlers).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "runtime/avm1_natives.h"
#include "runtime/civil_days.h"
#include "runtime/player_instance.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {
namespace {

constexpr double kTwipsPerPixel = 20.0;
constexpr int kDepthOffset = 16384;  // timeline depth 1 is script depth -16383

// A missing argument reads just as one passed as undefined does. The natives that must tell the
// two apart, such as the String and Date constructors, look at args.size() as well.
Value Arg(const std::vector<Value>& args, std::size_t i) { return i < args.size() ? args[i] : Value::Undefined(); }

std::string UrlEncode(const std::string& in) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because isalnum is undefined for negative values, and
    // because c >> 4 must be an index from 0 to 15 into the hex digits. As a signed char, a byte
    // such as 0xE9 would give a negative index.
    for (unsigned char c : in) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@' || c == '*' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}



// A time from its parts (months past 11 and days past the month's end carry over); NaN when a part is not finite.
double ComposeTime(double y, double mo, double d, double h, double mi, double s, double ms) {
    // This test comes first because the casts to integers below are undefined for NaN and
    // infinity. A date with one bad part thus becomes NaN as a whole.
    for (double part : {y, mo, d, h, mi, s, ms})
        if (!std::isfinite(part)) return std::nan("");
    // Each part is clamped before it is cast or multiplied, which keeps the casts within range.
    // The bounds lie far beyond any month or day count a movie would use in earnest.
    mo = std::clamp(mo, -1e6, 1e6);
    // Whole years are carried out of the month with floor, so that months below zero go back a
    // year: month 13 adds one year, and month -1 takes one away.
    long long years = static_cast<long long>(std::clamp(y, -100000.0, 100000.0)) + static_cast<long long>(std::floor(mo / 12));
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again. Month 13 gives 2, February of the next year, and month -1 gives 12, December of
    // the year before.
    unsigned month = static_cast<unsigned>(static_cast<long long>(mo) % 12 + 12) % 12 + 1;
    // The days are counted from the first of the month and the date is added as a plain number,
    // less one since dates start at 1. That is how January 32 becomes February 1, and date 0 the
    // last day of the month before.
    double days = static_cast<double>(DaysFromCivil(years, month, 1)) + std::clamp(d, -1e6, 1e6) - 1;
    // The sum is built in minutes and then turned into milliseconds. One day, 1 hour and 30
    // minutes make (1 * 24 + 1) * 60 + 30 = 1530 minutes, or 91800000 ms.
    return ((days * 24 + std::clamp(h, -1e9, 1e9)) * 60 + std::clamp(mi, -1e9, 1e9)) * 60000 + std::clamp(s, -1e12, 1e12) * 1000 +
           std::clamp(ms, -1e15, 1e15);
}

// The fields are doubles so that a Date setter can put a script's number straight into one of
// them, fractions, NaN and overlarge values included, and leave the carrying to ComposeTime.
struct CivilTime {
    double year, month, date, hours, minutes, seconds, milliseconds, day;  // month from 0, day of the week from Sunday
};

// The reverse of ComposeTime for a time already shifted to the wanted zone. It returns false and
// leaves out untouched when the time is not finite or lies more than 8.64e15 ms, a hundred million
// days, from 1970; callers must test the result before reading out.
bool DecomposeTime(double t, CivilTime& out) {
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return false;
    long long total = static_cast<long long>(std::floor(t));
    // Division that rounds down for times before 1970 too, where C++ would round toward zero. For
    // total = -1 it gives day -1, and the time within the day is then 86399999, the last
    // millisecond of December 31, 1969.
    long long days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    long long inDay = total - days * 86400000;
    long long y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    // Day 0, January 1, 1970, was a Thursday: (0 + 11) % 7 = 4, counting from Sunday as 0. Adding
    // 11 rather than 4 keeps the sum positive for days before 1970, where days % 7 can be as low
    // as -6; day -1 gives 3, a Wednesday.
    out = {static_cast<double>(y), static_cast<double>(m - 1), static_cast<double>(d), static_cast<double>(inDay / 3600000),
           static_cast<double>(inDay / 60000 % 60), static_cast<double>(inDay / 1000 % 60), static_cast<double>(inDay % 1000),
           static_cast<double>(((days % 7) + 11) % 7)};
    return true;
}

// Turns the player's key codes into those scripts compare with, the numbers held as constants in
// kKeyMembers: 1 becomes 37, which is Key.LEFT. keysDown and lastKey hold the player's own codes,
// so they must pass through here before a script sees them.
int KeyCodeForScripts(int code) {
    switch (code) {
    case 1: return 37;
    case 2: return 39;
    case 3: return 36;
    case 4: return 35;
    case 5: return 45;
    case 6: return 46;
    case 14: return 38;
    case 15: return 40;
    case 16: return 33;
    case 17: return 34;
    case 18: return 9;
    case 19: return 27;
    // Small letters share the code of their capital, so a held "a" (97) is reported as 65. Codes
    // without a case of their own, such as 8, 13 and 32, pass unchanged.
    default: return code >= 'a' && code <= 'z' ? code - 32 : code;
    }
}

}  // namespace

// Puts the script side back to nothing, so that InitGlobals can build it afresh. Values and the
// prototype fields point into the heap without owning what they point to, so they have to be
// emptied together with it.
void Player::DropGlobals() {
    heap.clear();
    // Timers hold their function, receiver and arguments as values; kept past the heap's end, they
    // would call into freed objects.
    intervals.clear();
    keysDown.clear();
    clockMs = 0;
    throwing = aborted = false;
    // The thrown value may be an object of the heap just cleared, so it is replaced as well as the
    // flag that announces it.
    thrown = Value::Undefined();
    // Null also means "not made yet": MakeBuiltIn tests xmlProto to decide whether InitXml has to
    // run. A pointer added to the player for another built-in object belongs in this list.
    global = objectProto = functionProto = arrayProto = stringProto = numberProto = booleanProto = clipProto = dateProto =
        colorProto = soundProto = loadVarsProto = keyObject = mouseObject = stageObject = xmlProto = xmlNodeProto =
            sharedObjectProto = loaderProto = textFieldProto = textFormatProto = nullptr;
    heapAfterLastSweep = 0;
}

namespace {

using M = BuiltIn;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The built-in objects and classes most movies never name, made when first looked up.
enum Made : int {
    // The ids start at 1. MakeBuiltIn returns null for 0 and for any id it has no case for, so a
    // new entry needs a case there and a row in kGlobalMembers.
    kMadeMath = 1, kMadeKey, kMadeMouse, kMadeStage, kMadeDate, kMadeColor, kMadeSound, kMadeLoadVars, kMadeSystem,
    kMadeFlash, kMadeContextMenu, kMadeContextMenuItem, kMadeAsBroadcaster, kMadeXml, kMadeXmlNode,
    kMadeSharedObject, kMadeMovieClipLoader,
};

// The names every script sees. Functions and numbers stand here directly; the Made entries name
// objects that MakeBuiltIn builds on first use. clearTimeout shares clearInterval's function
// because both kinds of timer live in the one intervals list and draw their ids from the same
// counter.
constexpr BuiltIn kGlobalMembers[] = {
    M::Method("trace", kNativeTrace), M::Method("parseInt", kNativeParseInt),
    M::Method("parseFloat", kNativeParseFloat), M::Method("isNaN", kNativeIsNaN),
    M::Method("isFinite", kNativeIsFinite), M::Method("escape", kNativeEscape),
    M::Method("unescape", kNativeUnescape), M::Method("setInterval", kNativeSetInterval),
    M::Method("clearInterval", kNativeClearInterval), M::Method("setTimeout", kNativeSetTimeout),
    M::Method("clearTimeout", kNativeClearInterval), M::Method("getTimer", kNativeGetTimer),
    M::Method("ASSetPropFlags", kNativeAsSetPropFlags), M::Method("fscommand", kNativeFsCommand),
    M::Number("NaN", kNaN), M::Number("Infinity", kInfinity), M::Made("Math", kMadeMath), M::Made("Key", kMadeKey),
    M::Made("Mouse", kMadeMouse), M::Made("Stage", kMadeStage), M::Made("Date", kMadeDate),
    M::Made("Color", kMadeColor), M::Made("Sound", kMadeSound), M::Made("LoadVars", kMadeLoadVars),
    M::Made("System", kMadeSystem), M::Made("flash", kMadeFlash), M::Made("ContextMenu", kMadeContextMenu),
    M::Made("ContextMenuItem", kMadeContextMenuItem), M::Made("AsBroadcaster", kMadeAsBroadcaster),
    M::Made("XML", kMadeXml), M::Made("XMLNode", kMadeXmlNode), M::Made("SharedObject", kMadeSharedObject),
    M::Made("MovieClipLoader", kMadeMovieClipLoader)};
constexpr BuiltIn kObjectMembers[] = {M::Method("registerClass", kNativeRegisterClass)};
constexpr BuiltIn kStringMembers[] = {M::Method("fromCharCode", kNativeFromCharCode)};
// These values are the bits ArrayMethod tests in its sort options, where they appear as plain
// numbers: 1, 2, 4, 8 and 16. A script adds them up, so 18 asks for a numeric sort in descending
// order. Change the two places together.
constexpr BuiltIn kArrayMembers[] = {M::Number("CASEINSENSITIVE", 1), M::Number("DESCENDING", 2),
                                     M::Number("UNIQUESORT", 4), M::Number("RETURNINDEXEDARRAY", 8),
                                     M::Number("NUMERIC", 16)};
constexpr BuiltIn kNumberMembers[] = {M::Number("MAX_VALUE", 1.79769313486231e+308),
                                      M::Number("MIN_VALUE", 4.94065645841247e-324), M::Number("NaN", kNaN),
                                      M::Number("POSITIVE_INFINITY", kInfinity),
                                      M::Number("NEGATIVE_INFINITY", -kInfinity)};
constexpr BuiltIn kObjectProtoMembers[] = {
    M::Method("toString", kNativeObjectToString), M::Method("valueOf", kNativeObjectValueOf),
    M::Method("hasOwnProperty", kNativeHasOwnProperty), M::Method("addProperty", kNativeAddProperty),
    M::Method("watch", kNativeWatch)};
constexpr BuiltIn kFunctionProtoMembers[] = {M::Method("call", kNativeFunctionCall),
                                             M::Method("apply", kNativeFunctionApply)};
constexpr BuiltIn kMathMembers[] = {
    M::Method("abs", kNativeMathAbs), M::Method("ceil", kNativeMathCeil), M::Method("floor", kNativeMathFloor),
    M::Method("round", kNativeMathRound), M::Method("sqrt", kNativeMathSqrt), M::Method("sin", kNativeMathSin),
    M::Method("cos", kNativeMathCos), M::Method("tan", kNativeMathTan), M::Method("asin", kNativeMathAsin),
    M::Method("acos", kNativeMathAcos), M::Method("atan", kNativeMathAtan), M::Method("atan2", kNativeMathAtan2),
    M::Method("exp", kNativeMathExp), M::Method("log", kNativeMathLog), M::Method("pow", kNativeMathPow),
    M::Method("min", kNativeMathMin), M::Method("max", kNativeMathMax), M::Method("random", kNativeMathRandom),
    M::Number("PI", std::numbers::pi), M::Number("E", std::numbers::e), M::Number("LN2", std::numbers::ln2),
    M::Number("LN10", std::numbers::ln10), M::Number("LOG2E", std::numbers::log2e),
    M::Number("LOG10E", std::numbers::log10e), M::Number("SQRT2", std::numbers::sqrt2),
    M::Number("SQRT1_2", std::numbers::sqrt2 / 2)};
constexpr BuiltIn kStringProtoMembers[] = {
    M::Method("charAt", kNativeCharAt), M::Method("charCodeAt", kNativeCharCodeAt),
    M::Method("indexOf", kNativeIndexOf), M::Method("lastIndexOf", kNativeLastIndexOf),
    M::Method("substr", kNativeSubstr), M::Method("substring", kNativeSubstring), M::Method("slice", kNativeSlice),
    M::Method("split", kNativeSplit), M::Method("toUpperCase", kNativeToUpperCase),
    M::Method("toLowerCase", kNativeToLowerCase), M::Method("concat", kNativeConcatString),
    M::Method("toString", kNativeStringToString), M::Method("valueOf", kNativeValueOfPrimitive)};
constexpr BuiltIn kArrayProtoMembers[] = {
    M::Method("push", kNativePush), M::Method("pop", kNativePop), M::Method("shift", kNativeShift),
    M::Method("unshift", kNativeUnshift), M::Method("slice", kNativeArraySlice), M::Method("splice", kNativeSplice),
    M::Method("join", kNativeJoin), M::Method("reverse", kNativeReverse), M::Method("sort", kNativeSort),
    M::Method("sortOn", kNativeSortOn), M::Method("concat", kNativeConcat),
    M::Method("toString", kNativeArrayToString)};
constexpr BuiltIn kNumberProtoMembers[] = {M::Method("toString", kNativeNumberToString),
                                           M::Method("valueOf", kNativeValueOfPrimitive)};
// The ids of these methods must stay between kNativeClipFirst and kNativeClipLast: CallNative uses
// that range to find the clip behind the receiver before it goes on to ClipMethod.
constexpr BuiltIn kClipProtoMembers[] = {
    M::Method("play", kNativeClipPlay), M::Method("stop", kNativeClipStop),
    M::Method("gotoAndPlay", kNativeClipGotoAndPlay), M::Method("gotoAndStop", kNativeClipGotoAndStop),
    M::Method("nextFrame", kNativeClipNextFrame), M::Method("prevFrame", kNativeClipPrevFrame),
    M::Method("attachMovie", kNativeClipAttach), M::Method("duplicateMovieClip", kNativeClipDuplicate),
    M::Method("removeMovieClip", kNativeClipRemove), M::Method("createEmptyMovieClip", kNativeClipCreateEmpty),
    M::Method("getBounds", kNativeClipGetBounds), M::Method("hitTest", kNativeClipHitTest),
    M::Method("swapDepths", kNativeClipSwapDepths), M::Method("getDepth", kNativeClipGetDepth),
    M::Method("getNextHighestDepth", kNativeClipNextHighestDepth),
    M::Method("localToGlobal", kNativeClipLocalToGlobal), M::Method("globalToLocal", kNativeClipGlobalToLocal),
    M::Method("beginFill", kNativeClipBeginFill), M::Method("beginGradientFill", kNativeClipBeginGradientFill),
    M::Method("lineStyle", kNativeClipLineStyle), M::Method("moveTo", kNativeClipMoveTo),
    M::Method("lineTo", kNativeClipLineTo), M::Method("curveTo", kNativeClipCurveTo),
    M::Method("endFill", kNativeClipEndFill), M::Method("clear", kNativeClipClear),
    M::Method("getURL", kNativeClipGetUrl), M::Method("loadVariables", kNativeClipLoadVariables),
    M::Method("startDrag", kNativeClipStartDrag), M::Method("stopDrag", kNativeClipStopDrag),
    M::Method("getBytesLoaded", kNativeClipGetBytesLoaded), M::Method("getBytesTotal", kNativeClipGetBytesTotal),
    M::Method("loadMovie", kNativeClipLoadMovie), M::Method("unloadMovie", kNativeClipUnloadMovie),
    M::Method("getInstanceAtDepth", kNativeClipGetInstanceAtDepth),
    M::Method("getSWFVersion", kNativeClipGetSwfVersion), M::Method("setMask", kNativeClipSetMask),
    M::Method("createTextField", kNativeClipCreateTextField)};
// The new-text forms share one function with the plain ones. getDepth and removeTextField are the
// clip methods themselves, which works because a field is an instance like a clip and is found
// through ClipOf in the same way.
constexpr BuiltIn kTextFieldProtoMembers[] = {
    M::Method("getTextFormat", kNativeFieldGetTextFormat), M::Method("getNewTextFormat", kNativeFieldGetTextFormat),
    M::Method("setTextFormat", kNativeFieldSetTextFormat), M::Method("setNewTextFormat", kNativeFieldSetTextFormat),
    M::Method("replaceSel", kNativeFieldReplaceSel), M::Method("replaceText", kNativeFieldReplaceText),
    M::Method("getDepth", kNativeClipGetDepth), M::Method("removeTextField", kNativeClipRemove)};
// The numbers here are what KeyCodeForScripts produces for the keys it translates, so
// Key.isDown(Key.LEFT) compares 37 with 37. A value changed in one place has to change in the
// other.
constexpr BuiltIn kKeyMembers[] = {
    M::Method("addListener", kNativeAddListener), M::Method("removeListener", kNativeRemoveListener),
    M::Method("broadcastMessage", kNativeBroadcastMessage),
    M::Method("isDown", kNativeKeyIsDown), M::Method("getCode", kNativeKeyGetCode),
    M::Method("getAscii", kNativeKeyGetAscii), M::Number("BACKSPACE", 8), M::Number("TAB", 9),
    M::Number("ENTER", 13), M::Number("SHIFT", 16), M::Number("CONTROL", 17), M::Number("ESCAPE", 27),
    M::Number("SPACE", 32), M::Number("PGUP", 33), M::Number("PGDN", 34), M::Number("END", 35),
    M::Number("HOME", 36), M::Number("LEFT", 37), M::Number("UP", 38), M::Number("RIGHT", 39),
    M::Number("DOWN", 40), M::Number("INSERT", 45), M::Number("DELETEKEY", 46), M::Number("CAPSLOCK", 20)};
constexpr BuiltIn kMouseMembers[] = {
    M::Method("addListener", kNativeAddListener), M::Method("removeListener", kNativeRemoveListener),
    M::Method("broadcastMessage", kNativeBroadcastMessage),
    M::Method("show", kNativeMouseShow), M::Method("hide", kNativeMouseHide)};
constexpr BuiltIn kStageMembers[] = {
    M::Method("addListener", kNativeAddListener), M::Method("removeListener", kNativeRemoveListener),
    M::Method("broadcastMessage", kNativeBroadcastMessage)};
// The universal-time methods are the local ones with kNativeDateUtcForm added to the id.
// CallNative takes it off again and remembers it in a flag that makes the zone offset zero, so
// both forms run the same code.
constexpr BuiltIn kDateProtoMembers[] = {
    M::Method("getTime", kNativeDateGetTime), M::Method("getFullYear", kNativeDateGetFullYear),
    M::Method("getMonth", kNativeDateGetMonth), M::Method("getDate", kNativeDateGetDate),
    M::Method("getDay", kNativeDateGetDay), M::Method("getHours", kNativeDateGetHours),
    M::Method("getMinutes", kNativeDateGetMinutes), M::Method("getSeconds", kNativeDateGetSeconds),
    M::Method("getMilliseconds", kNativeDateGetMilliseconds), M::Method("setTime", kNativeDateSetTime),
    M::Method("setFullYear", kNativeDateSetFullYear), M::Method("setMonth", kNativeDateSetMonth),
    M::Method("setDate", kNativeDateSetDate), M::Method("setHours", kNativeDateSetHours),
    M::Method("setMinutes", kNativeDateSetMinutes), M::Method("setSeconds", kNativeDateSetSeconds),
    M::Method("setMilliseconds", kNativeDateSetMilliseconds),
    M::Method("getTimezoneOffset", kNativeDateGetTimezoneOffset), M::Method("toString", kNativeDateToString),
    M::Method("getYear", kNativeDateGetYear), M::Method("valueOf", kNativeValueOfPrimitive),
    // The universal-time forms: the same methods in universal time.
    M::Method("getUTCFullYear", kNativeDateGetFullYear + kNativeDateUtcForm),
    M::Method("getUTCMonth", kNativeDateGetMonth + kNativeDateUtcForm),
    M::Method("getUTCDate", kNativeDateGetDate + kNativeDateUtcForm),
    M::Method("getUTCDay", kNativeDateGetDay + kNativeDateUtcForm),
    M::Method("getUTCHours", kNativeDateGetHours + kNativeDateUtcForm),
    M::Method("getUTCMinutes", kNativeDateGetMinutes + kNativeDateUtcForm),
    M::Method("getUTCSeconds", kNativeDateGetSeconds + kNativeDateUtcForm),
    M::Method("getUTCMilliseconds", kNativeDateGetMilliseconds + kNativeDateUtcForm),
    M::Method("setUTCFullYear", kNativeDateSetFullYear + kNativeDateUtcForm),
    M::Method("setUTCMonth", kNativeDateSetMonth + kNativeDateUtcForm),
    M::Method("setUTCDate", kNativeDateSetDate + kNativeDateUtcForm),
    M::Method("setUTCHours", kNativeDateSetHours + kNativeDateUtcForm),
    M::Method("setUTCMinutes", kNativeDateSetMinutes + kNativeDateUtcForm),
    M::Method("setUTCSeconds", kNativeDateSetSeconds + kNativeDateUtcForm),
    M::Method("setUTCMilliseconds", kNativeDateSetMilliseconds + kNativeDateUtcForm)};
constexpr BuiltIn kDateMembers[] = {M::Method("UTC", kNativeDateUtc)};
constexpr BuiltIn kLoaderProtoMembers[] = {
    M::Method("loadClip", kNativeLoaderLoadClip), M::Method("unloadClip", kNativeLoaderUnloadClip),
    M::Method("getProgress", kNativeLoaderGetProgress), M::Method("addListener", kNativeAddListener),
    M::Method("removeListener", kNativeRemoveListener), M::Method("broadcastMessage", kNativeBroadcastMessage)};
constexpr BuiltIn kColorProtoMembers[] = {
    M::Method("setRGB", kNativeColorSetRgb), M::Method("getRGB", kNativeColorGetRgb),
    M::Method("setTransform", kNativeColorSetTransform), M::Method("getTransform", kNativeColorGetTransform)};
constexpr BuiltIn kSoundProtoMembers[] = {
    M::Method("attachSound", kNativeSoundAttach), M::Method("start", kNativeSoundStart),
    M::Method("stop", kNativeSoundStop), M::Method("setVolume", kNativeSoundSetVolume),
    M::Method("getVolume", kNativeSoundGetVolume), M::Method("setPan", kNativeSoundSetPan),
    M::Method("getPan", kNativeSoundGetPan)};
constexpr BuiltIn kLoadVarsProtoMembers[] = {
    M::Method("load", kNativeLoadVarsLoad), M::Method("decode", kNativeLoadVarsDecode),
    M::Method("toString", kNativeLoadVarsToString), M::Method("send", kNativeLoadVarsSend),
    M::Method("onData", kNativeLoadVarsOnData)};
// System: security calls that a stand-alone player grants by doing nothing, and what it is.
constexpr BuiltIn kSystemMembers[] = {M::Method("showSettings", kNativeIntervalNoop),
                                      M::Method("setClipboard", kNativeIntervalNoop), M::Bool("useCodepage", false)};
constexpr BuiltIn kSecurityMembers[] = {
    M::Method("allowDomain", kNativeIntervalNoop), M::Method("allowInsecureDomain", kNativeIntervalNoop),
    M::Method("loadPolicyFile", kNativeIntervalNoop), M::String("sandboxType", "localTrusted")};
// Constant answers about the system. The screen size here is fixed and does not follow the size of
// the movie or of its window, unlike Stage.width and Stage.height.
constexpr BuiltIn kCapabilitiesMembers[] = {
    M::String("version", "WIN 8,0,0,0"), M::String("os", "Windows"), M::String("playerType", "StandAlone"),
    M::String("manufacturer", "Vorlane"), M::Bool("hasAudio", true), M::Bool("hasMP3", true),
    M::String("language", "en"), M::Number("screenResolutionX", 1024), M::Number("screenResolutionY", 768)};
// No page around the movie: ExternalInterface is there, and not available.
constexpr BuiltIn kExternalInterfaceMembers[] = {M::Method("addCallback", kNativeReturnFalse),
                                                 M::Method("call", kNativeIntervalNoop), M::Bool("available", false)};
constexpr BuiltIn kContextMenuProtoMembers[] = {M::Method("hideBuiltInItems", kNativeIntervalNoop)};
constexpr BuiltIn kBroadcasterMembers[] = {M::Method("initialize", kNativeIntervalNoop)};

}  // namespace

// Builds the part of the script world that exists before any script runs. The built-in members are
// attached as static tables rather than copied into properties, so this makes few objects however
// long the tables are.
void Player::InitGlobals() {
    // What the player itself needs: the prototypes of values and clips, and their classes.
    objectProto = NewObject(Object::kPlain, nullptr);
    // The order matters: each of these objects inherits from objectProto, so that has to exist
    // first. objectProto itself has no prototype, which is where a walk up the chain ends.
    functionProto = NewObject(Object::kPlain, objectProto);
    global = NewObject(Object::kPlain, objectProto);
    arrayProto = NewObject(Object::kPlain, objectProto);
    stringProto = NewObject(Object::kPlain, objectProto);
    numberProto = NewObject(Object::kPlain, objectProto);
    booleanProto = NewObject(Object::kPlain, objectProto);
    clipProto = NewObject(Object::kPlain, objectProto);
    textFieldProto = NewObject(Object::kPlain, objectProto);
    textFormatProto = NewObject(Object::kPlain, objectProto);
    // Links a class and its prototype both ways, as scripts expect: Array.prototype.constructor is
    // Array. It hands back the constructor so that the class's own static members can be attached
    // in the same statement.
    auto constructor = [&](int id, const char* name, Object* proto) {
        Object* c = NewNative(id, name, global);
        c->properties["prototype"] = Value::Of(proto);
        proto->properties["constructor"] = Value::Of(c);
        return c;
    };
    constructor(kNativeObject, "Object", objectProto)->builtIns = kObjectMembers;
    constructor(kNativeFunction, "Function", functionProto);
    constructor(kNativeArray, "Array", arrayProto)->builtIns = kArrayMembers;
    constructor(kNativeString, "String", stringProto)->builtIns = kStringMembers;
    constructor(kNativeNumber, "Number", numberProto)->builtIns = kNumberMembers;
    constructor(kNativeBoolean, "Boolean", booleanProto);
    constructor(kNativeMovieClip, "MovieClip", clipProto);
    global->builtIns = kGlobalMembers;
    objectProto->builtIns = kObjectProtoMembers;
    functionProto->builtIns = kFunctionProtoMembers;
    stringProto->builtIns = kStringProtoMembers;
    arrayProto->builtIns = kArrayProtoMembers;
    numberProto->builtIns = kNumberProtoMembers;
    // Booleans use the number table, since toString and valueOf there work on whatever primitive
    // the wrapper holds: with true in it, toString gives "true".
    booleanProto->builtIns = kNumberProtoMembers;
    clipProto->builtIns = kClipProtoMembers;
    // Fields are made by the timeline as well as by scripts: their prototype is there from the start.
    constructor(kNativeTextField, "TextField", textFieldProto);
    constructor(kNativeTextFormat, "TextFormat", textFormatProto);
    textFieldProto->builtIns = kTextFieldProtoMembers;

    // Records the heap's size with the permanent objects in it, so that growth is measured from
    // here and not from an empty heap.
    heapAfterLastSweep = heap.size();
}

// Builds one of the objects that most movies never name. NewObject can fail, so the helpers and
// cases here test what they get before writing to it and give null when a needed part could not be
// made.
Object* Player::MakeBuiltIn(int made) {
    auto plain = [&](std::span<const BuiltIn> members) {
        Object* o = NewObject(Object::kPlain, objectProto);
        if (o) o->builtIns = members;
        return o;
    };
    // A class: its constructor and prototype, linked both ways.
    auto makeClass = [&](int native, Object*& proto, std::span<const BuiltIn> protoMembers) -> Object* {
        // The prototype is made before the constructor, and the player's field is set last. When
        // either allocation fails, that field stays as it was and never points to half a class.
        Object* p = plain(protoMembers);
        Object* c = p ? NewObject(Object::kFunction, functionProto) : nullptr;
        if (!c) return nullptr;
        c->native = native;
        c->properties["prototype"] = Value::Of(p);
        p->properties["constructor"] = Value::Of(c);
        // Instances made later take their prototype from this field: CallNative passes dateProto
        // to NewObject for a new Date, for example. The class therefore has to be made before its
        // constructor can give useful objects.
        proto = p;
        return c;
    };
    // Key, Mouse and Stage broadcast to the listeners they keep.
    auto broadcaster = [&](Object*& into, std::span<const BuiltIn> members) -> Object* {
        // The object gets its _listeners array at once, because addListener refuses a receiver
        // without one. NotifyListeners reads the same property when an event is sent.
        Object* o = plain(members);
        Object* listeners = o ? NewArray() : nullptr;
        if (!listeners) return nullptr;
        o->properties["_listeners"] = Value::Of(listeners);
        into = o;
        return o;
    };
    // The context menu classes have no prototype field in the player, so makeClass writes theirs
    // here and it is dropped. CallNative finds the prototype again through the class's own
    // "prototype" property.
    Object* unused = nullptr;
    switch (made) {
    case kMadeMath: return plain(kMathMembers);
    case kMadeKey: return broadcaster(keyObject, kKeyMembers);
    case kMadeMouse: return broadcaster(mouseObject, kMouseMembers);
    case kMadeStage: {
        Object* stage = broadcaster(stageObject, kStageMembers);
        if (stage) {
            // The size is written as plain properties when Stage is first named, so these are
            // values taken at that moment.
            stage->properties["width"] = Value::Number(WidthPixels());
            stage->properties["height"] = Value::Number(HeightPixels());
        }
        return stage;
    }
    case kMadeDate: {
        Object* date = makeClass(kNativeDate, dateProto, kDateProtoMembers);
        if (date) date->builtIns = kDateMembers;
        return date;
    }
    case kMadeMovieClipLoader: return makeClass(kNativeMovieClipLoader, loaderProto, kLoaderProtoMembers);
    case kMadeXml:
    case kMadeXmlNode:
    case kMadeSharedObject: {
        // The three are made together: XML's prototype inherits XMLNode's, and both share the node maker.
        if (!xmlProto) InitXml();
        // InitXml leaves its classes as properties of global, so the one asked for is looked up
        // there by name. Asking for a second one finds xmlProto already set and goes straight to
        // this lookup.
        auto it = global->properties.find(made == kMadeXml ? "XML" : made == kMadeXmlNode ? "XMLNode" : "SharedObject");
        return it != global->properties.end() && it->second.IsObject() ? it->second.object : nullptr;
    }
    case kMadeColor: return makeClass(kNativeColor, colorProto, kColorProtoMembers);
    case kMadeSound: return makeClass(kNativeSound, soundProto, kSoundProtoMembers);
    case kMadeLoadVars: return makeClass(kNativeLoadVars, loadVarsProto, kLoadVarsProtoMembers);
    case kMadeSystem: {
        Object* system = plain(kSystemMembers);
        // Each step depends on the one before, so one test of the last object covers all three: if
        // system or security failed, capabilities is null too. The flash package below is made in
        // the same manner.
        Object* security = system ? plain(kSecurityMembers) : nullptr;
        Object* capabilities = security ? plain(kCapabilitiesMembers) : nullptr;
        if (!capabilities) return nullptr;
        system->properties["security"] = Value::Of(security);
        system->properties["capabilities"] = Value::Of(capabilities);
        return system;
    }
    case kMadeFlash: {
        Object* flashPackage = plain({});
        Object* externalPackage = flashPackage ? plain({}) : nullptr;
        Object* externalInterface = externalPackage ? plain(kExternalInterfaceMembers) : nullptr;
        if (!externalInterface) return nullptr;
        flashPackage->properties["external"] = Value::Of(externalPackage);
        externalPackage->properties["ExternalInterface"] = Value::Of(externalInterface);
        return flashPackage;
    }
    case kMadeContextMenu: return makeClass(kNativeContextMenu, unused, kContextMenuProtoMembers);
    case kMadeContextMenuItem: return makeClass(kNativeContextMenuItem, unused, {});
    case kMadeAsBroadcaster: return plain(kBroadcasterMembers);
    default: return nullptr;
    }
}

namespace {

// A sort item with its place in the array before sorting. That place is what RETURNINDEXEDARRAY
// gives back.
struct SortKey {
    Value value;
    std::size_t index;
};

}  // namespace

// The one entry point for built-in functions, chosen by id. Ids within the string, array, XML and
// clip ranges go to methods of their own, and the switch takes the rest. A null self means a call
// with new for String, Number and Boolean, and depth is handed on to calls back into the script.
Value Player::CallNative(int id, const Value& self, std::vector<Value>& args, int depth) {
    const int version = movie->version;
    // The range test needs the Date ids from getTime to getYear to be consecutive, with
    // kNativeDateUtcForm large enough to lift them clear of other ids. A Date method numbered
    // outside that run would not be recognised in its universal-time form.
    const bool utc = id >= kNativeDateGetTime + kNativeDateUtcForm && id <= kNativeDateGetYear + kNativeDateUtcForm;
    if (utc) id -= kNativeDateUtcForm;
    // Local time: how far ahead of universal time the host's zone is at an instant.
    auto offsetAt = [&](double ms) {
        // Universal-time calls get a zero offset here, so the getters and setters need no separate
        // branch for them. A time that is not finite never reaches the host.
        if (utc || !std::isfinite(ms)) return 0.0;
        double minutes = host->LocalTimeOffsetMinutes(ms);
        // The host's answer is held to one day either way, and one that is not finite counts as no
        // offset, so a strange zone cannot turn a valid date into NaN.
        return std::isfinite(minutes) ? std::clamp(minutes, -1440.0, 1440.0) * 60000 : 0.0;
    };
    // A local time's parts to the instant (the zone's offset taken where the result lands).
    auto fromLocal = [&](double localMs) { return localMs - offsetAt(localMs - offsetAt(localMs)); };
    auto num = [&](std::size_t i) { return Primitive(Arg(args, i)).ToNumber(version); };
    auto text = [&](std::size_t i) { return Text(Arg(args, i)); };
    auto mathOne = [&](double (*fn)(double)) { return Value::Number(fn(num(0))); };
    Object* selfObject = self.IsObject() ? self.object : nullptr;

    // The receiver is turned into text first, so the string methods work on wrapper objects and on
    // plain strings alike.
    if (id >= kNativeStringFirst && id <= kNativeStringLast) return StringMethod(id, Text(self), args);
    if (id >= kNativeArrayFirst && id <= kNativeArrayLast) {
        // Array methods borrowed for another kind of object do nothing, since ArrayMethod works
        // directly on the elements of a real array.
        if (!selfObject || selfObject->kind != Object::kArray) return Value::Undefined();
        return ArrayMethod(id, selfObject, args, depth);
    }
    if ((id >= kNativeXmlFirst && id <= kNativeXmlLast) || id == kNativeXml || id == kNativeXmlNode ||
        (id >= kNativeSharedGetLocal && id <= kNativeSharedGetSize))
        return XmlMethod(id, self, args, depth);
    if (id >= kNativeClipFirst && id <= kNativeClipLast) {
        Instance* clip = ClipOf(self);
        return clip ? ClipMethod(id, clip, args, depth) : Value::Undefined();
    }

    switch (id) {
    case kNativeObject: {
        // Object(x) with one object gives that same object back, not a copy. Anything else gives a
        // new empty object.
        if (args.size() == 1 && args[0].IsObject()) return args[0];
        return Value::Of(NewObject(Object::kPlain, objectProto));
    }
    case kNativeFunction: return Value::Of(NewObject(Object::kPlain, objectProto));
    case kNativeArray: {
        // new Array(n) makes n empty slots (up to the cap); new Array(a, b, ...) holds them.
        if (args.size() == 1 && args[0].type == Value::kNumber) {
            double n = args[0].number;
            // The count is settled as a double before the cast: NaN, infinity, zero and negative
            // lengths give an empty array, and a huge one is cut to maxArrayLength. A single
            // argument of another type, as in new Array("5"), is held as the one element.
            std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min<double>(n, static_cast<double>(limits.maxArrayLength))) : 0;
            return Value::Of(NewArray(std::vector<Value>(count)));
        }
        return Value::Of(NewArray(args));
    }
    case kNativeString:
    case kNativeNumber:
    case kNativeBoolean: {
        Value primitive = id == kNativeString    ? Value::String(args.empty() ? std::string() : text(0))
                          : id == kNativeNumber ? Value::Number(args.empty() ? 0 : num(0))
                                                : Value::Bool(Arg(args, 0).ToBool(version));
        // Called as a function: the conversion. As a constructor (self null): a wrapper object.
        if (self.type != Value::kNull) return primitive;
        Object* o = NewObject(id == kNativeString ? Object::kString : id == kNativeNumber ? Object::kNumber : Object::kBoolean,
                              id == kNativeString ? stringProto : id == kNativeNumber ? numberProto : booleanProto);
        if (o) o->primitive = primitive;
        return Value::Of(o);
    }
    case kNativeDate: {
        Object* o = NewObject(Object::kDate, dateProto);
        if (!o) return Value::Undefined();
        // There are three forms: no argument is the present moment, one is a time in milliseconds
        // since 1970, and two or more are the parts of a local time. Missing parts fall back to
        // the start of their range, so new Date(99, 5) is midnight on June 1, 1999.
        double ms;
        if (args.empty()) {
            ms = host->NowMilliseconds();
        } else if (args.size() == 1) {
            ms = num(0);
        } else {
            auto part = [&](std::size_t i, double fallback) { return i < args.size() ? num(i) : fallback; };
            double y = part(0, 1970);
            if (std::isfinite(y) && y >= 0 && y < 100) y += 1900;  // two-digit years are of the 1900s
            ms = fromLocal(ComposeTime(y, part(1, 0), part(2, 1), part(3, 0), part(4, 0), part(5, 0), part(6, 0)));
        }
        o->primitive = Value::Number(ms);
        return Value::Of(o);
    }
    case kNativeColor: {
        Object* o = NewObject(Object::kColor, colorProto);
        if (!o) return Value::Undefined();
        Instance* clip = ClipOf(Arg(args, 0));
        // A path given as text is resolved from the main movie's root, not from the clip whose
        // script made the object.
        if (!clip && Arg(args, 0).type == Value::kString) clip = ResolveTarget(root.get(), text(0));
        // The clip is kept by serial and not by pointer, as it may be removed while the Color
        // object lives on. The color methods look it up each time and do nothing once it is gone.
        // 0 stands for no clip.
        o->clip = clip ? clip->serial : 0;
        return Value::Of(o);
    }
    case kNativeTextField: return Value::Undefined();  // fields come from the timeline
    case kNativeTextFormat: {
        // new TextFormat(font, size, color, bold, italic, underline, url, target, align, leftMargin, rightMargin,
        // indent, leading): what is not given stays null, and setTextFormat leaves it alone.
        Object* o = NewObject(Object::kPlain, textFormatProto);
        if (!o) return Value::Undefined();
        const char* names[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                               "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
        for (std::size_t i = 0; i < std::size(names); ++i)
            o->properties[names[i]] = i < args.size() && args[i].type != Value::kUndefined ? args[i] : Value::Null();
        return Value::Of(o);
    }
    case kNativeFieldReplaceSel:
    case kNativeFieldReplaceText: {
        Instance* field = ClipOf(self);
        if (!field || !field->field) return Value::Undefined();
        if (id == kNativeFieldReplaceSel) {
            // The caret may lie on either side of the anchor, depending on which way the text was
            // selected. The smaller of the two is the start; when they are equal nothing is
            // replaced and the text goes in at the caret.
            const std::size_t caret = field->field->caret, anchor = field->field->anchor;
            ReplaceFieldText(*field, std::min(caret, anchor), std::max(caret, anchor), text(0));
        } else {
            auto index = [&](std::size_t i) {
                double n = num(i);
                // Positions that are negative or not numbers count as 0, and large ones are
                // capped, so that the cast to size_t is defined.
                return std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e9)) : std::size_t{0};
            };
            ReplaceFieldText(*field, index(0), index(1), text(2));
        }
        return Value::Undefined();
    }
    case kNativeFieldGetTextFormat:
    case kNativeFieldSetTextFormat: {
        Instance* field = ClipOf(self);
        if (!field || !field->field) return Value::Undefined();
        if (id == kNativeFieldGetTextFormat) return TextFormatOf(*field);
        // The format is the last argument (after a character range, applied here to the whole field).
        if (!args.empty()) ApplyTextFormat(*field, args.back());
        return Value::Undefined();
    }
    case kNativeSound: {
        // Without a clip it speaks for every sound; with one, for that clip's.
        Object* o = NewObject(Object::kSound, soundProto);
        if (!o) return Value::Undefined();
        // A clip serial of 0 is the form that speaks for all sounds. stop() relies on this: with 0
        // it stops everything, with a serial only what plays under that clip's key.
        Instance* clip = args.empty() ? nullptr : ClipOf(Arg(args, 0));
        if (!clip && Arg(args, 0).type == Value::kString) clip = ResolveTarget(root.get(), text(0));
        o->clip = clip ? clip->serial : 0;
        return Value::Of(o);
    }
    case kNativeLoadVars: return Value::Of(NewObject(Object::kLoadVars, loadVarsProto));
    case kNativeMovieClipLoader: {
        // A broadcaster that hears itself: handlers set on the loader are called as well as its listeners'.
        Object* o = NewObject(Object::kPlain, loaderProto);
        Object* listeners = NewArray();
        if (!o || !listeners) return Value::Undefined();
        listeners->elements.push_back(Value::Of(o));
        o->properties["_listeners"] = Value::Of(listeners);
        return Value::Of(o);
    }
    case kNativeLoaderLoadClip:
    case kNativeLoaderUnloadClip:
    case kNativeLoaderGetProgress: {
        // The target: a clip, a level number, or a path.
        const Value where = Arg(args, id == kNativeLoaderLoadClip ? 1 : 0);
        Instance* target = ClipOf(where);
        int level = -1;
        if (!target && where.type == Value::kNumber) {
            // The level stays known even when no movie sits there yet, and loadClip needs it to
            // fill that level. -1 means that no level was named, as when a clip or a path was
            // given.
            level = std::isfinite(where.number) ? static_cast<int>(std::clamp(where.number, 0.0, 100000.0)) : 0;
            target = Level(level);
        } else if (!target && where.type == Value::kString) {
            level = LevelNumber(where.text);
            target = level >= 0 ? Level(level) : ResolveTarget(root.get(), where.text);
        }
        if (id == kNativeLoaderGetProgress) {
            Object* o = NewObject(Object::kPlain, objectProto);
            if (!o) return Value::Undefined();
            // A movie comes whole or not at all: its file's size, once it is there.
            double size = 0;
            for (const LoadedMovie& kept : loadedMovies)
                if (target && kept.def.get() == target->def) size = static_cast<double>(kept.bytes.size());
            o->properties["bytesLoaded"] = Value::Number(size);
            o->properties["bytesTotal"] = Value::Number(size);
            return Value::Of(o);
        }
        // The call fails only if there is neither a clip nor a level to work on. An empty level is
        // a valid place to load into, so a null target alone is no failure.
        if (!target && level < 0) return Value::Bool(false);
        // An empty address asks for the target to be unloaded. The level is passed only when there
        // is no instance to replace; otherwise the instance itself says where the movie goes.
        QueueMovieLoad(id == kNativeLoaderLoadClip ? text(0) : std::string(), target, target ? -1 : level, self);
        return Value::Bool(true);
    }
    case kNativeMovieClip: return Value::Undefined();

    case kNativeTrace: host->Trace(text(0)); return Value::Undefined();
    case kNativeParseInt: {
        std::string s = text(0);
        const double radixValue = args.size() > 1 ? num(1) : 0;
        // strtoll takes base 0 or 2 to 36, so the radix is clamped and 1 is later read as 10. With
        // base 0 the text decides: "0x1F" is 31, "010" is 8 and "12px" is 12, as reading stops at
        // the first character that does not fit.
        int radix = std::isfinite(radixValue) ? static_cast<int>(std::clamp(radixValue, 0.0, 36.0)) : 0;
        std::size_t start = s.find_first_not_of(" \t\r\n");
        if (start == std::string::npos) return Value::Number(std::nan(""));
        const char* begin = s.c_str() + start;
        char* end = nullptr;
        long long v = std::strtoll(begin, &end, radix == 1 ? 10 : radix);
        // If no digit was read, end has not moved from begin, and that is the only sign that there
        // was no number: strtoll itself returns 0, which "0" would give too.
        if (end == begin) return Value::Number(std::nan(""));
        return Value::Number(static_cast<double>(v));
    }
    case kNativeParseFloat: {
        std::string s = text(0);
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        return Value::Number(end == s.c_str() ? std::nan("") : v);
    }
    case kNativeIsNaN: return Value::Bool(std::isnan(num(0)));
    case kNativeIsFinite: return Value::Bool(std::isfinite(num(0)));
    case kNativeEscape: return Value::String(UrlEncode(text(0)));
    case kNativeUnescape: return Value::String(UrlDecodeText(text(0)));
    case kNativeGetTimer: return Value::Number(clockMs);
    case kNativeAsSetPropFlags:
    case kNativeWatch:
    case kNativeIntervalNoop: return Value::Undefined();
    case kNativeFsCommand: host->FsCommand(text(0), text(1)); return Value::Undefined();
    case kNativeSetInterval:
    case kNativeSetTimeout: {
        // The list is limited so that a movie that starts timers without stopping them cannot fill
        // the memory. Past the limit the script gets undefined instead of an id.
        if (intervals.size() >= limits.maxIntervals) return Value::Undefined();
        Interval i;
        std::size_t next = 1;
        // There are two forms: (function, period, ...) and (object, method name, period, ...). An
        // object that is not a function marks the second, and next then points past the name to
        // the period. The method is looked up by name at each run, so a script can replace it in
        // between.
        if (Arg(args, 0).IsObject() && Arg(args, 0).object->kind != Object::kFunction) {
            i.self = args[0];
            i.method = text(1);
            next = 2;
        } else {
            i.function = Arg(args, 0);
        }
        double period = Primitive(Arg(args, next)).ToNumber(version);
        // RunIntervals adds the period to the due time after each run, so it must be above zero or
        // the timer would never move on; setInterval(f, 0) runs every millisecond of the clock. A
        // period that is not finite becomes one second.
        i.period = std::isfinite(period) ? std::max(period, 1.0) : 1000.0;
        i.due = clockMs + i.period;
        for (std::size_t k = next + 1; k < args.size(); ++k) i.args.push_back(args[k]);
        i.id = nextInterval++;
        // A leading \x01 in the method name marks a timer that runs once. For a plain function the
        // name is then nothing but the mark; RunIntervals strips it, finds the name empty, and
        // calls the function.
        if (id == kNativeSetTimeout) i.method = "\x01" + i.method;  // runs once
        intervals.push_back(std::move(i));
        return Value::Number(intervals.back().id);
    }
    case kNativeClearInterval: {
        double which = num(0);
        // The id is compared as a double, so NaN, undefined or a fraction matches no timer and the
        // call does nothing. Clearing an id twice is harmless for the same reason.
        std::erase_if(intervals, [&](const Interval& i) { return i.id == which; });
        return Value::Undefined();
    }
    case kNativeRegisterClass: {
        // Object.registerClass(linkage name, constructor): attached clips of that symbol become instances.
        if (Arg(args, 1).IsObject()) global->properties["__class_" + text(0)] = args[1];
        return Value::Bool(true);
    }
    case kNativeAddListener:
    case kNativeRemoveListener: {
        if (!selfObject) return Value::Bool(false);
        Value list = selfObject->properties["_listeners"];
        if (!list.IsObject() || list.object->kind != Object::kArray) return Value::Bool(false);
        auto& elements = list.object->elements;
        const Value listener = Arg(args, 0);
        // A listener is removed before it is added again, so adding it twice leaves one entry, now
        // last in the order of calls. Listeners are compared by identity: two objects with equal
        // contents are two listeners.
        std::erase_if(elements, [&](const Value& v) { return v.IsObject() && listener.IsObject() && v.object == listener.object; });
        if (id == kNativeAddListener && listener.IsObject() && elements.size() < limits.maxArrayLength)
            elements.push_back(listener);
        return Value::Bool(true);
    }
    case kNativeBroadcastMessage: {
        if (!selfObject) return Value::Undefined();
        // The first argument is the message's name and the rest go to the handlers. With no
        // arguments begin() + 1 would pass the end, so the range then starts at end() and is
        // empty.
        std::vector<Value> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
        NotifyListeners(selfObject, text(0).c_str(), rest);
        return Value::Undefined();
    }
    case kNativeObjectToString:
        if (selfObject && selfObject->kind == Object::kClip) return Value::String(Text(self));
        return Value::String(selfObject && selfObject->kind == Object::kFunction ? "[type Function]" : "[object Object]");
    case kNativeObjectValueOf: return self;
    case kNativeValueOfPrimitive: return selfObject ? selfObject->primitive : self;
    case kNativeHasOwnProperty: {
        // A clip's own members are its variables.
        if (Instance* clip = ClipOf(self)) return Value::Bool(clip->variables.count(text(0)) > 0);
        if (!selfObject) return Value::Bool(false);
        const std::string name = text(0);
        // Plain values, getters and the static table are the three places where an object's own
        // members live. The prototype chain is left out on purpose, as that is the difference
        // between this question and a plain lookup.
        if (selfObject->properties.count(name) || selfObject->accessors.count(name)) return Value::Bool(true);
        for (const BuiltIn& member : selfObject->builtIns)
            if (EqualsNoCase(name, member.name)) return Value::Bool(true);
        return Value::Bool(false);
    }
    case kNativeAddProperty: {
        // addProperty(name, getter, setter): the setter may be null for a read-only property.
        if (!selfObject || args.size() < 2 || !args[1].IsObject() || args[1].object->kind != Object::kFunction) return Value::Bool(false);
        std::string name = text(0);
        if (name.empty()) return Value::Bool(false);
        // A name must not be both a value and a getter on the same object. The old value is
        // dropped, and is not handed to the getter or the setter.
        selfObject->properties.erase(name);
        selfObject->accessors[name] = {args[1], Arg(args, 2)};
        return Value::Bool(true);
    }
    case kNativeFunctionCall: {
        // call passes its first argument as this and the rest one by one. The same guard as in
        // broadcastMessage keeps the range valid when there are no arguments at all.
        std::vector<Value> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
        return CallValue(self, Arg(args, 0), rest, depth);
    }
    case kNativeFunctionApply: {
        std::vector<Value> rest;
        // Anything but an array as the second argument means a call without arguments. The
        // elements are copied, so the called function may change that array without altering its
        // own arguments.
        if (Arg(args, 1).IsObject() && args[1].object->kind == Object::kArray) rest = args[1].object->elements;
        return CallValue(self, Arg(args, 0), rest, depth);
    }

    case kNativeMathAbs: return mathOne(std::fabs);
    case kNativeMathCeil: return mathOne(std::ceil);
    case kNativeMathFloor: return mathOne(std::floor);
    // Halves go up, toward positive infinity: 2.5 gives 3 and -2.5 gives -2. std::round would move
    // halves away from zero and give -3 for the second.
    case kNativeMathRound: return Value::Number(std::floor(num(0) + 0.5));
    case kNativeMathSqrt: return mathOne(std::sqrt);
    case kNativeMathSin: return mathOne(std::sin);
    case kNativeMathCos: return mathOne(std::cos);
    case kNativeMathTan: return mathOne(std::tan);
    case kNativeMathAsin: return mathOne(std::asin);
    case kNativeMathAcos: return mathOne(std::acos);
    case kNativeMathAtan: return mathOne(std::atan);
    case kNativeMathAtan2: return Value::Number(std::atan2(num(0), num(1)));
    case kNativeMathExp: return mathOne(std::exp);
    case kNativeMathLog: return mathOne(std::log);
    case kNativeMathPow: return Value::Number(std::pow(num(0), num(1)));
    case kNativeMathMin:
    case kNativeMathMax: {
        // With nothing to compare, the result is the value that any number would beat: Infinity
        // for min and -Infinity for max.
        if (args.empty()) return Value::Number(id == kNativeMathMin ? INFINITY : -INFINITY);
        double best = num(0);
        for (std::size_t i = 1; i < args.size(); ++i) {
            double v = num(i);
            // NaN is tested by hand because comparisons with it are false, so std::min and
            // std::max would keep or lose it depending on the order of the arguments.
            if (std::isnan(v) || std::isnan(best)) return Value::Number(std::nan(""));
            best = id == kNativeMathMin ? std::min(best, v) : std::max(best, v);
        }
        return Value::Number(best);
    }
    case kNativeMathRandom:
        // A linear congruential generator: the next state depends on the last one alone, so equal
        // starting states give equal sequences. The low bits of such a generator repeat quickly,
        // so the lowest 8 are dropped and 24 kept; dividing by 2 to the 24th gives 0 up to, but
        // not including, 1.
        randomState = randomState * 1103515245u + 12345u;
        return Value::Number(((randomState >> 8) & 0xFFFFFF) / 16777216.0);

    case kNativeFromCharCode: {
        std::string out;
        for (std::size_t i = 0; i < args.size(); ++i) {
            double c = num(i);
            // Each code is held to 16 bits and written as UTF-8, so a single code may add more
            // than one byte. A value that is not finite becomes code 0.
            AppendUtf8(out, static_cast<std::uint32_t>(std::isfinite(c) ? std::clamp(c, 0.0, 65535.0) : 0));
        }
        return Value::String(out);
    }
    case kNativeNumberToString: {
        Value v = selfObject ? selfObject->primitive : self;
        if (v.type == Value::kNumber && !args.empty()) {
            const double radixValue = num(0);
            int radix = std::isfinite(radixValue) ? static_cast<int>(std::clamp(radixValue, 2.0, 36.0)) : 10;
            double n = v.number;
            // Only the whole part is written in another base, so 10.7 in base 2 gives "1010" and
            // 255 in base 16 gives "ff". Numbers of 9e15 and more, NaN and infinity fall through
            // to the ordinary decimal text, as does base 10.
            if (radix != 10 && std::isfinite(n) && std::fabs(n) < 9e15) {
                long long whole = static_cast<long long>(n);
                bool negative = whole < 0;
                unsigned long long u = static_cast<unsigned long long>(negative ? -whole : whole);
                std::string digits;
                // The digits come out lowest first, so each is put in front of the others. The
                // loop tests at its end so that 0 still gives one digit.
                do {
                    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % static_cast<unsigned>(radix)]);
                    u /= static_cast<unsigned>(radix);
                } while (u);
                return Value::String((negative ? "-" : "") + digits);
            }
        }
        return Value::String(v.ToString(version));
    }

    case kNativeKeyIsDown: {
        // The held keys are translated before they are compared, so one script code can be
        // answered by more than one player code: 65 is true while either "a" or "A" is held.
        double code = num(0);
        for (auto& [key, down] : keysDown)
            if (down && KeyCodeForScripts(key) == code) return Value::Bool(true);
        return Value::Bool(false);
    }
    case kNativeKeyGetCode: return Value::Number(KeyCodeForScripts(lastKey));
    // Codes from 32 up are the character itself, so small letters stay small here, unlike in
    // getCode. Below that only Enter has a character, 13; the arrows and other control keys give
    // 0.
    case kNativeKeyGetAscii: return Value::Number(lastKey >= 32 ? lastKey : KeyCodeForScripts(lastKey) == 13 ? 13 : 0);
    case kNativeMouseShow:
    case kNativeMouseHide: return Value::Number(1);

    case kNativeDateGetTime:
    case kNativeDateGetFullYear:
    case kNativeDateGetMonth:
    case kNativeDateGetDate:
    case kNativeDateGetDay:
    case kNativeDateGetHours:
    case kNativeDateGetMinutes:
    case kNativeDateGetSeconds:
    case kNativeDateGetMilliseconds: {
        if (!selfObject || selfObject->kind != Object::kDate) return Value::Undefined();
        double ms = selfObject->primitive.number;
        if (id == kNativeDateGetTime) return Value::Number(ms);
        // The same limit as in DecomposeTime. The test comes before the zone offset is added, and
        // it keeps the casts below within range. getTime is answered above it, so that gives the
        // stored number whatever it is.
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return Value::Number(std::nan(""));
        ms += offsetAt(ms);
        long long total = static_cast<long long>(std::floor(ms));
        // Rounded down to whole days, as in DecomposeTime, so that times before 1970 have an inDay
        // from 0 to 86399999 and the hours below never come out negative.
        long long days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
        long long inDay = total - days * 86400000;
        long long y;
        unsigned m, d;
        CivilFromDays(days, y, m, d);
        switch (id) {
        case kNativeDateGetFullYear: return Value::Number(static_cast<double>(y));
        case kNativeDateGetMonth: return Value::Number(m - 1);
        case kNativeDateGetDate: return Value::Number(d);
        case kNativeDateGetDay: return Value::Number(static_cast<double>(((days % 7) + 11) % 7));
        case kNativeDateGetHours: return Value::Number(static_cast<double>(inDay / 3600000));
        case kNativeDateGetMinutes: return Value::Number(static_cast<double>(inDay / 60000 % 60));
        case kNativeDateGetSeconds: return Value::Number(static_cast<double>(inDay / 1000 % 60));
        default: return Value::Number(static_cast<double>(inDay % 1000));
        }
    }
    case kNativeDateSetTime:
        if (selfObject && selfObject->kind == Object::kDate) selfObject->primitive = Value::Number(num(0));
        return Value::Number(num(0));
    case kNativeDateGetTimezoneOffset:
        // Minutes behind universal time, as the format's players count it.
        if (!selfObject || selfObject->kind != Object::kDate) return Value::Undefined();
        // The sign is turned round: a zone one hour ahead of universal time gives -60.
        return Value::Number(-offsetAt(selfObject->primitive.number) / 60000);
    case kNativeDateUtc: {
        auto part = [&](std::size_t i, double fallback) { return i < args.size() ? num(i) : fallback; };
        double y = part(0, 1970);
        if (std::isfinite(y) && y >= 0 && y < 100) y += 1900;
        // The parts are taken as universal time already, so fromLocal is left out; this is the one
        // difference from new Date with the same parts. The result is a number, not a Date object.
        return Value::Number(ComposeTime(y, part(1, 0), part(2, 1), part(3, 0), part(4, 0), part(5, 0), part(6, 0)));
    }
    case kNativeDateGetYear:
    case kNativeDateToString:
    case kNativeDateSetFullYear:
    case kNativeDateSetMonth:
    case kNativeDateSetDate:
    case kNativeDateSetHours:
    case kNativeDateSetMinutes:
    case kNativeDateSetSeconds:
    case kNativeDateSetMilliseconds: {
        if (!selfObject || selfObject->kind != Object::kDate) return Value::Undefined();
        CivilTime t;
        const double instant = selfObject->primitive.number;
        const double offset = offsetAt(instant);
        // The stored instant is shifted into local time before it is split, and fromLocal shifts
        // the changed parts back below. In the universal-time forms both shifts are zero.
        const bool valid = DecomposeTime(instant + offset, t);
        // The year is counted from 1900, so 2008 gives 108, and years before 1900 come out
        // negative.
        if (id == kNativeDateGetYear) return Value::Number(valid ? t.year - 1900 : std::nan(""));
        if (id == kNativeDateToString) {
            if (!valid) return Value::String("Invalid Date");
            static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            char buffer[80];
            // The offset is split into hours and minutes from its absolute value, with the sign
            // printed apart: 330 minutes give GMT+0530 and -210 give GMT-0330.
            const int zone = static_cast<int>(std::lround(offset / 60000));
            std::snprintf(buffer, sizeof buffer, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %lld", days[static_cast<int>(t.day)],
                          months[static_cast<int>(t.month)], static_cast<int>(t.date), static_cast<int>(t.hours),
                          static_cast<int>(t.minutes), static_cast<int>(t.seconds), zone < 0 ? '-' : '+', std::abs(zone) / 60,
                          std::abs(zone) % 60, static_cast<long long>(t.year));
            return Value::String(buffer);
        }
        if (!valid) t = {1970, 0, 1, 0, 0, 0, 0, 4};  // setting parts of an invalid date starts from the epoch
        // Each setter takes its part and, optionally, the smaller ones after it.
        double* parts[] = {&t.year, &t.month, &t.date, &t.hours, &t.minutes, &t.seconds, &t.milliseconds};
        static const int first[] = {0, 1, 2, 3, 4, 5, 6};
        static const int count[] = {3, 2, 1, 4, 3, 2, 1};
        // The setter ids have to run in the order of the parts, from setFullYear to
        // setMilliseconds, because this difference is the index into first and count. setHours
        // gives 3: it starts at part 3 and takes up to four, so setHours(10, 30) changes hours and
        // minutes and leaves the seconds alone.
        const int which = id - kNativeDateSetFullYear;
        for (int i = 0; i < count[which] && i < static_cast<int>(args.size()); ++i) *parts[first[which] + i] = num(static_cast<std::size_t>(i));
        // The parts are put together again from scratch, so one past its range carries over:
        // setMonth(13) on a date in 2020 gives February 2021. A part that is NaN makes the whole
        // date NaN, and a later setter then starts from the epoch.
        const double ms = fromLocal(ComposeTime(t.year, t.month, t.date, t.hours, t.minutes, t.seconds, t.milliseconds));
        selfObject->primitive = Value::Number(ms);
        return Value::Number(ms);
    }

    case kNativeColorSetRgb:
    case kNativeColorGetRgb:
    case kNativeColorSetTransform:
    case kNativeColorGetTransform: {
        Instance* clip = selfObject && selfObject->kind == Object::kColor ? Lookup(selfObject->clip) : nullptr;
        if (!clip) return Value::Undefined();
        ColorTransform& cx = clip->colorTransform;
        if (id == kNativeColorSetRgb) {
            auto rgb = ToUint32(num(0));
            // With the multipliers at 0 and the colour in the added terms, every pixel takes
            // exactly that colour: 0xFF8000 adds 255, 128 and 0. Alpha, the fourth channel, is
            // left as it is, so the clip keeps its outline and transparency.
            for (int i = 0; i < 3; ++i) cx.mul[i] = 0;
            cx.add[0] = (rgb >> 16) & 0xFF;
            cx.add[1] = (rgb >> 8) & 0xFF;
            cx.add[2] = rgb & 0xFF;
            return Value::Undefined();
        }
        if (id == kNativeColorGetRgb) {
            // The colour is read from the added terms alone. A script may have set these below 0
            // or above 255 through setTransform, and unclamped they would spill into the
            // neighbouring channel's bits.
            auto channel = [&](int i) { return static_cast<std::uint32_t>(std::clamp(cx.add[i], 0.0, 255.0)); };
            return Value::Number((channel(0) << 16) | (channel(1) << 8) | channel(2));
        }
        static const char* names[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
        if (id == kNativeColorSetTransform) {
            Value t = Arg(args, 0);
            if (!t.IsObject()) return Value::Undefined();
            for (int i = 0; i < 4; ++i) {
                // In each pair the first name is a percentage and the second an amount to add, so
                // ra = 50 is a multiplier of 0.5. Names the script's object lacks keep their
                // present value; getTransform multiplies by 100 to give the percentages back.
                Value a = GetMember(t, names[i][0]), b = GetMember(t, names[i][1]);
                if (a.type != Value::kUndefined) cx.mul[i] = Primitive(a).ToNumber(version) / 100;
                if (b.type != Value::kUndefined) cx.add[i] = Primitive(b).ToNumber(version);
            }
            return Value::Undefined();
        }
        Object* t = NewObject(Object::kPlain, objectProto);
        if (!t) return Value::Undefined();
        for (int i = 0; i < 4; ++i) {
            t->properties[names[i][0]] = Value::Number(cx.mul[i] * 100);
            t->properties[names[i][1]] = Value::Number(cx.add[i]);
        }
        return Value::Of(t);
    }

    case kNativeSoundAttach: {
        if (!selfObject || selfObject->kind != Object::kSound) return Value::Undefined();
        // A linked sound of the movie the object's clip came from.
        const MovieDef& dict = DictOf(selfObject->clip ? Lookup(selfObject->clip) : nullptr);
        auto it = dict.exports.find(text(0));
        const Character* c = it == dict.exports.end() ? nullptr : dict.Find(it->second);
        // The linked sound's id; a name that is no sound leaves the object without one.
        selfObject->primitive = c && c->kind == Character::kSound ? Value::Number(it->second) : Value::Undefined();
        return Value::Undefined();
    }
    case kNativeSoundStart: {
        if (!selfObject || selfObject->kind != Object::kSound || selfObject->primitive.type != Value::kNumber)
            return Value::Undefined();
        SoundInfo info;
        // The offset in seconds becomes an in point; each loop starts from it again.
        const double offset = args.empty() ? 0 : num(0);
        if (std::isfinite(offset) && offset > 0) {
            info.hasIn = true;
            // Seconds become samples at the mixer's rate, capped at the largest 32-bit value so
            // that the cast is defined. Negative offsets and NaN start at the beginning.
            info.inPoint = static_cast<std::uint32_t>(std::min(offset * kMixRate, 4294967295.0));
        }
        const double loops = args.size() > 1 ? num(1) : 1;
        info.loops = static_cast<std::uint16_t>(std::isfinite(loops) ? std::clamp(loops, 1.0, 65535.0) : 1);
        // Each start gets a token of its own, so that two plays of the same Sound object can be
        // told apart. It is entered in startedSounds only when PlayDefinedSound says that the
        // sound began.
        const std::uint64_t token = nextSoundToken++;
        if (PlayDefinedSound(static_cast<std::uint16_t>(selfObject->primitive.number), info, selfObject->clip, token))
            startedSounds[token] = selfObject;
        return Value::Undefined();
    }
    case kNativeSoundStop: {
        if (!selfObject || selfObject->kind != Object::kSound) return Value::Undefined();
        if (!args.empty()) {
            auto it = movie->exports.find(text(0));
            if (it != movie->exports.end()) mixer.StopSound(it->second);
        } else if (selfObject->clip == 0) {
            StopAllSounds();
        } else {
            mixer.StopKey(selfObject->clip);
        }
        return Value::Undefined();
    }
    case kNativeSoundSetVolume:
        if (selfObject && selfObject->kind == Object::kSound && std::isfinite(num(0))) mixer.SetVolume(selfObject->clip, num(0));
        return Value::Undefined();
    case kNativeSoundGetVolume:
        return selfObject && selfObject->kind == Object::kSound ? Value::Number(mixer.Volume(selfObject->clip)) : Value::Undefined();
    case kNativeSoundSetPan:
        if (selfObject && selfObject->kind == Object::kSound && std::isfinite(num(0)))
            mixer.SetPan(selfObject->clip, std::clamp(num(0), -100.0, 100.0));
        return Value::Undefined();
    case kNativeSoundGetPan:
        return selfObject && selfObject->kind == Object::kSound ? Value::Number(mixer.Pan(selfObject->clip)) : Value::Undefined();

    case kNativeLoadVarsLoad: {
        // The text goes to onData, whose built-in form decodes it and calls onLoad; a movie may replace it.
        if (!selfObject) return Value::Bool(false);
        // The file is read at once, so onData, and with it onLoad, has run before load() returns.
        // A script has to set its handlers before it calls load.
        std::optional<std::string> body = host->ReadFile(text(0));
        if (body && body->size() > limits.maxVariableFileBytes) body->resize(limits.maxVariableFileBytes);
        // A file that could not be read is passed on as undefined, which is how onData tells it
        // from an empty file: that one still counts as loaded.
        std::vector<Value> data{body ? Value::String(std::move(*body)) : Value::Undefined()};
        CallMember(self, "onData", data, depth);
        return Value::Bool(!text(0).empty());
    }
    case kNativeLoadVarsOnData: {
        if (!selfObject) return Value::Undefined();
        const bool arrived = Arg(args, 0).type != Value::kUndefined;
        if (arrived) {
            std::vector<Value> source{Arg(args, 0)};
            CallNative(kNativeLoadVarsDecode, self, source, depth);
        }
        // loaded is set before onLoad is called, so that the handler can already read it. The
        // decoded variables are in place by then too.
        selfObject->properties["loaded"] = Value::Bool(arrived);
        std::vector<Value> success{Value::Bool(arrived)};
        CallMember(self, "onLoad", success, depth);
        return Value::Undefined();
    }
    case kNativeLoadVarsDecode: {
        if (!selfObject) return Value::Undefined();
        ForEachUrlVariable(text(0), [&](std::string name, std::string value) {
            // Once the object holds maxArrayLength properties, further pairs are dropped, so a
            // long text cannot grow it without end. Values stay strings, whatever they look like.
            if (selfObject->properties.size() < limits.maxArrayLength) selfObject->properties[name] = Value::String(std::move(value));
        });
        return Value::Undefined();
    }
    case kNativeLoadVarsToString: {
        std::string out;
        if (!selfObject) return Value::String(out);
        for (auto& [name, value] : selfObject->properties) {
            // Objects are left out, which also keeps out handlers such as onLoad, since functions
            // are objects. The loaded flag is the player's own note and not a variable to send.
            if (value.IsObject() || name == "loaded") continue;
            if (!out.empty()) out += '&';
            out += UrlEncode(name) + "=" + UrlEncode(value.ToString(version));
        }
        return Value::String(out);
    }
    case kNativeLoadVarsSend:
    case kNativeReturnFalse: return Value::Bool(false);
    case kNativeContextMenu:
    case kNativeContextMenuItem: {
        // The prototype is read through the global class each time, as the player keeps no field
        // for it. If it is missing or a script has put something else there, the menu inherits
        // from Object alone.
        Value proto = GetMember(global->properties[id == kNativeContextMenu ? "ContextMenu" : "ContextMenuItem"], "prototype");
        Object* o = NewObject(Object::kPlain, proto.IsObject() ? proto.object : objectProto);
        if (!o) return Value::Undefined();
        if (id == kNativeContextMenu) {
            o->properties["customItems"] = Value::Of(NewArray());
            o->properties["onSelect"] = Arg(args, 0);
        } else {
            o->properties["caption"] = Value::String(text(0));
            o->properties["onSelect"] = Arg(args, 1);
            o->properties["enabled"] = Value::Bool(true);
            o->properties["visible"] = Value::Bool(true);
        }
        return Value::Of(o);
    }
    default: return Value::Undefined();
    }
}

Value Player::StringMethod(int id, const std::string& s, std::vector<Value>& args) {
    const int version = movie->version;
    auto num = [&](std::size_t i) { return Primitive(Arg(args, i)).ToNumber(version); };
    // The common rule for positions in the string methods: missing or undefined takes the method's
    // default, NaN counts as 0, and the rest is held within a range that the cast to an integer
    // can take.
    auto index = [&](std::size_t i, long long fallback) -> long long {
        if (i >= args.size() || args[i].type == Value::kUndefined) return fallback;
        double n = num(i);
        if (std::isnan(n)) return 0;
        return static_cast<long long>(std::clamp(n, -1e12, 1e12));
    };
    const long long size = static_cast<long long>(s.size());
    auto clampIndex = [&](long long v) { return std::clamp<long long>(v, 0, size); };
    switch (id) {
    case kNativeCharAt: {
        long long i = index(0, 0);
        return Value::String(i >= 0 && i < size ? s.substr(static_cast<std::size_t>(i), 1) : std::string());
    }
    case kNativeCharCodeAt: {
        long long i = index(0, 0);
        return Value::Number(i >= 0 && i < size ? static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) : std::nan(""));
    }
    case kNativeIndexOf: {
        // The start is clamped into the text, so a negative one searches from the beginning. An
        // empty text to look for is found at the start position itself.
        std::size_t found = s.find(Text(Arg(args, 0)), static_cast<std::size_t>(clampIndex(index(1, 0))));
        return Value::Number(found == std::string::npos ? -1 : static_cast<double>(found));
    }
    case kNativeLastIndexOf: {
        // For a search from the end, the position is the last place where a match may begin, not
        // where it must end: in "abcabc", looking for "abc" from 2 gives 0 and from 3 gives 3.
        std::size_t found = s.rfind(Text(Arg(args, 0)), static_cast<std::size_t>(clampIndex(index(1, size))));
        return Value::Number(found == std::string::npos ? -1 : static_cast<double>(found));
    }
    case kNativeSubstr: {
        long long from = index(0, 0);
        // A negative start counts from the end and stops at the beginning: on "abcdef" -2 becomes
        // 4 and -10 becomes 0. It is settled before the count, whose default and upper limit are
        // both what is left from there.
        if (from < 0) from = std::max(0LL, size + from);
        from = clampIndex(from);
        long long count = std::clamp<long long>(index(1, size - from), 0, size - from);
        return Value::String(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count)));
    }
    case kNativeSubstring: {
        long long a = clampIndex(index(0, 0)), b = clampIndex(index(1, size));
        // substring puts its ends in order, so (4, 1) on "abcdef" gives "bcd" just as (1, 4) does.
        // slice below does not: there the same ends give an empty text.
        if (a > b) std::swap(a, b);
        return Value::String(s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
    }
    case kNativeSlice: {
        long long a = index(0, 0), b = index(1, size);
        // slice counts negative ends from the end of the text, so slice(1, -1) on "abcdef" gives
        // "bcde". The size is added before clamping, since clamping first would turn each negative
        // end into 0.
        if (a < 0) a += size;
        if (b < 0) b += size;
        a = clampIndex(a);
        b = clampIndex(b);
        return Value::String(a < b ? s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)) : std::string());
    }
    case kNativeSplit: {
        std::vector<Value> parts;
        if (args.empty() || args[0].type == Value::kUndefined) {
            parts.push_back(Value::String(s));
        } else {
            std::string separator = Text(args[0]);
            // An empty separator would be found at each position without moving start, so the loop
            // below would never get past it. It is handled apart, one piece to each char.
            if (separator.empty()) {
                for (char c : s) {
                    if (parts.size() >= limits.maxArrayLength) break;
                    parts.push_back(Value::String(std::string(1, c)));
                }
            } else {
                std::size_t start = 0;
                while (parts.size() < limits.maxArrayLength) {
                    std::size_t at = s.find(separator, start);
                    // The piece after the last separator is always added, even when empty: "a,,b"
                    // gives three pieces and "a," gives two. A text without the separator gives
                    // itself as the one piece.
                    parts.push_back(Value::String(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
                    if (at == std::string::npos) break;
                    start = at + separator.size();
                }
            }
        }
        return Value::Of(NewArray(std::move(parts)));
    }
    case kNativeToUpperCase:
    case kNativeToLowerCase: {
        std::string out = s;
        for (char& c : out) c = static_cast<char>(id == kNativeToUpperCase ? std::toupper(static_cast<unsigned char>(c))
                                                                           : std::tolower(static_cast<unsigned char>(c)));
        return Value::String(out);
    }
    case kNativeConcatString: {
        std::string out = s;
        for (auto& a : args) {
            out += Text(a);
            // The length is tested after each piece, so the result can pass the limit by part of
            // one argument, but not by all that follow.
            if (out.size() > limits.maxStringLength) break;
        }
        return Value::String(out);
    }
    default: return Value::String(s);
    }
}

Value Player::ArrayMethod(int id, Object* array, std::vector<Value>& args, int depth) {
    const int version = movie->version;
    // A reference to the array's own elements, so push, splice and the others change the array in
    // place. slice, concat and the array splice returns are new ones.
    auto& e = array->elements;
    auto index = [&](std::size_t i, long long fallback) -> long long {
        if (i >= args.size() || args[i].type == Value::kUndefined) return fallback;
        double n = Primitive(args[i]).ToNumber(version);
        if (std::isnan(n)) return 0;
        return static_cast<long long>(std::clamp(n, -1e12, 1e12));
    };
    const long long size = static_cast<long long>(e.size());
    // Negative positions count from the end, and the result always lies within the array: with 5
    // elements, -1 gives 4, -9 gives 0 and 9 gives 5.
    auto relative = [&](long long v) { return std::clamp<long long>(v < 0 ? v + size : v, 0, size); };
    switch (id) {
    case kNativePush:
        for (auto& a : args)
            if (e.size() < limits.maxArrayLength) e.push_back(a);
        return Value::Number(static_cast<double>(e.size()));
    case kNativePop: {
        if (e.empty()) return Value::Undefined();
        Value v = e.back();
        e.pop_back();
        return v;
    }
    case kNativeShift: {
        if (e.empty()) return Value::Undefined();
        Value v = e.front();
        e.erase(e.begin());
        return v;
    }
    case kNativeUnshift:
        // The room left is the limit less the size, with the size itself first held to the limit;
        // without that the unsigned subtraction would wrap to a huge number. Arguments beyond the
        // room are dropped, and the first ones keep their order.
        e.insert(e.begin(), args.begin(), args.begin() + static_cast<std::ptrdiff_t>(std::min(args.size(), limits.maxArrayLength - std::min(limits.maxArrayLength, e.size()))));
        return Value::Number(static_cast<double>(e.size()));
    case kNativeArraySlice: {
        long long a = relative(index(0, 0)), b = relative(index(1, size));
        std::vector<Value> out;
        if (a < b) out.assign(e.begin() + a, e.begin() + b);
        return Value::Of(NewArray(std::move(out)));
    }
    case kNativeSplice: {
        long long start = relative(index(0, 0));
        long long count = std::clamp<long long>(index(1, size - start), 0, size - start);
        // The removed elements are copied out before the erase, as they are the result. On [a, b,
        // c, d], splice(1, 2, x) returns [b, c] and leaves [a, x, d].
        std::vector<Value> removed(e.begin() + start, e.begin() + start + count);
        e.erase(e.begin() + start, e.begin() + start + count);
        if (args.size() > 2) {
            std::size_t room = limits.maxArrayLength - std::min(limits.maxArrayLength, e.size());
            std::size_t adding = std::min(args.size() - 2, room);
            e.insert(e.begin() + start, args.begin() + 2, args.begin() + 2 + static_cast<std::ptrdiff_t>(adding));
        }
        return Value::Of(NewArray(std::move(removed)));
    }
    case kNativeJoin:
    case kNativeArrayToString: {
        std::string separator = id == kNativeJoin && !args.empty() && args[0].type != Value::kUndefined ? Text(args[0]) : ",";
        std::string out;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (i) out += separator;
            out += Text(e[i]);  // an empty slot as undefined reads, by the movie's version
            if (out.size() > limits.maxStringLength) break;
        }
        return Value::String(out);
    }
    case kNativeReverse: std::reverse(e.begin(), e.end()); return Value::Of(array);
    case kNativeConcat: {
        std::vector<Value> out = e;
        for (auto& a : args) {
            // Arrays among the arguments are opened one level: their elements are added, but an
            // array inside one of them stays a single element.
            if (a.IsObject() && a.object->kind == Object::kArray) {
                out.insert(out.end(), a.object->elements.begin(), a.object->elements.end());
            } else {
                out.push_back(a);
            }
            if (out.size() > limits.maxArrayLength) break;
        }
        return Value::Of(NewArray(std::move(out)));
    }
    case kNativeSort:
    case kNativeSortOn: {
        Value compare;
        int options = 0;
        std::string field;
        // The options sit in different places: after the field name for sortOn, after a comparison
        // function for sort, or in first place for sort when there is no function.
        if (id == kNativeSortOn) {
            field = Text(Arg(args, 0));
            options = static_cast<int>(index(1, 0));
        } else if (Arg(args, 0).IsObject()) {
            compare = args[0];
            options = static_cast<int>(index(1, 0));
        } else {
            options = static_cast<int>(index(0, 0));
        }
        auto key = [&](const Value& v) { return id == kNativeSortOn ? GetMember(v, field) : v; };
        auto less = [&](const Value& a, const Value& b) {
            // A script's comparison function decides alone, so NUMERIC and CASEINSENSITIVE have no
            // effect beside it. Descending order, UNIQUESORT and RETURNINDEXEDARRAY are handled
            // outside this function and still apply.
            if (compare.IsObject()) {
                std::vector<Value> pair{a, b};
                return Primitive(CallValue(compare, Value::Undefined(), pair, depth)).ToNumber(version) < 0;
            }
            Value x = key(a), y = key(b);
            if (options & 16) return Primitive(x).ToNumber(version) < Primitive(y).ToNumber(version);
            std::string sx = Text(x), sy = Text(y);
            if (options & 1) {
                for (char& c : sx) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (char& c : sy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            return sx < sy;
        };
        // A merge sort of our own: a script's comparison may be inconsistent, and must not break the sort.
        std::vector<SortKey> items;
        for (std::size_t i = 0; i < e.size(); ++i) items.push_back({e[i], i});
        std::vector<SortKey> scratch(items.size());
        // Runs of 1, 2, 4 and so on are merged pair by pair: [3, 1, 2] becomes [1, 3], [2] and
        // then [1, 2, 3]. The abort flag is looked at between passes, and a pass always finishes,
        // so items holds each element once even if the script is stopped midway.
        for (std::size_t width = 1; width < items.size() && !aborted; width *= 2) {
            for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
                std::size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
                std::size_t a = lo, b = mid, k = lo;
                while (a < mid && b < hi) {
                    // The right element goes first only if it is strictly before the left one, so
                    // equal elements keep their order. Descending order swaps the two sides of the
                    // comparison rather than reversing the result, which would turn equal elements
                    // round.
                    bool takeRight = (options & 2) ? less(items[a].value, items[b].value) : less(items[b].value, items[a].value);
                    scratch[k++] = takeRight ? items[b++] : items[a++];
                }
                while (a < mid) scratch[k++] = items[a++];
                while (b < hi) scratch[k++] = items[b++];
            }
            items.swap(scratch);
        }
        if (options & 4) {
            // UNIQUESORT: two equal elements and the array stays as it was.
            for (std::size_t i = 1; i < items.size() && !aborted; ++i)
                if (!less(items[i - 1].value, items[i].value) && !less(items[i].value, items[i - 1].value)) return Value::Number(0);
        }
        if (options & 8) {
            std::vector<Value> order;
            // The sorted order is given as the old positions and the array itself stays untouched:
            // [30, 10, 20] gives [1, 2, 0].
            for (auto& item : items) order.push_back(Value::Number(static_cast<double>(item.index)));
            return Value::Of(NewArray(std::move(order)));
        }
        for (std::size_t i = 0; i < items.size(); ++i) e[i] = items[i].value;
        return Value::Of(array);
    }
    default: return Value::Undefined();
    }
}

// ---- Movie clips ----

namespace {

// Multiplies the matrices from the outermost parent inward, so a point in the clip passes through
// the clip's own matrix first. The walk stops at the instance without a parent, whose own matrix
// is not part of the result.
Matrix GlobalMatrix(const Player::Instance* inst) {
    Matrix m;
    std::vector<const Player::Instance*> chain;
    for (const Player::Instance* i = inst; i && i->parent; i = i->parent) chain.push_back(i);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * (*it)->matrix;
    return m;
}

}  // namespace

Player::Instance* Player::AttachClip(Instance& parent, std::uint16_t characterId, const std::string& name, int depth) {
    // Script depths are moved up by 16384 so that they fit the unsigned depths of the timeline: 0
    // is kept as 16384 and -16384 as 0. Anything beyond the 16-bit range lands on 65535, so depths
    // above 49151 all share that one place.
    const int internal = std::clamp(depth + kDepthOffset, 0, 65535);
    PlaceTag place;
    place.name = name;
    Instance* made = nullptr;
    // Character 0 is no entry in a dictionary: it stands for an empty clip, for which the shared
    // emptySprite definition is passed in.
    if (characterId == 0) {
        made = CreateInstance(&parent, 0, static_cast<std::uint16_t>(internal), place, emptySprite.get());
    } else {
        made = CreateInstance(&parent, characterId, static_cast<std::uint16_t>(internal), place);
    }
    // Marks the clip as made by a script, which allows removeMovieClip to take it away even at a
    // depth of the timeline.
    if (made) made->dynamic = true;
    return made;
}

Value Player::ClipMethod(int id, Instance* clip, std::vector<Value>& args, int depth) {
    const int version = movie->version;
    auto num = [&](std::size_t i) { return Primitive(Arg(args, i)).ToNumber(version); };
    auto text = [&](std::size_t i) { return Text(Arg(args, i)); };
    const std::uint64_t serial = clip->serial;
    switch (id) {
    case kNativeClipPlay: clip->playing = true; return Value::Undefined();
    case kNativeClipStop: clip->playing = false; return Value::Undefined();
    case kNativeClipGotoAndPlay:
    case kNativeClipGotoAndStop: GotoIn(*clip, Primitive(Arg(args, 0)), id == kNativeClipGotoAndPlay); return Value::Undefined();
    // frame counts from 0, while GotoIn takes the numbers scripts use, from 1. At frame = 4, the
    // fifth frame, the next one is 6 for a script, hence + 2, and the one before is 4, hence the
    // plain value below.
    case kNativeClipNextFrame: GotoIn(*clip, Value::Number(clip->frame + 2), false); return Value::Undefined();
    case kNativeClipPrevFrame: GotoIn(*clip, Value::Number(clip->frame), false); return Value::Undefined();
    case kNativeClipAttach: {
        // The linkage names of the movie the clip belongs to.
        const MovieDef& dictionary = DictOf(clip);
        auto it = dictionary.exports.find(text(0));
        if (it == dictionary.exports.end()) return Value::Undefined();
        const Character* c = dictionary.Find(it->second);
        if (!c || c->kind != Character::kSprite) return Value::Undefined();
        double d = num(2);
        Instance* made = AttachClip(*clip, it->second, text(1), std::isfinite(d) ? static_cast<int>(std::clamp(d, -16384.0, 1048575.0)) : 0);
        if (!made) return Value::Undefined();
        Object* object = ClipObject(*made);
        if (!object) return Value::Undefined();
        // A class registered for the symbol: the clip becomes one of its instances.
        Value registered = global->properties.count("__class_" + text(0)) ? global->properties["__class_" + text(0)] : Value::Undefined();
        if (registered.IsObject()) {
            // The prototype is replaced before the init object is copied and the constructor
            // called, so setters of the class already see the copied values, and the constructor
            // finds them on this.
            Value proto = GetMember(registered, "prototype");
            if (proto.IsObject()) object->proto = proto.object;
        }
        if (Arg(args, 3).IsObject())
            for (const std::string& name : EnumerableNames(args[3])) SetMember(Value::Of(object), name, GetMember(args[3], name));
        std::vector<Value> none;
        if (registered.IsObject()) CallValue(registered, Value::Of(object), none, depth);
        // Then its onLoad, its own or its class's.
        if (Lookup(made->serial)) {
            Value onLoad = GetMember(Value::Of(object), "onLoad");
            if (onLoad.IsObject() && onLoad.object->kind == Object::kFunction) CallValue(onLoad, Value::Of(object), none, depth);
        }
        return Lookup(made->serial) ? Value::Of(object) : Value::Undefined();
    }
    case kNativeClipCreateTextField: {
        // createTextField(name, depth, x, y, width, height): the field at x, y, its box width by height.
        auto coordinate = [&](std::size_t i) {
            double v = num(i);
            return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) * kTwipsPerPixel : 0.0;
        };
        double d = num(1);
        const int internal =
            std::clamp((std::isfinite(d) ? static_cast<int>(std::clamp(d, -16384.0, 1048575.0)) : 0) + kDepthOffset, 0, 65535);
        PlaceTag place;
        place.name = text(0);
        place.matrix = Matrix{1, 0, 0, 1, coordinate(2), coordinate(3)};
        Instance* made = CreateInstance(clip, 0, static_cast<std::uint16_t>(internal), place, scriptTextField.get());
        if (!made || !made->field) return Value::Undefined();
        made->dynamic = true;
        // CreateInstance gives the field the box of the shared definition, so its own box is set
        // afterwards. It starts at 0, 0 because the position is already in the matrix, and a
        // negative width or height counts as 0.
        made->field->def.bounds = Bounds{0, 0, std::max(0.0, coordinate(4)), std::max(0.0, coordinate(5))};
        return Value::Of(ClipObject(*made));
    }
    case kNativeClipCreateEmpty: {
        double d = num(1);
        Instance* made = AttachClip(*clip, 0, text(0), std::isfinite(d) ? static_cast<int>(std::clamp(d, -16384.0, 1048575.0)) : 0);
        return made ? Value::Of(ClipObject(*made)) : Value::Undefined();
    }
    case kNativeClipDuplicate: {
        // The copy goes into the same parent, so the root, which has none, cannot be duplicated.
        // It takes the matrix, the colours and the clip events of the original, but not its
        // variables or what was drawn on it.
        if (!clip->parent || !clip->character) return Value::Undefined();
        double d = num(1);
        const int internal = std::clamp((std::isfinite(d) ? static_cast<int>(std::clamp(d, -16384.0, 1048575.0)) : 0) + kDepthOffset, 0, 65535);
        PlaceTag place;
        place.name = text(0);
        place.matrix = clip->matrix;
        place.colorTransform = clip->colorTransform;
        place.clipActions = clip->clipActions;
        Instance* made = CreateInstance(clip->parent, clip->characterId, static_cast<std::uint16_t>(internal), place,
                                        clip->character == emptySprite.get() ? emptySprite.get() : nullptr);
        if (!made) return Value::Undefined();
        made->dynamic = true;
        return Value::Of(ClipObject(*made));
    }
    case kNativeClipRemove: {
        // Only clips scripts made (or moved to a script depth) can be removed.
        Instance* parent = clip->parent;
        if (!parent || (!clip->dynamic && clip->depth < kDepthOffset)) return Value::Undefined();
        auto it = parent->children.find(clip->depth);
        // The parent's entry at that depth is checked to be this very clip before it is erased, so
        // another one sitting there is never removed by mistake. Release comes first because it
        // still needs the clip, and nothing may touch the clip after the erase.
        if (it != parent->children.end() && it->second.get() == clip) {
            Release(*clip);
            parent->children.erase(it);
        }
        return Value::Undefined();
    }
    case kNativeClipGetBounds:
    case kNativeClipLocalToGlobal:
    case kNativeClipGlobalToLocal: {
        Matrix toGlobal = GlobalMatrix(clip);
        if (id != kNativeClipGetBounds) {
            Value point = Arg(args, 0);
            if (!point.IsObject()) return Value::Undefined();
            Point p{Primitive(GetMember(point, "x")).ToNumber(version) * kTwipsPerPixel,
                    Primitive(GetMember(point, "y")).ToNumber(version) * kTwipsPerPixel};
            Matrix m = toGlobal;
            // Turning a global point into a local one needs the inverse matrix, and a clip scaled
            // to zero has none. The script's point is then left as it was. Otherwise the result is
            // written back into the same object and nothing is returned.
            if (id == kNativeClipGlobalToLocal && !toGlobal.Invert(m)) return Value::Undefined();
            p = m.Apply(p);
            SetMember(point, "x", Value::Number(p.x / kTwipsPerPixel));
            SetMember(point, "y", Value::Number(p.y / kTwipsPerPixel));
            return Value::Undefined();
        }
        Bounds local;
        {
            Matrix saved = clip->matrix;
            // InstanceBounds includes the clip's own matrix, but the bounds are wanted in the
            // clip's own space. The matrix is set to identity for the one call and put back
            // directly after it; a return in between would leave the clip misplaced.
            clip->matrix = Matrix{};
            local = InstanceBounds(*clip);
            clip->matrix = saved;
        }
        Matrix into;
        if (Instance* space = ClipOf(Arg(args, 0)); space && space != clip) {
            Matrix spaceGlobal = GlobalMatrix(space), inverse;
            // The path runs from the clip up to the global space and down into the other clip's.
            // Without a target, with the clip itself, or when the target cannot be inverted, into
            // stays identity and the box is in the clip's own space.
            if (spaceGlobal.Invert(inverse)) into = inverse * toGlobal;
        }
        Bounds b = into.Apply(local);
        Object* o = NewObject(Object::kPlain, objectProto);
        if (!o) return Value::Undefined();
        const bool empty = b.Empty();
        o->properties["xMin"] = Value::Number(empty ? 6710886.35 : b.xMin / kTwipsPerPixel);
        o->properties["xMax"] = Value::Number(empty ? 6710886.35 : b.xMax / kTwipsPerPixel);
        o->properties["yMin"] = Value::Number(empty ? 6710886.35 : b.yMin / kTwipsPerPixel);
        o->properties["yMax"] = Value::Number(empty ? 6710886.35 : b.yMax / kTwipsPerPixel);
        return Value::Of(o);
    }
    case kNativeClipHitTest: {
        auto globalBounds = [&](const Instance* i) {
            // The parent's matrix is used here, not the clip's, because InstanceBounds has the
            // clip's own matrix in it already; GlobalMatrix(i) would apply that twice.
            Matrix m = i->parent ? GlobalMatrix(i->parent) : Matrix{};
            return m.Apply(InstanceBounds(*i));
        };
        Bounds mine = globalBounds(clip);
        if (mine.Empty()) return Value::Bool(false);
        if (Instance* other = ClipOf(Arg(args, 0))) {
            Bounds theirs = globalBounds(other);
            // Boxes that merely touch along an edge count as a hit. An empty box on either side
            // never does.
            return Value::Bool(!theirs.Empty() && mine.xMin <= theirs.xMax && theirs.xMin <= mine.xMax &&
                               mine.yMin <= theirs.yMax && theirs.yMin <= mine.yMax);
        }
        const Point point{num(0) * kTwipsPerPixel, num(1) * kTwipsPerPixel};
        if (!mine.Contains(point)) return Value::Bool(false);
        // With the shape flag: on what the clip draws, not merely inside its box.
        if (Arg(args, 2).ToBool(version)) return Value::Bool(HitsInstance(*clip, clip->parent ? GlobalMatrix(clip->parent) : Matrix{}, point, 0));
        return Value::Bool(true);
    }
    case kNativeClipSwapDepths: {
        Instance* parent = clip->parent;
        if (!parent) return Value::Undefined();
        int to;
        if (Instance* other = ClipOf(Arg(args, 0))) {
            // Depths are counted within one parent, so clips with different parents cannot trade
            // places.
            if (other->parent != parent) return Value::Undefined();
            to = other->depth;
        } else {
            double d = num(0);
            if (!std::isfinite(d)) return Value::Undefined();
            to = std::clamp(static_cast<int>(std::clamp(d, -16384.0, 1048575.0)) + kDepthOffset, 0, 65535);
        }
        const auto from = clip->depth;
        const auto target = static_cast<std::uint16_t>(to);
        if (from == target) return Value::Undefined();
        // Both children are taken out of the map before the entries are erased, since erasing
        // first would destroy them. Each is then put back under its new key with its depth field
        // changed to match: the key and the field must always agree, as removeMovieClip looks a
        // clip up by its depth.
        auto mine = std::move(parent->children[from]);
        auto theirs = parent->children.count(target) ? std::move(parent->children[target]) : nullptr;
        parent->children.erase(from);
        parent->children.erase(target);
        mine->depth = target;
        mine->dynamic = true;
        parent->children[target] = std::move(mine);
        if (theirs) {
            theirs->depth = from;
            parent->children[from] = std::move(theirs);
        }
        return Value::Undefined();
    }
    case kNativeClipGetDepth: return Value::Number(static_cast<double>(clip->depth) - kDepthOffset);
    case kNativeClipNextHighestDepth: {
        // Starting one below script depth 0 makes 0 the answer for a clip without children, or
        // with timeline children only. With a child at script depth 4, highest is 16388 and the
        // answer is 5.
        int highest = kDepthOffset - 1;
        for (auto& [d, child] : clip->children) highest = std::max<int>(highest, d);
        return Value::Number(highest + 1 - kDepthOffset);
    }
    case kNativeClipBeginFill:
    case kNativeClipBeginGradientFill:
    case kNativeClipLineStyle:
    case kNativeClipMoveTo:
    case kNativeClipLineTo:
    case kNativeClipCurveTo:
    case kNativeClipEndFill:
    case kNativeClipClear: DrawingCommand(*clip, id, args); return Value::Undefined();
    case kNativeClipGetUrl: {
        std::string url = text(0);
        // The order of the tests matters: the command prefix, 10 characters long, wins over any
        // target, then a level as the target, and only what is left goes to the host to be opened.
        if (StartsWithNoCaseText(url, "FSCommand:")) {
            host->FsCommand(url.substr(10), text(1));
        } else if (int level = LevelNumber(text(1)); level >= 0) {
            QueueMovieLoad(url, nullptr, level);  // as the action does: a movie into a level
        } else {
            host->OpenUrl(url, text(1));
        }
        return Value::Undefined();
    }
    case kNativeClipLoadVariables: LoadVariables(text(0), clip); return Value::Undefined();
    case kNativeClipLoadMovie: QueueMovieLoad(text(0), clip, -1); return Value::Undefined();
    case kNativeClipUnloadMovie: QueueMovieLoad("", clip, -1); return Value::Undefined();
    case kNativeClipGetInstanceAtDepth: {
        const double d = num(0);
        if (!std::isfinite(d) || d < -16384 || d > 1048575) return Value::Undefined();
        auto it = clip->children.find(static_cast<std::uint16_t>(std::clamp(static_cast<int>(d) + kDepthOffset, 0, 65535)));
        return it == clip->children.end() ? Value::Undefined() : ClipValue(*it->second);
    }
    case kNativeClipGetSwfVersion: return Value::Number(DictOf(clip).version);
    case kNativeClipSetMask: {
        // setMask(clip) or setMask(null): a clip masks one clip at a time, and is masked by one.
        if (Instance* old = Lookup(clip->maskedBy)) old->masking = 0;
        clip->maskedBy = 0;
        Instance* mask = ClipOf(Arg(args, 0));
        if (!mask && Arg(args, 0).type == Value::kString) mask = ResolveTarget(clip, text(0));
        if (!mask || mask == clip) return Value::Bool(mask == nullptr);
        // If the new mask served another clip until now, that clip is freed first; otherwise two
        // clips would name the same mask while the mask names only one.
        if (Instance* before = Lookup(mask->masking)) before->maskedBy = 0;
        mask->masking = serial;
        clip->maskedBy = mask->serial;
        return Value::Bool(true);
    }
    case kNativeClipStartDrag:
    case kNativeClipStopDrag: return Value::Undefined();
    case kNativeClipGetBytesLoaded:
    // The size is an estimate from the frame count, 11000 for a movie of 10 frames. Both calls
    // give the same number, so a script that waits until all bytes are loaded goes on at once.
    case kNativeClipGetBytesTotal: return Value::Number(static_cast<double>(movie->declaredFrameCount) * 1000 + 1000);
    default: (void)serial; return Value::Undefined();
    }
}

// Tests a point in the shape's own space, in twips, against the fills and then the strokes. Curves
// are flattened into short lines first, so both tests deal with straight segments only.
bool Player::HitsShape(const ShapeDef& shape, Point p) const {
    std::vector<Point> points;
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
    for (const FillLayer& fill : shape.fills) {
        int crossings = 0, winding = 0;
        for (const Edge& e : fill.edges)
            segments(e, [&](Point a, Point b) {
                // A line to the right of the point is followed and the segments it crosses are
                // counted. Asking whether each end lies strictly below counts a corner shared by
                // two segments once, and skips level segments, for which the division below would
                // be by zero.
                if ((a.y > p.y) == (b.y > p.y)) return;
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x <= p.x) return;
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            });
        // With the even-odd rule a point inside two nested outlines is outside again, as in a
        // ring. With the winding rule it is outside only if the outlines run in opposite
        // directions. Each fill layer is judged by itself.
        if (shape.nonZeroWinding ? winding != 0 : (crossings & 1)) return true;
    }
    for (const StrokeLayer& stroke : shape.strokes) {
        // Thin lines are treated as at least one pixel wide, so a hairline of width 0 can still be
        // hit within 10 twips on either side.
        const double half = std::max(stroke.style.width, 20.0) / 2;
        bool near = false;
        for (const Edge& e : stroke.edges) {
            segments(e, [&](Point a, Point b) {
                const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
                // t is the place along the segment nearest to the point, clamped so that beyond an
                // end the distance is taken to that end. A segment of no length uses its start,
                // which avoids a division by zero. Squares are compared, so no root is needed.
                double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
                if (ex * ex + ey * ey <= half * half) near = true;
            });
            if (near) return true;
        }
    }
    return false;
}

// Tests a dictionary character placed with the given matrix, for things that have no instance of
// their own, such as the parts of a button. owner is the instance it belongs to, or null for those
// parts. The nesting limit stops definitions that contain each other.
bool Player::HitsCharacter(const Character& c, const Instance* owner, const Matrix& toGlobal, Point global, int nesting) const {
    if (nesting > limits.maxNesting) return false;
    Matrix inverse;
    // Something scaled to zero covers no area and cannot be hit. Everything below works in the
    // character's own space, so the point is brought there once instead of transforming each edge.
    if (!toGlobal.Invert(inverse)) return false;
    const Point local = inverse.Apply(global);
    switch (c.kind) {
    case Character::kShape: return c.shape.bounds.Contains(local) && HitsShape(c.shape, local);
    case Character::kMorph: {
        ShapeDef shape;
        // The ratio runs from 0 to 65535, and the shape is interpolated at that fraction between
        // its two ends. Without an owner the start shape is tested.
        InterpolateMorph(c.morph, owner ? owner->ratio / 65535.0 : 0, shape);
        return HitsShape(shape, local);
    }
    case Character::kButton:
        // Only records with bit 8 of states set take part in the test, whatever the button shows
        // at the moment. A button inside a button is skipped.
        for (const auto& rec : c.button.records)
            if (rec.states & 8)
                if (const Character* inner = Dict().Find(rec.character); inner && inner->kind != Character::kButton)
                    if (HitsCharacter(*inner, nullptr, toGlobal * rec.matrix, global, nesting + 1)) return true;
        return false;
    case Character::kSprite: {
        // A clip inside a button state: its first frame.
        for (const auto& tag : c.sprite.timeline.frames.front().displayTags)
            if (tag.kind == ControlTag::kPlace && tag.place.character)
                if (const Character* inner = Dict().Find(*tag.place.character); inner && inner != &c && inner->kind != Character::kButton)
                    if (HitsCharacter(*inner, nullptr, toGlobal * tag.place.matrix.value_or(Matrix{}), global, nesting + 1)) return true;
        return false;
    }
    default: return CharacterBounds(c, nesting).Contains(local);  // text: its box
    }
}

bool Player::HitsInstance(const Instance& inst, const Matrix& parentToGlobal, Point global, int nesting) const {
    if (nesting > limits.maxNesting) return false;
    // Sets the dictionary to that of the movie the instance came from for the length of this call,
    // so that the character ids looked up through Dict() in HitsCharacter mean the right things.
    // Nested calls set their own and leave this one in place when they return.
    DictScope dictionary(dict_, inst.def);
    const Matrix toGlobal = parentToGlobal * inst.matrix;
    // An instance without a timeline is a plain character and is tested as one. A clip has no
    // outline of its own: it is hit where something was drawn on it by script or where one of its
    // children is hit.
    if (!inst.timeline) return inst.character && HitsCharacter(*inst.character, &inst, toGlobal, global, nesting);
    if (inst.drawing) {
        Matrix inverse;
        if (toGlobal.Invert(inverse) && HitsShape(inst.drawing->shape, inverse.Apply(global))) return true;
    }
    for (const auto& [depth, child] : inst.children)
        if (HitsInstance(*child, toGlobal, global, nesting + 1)) return true;
    return false;
}

// Carries out one drawing method. What lasts between calls sits in inst.drawing: the pen, the
// current fill and line styles, and the edges of the fill still open. Those edges join the shape
// only when finishFill runs.
void Player::DrawingCommand(Instance& inst, int op, std::vector<Value>& args) {
    const int version = movie->version;
    auto num = [&](std::size_t i) {
        double v = Primitive(Arg(args, i)).ToNumber(version);
        return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : 0.0;
    };
    if (!inst.drawing) inst.drawing = std::make_unique<Drawing>();
    Drawing& d = *inst.drawing;
    auto colour = [&](std::size_t rgbIndex, std::size_t alphaIndex) {
        double value = Primitive(Arg(args, rgbIndex)).ToNumber(version);
        auto rgb = ToUint32(value);
        double alpha = alphaIndex < args.size() ? num(alphaIndex) : 100;
        // The percentage becomes 0 to 255, and 0.5 is added so that the cast rounds instead of
        // cutting: 100 gives 255 and 20 gives 51. A missing alpha counts as 100.
        return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
                    static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 100.0) * 2.55 + 0.5)};
    };
    auto finishFill = [&] {
        if (d.fill && !d.fillEdges.empty()) {
            // An outline left open is closed with a straight edge back to where it began. The
            // small tolerance avoids an edge of almost no length when the script has already
            // returned to the start with a rounding error.
            if (std::fabs(d.pen.x - d.fillStart.x) > 0.01 || std::fabs(d.pen.y - d.fillStart.y) > 0.01) {
                Edge close{d.pen, {(d.pen.x + d.fillStart.x) / 2, (d.pen.y + d.fillStart.y) / 2}, d.fillStart, false};
                d.fillEdges.push_back(close);
            }
            d.shape.fills.push_back({*d.fill, std::move(d.fillEdges)});
        }
        // After the move the vector is in an unspecified state, and when there is no fill it may
        // still hold edges. Clearing it covers both, so the next outline starts empty.
        d.fillEdges.clear();
    };
    const std::size_t maxEdges = limits.parse.maxEdgesPerShape;
    // All edges drawn so far are counted again on each call, so the limit holds for the whole
    // drawing and not for a single outline. Past it an edge is dropped and the pen stays where it
    // was.
    std::size_t edges = d.fillEdges.size();
    for (auto& s : d.shape.strokes) edges += s.edges.size();
    for (auto& f : d.shape.fills) edges += f.edges.size();
    auto addEdge = [&](Edge e) {
        if (edges >= maxEdges) return;
        d.shape.bounds.Add(e.from);
        d.shape.bounds.Add(e.to);
        // The control point goes into the bounds as well. A curve always lies within its start,
        // end and control point, so the box may be too large but never too small. For a straight
        // line the control point is its middle and changes nothing.
        d.shape.bounds.Add(e.control);
        if (d.fill) d.fillEdges.push_back(e);
        if (d.line) {
            // Consecutive edges of one style share a stroke layer. A new one starts when the width
            // or colour differs from the last layer, so a lineStyle call that repeats the present
            // style makes no new layer.
            if (d.shape.strokes.empty() || d.shape.strokes.back().style.width != d.line->width ||
                !(d.shape.strokes.back().style.color == d.line->color))
                d.shape.strokes.push_back({*d.line, {}});
            d.shape.strokes.back().edges.push_back(e);
        }
        d.pen = e.to;
    };
    switch (op) {
    case kNativeClipBeginFill:
        finishFill();
        if (args.empty()) {
            d.fill.reset();
            break;
        }
        d.fill = FillStyle{};
        d.fill->color = colour(0, 1);
        d.fillStart = d.pen;
        break;
    case kNativeClipBeginGradientFill: {
        finishFill();
        FillStyle f;
        f.kind = FillStyle::kGradient;
        f.gradient.kind = EqualsNoCase(Text(Arg(args, 0)), "radial") ? Gradient::kRadial : Gradient::kLinear;
        Value colours = Arg(args, 1), alphas = Arg(args, 2), ratios = Arg(args, 3), matrix = Arg(args, 4);
        if (!colours.IsObject() || !alphas.IsObject() || !ratios.IsObject()) break;
        const auto& c = colours.object->elements;
        // Colours decide how many stops there are, 15 at most; the other two arrays may be
        // shorter. A missing alpha counts as 100 and a missing ratio as 0.
        for (std::size_t i = 0; i < c.size() && i < 15; ++i) {
            auto rgb = ToUint32(Primitive(c[i]).ToNumber(version));
            double a = i < alphas.object->elements.size() ? Primitive(alphas.object->elements[i]).ToNumber(version) : 100;
            double r = i < ratios.object->elements.size() ? Primitive(ratios.object->elements[i]).ToNumber(version) : 0;
            f.gradient.stops.push_back({static_cast<std::uint8_t>(std::isfinite(r) ? std::clamp(r, 0.0, 255.0) : 0),
                                        {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                         static_cast<std::uint8_t>(rgb),
                                         static_cast<std::uint8_t>((std::isfinite(a) ? std::clamp(a, 0.0, 100.0) : 100) * 2.55 + 0.5)}});
        }
        if (f.gradient.stops.empty()) break;
        auto field = [&](const char* name) {
            double v = Primitive(GetMember(matrix, name)).ToNumber(version);
            return std::isfinite(v) ? v : 0.0;
        };
        if (matrix.IsObject() && EqualsNoCase(Text(GetMember(matrix, "matrixType")), "box")) {
            double x = field("x"), y = field("y"), w = field("w"), h = field("h"), r = field("r");
            // The gradient is defined on a square 32768 twips wide, so the box's size in twips is
            // divided by that: a width of 100 pixels gives 2000 / 32768, about 0.061. The square
            // is centred on 0, so the offset is the middle of the box, and r turns it in radians.
            double sx = w * kTwipsPerPixel / 32768, sy = h * kTwipsPerPixel / 32768;
            f.gradient.matrix = {sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r),
                                 (x + w / 2) * kTwipsPerPixel, (y + h / 2) * kTwipsPerPixel};
        } else if (matrix.IsObject()) {
            // {a, b, d, e, g, h}: the gradient's 1638.4-pixel square to the clip, in pixels.
            f.gradient.matrix = {field("a"), field("b"), field("d"), field("e"), field("g") * kTwipsPerPixel,
                                 field("h") * kTwipsPerPixel};
        }
        d.fill = std::move(f);
        d.fillStart = d.pen;
        break;
    }
    case kNativeClipLineStyle:
        if (args.empty() || Arg(args, 0).type == Value::kUndefined) {
            d.line.reset();
            break;
        }
        d.line = LineStyle{};
        // The width is limited to 255 pixels and kept in twips, as the edges are. A width of 0 is
        // still a line; only a call without a width turns lines off.
        d.line->width = std::clamp(num(0), 0.0, 255.0) * kTwipsPerPixel;
        d.line->color = colour(1, 2);
        break;
    case kNativeClipMoveTo:
        // Moving the pen ends the present outline but not the fill: d.fill stays set, so the lines
        // that follow begin another outline in the same style, as a fill layer of its own.
        finishFill();
        d.pen = {num(0) * kTwipsPerPixel, num(1) * kTwipsPerPixel};
        d.fillStart = d.pen;
        break;
    case kNativeClipLineTo: {
        Point to{num(0) * kTwipsPerPixel, num(1) * kTwipsPerPixel};
        addEdge({d.pen, {(d.pen.x + to.x) / 2, (d.pen.y + to.y) / 2}, to, false});
        break;
    }
    case kNativeClipCurveTo:
        addEdge({d.pen, {num(0) * kTwipsPerPixel, num(1) * kTwipsPerPixel}, {num(2) * kTwipsPerPixel, num(3) * kTwipsPerPixel}, true});
        break;
    case kNativeClipEndFill:
        finishFill();
        d.fill.reset();
        break;
    // This destroys the drawing that d refers to, so nothing after it may use d or the helpers
    // above. Styles and pen go too: a script has to set its line style again after clear().
    case kNativeClipClear: inst.drawing.reset(); break;
    default: break;
    }
}

// ---- Events ----

void Player::CallHandler(Instance& inst, const char* name, std::vector<Value> args) {
    Value handler;
    // A handler set on the clip itself is one of its variables and wins over one from its class.
    if (!FindVar(&inst, name, handler)) {
        Object* object = inst.object;
        // A clip whose prototype is still the plain MovieClip one stops here, so handlers put on
        // MovieClip.prototype are not looked up. That spares most clips a walk through the chain
        // on each event. Clips of a registered class have another prototype and go on.
        if (!object || object->proto == clipProto || !object->proto) return;
        handler = GetMember(Value::Of(object), name);
    }
    if (!handler.IsObject() || handler.object->kind != Object::kFunction) return;
    Object* self = ClipObject(inst);
    if (!self) return;
    BeginScript();
    CallValue(handler, Value::Of(self), args, 0);
    BeginScript();
}

// Puts the matching onClipEvent scripts in the queue without running them; the caller has to call
// RunQueue. They are kept with the clip's serial rather than a pointer, as the clip may be gone by
// the time they run.
void Player::RunClipEvent(Instance& inst, std::uint32_t event, int keyCode) {
    for (const ClipAction& action : inst.clipActions) {
        if (!(action.events & event) || !action.actions) continue;
        // A key press has to match the exact key its script was written for; other events ignore
        // keyCode.
        if (event == ClipAction::kKeyPress && action.keyCode != keyCode) continue;
        if (queue.size() < limits.maxQueuedScripts) queue.push_back({inst.serial, *action.actions});
    }
}

void Player::BroadcastClipEvent(std::uint32_t event, const char* handler, int keyCode) {
    // The serials are collected first because a handler may add or remove clips, which would
    // change the registry while it is being walked. Each is looked up again before use, so clips
    // removed on the way are skipped and clips added are not told of this event.
    std::vector<std::uint64_t> serials;
    for (auto& [serial, inst] : registry)
        if (inst->timeline) serials.push_back(serial);
    for (std::uint64_t serial : serials) {
        Instance* inst = Lookup(serial);
        if (!inst) continue;
        RunClipEvent(*inst, event, keyCode);
        // Handler functions run at once, whereas the onClipEvent scripts wait in the queue until
        // every clip has been visited.
        if (handler) CallHandler(*inst, handler);
    }
    RunQueue();
}

void Player::NotifyListeners(Object* broadcaster, const char* method, std::vector<Value> args) {
    if (!broadcaster) return;
    auto it = broadcaster->properties.find("_listeners");
    if (it == broadcaster->properties.end() || !it->second.IsObject()) return;
    // The copy also means that a listener added during the round hears only the next message,
    // while one removed by another listener in the meantime is still called this time.
    std::vector<Value> listeners = it->second.object->elements;  // a listener may remove itself
    for (const Value& listener : listeners) {
        BeginScript();
        CallMember(listener, method, args, 0);
        BeginScript();
    }
}

void Player::RunIntervals() {
    // Each timer runs at most a few times a tick, however short its period.
    for (int round = 0; round < 4; ++round) {
        // The ids of the due timers are noted before any of them runs. A callback may start or
        // clear timers, which moves the entries of the list, so each is found again by its id and
        // skipped if an earlier callback has cleared it.
        std::vector<int> due;
        for (const Interval& i : intervals)
            if (i.due <= clockMs) due.push_back(i.id);
        if (due.empty()) return;
        for (int id : due) {
            auto it = std::find_if(intervals.begin(), intervals.end(), [&](const Interval& i) { return i.id == id; });
            if (it == intervals.end()) continue;
            // The timer is copied and its next due time set before the call, since the callback
            // may change the list and leave the iterator invalid. For the same reason a run-once
            // timer is erased before it runs, not after.
            Interval copy = *it;
            const bool once = !copy.method.empty() && copy.method[0] == '\x01';
            if (once) {
                intervals.erase(it);
                copy.method.erase(0, 1);
            } else {
                // The period is added to the due time and not to the clock, so delays do not add
                // up. With a period of 10 and the clock 40 ahead, the timer runs in all four
                // rounds, for 10, 20, 30 and 40.
                it->due += it->period;
            }
            BeginScript();
            if (copy.method.empty()) {
                CallValue(copy.function, Value::Undefined(), copy.args, 0);
            } else {
                CallMember(copy.self, copy.method, copy.args, 0);
            }
            BeginScript();
        }
    }
    // Far behind (a long pause): catch up once rather than all at once.
    for (Interval& i : intervals) i.due = std::max(i.due, clockMs);
}

}  // namespace vorlane::swf
