// The constructor step of clips made from exported symbols: the properties of the init
// object a script attached the clip with, then the class Object.registerClass linked to
// the symbol, whose prototype the clip's object takes and whose constructor runs with
// the clip as `this`.
#pragma once

namespace vexa {

class PlayerScripts;
struct DisplayObject;
struct ScriptObject;
struct TimelineThread;

// The clip keeps the init object until it is constructed; the issuing script must be
// allowed to touch it.
void holdInitObject(PlayerScripts& scripts, DisplayObject& clip, ScriptObject* initObject);
// Copies the held init object's properties into the clip and lets go of it.
void applyInitObject(PlayerScripts& scripts, DisplayObject& clip);
// Constructs the clip: a held init object first, then its registered class. Runs script:
// the clip may be gone afterwards.
void constructClip(PlayerScripts& scripts, DisplayObject& clip);

}  // namespace vexa
