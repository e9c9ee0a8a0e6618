// The two narrow interfaces through which values, objects and natives reach the rest of
// the engine: calling script functions, drawing from the player's random generator and
// reading the host's wall clock (the interpreter implements it), and the clip side of
// objects (clip properties and target paths implement it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;
struct ScriptObject;

// The instant a host's wall clock starts at when it names none: 2000-01-01T00:00:00Z, as
// a time value (milliseconds since 1970-01-01 00:00:00 UTC).
constexpr double kDefaultStartTime = 946684800000.0;

class FunctionCaller {
public:
    virtual ~FunctionCaller() = default;
    // Calls function with `this` bound to thisObject (may be null) and returns its result;
    // undefined when function is not callable or the call cannot run.
    virtual ScriptValue callFunction(ScriptEngine& engine, ScriptObject* thisObject, const ScriptValue& function,
                                     const ScriptValue* args, uint32_t argCount) = 0;
    // The next 31-bit output of the generator that opRandomNumber draws from (a caller
    // without one always draws 0).
    virtual uint32_t nextRandom() { return 0; }
    // The host's wall clock as a time value: what a Date made without arguments holds (a
    // caller without a host stands at kDefaultStartTime).
    virtual double currentTime() { return kDefaultStartTime; }
    // A call has thrown (the throw is on its way out through the native) or the script
    // was stopped: a native that calls script stops its work.
    virtual bool scriptStopped(const ScriptEngine& engine) const { return false; }
};

// What objects need from clips. Each operation has the behaviour of an engine without
// clips as its default.
class ClipBridge {
public:
    virtual ~ClipBridge() = default;
    // The cross-movie access rule: may the running code touch this object? Lookups ask it
    // only while objects of several security domains exist (ScriptEngine::severalDomains).
    virtual bool canAccess(ScriptEngine& engine, ScriptObject* object) { return true; }
    // The clip with this dot-form target path, looked up from the root again.
    virtual ScriptObject* findClipByPath(ScriptEngine& engine, std::string_view dotPath) { return nullptr; }
    // The dot-form target path of a clip's object.
    virtual std::string targetPath(ScriptEngine& engine, ScriptObject* clipObject) { return std::string(); }
    // Clip-specific names (special names, levels, children, clip properties): true when
    // the name means something on this clip, with its value in out.
    virtual bool getClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name, ScriptValue& out) {
        return false;
    }
    // Could getClipMember answer the name on this clip? A cheap answer on the safe side
    // (every special name, any child of that name) that may change only where the engine's
    // layout epoch moves, so that lookups cached past the clip stay right. The default says
    // yes to every name: quick lookups then leave every clip to the general one.
    virtual bool mayAnswer(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name) { return true; }
    // Assigning a clip-specific name (a clip property such as _x): true when the clip
    // took the value, so that no slot of that name is made.
    virtual bool setClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name,
                               const ScriptValue& value) {
        return false;
    }
    // Gives a clip's object without a prototype the MovieClip prototype; true when it did.
    virtual bool attachClipPrototype(ScriptEngine& engine, ScriptObject* clipObject) { return false; }
    // A variable of a clip was assigned or deleted: bound text fields follow it.
    virtual void variableChanged(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name) {}
};

}  // namespace vexa
