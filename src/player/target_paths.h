// Target paths: the slash and dot forms of a clip's path (kept on the clip until it or a
// clip above it is renamed), the clips that _root, _parent and level names stand for,
// and the resolution of a path text to the object it names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

class Player;
struct DisplayObject;
struct ScriptObject;

// Flags of resolveTarget.
constexpr uint32_t kTargetColonInName = 1;  // a colon is part of a name, not a separator
constexpr uint32_t kTargetClipsOnly = 2;    // a segment that names an object other than a clip fails

// The level number of a level name: "_level" or its older alias "_vexa" and decimal
// digits (the prefix ignoring ASCII case unless exact), or -1.
int32_t levelOfName(std::string_view name, bool exact);
// The number in a level name's decimal digits, below the reserved levels; -1 otherwise.
int32_t levelDigits(std::string_view digits);

// A level's root instance: a child of the stage.
bool isLevelRoot(const DisplayObject& node);
// The level number of a level root, else -1.
int32_t levelNumberOf(const DisplayObject& node);
// The root instance of the level the clip is in.
DisplayObject* levelRootOf(DisplayObject* clip);
// What _root names from a clip: its level root, or the first clip on the way up that
// locked its root (_lockroot, movies of version 7).
DisplayObject* scriptRootOf(Player& player, DisplayObject* clip);
// The parent clip; null at a level root.
DisplayObject* parentClipOf(DisplayObject* clip);
// Scripts reach the child by its name: a sprite, button, text field or script-made clip
// that has not been removed.
bool reachableByName(const DisplayObject& child);
// The first such child of that name, names compared exactly or ignoring ASCII case (with
// reachableOnly false, the first child of that name).
DisplayObject* childNamed(DisplayObject& parent, std::string_view name, bool exact, bool reachableOnly = true);
// The clip belongs to the hidden level of the built-in library.
bool inLibraryLevel(DisplayObject* clip);

// The target path with "/" or "." as separator; the library level prints as _global.
const std::string& targetPath(DisplayObject& clip, char separator);
// Forgets the target paths of the clip and of every clip below it (it was renamed, or
// its _lockroot changed). No clip ever moves to another parent: a movie loaded into a
// clip is a new instance in the old one's place, whose paths are made afresh.
void dropTargetPaths(DisplayObject& clip);

// The object a target path names from start (a clip's object, or any object whose members
// the path walks), under the running code's rules; null when it names nothing or the
// access rule refuses it.
ScriptObject* resolveTarget(Player& player, ScriptObject* start, std::string_view path, uint32_t flags);
// A clip found again by its dot-form target path (a clip value whose clip has gone).
ScriptObject* findClipByPath(Player& player, std::string_view dotPath);

}  // namespace vexa
