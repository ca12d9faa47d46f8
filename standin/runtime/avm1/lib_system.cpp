// What movies ask of a stand-alone player with no page around it: System
// (its security calls granted by doing nothing, and what the player is),
// flash.external.ExternalInterface (there, and not available), ContextMenu
// and ContextMenuItem; and AsBroadcaster with the listener methods that Key,
// Mouse, Stage and MovieClipLoader share.
#include <cstring>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

struct Avm1Machine::Libraries::SystemLibrary {
    // addListener and removeListener: a listener is on the list once, at its end when added again.
    static Value Listen(Avm1Machine& p, NativeCall& call, bool add) {
        Object* self = call.SelfObject();
        if (!self) return Value::Bool(false);
        Value list = self->properties["_listeners"];
        if (!list.IsObject() || list.object->kind != Object::kArray) return Value::Bool(false);
        auto& elements = list.object->elements;
        const Value listener = call.Arg(0);
        std::erase_if(elements, [&](const Value& v) { return v.IsObject() && listener.IsObject() && v.object == listener.object; });
        if (add && listener.IsObject() && elements.size() < p.stage.limits.maxArrayLength) elements.push_back(listener);
        return Value::Bool(true);
    }

    // What a stand-alone player grants, or has no part in, by doing nothing.
    static Value Nothing(Avm1Machine& p, NativeCall& call) { return Value::Undefined(); }
    static Value False(Avm1Machine& p, NativeCall& call) { return Value::Bool(false); }

    // new ContextMenu(onSelect) and new ContextMenuItem(caption, onSelect): objects of their class's prototype with
    // the members a script reads.
    static Value ConstructMenu(Avm1Machine& p, NativeCall& call, bool item) {
        Value proto = p.GetMember(p.global->properties[item ? "ContextMenuItem" : "ContextMenu"], "prototype");
        Object* o = p.NewObject(Object::kPlain, proto.IsObject() ? proto.object : p.objectProto);
        if (!o) return Value::Undefined();
        if (!item) {
            o->properties["customItems"] = Value::Of(p.NewArray());
            o->properties["onSelect"] = call.Arg(0);
        } else {
            o->properties["caption"] = Value::String(call.Text(0));
            o->properties["onSelect"] = call.Arg(1);
            o->properties["enabled"] = Value::Bool(true);
            o->properties["visible"] = Value::Bool(true);
        }
        return Value::Of(o);
    }
    static Value ConstructContextMenu(Avm1Machine& p, NativeCall& call) { return ConstructMenu(p, call, false); }
    static Value ConstructContextMenuItem(Avm1Machine& p, NativeCall& call) { return ConstructMenu(p, call, true); }

    static constexpr auto kSystemMembers = Members({
        {"showSettings", Nothing},
        {"setClipboard", Nothing},
        BuiltIn::Bool("useCodepage", false),
    });
    static constexpr auto kSecurityMembers = Members({
        {"allowDomain", Nothing},
        {"allowInsecureDomain", Nothing},
        {"loadPolicyFile", Nothing},
        BuiltIn::String("sandboxType", "localTrusted"),
    });
    static constexpr auto kCapabilitiesMembers = Members({
        BuiltIn::String("version", "WIN 8,0,0,0"),
        BuiltIn::String("os", "Windows"),
        BuiltIn::String("playerType", "StandAlone"),
        BuiltIn::String("manufacturer", "Vorlane"),
        BuiltIn::Bool("hasAudio", true),
        BuiltIn::Bool("hasMP3", true),
        BuiltIn::String("language", "en"),
        BuiltIn::Number("screenResolutionX", 1024),
        BuiltIn::Number("screenResolutionY", 768),
    });
    // ExternalInterface's text helpers: no argument, or empty text, gives null; anything else is read as text.
    static bool HelperText(NativeCall& call, std::string& text) {
        if (call.args.empty()) return false;
        text = call.Text(0);
        return !text.empty();
    }
    static Value EscapeXml(Avm1Machine& p, NativeCall& call) {
        std::string text, out;
        if (!HelperText(call, text)) return Value::Null();
        for (char c : text) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                default: out += c;
            }
        }
        return Value::String(out);
    }
    // The five entities _escapeXML writes, in lower case only, each read once from left to right.
    static Value UnescapeXml(Avm1Machine& p, NativeCall& call) {
        std::string text, out;
        if (!HelperText(call, text)) return Value::Null();
        static constexpr std::pair<const char*, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (std::size_t i = 0; i < text.size();) {
            bool replaced = false;
            if (text[i] == '&')
                for (const auto& [entity, c] : kEntities)
                    if (text.compare(i, std::strlen(entity), entity) == 0) {
                        out += c;
                        i += std::strlen(entity);
                        replaced = true;
                        break;
                    }
            if (!replaced) out += text[i++];
        }
        return Value::String(out);
    }
    // Double quotes get a backslash before them; backslashes stay as they are.
    static Value JsQuoteString(Avm1Machine& p, NativeCall& call) {
        std::string text, out;
        if (!HelperText(call, text)) return Value::Null();
        for (char c : text) {
            if (c == '"') out += '\\';
            out += c;
        }
        return Value::String(out);
    }
    static constexpr auto kExternalInterfaceMembers = Members({
        {"addCallback", False},
        {"call", Nothing},
        {"_escapeXML", EscapeXml},
        {"_unescapeXML", UnescapeXml},
        {"_jsQuoteString", JsQuoteString},
        BuiltIn::Bool("available", false),
    });
    static constexpr auto kContextMenuPrototype = Members({{"hideBuiltInItems", Nothing}});
    // AsBroadcaster.initialize(object): the object gets a list of listeners and the three methods that use it,
    // none of them enumerated.
    static Value Initialize(Avm1Machine& p, NativeCall& call) {
        Object* o = call.Arg(0).IsObject() ? call.args[0].object : nullptr;
        if (!o || o->kind == Object::kClip) return Value::Undefined();
        Object* list = p.NewArray();
        if (!list) return Value::Undefined();
        auto hidden = [&](const char* name, Value v) {
            o->properties[name] = v;
            o->properties[name].flags |= kDontEnum;
        };
        hidden("_listeners", Value::Of(list));
        const std::pair<const char*, NativeFunction> methods[] = {
            {"addListener", AddListener}, {"removeListener", RemoveListener}, {"broadcastMessage", BroadcastMessage}};
        for (auto& [name, native] : methods)
            if (Object* f = p.NewNative(native)) hidden(name, Value::Of(f));
        return Value::Undefined();
    }
    // AsBroadcaster itself, as a function, makes a plain object.
    static Value ConstructBroadcaster(Avm1Machine& p, NativeCall& call) { return Value::Of(p.NewObject(Object::kPlain, p.objectProto)); }

    static constexpr auto kBroadcasterMembers = Members({{"initialize", Initialize}});
};

Value Avm1Machine::Libraries::AddListener(Avm1Machine& p, NativeCall& call) { return SystemLibrary::Listen(p, call, true); }
Value Avm1Machine::Libraries::RemoveListener(Avm1Machine& p, NativeCall& call) { return SystemLibrary::Listen(p, call, false); }

Value Avm1Machine::Libraries::BroadcastMessage(Avm1Machine& p, NativeCall& call) {
    Object* self = call.SelfObject();
    if (!self) return Value::Undefined();
    std::vector<Value> rest(call.args.size() > 1 ? call.args.begin() + 1 : call.args.end(), call.args.end());
    p.NotifyListeners(self, call.Text(0).c_str(), rest);
    return Value::Undefined();
}

Object* Avm1Machine::Libraries::MakeSystem(Avm1Machine& p) {
    Object* system = Plain(p, SystemLibrary::kSystemMembers);
    Object* security = system ? Plain(p, SystemLibrary::kSecurityMembers) : nullptr;
    Object* capabilities = security ? Plain(p, SystemLibrary::kCapabilitiesMembers) : nullptr;
    if (!capabilities) return nullptr;
    system->properties["security"] = Value::Of(security);
    system->properties["capabilities"] = Value::Of(capabilities);
    if (Object* ime = MakeIme(p)) system->properties["IME"] = Value::Of(ime);
    return system;
}

// flash.external.ExternalInterface
Object* Avm1Machine::Libraries::MakeFlash(Avm1Machine& p) {
    Object* flashPackage = Plain(p, {});
    Object* externalPackage = flashPackage ? Plain(p, {}) : nullptr;
    Object* externalInterface = externalPackage ? Plain(p, SystemLibrary::kExternalInterfaceMembers) : nullptr;
    if (!externalInterface) return nullptr;
    flashPackage->properties["external"] = Value::Of(externalPackage);
    externalPackage->properties["ExternalInterface"] = Value::Of(externalInterface);
    OpenFlashPackages(p, flashPackage);
    return flashPackage;
}

Object* Avm1Machine::Libraries::MakeContextMenu(Avm1Machine& p) {
    Object* prototype = nullptr;  // not kept: a new menu finds it through its class
    return Class(p, SystemLibrary::ConstructContextMenu, prototype, SystemLibrary::kContextMenuPrototype);
}

Object* Avm1Machine::Libraries::MakeContextMenuItem(Avm1Machine& p) {
    Object* prototype = nullptr;
    return Class(p, SystemLibrary::ConstructContextMenuItem, prototype, {});
}

Object* Avm1Machine::Libraries::MakeAsBroadcaster(Avm1Machine& p) {
    Object* broadcaster = p.NewNative(SystemLibrary::ConstructBroadcaster);
    if (broadcaster) broadcaster->builtIns = SystemLibrary::kBroadcasterMembers;
    if (Object* prototype = broadcaster ? Plain(p, {}) : nullptr) broadcaster->properties["prototype"] = Value::Of(prototype);
    return broadcaster;
}

}  // namespace vorlane::swf
