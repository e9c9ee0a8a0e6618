/*
 * Makes script objects, links each at the head of the engine's doubly linked object list, and
 * destroys them once their script and internal counts are both zero and they are neither permanent
 * nor tied to a clip. Destruction runs the finalizer first, then releases slots, watchers,
 * interfaces, scope, body, primitive and clip handle, then unlinks and frees the object.
 * scheduleDestroy queues objects on a pending list and only the outermost call drains it, so
 * objects freed while another is being destroyed just join the list. destroyAllObjects tears
 * everything down in two passes, ignoring the counts.
 */
#include "base/pool_objects.h"
#include "script/objects/property_table.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/clip_handle.h"

namespace vexa {
namespace {

bool countsEnded(const ScriptObject* object) {
    return object->scriptRefs == 0 && object->internalRefs == 0 && !object->permanent && !object->clip;
}

// Releases everything the object holds; the object itself stays allocated.
void releaseContents(ScriptObject* object) {
    clearSlots(object);
    if (std::vector<Watcher>* watchers = object->watchTable) {
        object->watchTable = nullptr;
        delete watchers;
    }
    if (std::vector<ScriptValue>* interfaces = object->interfaces) {
        object->interfaces = nullptr;
        delete interfaces;
    }
    CapturedScope* scope = object->definitionScope;
    object->definitionScope = nullptr;
    delete scope;
    BytecodeBody* body = object->bytecodeBody;
    object->bytecodeBody = nullptr;
    delete body;
    object->primitive = ScriptValue();
    if (ClipHandle* handle = object->clipHandle) {
        object->clipHandle = nullptr;
        detachClipHandle(handle);
        releaseClipHandle(handle);
    }
}

void unlinkObject(ScriptEngine& engine, ScriptObject* object) {
    if (object->previousObject) object->previousObject->nextObject = object->nextObject;
    else engine.firstObject = object->nextObject;
    if (object->nextObject) object->nextObject->previousObject = object->previousObject;
    --engine.objectCount;
}

void destroyObject(ScriptObject* object) {
    ScriptEngine& engine = *object->engine;
    // The finalizer is cleared before it runs, so it runs once for the object.
    if (ObjectFinalizer finalizer = object->finalizer) {
        object->finalizer = nullptr;
        finalizer(engine, object, object->nativeData);
    }
    releaseContents(object);
    unlinkObject(engine, object);
    engineDelete(object);
}

// Destroys an object whose counts reached zero. Objects freed meanwhile (through the
// values it held) wait in a list, so long chains never recurse deeply.
void scheduleDestroy(ScriptObject* object) {
    ScriptEngine& engine = *object->engine;
    // While tearingDown is set every release is ignored; pendingDestroy keeps an object from being
    // queued twice.
    if (engine.tearingDown || object->pendingDestroy || !countsEnded(object)) return;
    object->pendingDestroy = true;
    object->nextPending = engine.pendingDestroy;
    engine.pendingDestroy = object;
    // A nested call, made while an object's contents are released, only queues; the outermost loop
    // picks the object up.
    if (engine.destroying) return;
    engine.destroying = true;
    while (ScriptObject* next = engine.pendingDestroy) {
        engine.pendingDestroy = next->nextPending;
        next->pendingDestroy = false;
        // The counts are checked again because a reference may have been taken between queuing and
        // now.
        if (countsEnded(next)) destroyObject(next);
    }
    engine.destroying = false;
}

ScriptObject* makeObject(ScriptEngine& engine) {
    auto* object = engineNew<ScriptObject>();
    if (!object) return nullptr;
    object->engine = &engine;
    // New objects go at the head, so the list runs newest first.
    object->nextObject = engine.firstObject;
    if (engine.firstObject) engine.firstObject->previousObject = object;
    engine.firstObject = object;
    ++engine.objectCount;
    return object;
}

}  // namespace

ScriptObject* newObject(ScriptEngine& engine) { return makeObject(engine); }

ScriptObject* newFunctionObject(ScriptEngine& engine) { return makeObject(engine); }

void endObjectReferences(ScriptObject* object) { scheduleDestroy(object); }

void retainInternal(ScriptObject* object) { ++object->internalRefs; }

void releaseInternal(ScriptObject* object) {
    // Reaching zero here only triggers a check; scheduleDestroy also requires the object to be
    // neither permanent nor tied to a clip.
    if (--object->internalRefs == 0 && object->scriptRefs == 0) scheduleDestroy(object);
}

void collectIfUnreferenced(ScriptObject* object) {
    if (object) scheduleDestroy(object);
}

void endClipObject(ScriptObject* object) {
    object->clip = nullptr;
    ClipHandle* handle = object->clipHandle;
    if (!handle) {
        scheduleDestroy(object);
        return;
    }
    object->clipHandle = nullptr;
    retainInternal(object);  // the handle's strong reference may be the last one
    detachClipHandle(handle);
    releaseClipHandle(handle);
    // With clip already cleared, dropping this temporary reference is what lets countsEnded hold
    // and destruction start when nothing else holds the object.
    releaseInternal(object);
}

void destroyAllObjects(ScriptEngine& engine) {
    engine.tearingDown = true;
    // The first pass finalizes and empties every object while all are still allocated, so the
    // values released there refer only to objects not yet freed; the second pass frees them.
    for (ScriptObject* object = engine.firstObject; object; object = object->nextObject) {
        if (ObjectFinalizer finalizer = object->finalizer) {
            object->finalizer = nullptr;
            finalizer(engine, object, object->nativeData);
        }
        releaseContents(object);
    }
    while (ScriptObject* object = engine.firstObject) {
        engine.firstObject = object->nextObject;
        engineDelete(object);
    }
    // The list is gone, so the count and pending list are reset outright rather than counted down.
    engine.objectCount = 0;
    engine.pendingDestroy = nullptr;
}

}  // namespace vexa
