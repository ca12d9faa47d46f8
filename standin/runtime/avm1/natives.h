// How the action machine calls its built-in functions, and what the built-in
// libraries share. Each library is a file of its own (lib_*.cpp) with a
// class nested in Avm1Machine::Libraries: its functions, the tables that name them
// on its objects, and what makes those objects. A native is known by its
// function alone: nothing numbers it, so no two can be confused.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "runtime/avm1/machine.h"

namespace vorlane::swf {

// One call of a native: its receiver and arguments, read through the machine's conversions.
struct NativeCall {
    Avm1Machine& player;
    const Value& self;  // null when new calls a constructor
    std::vector<Value>& args;
    int depth;    // of this call, for the calls the native makes in turn
    int version;  // the stage.movie's format

    const Value& Arg(std::size_t i) const {
        static const Value missing;
        return i < args.size() ? args[i] : missing;
    }
    double Number(std::size_t i) const { return player.Primitive(Arg(i)).ToNumber(version); }
    std::string Text(std::size_t i) const { return player.Text(Arg(i)); }
    Object* SelfObject() const { return self.IsObject() ? self.object : nullptr; }
    // The receiver when it is an object of that kind, else null.
    Object* SelfOf(Object::Kind kind) const { return self.IsObject() && self.object->kind == kind ? self.object : nullptr; }
};

// Never defined: a table that calls one does not compile, and the name says why.
void TwoMembersOfATableShareAName();
void AMethodOfATableHasNoFunction();

// A built-in object's table, checked as it compiles: the lookup takes the first
// member of a name (in any case), so a second of that name could never be reached.
template <std::size_t N>
consteval std::array<BuiltIn, N> Members(const BuiltIn (&members)[N]) {
    auto same = [](const char* a, const char* b) {
        for (; *a && *b; ++a, ++b)
            if (kAsciiFold.lower[static_cast<unsigned char>(*a)] != kAsciiFold.lower[static_cast<unsigned char>(*b)])
                return false;
        return *a == *b;
    };
    for (std::size_t i = 0; i < N; ++i) {
        if (!members[i].native && !members[i].make && members[i].type == Value::kUndefined) AMethodOfATableHasNoFunction();
        for (std::size_t j = 0; j < i; ++j)
            if (same(members[j].name, members[i].name)) TwoMembersOfATableShareAName();
    }
    return std::to_array(members);
}

struct Avm1Machine::Libraries {
    struct GlobalLibrary;           // lib_global.cpp
    struct ObjectLibrary;           // lib_object.cpp: Object, Function
    struct NumberLibrary;           // lib_number.cpp: Number, Boolean
    struct StringLibrary;           // lib_string.cpp
    struct ArrayLibrary;            // lib_array.cpp
    struct MathLibrary;             // lib_math.cpp
    struct DateLibrary;             // lib_date.cpp
    struct MovieClipLibrary;        // lib_movieclip.cpp: its methods and the drawing ones
    struct TextFieldLibrary;        // lib_textfield.cpp: TextField, TextFormat
    struct KeyMouseStageLibrary;    // lib_key_mouse_stage.cpp
    struct ColorLibrary;            // lib_color.cpp
    struct SoundLibrary;            // lib_sound.cpp
    struct LoadVarsLibrary;         // lib_loadvars.cpp
    struct XmlLibrary;              // lib_xml.cpp: XML, XMLNode
    struct SharedObjectLibrary;     // lib_sharedobject.cpp
    struct MovieClipLoaderLibrary;  // lib_movieclip_loader.cpp
    struct SystemLibrary;           // lib_system.cpp: System, ContextMenu, ExternalInterface, AsBroadcaster
    struct ErrorLibrary;            // lib_error.cpp
    struct BitmapDataLibrary;       // lib_bitmapdata.cpp: flash.display.BitmapData, MovieClip.attachBitmap
    struct GeomLibrary;             // lib_geom.cpp: flash.geom's Rectangle, Point, ColorTransform
    struct FiltersLibrary;          // lib_filters.cpp: flash.filters
    struct VideoLibrary;            // lib_video.cpp: NetConnection, NetStream

    // Made with the globals (InitGlobals): the classes of the values and clips the machine makes itself, their
    // prototypes already made, and the global object's members.
    static void OpenObject(Avm1Machine& p);  // Object, Function
    static void OpenArray(Avm1Machine& p);
    static void OpenString(Avm1Machine& p);
    static void OpenNumber(Avm1Machine& p);  // Number, Boolean
    static void OpenMovieClip(Avm1Machine& p);
    static void OpenTextField(Avm1Machine& p);  // TextField, TextFormat
    static void OpenGlobal(Avm1Machine& p);

    // What most movies never name, made when a script first looks it up (the global object's BuiltIn::Made
    // members); null when the heap is full.
    static Object* MakeMath(Avm1Machine& p);
    static Object* MakeKey(Avm1Machine& p);
    static Object* MakeMouse(Avm1Machine& p);
    static Object* MakeSelection(Avm1Machine& p);
    static Object* MakeStage(Avm1Machine& p);
    static Object* MakeDate(Avm1Machine& p);
    static Object* MakeColor(Avm1Machine& p);
    static Object* MakeSound(Avm1Machine& p);
    static Object* MakeLoadVars(Avm1Machine& p);
    static Object* MakeXml(Avm1Machine& p);
    static Object* MakeXmlNode(Avm1Machine& p);
    static Object* MakeSharedObject(Avm1Machine& p);
    static Object* MakeMovieClipLoader(Avm1Machine& p);
    static Object* MakeSystem(Avm1Machine& p);
    static Object* MakeFlash(Avm1Machine& p);
    static Object* MakeContextMenu(Avm1Machine& p);
    static Object* MakeContextMenuItem(Avm1Machine& p);
    static Object* MakeAsBroadcaster(Avm1Machine& p);
    static Object* MakeError(Avm1Machine& p);
    static Object* MakeNetConnection(Avm1Machine& p);
    static Object* MakeNetStream(Avm1Machine& p);
    static Object* MakeVideo(Avm1Machine& p);
    // The prototype of a video instance's object (Video's); null when the heap is full.
    static Object* VideoPrototype(Avm1Machine& p);
    // XML, XMLNode and SharedObject are made together, whichever a script names first.
    static void OpenXml(Avm1Machine& p);
    static void OpenSharedObject(Avm1Machine& p);  // its prototype made already
    static void FlushSharedObjects(Avm1Machine& p);  // writes each one opened to the host's storage
    static Object* MakeLocalConnection(Avm1Machine& p);
    static void DeliverLocalCalls(Avm1Machine& p);  // lib_localconnection.cpp: the calls sent this frame
    struct LocalConnectionLibrary;
    // lib_player_services.cpp: what finds no device, printer, socket or screen reader.
    struct PlayerServicesLibrary;
    static Object* MakeAccessibility(Avm1Machine& p);
    static Object* MakeCamera(Avm1Machine& p);
    static Object* MakeMicrophone(Avm1Machine& p);
    static Object* MakePrintJob(Avm1Machine& p);
    static Object* MakeXmlSocket(Avm1Machine& p);
    static Object* MakeButton(Avm1Machine& p);
    static Object* MakeIme(Avm1Machine& p);

    // flash.display, flash.geom and flash.filters, onto the flash package.
    static void OpenFlashPackages(Avm1Machine& p, Object* flashPackage);
    static void OpenGeom(Avm1Machine& p, Object* package);
    static void OpenFilters(Avm1Machine& p, Object* package);
    static Value AttachBitmap(Avm1Machine& p, Instance& clip, NativeCall& call);
    // A Rectangle (x, y, width, height) and a Point; null when the heap is full.
    static Object* NewRectangle(Avm1Machine& p, double x, double y, double width, double height);
    static Object* NewPoint(Avm1Machine& p, double x, double y);
    // Whether a native is the toString of a flash.geom class, which gives its object's text (a Rectangle's
    // "(x=0, y=0, w=10, h=10)").
    static bool GivesGeomText(NativeFunction native);
    // A filter object's filter; false for anything that is not one.
    static bool FilterOf(Avm1Machine& p, const Value& v, int version, Filter& out);

    // Natives that more than one library's tables hold.
    static Value PrimitiveValueOf(Avm1Machine& p, NativeCall& call);  // String, Number, Boolean, Date: what they wrap
    static Value AddListener(Avm1Machine& p, NativeCall& call);       // Key, Mouse, Stage, MovieClipLoader
    static Value RemoveListener(Avm1Machine& p, NativeCall& call);
    static Value BroadcastMessage(Avm1Machine& p, NativeCall& call);
    // LoadVars' and XML's load: the file the first argument names, read through the host and cut to the
    // variable-file size, handed to the receiver's onData (undefined when it cannot be read).
    static Value ReadToOnData(Avm1Machine& p, NativeCall& call);

    // A clip method, on the clip its receiver stands for; undefined for any other receiver.
    using ClipNative = Value (*)(Avm1Machine&, Instance&, NativeCall&);
    template <ClipNative method>
    static Value OnClip(Avm1Machine& p, NativeCall& call) {
        Instance* clip = p.ClipOf(call.self);
        return clip ? method(p, *clip, call) : Value::Undefined();
    }
    // The clip methods text fields have too, and the interpreter's CloneSprite and RemoveSprite.
    static Value DuplicateMovieClip(Avm1Machine& p, Instance& clip, NativeCall& call);
    static Value RemoveMovieClip(Avm1Machine& p, Instance& clip, NativeCall& call);
    static Value GetDepth(Avm1Machine& p, Instance& clip, NativeCall& call);
    static Value StartDrag(Avm1Machine& p, Instance& clip, NativeCall& call);  // (lockCenter[, left, top, right, bottom])

    // The makers' parts (globals_and_events.cpp); null when the heap is full.
    static Object* Plain(Avm1Machine& p, std::span<const BuiltIn> members);
    // A class: its constructor and its prototype (with these members), linked both ways.
    static Object* Class(Avm1Machine& p, NativeFunction constructor, Object*& proto, std::span<const BuiltIn> protoMembers);
    // The constructor of a prototype made already, named on the global object.
    static Object* Constructor(Avm1Machine& p, NativeFunction constructor, const char* name, Object* proto);
    // The object the global object holds under that name (not one of its built-in members); null for none.
    static Object* GlobalObject(Avm1Machine& p, const char* name);
};

// The interpreter's CloneSprite, RemoveSprite and StartDrag are these clip methods.
inline constexpr Avm1Machine::Libraries::ClipNative kNativeClipDuplicate = Avm1Machine::Libraries::DuplicateMovieClip;
inline constexpr Avm1Machine::Libraries::ClipNative kNativeClipRemove = Avm1Machine::Libraries::RemoveMovieClip;
inline constexpr Avm1Machine::Libraries::ClipNative kNativeClipStartDrag = Avm1Machine::Libraries::StartDrag;

// Text as the units the string methods count (UTF-16 from format 6, bytes before it), and back.
std::u16string UnitsOf(const std::string& text, int version);
std::string TextOf(const std::u16string& units, int version);
std::size_t UnitCount(const std::string& text, int version);  // UnitsOf(text).size(), quickly for ASCII

// For escape and LoadVars: ASCII letters and digits as they are, every other byte as %XX.
std::string UrlEncode(const std::string& in);

}  // namespace vorlane::swf
