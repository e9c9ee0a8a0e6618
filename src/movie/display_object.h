// One placed instance on the stage, and the place command that creates or changes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry_types.h"
#include "movie/character_dictionary.h"
#include "sound/sound_transform.h"

namespace vexa {

class DisplayList;
struct TimelineThread;
struct ScriptObject;
struct InstanceRenderCache;
struct DrawnShape;

// PlaceInfo flags: the tagPlace2 flag byte, and the script duplication bit.
constexpr uint16_t kPlaceMove = 0x01;
constexpr uint16_t kPlaceHasCharacter = 0x02;
constexpr uint16_t kPlaceHasMatrix = 0x04;
constexpr uint16_t kPlaceHasColorTransform = 0x08;
constexpr uint16_t kPlaceHasRatio = 0x10;
constexpr uint16_t kPlaceHasName = 0x20;
constexpr uint16_t kPlaceHasClipDepth = 0x40;
constexpr uint16_t kPlaceHasClipActions = 0x80;
constexpr uint16_t kPlaceDuplicate = 0x100;

// Ratio of an instance created by script.
constexpr uint16_t kScriptCreatedRatio = 0xFFFF;

// Depths placed by timelines are 0..16383; scripts place from 16384 on.
constexpr int32_t kHighestTimelineDepth = 16383;

// Clip event mask bits (the event number is the bit's index).
constexpr uint32_t kClipEventLoad = 0x1;
constexpr uint32_t kClipEventEnterFrame = 0x2;
constexpr uint32_t kClipEventUnload = 0x4;
constexpr uint32_t kClipEventData = 0x100;
constexpr uint32_t kClipEventInitialize = 0x200;
constexpr uint32_t kClipEventConstruct = 0x40000;

// Button state of a new, untracked button instance.
constexpr int32_t kButtonStateUp = 1;

struct PlaceInfo {
    Matrix matrix;
    ColorTransform colorTransform;
    uint16_t flags = 0;
    CharacterDef* character = nullptr;
    TimelineThread* thread = nullptr;  // the timeline that issued the command
    int32_t depth = 0;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    uint8_t scriptControlled = 0;
    std::string_view name;             // in place in the movie buffer for tags
    bool hasName = false;
    const uint8_t* clipActions = nullptr;  // the raw clip-action records
    int32_t clipActionsLength = 0;
    ScriptObject* initObject = nullptr;   // properties for a new clip (script attach)
    int32_t version = 0;                  // version of the issuing movie
};

// Scale and rotation of an instance as scripts see them: made from the matrix (16.16
// terms) when a script first asks after the timeline placed or moved the instance, then
// kept, so that writes of scale and rotation do not drift through the matrix.
struct ScriptTransform {
    bool valid = false;
    double xScale = 100;   // percent
    double yScale = 100;
    Fixed xAxisAngle = 0;  // 16.16 degrees
    Fixed yAxisAngle = 0;
    double rotation = 0;   // degrees
};

struct DisplayObject {
    DisplayList* displayList = nullptr;
    DisplayObject* parent = nullptr;
    DisplayObject* next = nullptr;        // next sibling, depth ascending
    DisplayObject* firstChild = nullptr;
    CharacterRef character;
    int32_t depth = 0;
    uint16_t ratio = 0;
    std::string name;                     // empty: no name
    TimelineThread* clipHolder = nullptr; // the nearest enclosing sprite or level
    Matrix matrix;
    SoundTransform soundTransform;        // on the sounds this clip owns (Sound objects)
    ColorTransform colorTransform;
    Rect bounds;                          // on the stage, as last drawn
    uint8_t scriptControlled = 0;
    uint8_t inRenderCache = 0;
    uint8_t dirty = 0;
    uint8_t visible = 1;
    uint8_t constructed = 0;
    uint8_t underConstruction = 0;
    uint16_t clipDepth = 0;
    int32_t buttonState = 0;              // a button's state
    void* editText = nullptr;             // the text field object of an edit text instance
    void (*releaseEditText)(void* editText) = nullptr;  // frees it with the instance
    void* video = nullptr;                // the video display record of a video instance
    TimelineThread* thread = nullptr;     // own timeline / script object of clips and scriptable kinds
    int32_t tabIndex = -1;

    // What scripts keep of the instance.
    ScriptTransform scriptTransform;
    std::string slashPath;                // target paths, made on first use; empty: not made
    std::string dotPath;
    int8_t focusRect = -1;                // the clip's own _focusrect: -1 none, else 0 or 1
    uint8_t lockRoot = 0;                 // _lockroot: _root below this clip names it
    DrawnShape* drawing = nullptr;        // what the drawing methods drew into the clip, owned
    // setMask: the clip whose shape this one is shown through, and the clip this one is
    // the mask of (a clip in use as a mask is not drawn itself).
    DisplayObject* scriptMask = nullptr;
    DisplayObject* maskedClip = nullptr;

    // Book-keeping of this display list.
    DisplayObject* searchHint = nullptr;  // a child below the depth of the last search
    uint8_t scriptMade = 0;               // counted in the display list's script-made instances
    bool rebuilding = false;              // its timeline is rebuilding its children
    int32_t queuedItems = 0;              // action queue items aimed at it

    // Drawing: the edges and paints built for the instance at its current transform,
    // made and freed by composition (the display list calls its release hook).
    InstanceRenderCache* renderCache = nullptr;

    uint8_t kind() const;
    // Sprites and movies in clips: instances with a timeline of their own.
    bool isClip() const;
};

}  // namespace vexa
