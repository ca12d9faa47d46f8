// Array: its constructor, its sort options, and the methods of its prototype,
// which act only on arrays. Every array stays within the length cap.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/avm1/natives.h"

namespace vorlane::swf {

// Implements ActionScript arrays as natives working directly on an object's vector of elements,
// where a slot may be a hole: present but never set. A script's call enters through the prototype
// table, passes the receiver check in OnArray, in some entries the hole-filling step, and then
// reaches the method. Index and Relative turn script numbers into bounds before iterators are
// formed from them. Both sorts share SortBy, which orders a copy and writes it back last.
// OpenArray attaches the two tables to the constructor and the prototype.
struct Avm1Machine::Libraries::ArrayLibrary {
    // new Array(n) makes n empty slots (up to the cap); new Array(a, b, ...) holds them.
    static Value Construct(Avm1Machine& p, NativeCall& call) {
        auto& args = call.args;
        // Only a lone number is a length: new Array("5") holds one string, and new Array() falls
        // through to an empty array.
        if (args.size() == 1 && args[0].type == Value::kNumber) {
            double n = args[0].number;
            // The bounds come before the cast because converting an out-of-range double to an
            // integer is undefined. NaN, infinities and negatives give 0, and 3.7 gives 3.
            std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min<double>(n, static_cast<double>(p.stage.limits.maxArrayLength))) : 0;
            return Value::Of(p.NewArray(std::vector<Value>(count, Value::Hole())));
        }
        return Value::Of(p.NewArray(args));
    }

    // A method of the prototype; undefined on anything but an array.
    using ArrayMethod = Value (*)(Avm1Machine&, Object&, NativeCall&);
    // The method is a template argument, so each instantiation is a plain function with the native
    // signature, which a constexpr table can hold.
    template <ArrayMethod method>
    static Value OnArray(Avm1Machine& p, NativeCall& call) {
        Object* array = call.SelfOf(Object::kArray);
        return array ? method(p, *array, call) : Value::Undefined();
    }

    // The methods that move elements about leave no hole behind: every slot is then set, if to undefined.
    template <ArrayMethod method>
    static Value Filling(Avm1Machine& p, Object& array, NativeCall& call) {
        // This runs before the method sees the array, so the slots stay filled even when the call
        // then changes nothing else.
        for (Value& v : array.elements)
            if (v.IsHole()) v = Value::Undefined();
        return method(p, array, call);
    }

    // An index argument: fallback when it is missing or undefined, 0 for NaN.
    static long long Index(NativeCall& call, std::size_t i, long long fallback) {
        if (i >= call.args.size() || call.args[i].type == Value::kUndefined) return fallback;
        double n = call.Number(i);
        if (std::isnan(n)) return 0;
        // Clamping first keeps the cast defined for infinities, and leaves Relative room to add a
        // size without overflow. Fractions drop toward zero: -1.5 becomes -1.
        return static_cast<long long>(std::clamp(n, -1e12, 1e12));
    }
    // An index from the end when negative, within the size the array had when the call began.
    static long long Relative(long long size, long long v) { return std::clamp<long long>(v < 0 ? v + size : v, 0, size); }

    static Value Push(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& e = array.elements;
        // Arguments past the cap are dropped without an error; the length returned counts what was
        // really stored.
        for (auto& a : call.args)
            if (e.size() < p.stage.limits.maxArrayLength) e.push_back(a);
        return Value::Number(static_cast<double>(e.size()));
    }

    static Value Pop(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& e = array.elements;
        if (e.empty()) return Value::Undefined();
        // Pop is not wrapped in Filling, so it must turn a hole into undefined itself. The value
        // is copied out before pop_back destroys it.
        Value v = e.back().IsHole() ? Value::Undefined() : e.back();
        e.pop_back();
        return v;
    }

    static Value Shift(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& e = array.elements;
        if (e.empty()) return Value::Undefined();
        Value v = e.front();
        // Erasing at the front moves every remaining element down one, so the cost grows with the
        // array's length.
        e.erase(e.begin());
        return v;
    }

    static Value Unshift(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& e = array.elements;
        auto& args = call.args;
        const std::size_t cap = p.stage.limits.maxArrayLength;
        // The inner min keeps the unsigned subtraction from wrapping. With a cap of 10, 8 elements
        // and 5 arguments, the first 2 arguments go in, in their given order.
        e.insert(e.begin(), args.begin(), args.begin() + static_cast<std::ptrdiff_t>(std::min(args.size(), cap - std::min(cap, e.size()))));
        return Value::Number(static_cast<double>(e.size()));
    }

    static Value Slice(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& e = array.elements;
        const long long size = static_cast<long long>(e.size());
        // With 5 elements, slice(-2) gives a = 3, b = 5, and slice(1, -1) gives a = 1, b = 4.
        // Holes in the range are copied as holes.
        long long a = Relative(size, Index(call, 0, 0)), b = Relative(size, Index(call, 1, size));
        std::vector<Value> out;
        // Bounds that cross leave the result empty; a reversed iterator range would be undefined
        // behaviour.
        if (a < b) out.assign(e.begin() + a, e.begin() + b);
        return Value::Of(p.NewArray(std::move(out)));
    }

    // splice(start, count, items...): the removed elements, as an array.
    static Value Splice(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& e = array.elements;
        auto& args = call.args;
        const long long size = static_cast<long long>(e.size());
        long long start = Relative(size, Index(call, 0, 0));
        // A missing count removes everything from start on: with 5 elements, splice(-2) has start
        // 3 and count 2.
        long long count = std::clamp<long long>(Index(call, 1, size - start), 0, size - start);
        std::vector<Value> removed(e.begin() + start, e.begin() + start + count);
        e.erase(e.begin() + start, e.begin() + start + count);
        if (args.size() > 2) {
            // Room is measured after the erase, so removed slots can be reused: a full array that
            // loses 2 elements can take 2 new ones.
            std::size_t room = p.stage.limits.maxArrayLength - std::min(p.stage.limits.maxArrayLength, e.size());
            std::size_t adding = std::min(args.size() - 2, room);
            e.insert(e.begin() + start, args.begin() + 2, args.begin() + 2 + static_cast<std::ptrdiff_t>(adding));
        }
        return Value::Of(p.NewArray(std::move(removed)));
    }

    static Value JoinWith(Avm1Machine& p, Object& array, const std::string& separator) {
        auto& e = array.elements;
        std::string out;
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (i) out += separator;
            out += p.Text(e[i]);  // an empty slot as undefined reads, by the stage.movie's version
            // Ends the loop once the text passes the limit, leaving out the later elements.
            if (out.size() > p.stage.limits.maxStringLength) break;
        }
        return Value::String(out);
    }

    static Value Join(Avm1Machine& p, Object& array, NativeCall& call) {
        auto& args = call.args;
        // An explicit undefined separator also means a comma; null does not, and is converted to
        // text.
        return JoinWith(p, array, !args.empty() && args[0].type != Value::kUndefined ? p.Text(args[0]) : ",");
    }

    static Value ToString(Avm1Machine& p, Object& array, NativeCall& call) { return JoinWith(p, array, ","); }

    static Value Reverse(Avm1Machine& p, Object& array, NativeCall& call) {
        std::reverse(array.elements.begin(), array.elements.end());
        return Value::Of(&array);
    }

    static Value Concat(Avm1Machine& p, Object& array, NativeCall& call) {
        // Working on a copy leaves the receiver unchanged and lets the array be passed as its own
        // argument.
        std::vector<Value> out = array.elements;
        for (auto& a : call.args) {
            // Arrays are spread one level only: [1].concat([2, [3]], 4) gives 1, 2, [3], 4.
            if (a.IsObject() && a.object->kind == Object::kArray) {
                out.insert(out.end(), a.object->elements.begin(), a.object->elements.end());
            } else {
                out.push_back(a);
            }
            if (out.size() > p.stage.limits.maxArrayLength) break;
        }
        return Value::Of(p.NewArray(std::move(out)));
    }

    // Carries an element's starting position through the sort, so that the index option can report
    // it afterwards.
    struct SortKey {
        Value value;
        std::size_t index;
    };

    // sort(compare, options), sort(options), sortOn(field, options): options as Array's constants.
    static Value SortBy(Avm1Machine& p, Object& array, NativeCall& call, bool onField) {
        auto& e = array.elements;
        auto& args = call.args;
        const int version = call.version;
        Value compare;
        int options = 0;
        std::string field;
        if (onField) {
            field = call.Text(0);
            options = static_cast<int>(Index(call, 1, 0));
        } else if (call.Arg(0).IsObject()) {
            // Any object here is taken as the comparison, without checking that it can be called;
            // the options then move to the second argument.
            compare = args[0];
            options = static_cast<int>(Index(call, 1, 0));
        } else {
            options = static_cast<int>(Index(call, 0, 0));
        }
        auto key = [&](const Value& v) { return onField ? p.GetMember(v, field) : v; };
        auto less = [&](const Value& a, const Value& b) {
            if (compare.IsObject()) {
                std::vector<Value> pair{a, b};
                // Only a negative answer means "before"; zero, positive and NaN do not. A
                // comparison function also overrides the numeric and case options.
                return p.Primitive(p.CallValue(compare, Value::Undefined(), pair, call.depth)).ToNumber(version) < 0;
            }
            Value x = key(a), y = key(b);
            // As text "10" sorts before "9"; as numbers 9 comes first. NaN is never less than
            // anything, so it ties with every value.
            if (options & 16) return p.Primitive(x).ToNumber(version) < p.Primitive(y).ToNumber(version);
            std::string sx = p.Text(x), sy = p.Text(y);
            if (options & 1) {
                // The cast to unsigned char is required, since tolower is undefined for negative
                // char values.
                for (char& c : sx) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (char& c : sy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            return sx < sy;
        };
        // A merge sort of our own: a script's comparison may be inconsistent, and must not break the sort.
        std::vector<SortKey> items;
        for (std::size_t i = 0; i < e.size(); ++i) items.push_back({e[i], i});
        std::vector<SortKey> scratch(items.size());
        // Sorted runs double in length each pass: 5 elements take widths 1, 2 and 4. An abort is
        // noticed between passes, and as each pass only rearranges, no element is lost or doubled.
        for (std::size_t width = 1; width < items.size() && !p.aborted; width *= 2) {
            for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
                // Both ends are clamped for a short last run: with 5 elements at width 2, lo = 4
                // gives mid = hi = 5, and that element is simply copied over.
                std::size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
                std::size_t a = lo, b = mid, k = lo;
                while (a < mid && b < hi) {
                    // The right element wins only when strictly ahead, so ties keep their earlier
                    // order. Descending swaps the operands rather than reversing the result, which
                    // keeps ties in order there too.
                    bool takeRight = (options & 2) ? less(items[a].value, items[b].value) : less(items[b].value, items[a].value);
                    scratch[k++] = takeRight ? items[b++] : items[a++];
                }
                while (a < mid) scratch[k++] = items[a++];
                while (b < hi) scratch[k++] = items[b++];
            }
            items.swap(scratch);
        }
        // Checking neighbours is enough because sorting brings equal elements together. This
        // precedes both results below, so a duplicate answers 0 even when indices were asked for.
        if (options & 4) {
            // UNIQUESORT: two equal elements and the array stays as it was.
            for (std::size_t i = 1; i < items.size() && !p.aborted; ++i)
                if (!less(items[i - 1].value, items[i].value) && !less(items[i].value, items[i - 1].value)) return Value::Number(0);
        }
        // Sorting [30, 10, 20] this way answers [1, 2, 0] and leaves the elements where they were.
        if (options & 8) {
            std::vector<Value> order;
            for (auto& item : items) order.push_back(Value::Number(static_cast<double>(item.index)));
            return Value::Of(p.NewArray(std::move(order)));
        }
        for (std::size_t i = 0; i < items.size(); ++i) e[i] = items[i].value;
        return Value::Of(&array);
    }
    static Value Sort(Avm1Machine& p, Object& array, NativeCall& call) { return SortBy(p, array, call, false); }
    static Value SortOn(Avm1Machine& p, Object& array, NativeCall& call) { return SortBy(p, array, call, true); }

    // SortBy tests these values as literal bits, so the two must change together. They add up: 18
    // is numeric and descending.
    static constexpr auto kStatics = Members({
        BuiltIn::Number("CASEINSENSITIVE", 1),
        BuiltIn::Number("DESCENDING", 2),
        BuiltIn::Number("UNIQUESORT", 4),
        BuiltIn::Number("RETURNINDEXEDARRAY", 8),
        BuiltIn::Number("NUMERIC", 16),
    });
    // Filling sits inside OnArray because it needs an array already checked. Entries without it
    // must cope with holes themselves.
    static constexpr auto kPrototype = Members({
        {"push", OnArray<Push>},
        {"pop", OnArray<Pop>},
        {"shift", OnArray<Filling<Shift>>},
        {"unshift", OnArray<Filling<Unshift>>},
        {"slice", OnArray<Slice>},
        {"splice", OnArray<Filling<Splice>>},
        {"join", OnArray<Join>},
        {"reverse", OnArray<Filling<Reverse>>},
        {"sort", OnArray<Filling<Sort>>},
        {"sortOn", OnArray<Filling<SortOn>>},
        {"concat", OnArray<Concat>},
        {"toString", OnArray<ToString>},
    });
};

void Avm1Machine::Libraries::OpenArray(Avm1Machine& p) {
    // Without a constructor object the constants are skipped, but the prototype still gets its
    // methods.
    if (Object* c = Constructor(p, ArrayLibrary::Construct, "Array", p.arrayProto)) c->builtIns = ArrayLibrary::kStatics;
    p.arrayProto->builtIns = ArrayLibrary::kPrototype;
}

}  // namespace vorlane::swf
