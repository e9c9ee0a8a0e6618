// The record handed to every native function: the call's arguments, its `this`, the
// method number of the function object, and the result the native fills in.
#pragma once

#include <cstdint>

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

struct NativeCall {
    ScriptEngine& engine;
    uint32_t argCount = 0;
    const ScriptValue* args = nullptr;  // first argument first
    bool constructing = false;          // called by opNewObject or opNewMethod
    ScriptValue result;                 // undefined unless the native sets it
    const ScriptValue& thisValue;       // held by the caller for the whole call
    uint32_t method = 0;                // the function object's nativeData

    NativeCall(ScriptEngine& e, const ScriptValue& self) : engine(e), thisValue(self) {}
    // An argument, undefined past the end.
    const ScriptValue& arg(uint32_t i) const {
        static const ScriptValue kUndefined;
        return i < argCount ? args[i] : kUndefined;
    }
};

}  // namespace vexa
