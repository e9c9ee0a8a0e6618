// The script engine's per-player state: the atom table and player-wide atoms, the
// version facts of the running code, the hooks to the interpreter and to clips, and
// every live script object. The Player owns one.
#pragma once

#include <cstdint>

#include "base/pool_containers.h"
#include "script/player_atoms.h"
#include "script/script_hooks.h"
#include "script/objects/script_object.h"
#include "script/values/code_page.h"
#include "script/values/name_atom.h"

namespace vexa {

struct ScriptObject;
class Player;
struct SecurityDomain;
struct LocalTimeZone;

// The built-in objects every part of the engine reaches: the global object and the
// prototypes of Object, Function and arrays. Permanent: they end with the engine.
struct CoreObjects {
    ScriptObject* global = nullptr;
    ScriptObject* objectPrototype = nullptr;
    ScriptObject* functionPrototype = nullptr;
    ScriptObject* arrayPrototype = nullptr;
};

// Where the prototype of a wrapper of a primitive was found: the global's own slot of
// the constructor and the constructor's own prototype slot, good while the layout epoch
// stays (their values are read again at each use).
struct WrapperPrototypeCache {
    uint64_t epoch = 0;
    int version = 0;
    bool exact = false;
    PropertySlot* constructorSlot = nullptr;
    ScriptObject* constructor = nullptr;
    PropertySlot* prototypeSlot = nullptr;
};

// One native class: the dispatcher that serves the methods bound under its number.
struct NativeClass {
    int32_t number = 0;
    NativeFunction dispatch = nullptr;
};
constexpr int kMaxNativeClasses = 64;

// A link that Object.registerClass made from an exported symbol name to a constructor
// (builtins/class_registry.h).
struct ClassRegistration {
    AtomRef name;
    ScriptValue constructor;
};

// Version facts of the code that runs now; the interpreter sets them for each block.
struct RunningCode {
    bool active = false;             // an action context is open
    int codeVersion = 7;             // version byte of the movie holding the running code
    bool legacyNumericMode = false;  // codeVersion 4 or lower, outside a function body
    bool isCurrentMovieV7 = true;    // the running code's movie has version 7 or higher
    const SecurityDomain* domain = nullptr;  // of the running code; none may touch everything
};

struct ScriptEngine {
    ScriptEngine();
    ~ScriptEngine();  // ends every object, cycles included
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    AtomTable atoms;
    PlayerAtoms names;
    RunningCode running;
    bool abort = false;  // stops the running script (prototype walks past their limit set it)
    // Moves on whenever any object gains or loses a slot, changes a slot's flags or
    // accessor, or has its __proto__ assigned, when a clip's object stops standing for its
    // clip, and when the names clips answer to may change (instances with names placed,
    // removed or renamed): lookups cached under an older value are stale.
    uint64_t layoutEpoch = 1;
    // Objects of more than one security domain exist, so the access rule may refuse (the
    // player sets it). Until then lookups skip the rule, and calls by name cache only then.
    bool severalDomains = false;
    // The last prototype chain found without accessors (new array elements need that),
    // good for code of that version while the layout epoch stays.
    const ScriptObject* plainChain = nullptr;
    uint64_t plainChainEpoch = 0;
    int plainChainVersion = 0;
    const CodePage* codePage;
    FunctionCaller* caller = nullptr;
    ClipBridge* clips = nullptr;
    CoreObjects core;
    // The native classes Kelnative and Kelconstructor bind by number (native_classes.h).
    NativeClass nativeClasses[kMaxNativeClasses];
    int nativeClassCount = 0;
    // The String class's dispatcher: its methods read `this` as a string, so calls of them
    // on a string need no wrapper. Null until the class is registered.
    NativeFunction stringNatives = nullptr;
    // For Number, Boolean and String, in that order.
    WrapperPrototypeCache wrapperPrototypes[3];
    // Symbol names linked to constructors; emptied before the objects end.
    PoolVector<ClassRegistration> classRegistry;
    // The Player that owns the engine, for the natives of the player layer; null for an
    // engine on its own.
    Player* player = nullptr;
    // The zone offsets Date keeps (builtins/local_time.h), made on first use; owned.
    LocalTimeZone* localTime = nullptr;

    // Every live object, so that the engine can end them all.
    ScriptObject* firstObject = nullptr;
    uint32_t objectCount = 0;
    // Objects whose counts reached zero while another was being destroyed.
    ScriptObject* pendingDestroy = nullptr;
    bool destroying = false;
    bool tearingDown = false;
};

// The access rule admits the running code to the object; it can only refuse while
// objects of several security domains exist.
inline bool accessAdmitted(ScriptEngine& engine, ScriptObject* object) {
    return !engine.severalDomains || !engine.clips || engine.clips->canAccess(engine, object);
}

// Strings made now are legacy (code-page units): code of a movie of version 5 or lower runs.
inline bool makesLegacyStrings(const ScriptEngine& engine) {
    return engine.running.active && engine.running.codeVersion <= 5;
}

}  // namespace vexa
