// Script values and objects: property reads and writes on objects of 1, 10 and 1000
// properties, lookups five prototypes deep, string concatenation, and number-to-text
// round trips. bench/script_values.compare runs the same operations in Lua 5.4.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// Holds an engine, one object and the interned names p1 to pN, where pK holds the number K-1; for
// a count of 3 that gives p1=0, p2=1 and p3=2.
struct NamedObject {
    ScriptEngine engine;
    std::vector<AtomRef> names;
    ScriptValue object;

    explicit NamedObject(int count) {
        object = ScriptValue::retainObject(newObject(engine));
        for (int i = 0; i < count; ++i) {
            // The atoms are kept in names so that the timed loops reuse them and intern no text
            // per iteration.
            names.emplace_back(AtomRef::adopt(internText(engine.atoms, "p" + std::to_string(i + 1))));
            setMember(engine, object.asObject(), names.back(), ScriptValue::number(i));
        }
    }
    // The destructor body runs before any member is destroyed, so the object value is released
    // while names and engine still exist.
    ~NamedObject() { object = ScriptValue(); }
};

void propertyGet(benchmark::State& state) {
    NamedObject fixture(static_cast<int>(state.range(0)));
    ScriptEngine& engine = fixture.engine;
    ScriptObject* object = fixture.object.asObject();
    const size_t count = fixture.names.size();
    // j walks every name in turn and wraps at count, so with 1000 properties each one is read;
    // with 1 it stays 0.
    size_t j = 0;
    double sum = 0;
    for (auto _ : state) {
        ScriptValue v = getMember(engine, object, fixture.names[j], false);
        sum += v.asNumber();
        if (++j == count) j = 0;
    }
    // Using sum keeps the timed reads from being optimised away.
    benchmark::DoNotOptimize(sum);
}
// Each Arg is a property count that goes to NamedObject through state.range(0).
BENCHMARK(propertyGet)->Arg(1)->Arg(10)->Arg(1000);

void propertySet(benchmark::State& state) {
    NamedObject fixture(static_cast<int>(state.range(0)));
    ScriptEngine& engine = fixture.engine;
    ScriptObject* object = fixture.object.asObject();
    const size_t count = fixture.names.size();
    size_t j = 0;
    // i grows each iteration, so every write stores a new number.
    double i = 0;
    for (auto _ : state) {
        setMember(engine, object, fixture.names[j], ScriptValue::number(i));
        i += 1;
        if (++j == count) j = 0;
    }
}
BENCHMARK(propertySet)->Arg(1)->Arg(10)->Arg(1000);

void prototypeGet5(benchmark::State& state) {
    ScriptEngine engine;
    // Six objects give five __proto__ links from chain[0] to chain[5], so reading deep from the
    // front walks five prototypes.
    std::vector<ScriptValue> chain(6);
    AtomRef proto = AtomRef::adopt(internText(engine.atoms, "__proto__"));
    AtomRef deep = AtomRef::adopt(internText(engine.atoms, "deep"));
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i] = ScriptValue::retainObject(newObject(engine));
        if (i > 0) setMember(engine, chain[i - 1].asObject(), proto, chain[i]);
    }
    setMember(engine, chain.back().asObject(), deep, ScriptValue::number(1));
    ScriptObject* start = chain.front().asObject();
    double sum = 0;
    for (auto _ : state) {
        ScriptValue v = getMember(engine, start, deep, false);
        sum += v.asNumber();
    }
    benchmark::DoNotOptimize(sum);
    // The chain is cleared while engine, declared earlier, still exists.
    chain.clear();
}
BENCHMARK(prototypeGet5);

void stringConcatenate(benchmark::State& state) {
    ScriptEngine engine;
    engine.running.active = true;
    ScriptValue prefix = makeString(engine, "item_");
    std::vector<ScriptValue> words;
    for (int i = 0; i < 100; ++i) words.push_back(makeString(engine, "word" + std::to_string(i)));
    size_t j = 0;
    size_t total = 0;
    for (auto _ : state) {
        // Each result is the 5-character prefix plus the word; for example, "item_" and "word42"
        // give a length of 11.
        ScriptValue joined = concatenate(engine, prefix, words[j]);
        total += joined.stringBody()->length;
        if (++j == words.size()) j = 0;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(stringConcatenate);

void numberTextRoundTrip(benchmark::State& state) {
    ScriptEngine engine;
    engine.running.active = true;
    double x = 0;
    double sum = 0;
    for (auto _ : state) {
        // Multiplying by 0.37 yields non-integers such as 0.37, 0.74 and 1.11, so most values need
        // fractional digits on the way to text and back.
        ScriptValue text = toStringValue(engine, ScriptValue::number(x * 0.37));
        sum += toNumber(engine, text);
        x += 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(numberTextRoundTrip);

}  // namespace
}  // namespace vexa

BENCHMARK_MAIN();
