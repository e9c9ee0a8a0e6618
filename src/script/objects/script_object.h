// The engine's one kind of structured value: plain objects, arrays, functions, the
// wrappers of primitives, built-in class instances and the script side of clips.
// Properties are slots in a list from oldest to newest, found through a short scan on
// small objects and a hash index on larger ones. Objects are reference counted.
#pragma once

#include <cstdint>
#include <vector>

#include "base/counted_ref.h"
#include "script/values/name_atom.h"
#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;
struct ClipHandle;
struct DisplayObject;
struct NativeCall;

// Property flags.
constexpr uint16_t kPropertyNotEnumerated = 0x0001;
constexpr uint16_t kPropertyProtected = 0x0002;       // cannot be deleted
constexpr uint16_t kPropertyReadOnly = 0x0004;
constexpr uint16_t kPropertyGetterRunning = 0x0010;   // engine-internal
constexpr uint16_t kPropertyForceWrite = 0x0040;      // request flag of setMember
constexpr uint16_t kPropertyVersion6 = 0x0080;        // visible only to code of version 6 and up
constexpr uint16_t kPropertyHiddenFrom6 = 0x0100;     // hidden from code of version 6 and up
constexpr uint16_t kPropertyNoInheritedSetter = 0x0200;  // request flag of setMember
constexpr uint16_t kPropertyVersion7 = 0x0400;        // visible only to code of version 7 and up
constexpr uint16_t kPropertyClipVariable = 0x0800;    // engine-internal
constexpr uint16_t kPropertySetterRunning = 0x1000;   // engine-internal
constexpr uint16_t kPropertyWatcherRunning = 0x2000;  // engine-internal
constexpr uint16_t kPropertyInternalFlags =
    kPropertyGetterRunning | kPropertyClipVariable | kPropertySetterRunning | kPropertyWatcherRunning;

// Class kinds of native classes.
constexpr uint32_t kClassPlain = 0;
constexpr uint32_t kClassXmlSocket = 1;
constexpr uint32_t kClassTextField = 2;
constexpr uint32_t kClassButton = 3;
constexpr uint32_t kClassNumber = 4;
constexpr uint32_t kClassBoolean = 5;
constexpr uint32_t kClassString = 6;
constexpr uint32_t kClassArray = 7;
constexpr uint32_t kClassDate = 8;
constexpr uint32_t kClassSound = 9;
constexpr uint32_t kClassVideo = 17;
constexpr uint32_t kClassStyleSheet = 23;
constexpr uint32_t kClassTextSnapshot = 26;

// Getter and setter of a property made by addProperty.
struct SlotAccessor {
    ScriptValue getter;
    ScriptValue setter;
};

struct PropertySlot {
    ScriptValue value;
    PropertySlot* next;          // newer slot
    PropertySlot* previous;      // older slot
    PropertySlot* nextInBucket;  // hash chain of the index
    NameAtom* name;              // counted
    SlotAccessor* accessor;      // null for a plain property
    uint16_t flags;
    uint8_t accessorDepth;       // accessor or watcher calls in progress on this slot
    uint8_t detached;            // deleted while in use; freed when the last use ends
    uint32_t uses;               // calls and assignments in progress that hold the slot
};

struct Watcher {
    AtomRef name;
    ScriptValue callback;
    ScriptValue userData;
};

// Owned parts of a bytecode function, defined by the interpreter; deleted with the object.
struct BytecodeBody {
    virtual ~BytecodeBody() = default;
    // Set by the maker of the body, so that a caller can tell its own bodies from others.
    const void* owner = nullptr;
};
struct CapturedScope {
    virtual ~CapturedScope() = default;
};

using NativeFunction = void (*)(NativeCall& call);
using ObjectFinalizer = void (*)(ScriptEngine& engine, ScriptObject* object, uint32_t nativeData);

// The counts come first (ObjectCounts), where values reach them.
struct ScriptObject : ObjectCounts {
    ScriptEngine* engine;
    bool permanent;          // never freed by counting; ends with the engine
    bool hasAccessors;
    bool pendingDestroy;
    DisplayObject* clip;     // the clip whose script side this is, or null
    ClipHandle* clipHandle;  // made on first use; counted

    PropertySlot* firstProperty;  // oldest
    PropertySlot* lastProperty;   // newest
    uint32_t slotCount;
    uint32_t bucketMask;          // buckets - 1, when the index exists
    PropertySlot** buckets;       // hash index, made once the object outgrows a scan
    // Arrays: the slots of the indexes below elementCapacity, by index (beside the hash
    // index), made while the elements are dense.
    PropertySlot** elements;
    uint32_t elementCapacity;
    uint32_t elementCount;        // entries of elements in use
    uint32_t strayElements;       // index slots (from 0 up) kept outside the table
    // Arrays filled by appending from index 0, with no other slot added since: the values of
    // elements 0 to denseCount - 1, each a plain property without flags that follows every
    // slot in enumeration order. Anything that needs them as slots (a lookup of one of
    // their names, a new slot, enumeration, a shorter length, flags for all properties)
    // gives them slots first (materializeElements).
    ScriptValue* denseValues;
    uint32_t denseCount;
    uint32_t denseCapacity;

    PropertySlot* lookupCache;
    PropertySlot* resolveSlot;
    PropertySlot* lengthSlot;
    PropertySlot* protoSlot;
    int32_t cachedLength;

    uint32_t classKind;
    ScriptValue primitive;        // the wrapped value of Number, Boolean and String objects
    BytecodeBody* bytecodeBody;
    CapturedScope* definitionScope;
    NativeFunction nativeFunction;
    uint32_t nativeData;
    ObjectFinalizer finalizer;
    std::vector<Watcher>* watchTable;  // null until the first watch
    std::vector<ScriptValue>* interfaces;  // constructors a prototype implements; null until recorded
    uint32_t handlerMask;

    ScriptObject* nextObject;      // the engine's list of live objects
    ScriptObject* previousObject;
    ScriptObject* nextPending;

    bool isCallable() const { return bytecodeBody != nullptr || nativeFunction != nullptr; }
};

// A new object with no properties and no __proto__, and no references yet: wrap it in a
// value (or call collectIfUnreferenced) so that it can be freed. Null when memory runs out.
ScriptObject* newObject(ScriptEngine& engine);
// The same, meant to receive a bytecode or native body.
ScriptObject* newFunctionObject(ScriptEngine& engine);

void retainInternal(ScriptObject* object);
void releaseInternal(ScriptObject* object);
// Frees an object that nothing references (one made and never stored).
void collectIfUnreferenced(ScriptObject* object);
// A clip ends: its object forgets the clip and lives on only while references remain.
void endClipObject(ScriptObject* object);

// Ends every object of the engine, cycles included; used when the engine goes away.
void destroyAllObjects(ScriptEngine& engine);

// Holds an internal reference, for a scope: ObjectPin pin = ObjectPin::retain(object).
using ObjectPin = CountedRef<ScriptObject, retainInternal, releaseInternal>;

}  // namespace vexa
