// The keyboard for ActionScript 3: a key going down or up is a KeyboardEvent (keyDown, keyUp) to the
// object Stage.focus names when it is on the list, else to the stage; it bubbles up to the stage.
#include "runtime/avm2/player.h"

namespace vorlane::swf::avm2 {

namespace {

Object* KeyTarget(Machine& m) {
    PlayerState& p = *m.player;
    Object* focus = nullptr;
    RunGuarded(m, [&] {
        Value v = m.GetProperty(Value::Of(p.stage), m.PublicName("focus"));
        if (v.kind == Value::kObject && NodeOf(m, v.o) && OnStage(m, v.o)) focus = v.o;
    });
    return focus ? focus : p.stage;
}

// The stage names a key by its button key code or by the ASCII character it types; ActionScript 3
// gives the key's code and the character apart.
struct Key {
    int keyCode, charCode;
};
Key KeyOf(int code) {
    static const int kButtonKeys[][2] = {{1, 37}, {2, 39}, {3, 36}, {4, 35}, {5, 45}, {6, 46}, {8, 8}, {13, 13},
                                         {14, 38}, {15, 40}, {16, 33}, {17, 34}, {18, 9}, {19, 27}};
    for (auto [button, key] : kButtonKeys)
        if (code == button) return {key, key == 8 || key == 13 || key == 9 || key == 27 ? key : 0};
    if (code >= 'a' && code <= 'z') return {code - 32, code};
    return {code, code >= 32 && code < 127 ? code : 0};
}

void SendKey(Machine& m, const char* type, int code) {
    const Key key = KeyOf(code);
    PlayerState* p = m.player.get();
    Klass* k = m.FindClass("flash.events.KeyboardEvent");
    if (!p || !p->stage || !k) return;
    Object* target = KeyTarget(m);
    RunGuarded(m, [&] {
        Object* e = NewEvent(m, k, type, true);
        if (!e) return;
        auto& fields = m.player->events[e].fields;
        fields["keyCode"] = Value::Number(key.keyCode);
        fields["charCode"] = Value::Number(key.charCode);
        Dispatch(m, target, e);
    });
}

}  // namespace

bool Machine::KeyDown(int keyCode) {
    SendKey(*this, "keyDown", keyCode);
    return false;  // the stage's own key handling (buttons waiting for keys, Tab) goes on as before
}

void Machine::KeyUp(int keyCode) { SendKey(*this, "keyUp", keyCode); }

}  // namespace vorlane::swf::avm2
