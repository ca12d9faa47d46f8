// LocalConnection between the connections of this player: connect(name) takes
// a channel no other connection holds, send(name, method, ...) queues a call
// that reaches the channel's connection when the frame ends, after the
// sender's onStatus hears whether anyone was there ("status") or not ("error").
// Channels are "localhost:name" unless the name begins with an underscore.
#include <algorithm>
#include <cctype>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

namespace {
// Connections share a registry kept in two hidden objects on their common prototype: a map from
// channel key to connection, and a list of waiting calls. Connect and Close edit the map; Send
// packs the sender, key, method name, a held flag and the arguments into one array and appends it
// to the list. DeliverLocalCalls empties the list, looks each key up again, tells the sender the
// outcome and calls the method on the receiver. Send and DeliverLocalCalls must agree on the order
// of the array's first four elements.
constexpr std::size_t kMaxQueued = 1024;  // calls waiting for the frame's end
}

struct Avm1Machine::Libraries::LocalConnectionLibrary {
    // A hidden object on the prototype: the channels (name to connection) or the queue of calls.
    static Object* Hidden(Avm1Machine& p, const char* name, bool array) {
        Object* proto = p.localConnectionProto;
        if (!proto) return nullptr;
        auto it = proto->properties.find(name);
        if (it != proto->properties.end() && it->second.IsObject()) return it->second.object;
        // Made on first use. A failed allocation returns null before the slot is touched, so no
        // empty entry stays behind and a later call can try again.
        Object* made = array ? p.NewArray() : p.NewObject(Object::kPlain, nullptr);
        if (!made) return nullptr;
        auto& slot = proto->properties[name];
        slot = Value::Of(made);
        slot.flags = kDontEnum | kDontDelete;
        return made;
    }

    static std::string Lower(std::string s) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
        // above 127 are where char is signed.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }

    static Value Connect(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self || call.Arg(0).type != Value::kString) return Value::Bool(false);
        const std::string name = call.Arg(0).text;
        if (name.empty() || name.find(':') != std::string::npos) return Value::Bool(false);
        Object* channels = Hidden(p, "__channels", false);
        if (!channels) return Value::Bool(false);
        // The map is keyed by channel, so finding what this connection holds takes a walk over the
        // values. One channel per connection is what lets Close stop at its first match.
        for (const auto& [key, held] : channels->properties)
            if (held.IsObject() && held.object == self) return Value::Bool(false);  // connected already
        // Keys are lower-cased so that names match in any case: "Chat" becomes "localhost:chat"
        // and "_Chat" becomes "_chat".
        const std::string key = Lower(name[0] == '_' ? name : "localhost:" + name);
        if (channels->properties.count(key)) return Value::Bool(false);
        channels->properties[key] = call.self;
        return Value::Bool(true);
    }

    static Value Close(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (Object* channels = self ? Hidden(p, "__channels", false) : nullptr)
            for (auto it = channels->properties.begin(); it != channels->properties.end(); ++it)
                if (it->second.IsObject() && it->second.object == self) {
                    // Erasing invalidates the iterator, so the loop has to end here. Calls already
                    // queued for the channel stay queued and are settled by who holds it at
                    // delivery.
                    channels->properties.erase(it);
                    break;
                }
        return Value::Undefined();
    }

    // True means the call was queued, not that anyone will receive it; the sender learns that from
    // onStatus.
    static Value Send(Avm1Machine& p, NativeCall& call) {
        Object* self = call.SelfObject();
        if (!self || call.Arg(0).type != Value::kString || call.Arg(1).type != Value::kString) return Value::Bool(false);
        const std::string name = call.Arg(0).text, method = call.Arg(1).text;
        if (name.empty() || method.empty()) return Value::Bool(false);
        for (const char* reserved : {"send", "connect", "close", "allowDomain", "allowInsecureDomain", "domain"})
            if (EqualsNoCase(method, reserved)) return Value::Bool(false);
        Object* queue = Hidden(p, "__queue", true);
        if (!queue || queue->elements.size() >= kMaxQueued) return Value::Bool(false);
        // A name with a colon is taken as a whole key, so "Chat" and "localhost:Chat" both reach
        // the channel Connect stored as "localhost:chat".
        const std::string key = Lower(name.find(':') != std::string::npos || name[0] == '_' ? name : "localhost:" + name);
        // A call reaches a channel held both now and when the frame ends (by whichever connection holds it then).
        Object* channels = Hidden(p, "__channels", false);
        const bool held = channels && channels->properties.count(key);
        Object* message = p.NewArray({call.self, Value::String(key), Value::String(method), Value::Bool(held)});
        if (!message) return Value::Bool(false);
        for (std::size_t i = 2; i < call.args.size(); ++i) message->elements.push_back(call.args[i]);
        queue->elements.push_back(Value::Of(message));
        return Value::Bool(true);
    }

    static Value Domain(Avm1Machine& p, NativeCall& call) { return Value::String("localhost"); }

    static Value Construct(Avm1Machine& p, NativeCall& call) {
        return Value::Of(p.NewObject(Object::kPlain, p.localConnectionProto));
    }

    static constexpr auto kPrototype = Members({
        {"connect", Connect},
        {"send", Send},
        {"close", Close},
        {"domain", Domain},
    });
};

Object* Avm1Machine::Libraries::MakeLocalConnection(Avm1Machine& p) {
    return Class(p, LocalConnectionLibrary::Construct, p.localConnectionProto, LocalConnectionLibrary::kPrototype);
}

// The calls sent this frame reach their channels.
void Avm1Machine::Libraries::DeliverLocalCalls(Avm1Machine& p) {
    if (!p.global) return;
    Object* proto = p.localConnectionProto;
    // Tested before Hidden is called, since Hidden would create the queue for a movie that has
    // sent nothing.
    if (!proto || !proto->properties.count("__queue")) return;
    Object* queue = LocalConnectionLibrary::Hidden(p, "__queue", true);
    Object* channels = LocalConnectionLibrary::Hidden(p, "__channels", false);
    if (!queue || !channels || queue->elements.empty()) return;
    std::vector<Value> messages;
    // The swap leaves an empty queue behind, so calls that the handlers below send wait for the
    // next delivery and do not disturb this loop.
    messages.swap(queue->elements);
    for (const Value& message : messages) {
        if (!message.IsObject() || message.object->elements.size() < 4) continue;
        const std::vector<Value> parts = message.object->elements;
        auto it = channels->properties.find(parts[1].text);
        // The receiver is copied out before onStatus runs, because that handler may close the
        // channel and erase the map entry.
        const Value receiver = parts[3].boolean && it != channels->properties.end() ? Value(it->second) : Value::Undefined();
        Object* status = p.NewObject(Object::kPlain, p.objectProto);
        if (status) status->properties["level"] = Value::String(receiver.IsObject() ? "status" : "error");
        std::vector<Value> heard{Value::Of(status)};
        p.BeginScript();
        p.CallMember(parts[0], "onStatus", heard, 0);
        p.BeginScript();
        if (!receiver.IsObject()) continue;
        // The first four elements are the header: send("chat", "say", "hi") gives five parts, and
        // the method gets just "hi".
        std::vector<Value> args(parts.begin() + 4, parts.end());
        p.CallMember(receiver, parts[2].text, args, 0);
        p.BeginScript();
    }
}

}  // namespace vorlane::swf
