// The target of movie-clip values: one handle per clip object, shared by reference. A
// handle outlives its clip and then finds a clip of the same target path again.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

struct ScriptEngine;
struct ScriptObject;

struct ClipHandle {
    ScriptEngine* engine;
    ScriptObject* object;  // the clip's object, or null once the clip is gone
    uint32_t refCount;
    bool strong;           // also holds an internal reference on object
    std::string path;      // dot-form target path, captured when the handle was made
};

// The object's handle, made on first use (the object keeps one reference to it).
// Borrowed; null when memory runs out.
ClipHandle* clipHandleOf(ScriptEngine& engine, ScriptObject* object);

// Makes the handle hold (or stop holding) an internal reference on its object.
void setHandleStrong(ClipHandle* handle, bool strong);

// The clip a handle stands for now: its object when the access rule admits it, else a
// clip found again by the captured path; null when there is none.
ScriptObject* resolveClip(ScriptEngine& engine, const ClipHandle* handle);

// Called when the object goes away: the handle forgets it.
void detachClipHandle(ClipHandle* handle);

}  // namespace vexa
