// A script calling built-in functions in a loop: an onEnterFrame handler that,
// each tick, runs 200 rounds of String, Array and Math methods (eleven calls a
// round) and then joins, sorts and slices the array it filled. What it
// measures is the machine's way from a method call to the built-in's body.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/player.h"
#include "support/swf_writer.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;

namespace {

constexpr int kRounds = 200;
constexpr int kCallsPerRound = 11;
constexpr int kCallsAfterRounds = 4;

using V = vt::Value;
using A = vt::Actions;

// Registers of the handler: 1 the text, 2 the array, 3 the counter.
A Store(int reg) { return A().Raw(0x87, {static_cast<std::uint8_t>(reg)}); }

// receiver.method(args...), its result left on the stack; args pushed last first.
A CallOn(const A& receiver, const std::string& method, std::initializer_list<V> argsLastFirst, int count) {
    A a;
    if (count) a.Push(argsLastFirst);
    a.Push(V::Int(count)).Append(receiver).Push(V::Str(method)).CallMethod();
    return a;
}

vt::Bytes BuiltInLoop() {
    const V text = V::Register(1), array = V::Register(2), i = V::Register(3);
    A round;
    // a.push(s.charAt(i % 43))
    round.Push(i).Push(V::Int(43)).Op(0x3F).Push(V::Int(1)).Push(text).Push(V::Str("charAt")).CallMethod()
        .Push(V::Int(1)).Push(array).Push(V::Str("push")).CallMethod().Pop();
    round.Append(CallOn(A().Push(text), "indexOf", {V::Str("lazy")}, 1)).Pop();
    round.Append(CallOn(A().Push(text), "substr", {V::Int(5), V::Int(4)}, 2)).Pop();
    round.Append(CallOn(A().Push(text), "toUpperCase", {}, 0)).Pop();
    round.Append(CallOn(A().Push(text), "charCodeAt", {V::Int(7)}, 1)).Pop();
    // Math.floor(Math.sqrt(i))
    round.Push(i).Push(V::Int(1)).Get("Math").Push(V::Str("sqrt")).CallMethod()
        .Push(V::Int(1)).Get("Math").Push(V::Str("floor")).CallMethod().Pop();
    round.Append(CallOn(A().Get("Math"), "max", {V::Int(3), i}, 2)).Pop();
    round.Append(CallOn(A().Get("Math"), "abs", {V::Int(-7)}, 1)).Pop();
    round.Append(CallOn(A().Push(array), "slice", {V::Int(-1)}, 1)).Pop();

    A body;
    body.Push(V::Str("The quick brown fox jumps over the lazy dog")).Append(Store(1)).Pop();
    body.Push({V::Int(0), V::Str("Array")}).NewObject().Append(Store(2)).Pop();
    body.Push(V::Int(0)).Append(Store(3)).Pop();
    body.Label("loop").Push(i).Push(V::Int(kRounds)).Less2().Not().If("done");
    body.Append(round);
    body.Push(i).Op(0x50).Append(Store(3)).Pop().Jump("loop");
    body.Label("done");
    body.Append(CallOn(A().Push(array), "sort", {}, 0)).Pop();
    body.Append(CallOn(A().Push(array), "reverse", {}, 0)).Pop();
    body.Append(CallOn(A().Push(array), "slice", {V::Int(5), V::Int(1)}, 2)).Pop();
    // trace(a.join("").length): the host checks the rounds all ran.
    body.Append(CallOn(A().Push(array), "join", {V::Str("")}, 1)).Push(V::Str("length")).GetMember().Op(0x26);

    vt::Movie m(100, 100);
    m.Do(A().DefineFunction2("onEnterFrame", 4, 0x0002 | 0x0008 | 0x0020, {}, body).Stop());
    m.ShowFrame();
    return m.Build(true);
}

class CountingHost : public Host {
public:
    void Trace(const std::string& text) override {
        last = text;
        ++traces;
    }
    std::string last;
    int traces = 0;
};

void BM_BuiltInCallsInALoop(benchmark::State& state) {
    CountingHost host;
    Player player(&host);
    if (!player.Load(BuiltInLoop())) {
        state.SkipWithError("movie did not load");
        return;
    }
    player.Tick();
    if (host.traces != 1 || host.last != std::to_string(kRounds)) {
        state.SkipWithError(("the handler did not finish its rounds: " + host.last).c_str());
        return;
    }
    for (auto _ : state) player.Tick();
    if (host.last != std::to_string(kRounds)) state.SkipWithError("a later tick did not finish its rounds");
    state.SetItemsProcessed(state.iterations() * (kRounds * kCallsPerRound + kCallsAfterRounds + 1));
}
BENCHMARK(BM_BuiltInCallsInALoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
