// The action interpreter on script-heavy frames: a loop of arithmetic over
// named variables, a loop of method calls and member reads and writes, and a
// loop over a function's registers. Each run is one tick of a movie whose
// frames run the loop (so the heap is swept between them, as it is in play).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "runtime/player.h"
#include "support/swf_writer.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using V = vt::Value;
using A = vt::Actions;

namespace {

constexpr int kArithmeticRounds = 2000, kCallRounds = 1000, kRegisterRounds = 4000;

A StoreRegister(std::uint8_t reg) { return A().Raw(0x87, {reg}); }

// i = 0; sum = 0; while (i < n) { sum = sum + i * 3 % 7 - 1; i++; }
A ArithmeticLoop(int rounds) {
    A a;
    a.Set("i", V::Int(0)).Set("sum", V::Int(0));
    a.Label("top").Get("i").Push(V::Int(rounds)).Less2().Not().If("done");
    a.Push(V::Str("sum")).Get("sum").Get("i").Push(V::Int(3)).Multiply().Push(V::Int(7)).Op(0x3F /* Modulo */).Add2();
    a.Push(V::Int(1)).Subtract().SetVariable();
    a.Push(V::Str("i")).Get("i").Op(0x50 /* Increment */).SetVariable();
    a.Jump("top").Label("done");
    return a;
}

// o = {total: 0, count: 0}; o.add = function (x) { this.total += x; return this.total; } (this in r1, x in r2)
A CallSetup() {
    A body;
    body.Push(V::Register(1)).Push(V::Str("total"));
    body.Push(V::Register(1)).Push(V::Str("total")).GetMember().Push(V::Register(2)).Add2().SetMember();
    body.Push(V::Register(1)).Push(V::Str("total")).GetMember().Return();
    A a;
    a.Push(V::Str("o")).Push({V::Str("total"), V::Int(0), V::Str("count"), V::Int(0), V::Int(2)}).Op(0x43 /* InitObject */);
    a.SetVariable();
    a.Get("o").Push(V::Str("add")).DefineFunction2("", 3, 0x0001, {{2, "x"}}, body).SetMember();
    return a;
}

// o.total = 0; o.count = 0; i = 0; while (i < n) { o.add(i); o.count = o.count + 1; Math.floor(i / 2); i++; }
A CallLoop(int rounds) {
    A a;
    a.Get("o").Push({V::Str("total"), V::Int(0)}).SetMember().Get("o").Push({V::Str("count"), V::Int(0)}).SetMember();
    a.Set("i", V::Int(0));
    a.Label("top").Get("i").Push(V::Int(rounds)).Less2().Not().If("done");
    a.Get("i").Push(V::Int(1)).Get("o").Push(V::Str("add")).CallMethod().Pop();
    a.Get("o").Push(V::Str("count")).Get("o").Push(V::Str("count")).GetMember().Push(V::Int(1)).Add2().SetMember();
    a.Get("i").Push(V::Int(2)).Divide().Push(V::Int(1)).Get("Math").Push(V::Str("floor")).CallMethod().Pop();
    a.Push(V::Str("i")).Get("i").Op(0x50 /* Increment */).SetVariable();
    a.Jump("top").Label("done");
    return a;
}

// function spin(n) { var sum = 0; for (var i = 0; i < n; i++) sum += i * 2; return sum; } (n r1, sum r2, i r3)
A RegisterSetup() {
    A body;
    body.Push(V::Int(0)).Append(StoreRegister(2)).Pop().Push(V::Int(0)).Append(StoreRegister(3)).Pop();
    body.Label("top").Push({V::Register(3), V::Register(1)}).Less2().Not().If("done");
    body.Push({V::Register(2), V::Register(3), V::Int(2)}).Multiply().Add2().Append(StoreRegister(2)).Pop();
    body.Push(V::Register(3)).Op(0x50 /* Increment */).Append(StoreRegister(3)).Pop();
    body.Jump("top").Label("done").Push(V::Register(2)).Return();
    return A().DefineFunction2("spin", 4, 0, {{1, "n"}}, body);
}

A RegisterRun(int rounds) {
    return A().Push({V::Str("result"), V::Int(rounds), V::Int(1), V::Str("spin")}).CallFunction().SetVariable();
}

// Two frames that play in a loop, each running the work (the first sets up before it); every
// tick runs one as a frame's script, with its own step budget. "done" is set last.
vt::Bytes LoopingMovie(const A& setup, const A& work) {
    A finished = A().Set("done", V::Str("yes"));
    vt::Movie m(100, 100);
    m.Do(A().Append(setup).Append(work).Append(finished)).ShowFrame();
    m.Do(A().Append(work).Append(finished)).ShowFrame();
    return m.Build();
}

// What the script must have left after each tick: a run that stopped early (a budget, a full heap) is an error.
void RunTicks(benchmark::State& state, const vt::Bytes& movie, const std::map<std::string, std::string>& expected) {
    Player player;
    if (!player.Load(movie)) {
        state.SkipWithError("movie did not load");
        return;
    }
    for (auto _ : state) {
        player.SetVariable("done", "no");
        player.Tick();
        for (const auto& [variable, value] : expected) {
            auto got = player.GetVariable(variable);
            if (got != value) {
                state.SkipWithError(("unexpected " + variable + ": " + got.value_or("none")).c_str());
                return;
            }
        }
    }
}

std::string ArithmeticSum() {
    long long sum = 0;
    for (int i = 0; i < kArithmeticRounds; ++i) sum += i * 3 % 7 - 1;
    return std::to_string(sum);
}

std::string CallTotal() {
    long long total = 0;
    for (int i = 0; i < kCallRounds; ++i) total += i;
    return std::to_string(total);
}

std::string RegisterSum() {
    long long sum = 0;
    for (int i = 0; i < kRegisterRounds; ++i) sum += i * 2;
    return std::to_string(sum);
}

void BM_ScriptArithmeticLoop(benchmark::State& state) {
    RunTicks(state, LoopingMovie(A(), ArithmeticLoop(kArithmeticRounds)),
             {{"done", "yes"}, {"sum", ArithmeticSum()}, {"i", std::to_string(kArithmeticRounds)}});
}
BENCHMARK(BM_ScriptArithmeticLoop)->Unit(benchmark::kMicrosecond);

void BM_ScriptMethodCallLoop(benchmark::State& state) {
    RunTicks(state, LoopingMovie(CallSetup(), CallLoop(kCallRounds)),
             {{"done", "yes"}, {"o.total", CallTotal()}, {"o.count", std::to_string(kCallRounds)}});
}
BENCHMARK(BM_ScriptMethodCallLoop)->Unit(benchmark::kMicrosecond);

void BM_ScriptRegisterLoop(benchmark::State& state) {
    RunTicks(state, LoopingMovie(RegisterSetup(), RegisterRun(kRegisterRounds)),
             {{"done", "yes"}, {"result", RegisterSum()}});
}
BENCHMARK(BM_ScriptRegisterLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
