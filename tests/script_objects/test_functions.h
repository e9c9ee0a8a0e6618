// Script functions for tests: function objects whose body is a C++ callable, and a
// FunctionCaller that runs them, standing in for the interpreter.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/script_hooks.h"

namespace vexa::test {

using TestFunction = std::function<ScriptValue(ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>& args)>;

struct TestBody : BytecodeBody {
    explicit TestBody(TestFunction f) : run(std::move(f)) {}
    TestFunction run;
};

class TestCaller : public FunctionCaller {
public:
    int calls = 0;
    int depth = 0;
    int deepest = 0;

    ScriptValue callFunction(ScriptEngine& engine, ScriptObject* self, const ScriptValue& function,
                             const ScriptValue* args, uint32_t argCount) override {
        ScriptObject* callee = function.isObject() ? function.asObject() : nullptr;
        auto* body = callee ? dynamic_cast<TestBody*>(callee->bytecodeBody) : nullptr;
        if (!body || depth >= 1000) return ScriptValue();
        ++calls;
        ++depth;
        if (depth > deepest) deepest = depth;
        std::vector<ScriptValue> list(args, args + argCount);
        ScriptValue result = body->run(engine, self, list);
        --depth;
        return result;
    }
};

inline ScriptValue makeFunction(ScriptEngine& engine, TestFunction f) {
    ScriptObject* function = newFunctionObject(engine);
    function->bytecodeBody = new TestBody(std::move(f));
    return ScriptValue::retainObject(function);
}

// Sets the version facts as the interpreter does for a block of a movie of that version.
inline void runAs(ScriptEngine& engine, int version, bool insideFunction = false) {
    engine.running.active = true;
    engine.running.codeVersion = version;
    engine.running.isCurrentMovieV7 = version >= 7;
    engine.running.legacyNumericMode = version <= 4 && !insideFunction;
}

}  // namespace vexa::test
