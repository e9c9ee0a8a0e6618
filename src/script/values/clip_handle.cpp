/*
 * Manages the one shared handle each clip object has. clipHandleOf makes it on first use, with one
 * reference owned by the object and the clip's target path captured. setHandleStrong decides
 * whether the handle also keeps the object alive, and detachClipHandle cuts it loose when the
 * object goes, after which resolveClip finds a clip again by the captured path.
 */
#include "script/values/clip_handle.h"

#include "base/pool_objects.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"

namespace vexa {

ClipHandle* clipHandleOf(ScriptEngine& engine, ScriptObject* object) {
    if (object->clipHandle) return object->clipHandle;
    auto* handle = engineNew<ClipHandle>(&engine, object, 1u, false, std::string());
    if (!handle) return nullptr;
    if (engine.clips) handle->path = engine.clips->targetPath(engine, object);
    object->clipHandle = handle;
    return handle;
}

void retainClipHandle(ClipHandle* handle) { ++handle->refCount; }

void releaseClipHandle(ClipHandle* handle) {
    if (--handle->refCount != 0) return;
    // The object is read before the handle is deleted; its internal reference is released only
    // afterwards, in case that release ends the object.
    ScriptObject* held = handle->strong ? handle->object : nullptr;
    engineDelete(handle);
    if (held) releaseInternal(held);
}

void setHandleStrong(ClipHandle* handle, bool strong) {
    if (strong == handle->strong) return;
    if (strong) {
        // A detached handle has no object to hold, so it stays weak.
        if (!handle->object) return;
        handle->strong = true;
        retainInternal(handle->object);
        return;
    }
    handle->strong = false;
    if (handle->object) releaseInternal(handle->object);
}

void detachClipHandle(ClipHandle* handle) {
    ScriptObject* object = handle->object;
    bool wasStrong = handle->strong;
    handle->object = nullptr;
    handle->strong = false;
    if (object && wasStrong) releaseInternal(object);
}

ScriptObject* resolveClip(ScriptEngine& engine, const ClipHandle* handle) {
    if (handle->object) {
        // A live object the access rule refuses yields null rather than a clip found by path.
        return accessAdmitted(engine, handle->object) ? handle->object : nullptr;
    }
    if (!handle->path.empty() && engine.clips) return engine.clips->findClipByPath(engine, handle->path);
    return nullptr;
}

}  // namespace vexa
