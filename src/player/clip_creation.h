// Clips that scripts make and remove: attached from an exported symbol, duplicated from
// a clip, or made empty; the depth rules scripts place by; and the removal of clips that
// scripts made.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/objects/script_object.h"

namespace vexa {

class PlayerScripts;
struct CharacterDef;
struct DisplayObject;

// A script depth d stands for the display-list depth d + kScriptDepthOffset; display-list
// depths from kFirstReservedDepth on belong to the player.
constexpr int32_t kScriptDepthOffset = 0x4000;
constexpr int32_t kFirstReservedDepth = 0x7EFFFFFE;
// Script-made clips are removed by script at display-list depths up to this one
// (script depths 0 to 1048575).
constexpr int32_t kLastRemovableDepth = kScriptDepthOffset + 1048575;
// The id of the sprite definition that empty clips show.
constexpr uint16_t kEmptyClipId = 65530;
// The id of the edit text definition that script-made text fields are instances of; each
// field keeps its own bounds and format.
constexpr uint16_t kScriptFieldId = 65529;

// The display-list depth of a script depth (a number converted as toInt32 does; the sum
// wraps as 32-bit integers do).
int32_t displayDepthOf(double scriptDepth);
// Scripts place clips at display-list depths below the reserved ones, and code of version
// 6 and later only at depths from 0.
bool scriptMayPlaceAt(int32_t displayDepth, int32_t codeVersion);

// Each places the clip at a display-list depth the caller has checked, with the name,
// marked as made by script; while a script runs it is constructed at once. codeVersion is
// the version of the code that asks. The new clip's object, or null when nothing was
// placed (or the clip went while it was constructed).
//
// attachMovie: the symbol exported under the name (import placeholders followed in movies
// of version 6 and later), after whatever was at the depth is removed.
ObjectPin attachClip(PlayerScripts& scripts, DisplayObject& parent, std::string_view symbol, std::string_view name,
                     int32_t depth, ScriptObject* initObject, int32_t codeVersion);
// duplicateMovieClip: a sibling showing the same sprite with the same transform, clip
// actions and drawing.
ObjectPin duplicateClip(PlayerScripts& scripts, DisplayObject& source, std::string_view name, int32_t depth,
                        ScriptObject* initObject, int32_t codeVersion);
// createEmptyMovieClip: an instance of the movie's empty clip definition.
ObjectPin createEmptyClip(PlayerScripts& scripts, DisplayObject& parent, std::string_view name, int32_t depth,
                          int32_t codeVersion);
// createTextField: an instance of the movie's text field definition, after whatever was at
// the depth is removed. The caller gives it its field.
ObjectPin createFieldInstance(PlayerScripts& scripts, DisplayObject& parent, std::string_view name, int32_t depth,
                              int32_t codeVersion);

// Removes a clip that scripts may remove (depths kScriptDepthOffset to
// kLastRemovableDepth, not under construction); false when it stays.
bool removeScriptClip(DisplayObject& clip);

}  // namespace vexa
