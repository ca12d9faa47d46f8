// What a stand-alone player without devices, printers, sockets or a screen
// reader offers scripts: the classes are there as the reference has them,
// and they find nothing — Accessibility is inactive, Camera.get() and
// Microphone.get() give null with no names, a print job or a socket does not
// start, the input method is off. Button is the class of buttons' objects.
#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::PlayerServicesLibrary {
    static Value Nothing(Avm1Machine& p, NativeCall& call) { return Value::Undefined(); }
    static Value False(Avm1Machine& p, NativeCall& call) { return Value::Bool(false); }
    static Value Null(Avm1Machine& p, NativeCall& call) { return Value::Null(); }
    static Object* NoNames(Avm1Machine& p) { return p.NewArray(); }
    static Value Unknown(Avm1Machine& p, NativeCall& call) { return Value::String("UNKNOWN"); }

    // A class's constructor called with new makes a plain object of its prototype (Construct links it).
    static Value Construct(Avm1Machine& p, NativeCall& call) { return Value::Undefined(); }

    static constexpr auto kAccessibility = Members({
        {"isActive", False},
        {"sendEvent", Nothing},
        {"updateProperties", Nothing},
    });
    static constexpr auto kDeviceStatics = Members({{"get", Null}, BuiltIn::Made("names", NoNames)});
    static constexpr auto kPrintJob = Members({
        {"start", False},
        {"addPage", False},
        {"send", Nothing},
    });
    static constexpr auto kXmlSocket = Members({
        {"connect", False},
        {"send", Nothing},
        {"close", Nothing},
    });
    static constexpr auto kIme = Members({
        {"getEnabled", False},
        {"setEnabled", False},
        {"getConversionMode", Unknown},
        {"setConversionMode", False},
        {"setCompositionString", False},
        {"doConversion", False},
        BuiltIn::String("ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL"),
        BuiltIn::String("ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF"),
        BuiltIn::String("CHINESE", "CHINESE"),
        BuiltIn::String("JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA"),
        BuiltIn::String("JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL"),
        BuiltIn::String("JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF"),
        BuiltIn::String("KOREAN", "KOREAN"),
        BuiltIn::String("UNKNOWN", "UNKNOWN"),
    });

    static Object* ClassWith(Avm1Machine& p, std::span<const BuiltIn> protoMembers, std::span<const BuiltIn> statics = {}) {
        Object* prototype = nullptr;  // found through the class
        Object* c = Class(p, Construct, prototype, protoMembers);
        if (c) c->builtIns = statics;
        return c;
    }
};

Object* Avm1Machine::Libraries::MakeAccessibility(Avm1Machine& p) { return Plain(p, PlayerServicesLibrary::kAccessibility); }
Object* Avm1Machine::Libraries::MakeCamera(Avm1Machine& p) {
    return PlayerServicesLibrary::ClassWith(p, {}, PlayerServicesLibrary::kDeviceStatics);
}
Object* Avm1Machine::Libraries::MakeMicrophone(Avm1Machine& p) {
    return PlayerServicesLibrary::ClassWith(p, {}, PlayerServicesLibrary::kDeviceStatics);
}
Object* Avm1Machine::Libraries::MakePrintJob(Avm1Machine& p) { return PlayerServicesLibrary::ClassWith(p, PlayerServicesLibrary::kPrintJob); }
Object* Avm1Machine::Libraries::MakeXmlSocket(Avm1Machine& p) { return PlayerServicesLibrary::ClassWith(p, PlayerServicesLibrary::kXmlSocket); }
Object* Avm1Machine::Libraries::MakeButton(Avm1Machine& p) { return PlayerServicesLibrary::ClassWith(p, {}); }
Object* Avm1Machine::Libraries::MakeIme(Avm1Machine& p) { return Plain(p, PlayerServicesLibrary::kIme); }

}  // namespace vorlane::swf
