// What the natives of the MovieClip class share: the player behind a call, the clip
// `this` stands for, and clips given as arguments.
#pragma once

#include <cstdint>

#include "script/native_call.h"
#include "script/objects/script_object.h"

namespace vexa {

class Player;
class PlayerScripts;
struct DisplayObject;

// The native classes of MovieClip.prototype: the clip methods and the drawing methods.
constexpr int32_t kMovieClipClass = 900;
constexpr int32_t kDrawingClass = 901;

// The player's scripts; the natives are registered only by a player.
PlayerScripts& scriptsOf(NativeCall& call);
// The object of the clip (a sprite instance or a level root) `this` stands for when the
// access rule admits it, held; null otherwise. Converting arguments may run script that
// removes the clip: methods read its clip again after they converted theirs.
ObjectPin thisClip(NativeCall& call);
// The instance an argument names: a clip value or a clip's object, or a target path from
// the clip `this` stands for. Null when it names none the access rule admits.
DisplayObject* clipArgument(NativeCall& call, uint32_t index);

// getBytesLoaded and getBytesTotal of a clip: for a movie's main timeline the bytes of
// the movie that have arrived and its total length, for other clips the size of their
// definition for both.
struct ClipByteCounts {
    double loaded = 0;
    double total = 0;
};
ClipByteCounts clipByteCounts(const DisplayObject& clip);

// The dispatchers of the two classes.
void movieClipClass(NativeCall& call);
void drawingClass(NativeCall& call);

// The methods between coordinate spaces (clip_space_methods.cpp), on the clip `this`
// stands for: points converted in place between the clip and the stage, the hit tests,
// and the bounds in another clip's coordinates.
void localToGlobal(NativeCall& call, const ObjectPin& self);
void globalToLocal(NativeCall& call, const ObjectPin& self);
void hitTest(NativeCall& call, const ObjectPin& self);
void getBounds(NativeCall& call, const ObjectPin& self);

}  // namespace vexa
