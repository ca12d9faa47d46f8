// Math: the functions of one number and of two, min and max, random (a
// generator of the player's own, so a movie's numbers do not hang on the
// host's), and the constants.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// Gives scripts their number functions by wrapping the C++ ones as natives. OfOne turns a plain
// double function into a native at compile time, and the functions of two or more numbers read
// their arguments themselves. The member table at the end ties script names to these natives and
// to the constants. The generator's state, kept in the machine, is the one thing that lasts
// between calls.
struct Avm1Machine::Libraries::MathLibrary {
    template <double (*function)(double)>
    static Value OfOne(Avm1Machine& p, NativeCall& call) {
        return Value::Number(function(call.Number(0)));
    }
    // The standard functions have overloads: these name the one for doubles.
    static double Abs(double x) { return std::fabs(x); }
    static double Ceil(double x) { return std::ceil(x); }
    static double Floor(double x) { return std::floor(x); }
    static double Sqrt(double x) { return std::sqrt(x); }
    static double Sin(double x) { return std::sin(x); }
    static double Cos(double x) { return std::cos(x); }
    static double Tan(double x) { return std::tan(x); }
    static double Asin(double x) { return std::asin(x); }
    static double Acos(double x) { return std::acos(x); }
    static double Atan(double x) { return std::atan(x); }
    static double Exp(double x) { return std::exp(x); }
    static double Log(double x) { return std::log(x); }

    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round
    // would give -3.
    static Value Round(Avm1Machine& p, NativeCall& call) { return Value::Number(std::floor(call.Number(0) + 0.5)); }
    static Value Atan2(Avm1Machine& p, NativeCall& call) { return Value::Number(std::atan2(call.Number(0), call.Number(1))); }
    static Value Pow(Avm1Machine& p, NativeCall& call) { return Value::Number(std::pow(call.Number(0), call.Number(1))); }

    // min and max of any count: NaN when any is NaN; of none, the infinity on the far side.
    static Value Extreme(NativeCall& call, bool least) {
        if (call.args.empty()) return Value::Number(least ? INFINITY : -INFINITY);
        double best = call.Number(0);
        for (std::size_t i = 1; i < call.args.size(); ++i) {
            double v = call.Number(i);
            // NaN is tested by hand because std::min and std::max compare with it as false, so the
            // result would hang on the order of the arguments. Arguments after the first NaN are
            // not read.
            if (std::isnan(v) || std::isnan(best)) return Value::Number(std::nan(""));
            best = least ? std::min(best, v) : std::max(best, v);
        }
        return Value::Number(best);
    }
    static Value Min(Avm1Machine& p, NativeCall& call) { return Extreme(call, true); }
    static Value Max(Avm1Machine& p, NativeCall& call) { return Extreme(call, false); }

    static Value Random(Avm1Machine& p, NativeCall& call) {
        // One linear congruential step per call, so equal starting states give equal sequences.
        p.randomState = p.randomState * 1103515245u + 12345u;
        // The lowest 8 bits are dropped, as they repeat soonest in such a generator. The next 24
        // are divided by 2 to the 24th, so the result is at least 0 and below 1: a state of 12345
        // gives 48 / 16777216.
        return Value::Number(((p.randomState >> 8) & 0xFFFFFF) / 16777216.0);
    }

    static constexpr auto kMembers = Members({
        {"abs", OfOne<Abs>},
        {"ceil", OfOne<Ceil>},
        {"floor", OfOne<Floor>},
        {"round", Round},
        {"sqrt", OfOne<Sqrt>},
        {"sin", OfOne<Sin>},
        {"cos", OfOne<Cos>},
        {"tan", OfOne<Tan>},
        {"asin", OfOne<Asin>},
        {"acos", OfOne<Acos>},
        {"atan", OfOne<Atan>},
        {"atan2", Atan2},
        {"exp", OfOne<Exp>},
        {"log", OfOne<Log>},
        {"pow", Pow},
        {"min", Min},
        {"max", Max},
        {"random", Random},
        BuiltIn::Number("PI", std::numbers::pi),
        BuiltIn::Number("E", std::numbers::e),
        BuiltIn::Number("LN2", std::numbers::ln2),
        BuiltIn::Number("LN10", std::numbers::ln10),
        BuiltIn::Number("LOG2E", std::numbers::log2e),
        BuiltIn::Number("LOG10E", std::numbers::log10e),
        BuiltIn::Number("SQRT2", std::numbers::sqrt2),
        BuiltIn::Number("SQRT1_2", std::numbers::sqrt2 / 2),
    });
};

// Math is made as a plain object holding the table, with no constructor or prototype of its own.
Object* Avm1Machine::Libraries::MakeMath(Avm1Machine& p) { return Plain(p, MathLibrary::kMembers); }

}  // namespace vorlane::swf
