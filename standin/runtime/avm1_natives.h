// How the action machine calls its built-in functions, and what the built-in
// libraries share. Each library is a file of its own (avm1_lib_*.cpp) with a
// class nested in Player::Libraries: its functions, the tables that name them
// on its objects, and what makes those objects. A native is known by its
// function alone: nothing numbers it, so no two can be confused.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "runtime/player_instance.h"

namespace vorlane::swf {

// One call of a native: its receiver and arguments, read through the machine's conversions.
struct NativeCall {
    Player& player;
    const Value& self;  // null when new calls a constructor
    std::vector<Value>& args;
    int depth;    // of this call, for the calls the native makes in turn
    int version;  // the movie's format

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

struct Player::Libraries {
    struct GlobalLibrary;           // avm1_lib_global.cpp
    struct ObjectLibrary;           // avm1_lib_object.cpp: Object, Function
    struct NumberLibrary;           // avm1_lib_number.cpp: Number, Boolean
    struct StringLibrary;           // avm1_lib_string.cpp
    struct ArrayLibrary;            // avm1_lib_array.cpp
    struct MathLibrary;             // avm1_lib_math.cpp
    struct DateLibrary;             // avm1_lib_date.cpp
    struct MovieClipLibrary;        // avm1_lib_movieclip.cpp: its methods and the drawing ones
    struct TextFieldLibrary;        // avm1_lib_textfield.cpp: TextField, TextFormat
    struct KeyMouseStageLibrary;    // avm1_lib_key_mouse_stage.cpp
    struct ColorLibrary;            // avm1_lib_color.cpp
    struct SoundLibrary;            // avm1_lib_sound.cpp
    struct LoadVarsLibrary;         // avm1_lib_loadvars.cpp
    struct XmlLibrary;              // avm1_lib_xml.cpp: XML, XMLNode
    struct SharedObjectLibrary;     // avm1_lib_sharedobject.cpp
    struct MovieClipLoaderLibrary;  // avm1_lib_movieclip_loader.cpp
    struct SystemLibrary;           // avm1_lib_system.cpp: System, ContextMenu, ExternalInterface, AsBroadcaster

    // Made with the globals (InitGlobals): the classes of the values and clips the machine makes itself, their
    // prototypes already made, and the global object's members.
    static void OpenObject(Player& p);  // Object, Function
    static void OpenArray(Player& p);
    static void OpenString(Player& p);
    static void OpenNumber(Player& p);  // Number, Boolean
    static void OpenMovieClip(Player& p);
    static void OpenTextField(Player& p);  // TextField, TextFormat
    static void OpenGlobal(Player& p);

    // What most movies never name, made when a script first looks it up (the global object's BuiltIn::Made
    // members); null when the heap is full.
    static Object* MakeMath(Player& p);
    static Object* MakeKey(Player& p);
    static Object* MakeMouse(Player& p);
    static Object* MakeStage(Player& p);
    static Object* MakeDate(Player& p);
    static Object* MakeColor(Player& p);
    static Object* MakeSound(Player& p);
    static Object* MakeLoadVars(Player& p);
    static Object* MakeXml(Player& p);
    static Object* MakeXmlNode(Player& p);
    static Object* MakeSharedObject(Player& p);
    static Object* MakeMovieClipLoader(Player& p);
    static Object* MakeSystem(Player& p);
    static Object* MakeFlash(Player& p);
    static Object* MakeContextMenu(Player& p);
    static Object* MakeContextMenuItem(Player& p);
    static Object* MakeAsBroadcaster(Player& p);
    // XML, XMLNode and SharedObject are made together, whichever a script names first.
    static void OpenXml(Player& p);
    static void OpenSharedObject(Player& p);  // its prototype made already

    // Natives that more than one library's tables hold.
    static Value PrimitiveValueOf(Player& p, NativeCall& call);  // String, Number, Boolean, Date: what they wrap
    static Value AddListener(Player& p, NativeCall& call);       // Key, Mouse, Stage, MovieClipLoader
    static Value RemoveListener(Player& p, NativeCall& call);
    static Value BroadcastMessage(Player& p, NativeCall& call);

    // A clip method, on the clip its receiver stands for; undefined for any other receiver.
    using ClipNative = Value (*)(Player&, Instance&, NativeCall&);
    template <ClipNative method>
    static Value OnClip(Player& p, NativeCall& call) {
        Instance* clip = p.ClipOf(call.self);
        return clip ? method(p, *clip, call) : Value::Undefined();
    }
    // The clip methods text fields have too, and the interpreter's CloneSprite and RemoveSprite.
    static Value DuplicateMovieClip(Player& p, Instance& clip, NativeCall& call);
    static Value RemoveMovieClip(Player& p, Instance& clip, NativeCall& call);
    static Value GetDepth(Player& p, Instance& clip, NativeCall& call);

    // The makers' parts (avm1_builtins.cpp); null when the heap is full.
    static Object* Plain(Player& p, std::span<const BuiltIn> members);
    // A class: its constructor and its prototype (with these members), linked both ways.
    static Object* Class(Player& p, NativeFunction constructor, Object*& proto, std::span<const BuiltIn> protoMembers);
    // The constructor of a prototype made already, named on the global object.
    static Object* Constructor(Player& p, NativeFunction constructor, const char* name, Object* proto);
    // The object the global object holds under that name (not one of its built-in members); null for none.
    static Object* GlobalObject(Player& p, const char* name);
};

// The interpreter's CloneSprite and RemoveSprite are these clip methods.
inline constexpr Player::Libraries::ClipNative kNativeClipDuplicate = Player::Libraries::DuplicateMovieClip;
inline constexpr Player::Libraries::ClipNative kNativeClipRemove = Player::Libraries::RemoveMovieClip;

// For escape and LoadVars: letters, digits and -_.@*/ as they are, every other byte as %XX.
std::string UrlEncode(const std::string& in);

}  // namespace vorlane::swf
