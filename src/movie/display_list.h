// The tree of everything on the stage. The root's children are the levels; a clip's
// children are placed by its timeline. Besides the tree the display list holds the
// stage background, the instance-name counter, the tracked button, the action queues
// and the parked-clip state.
#pragma once

#include <cstdint>

#include "movie/work_queues.h"
#include "movie/display_object.h"
#include "base/geometry_types.h"

namespace vexa {

class Levels;

// A clip dragged by startDrag: it follows the mouse, its centre on the pointer when
// locked, its position held within the constraint (twips, parent coordinates) when
// constrained.
struct DragState {
    DisplayObject* clip = nullptr;
    bool lockCenter = false;
    bool constrained = false;
    Rect constraint;
    Point offset;  // clip position minus pointer (parent coordinates) when the drag began
};

// Instances placed by scripts at once at most; more are refused as when memory runs out.
constexpr int32_t kMostScriptMadeInstances = 1 << 17;

// The reset background: drawn white.
constexpr PackedRGBA kResetBackground = 0xFFFFFFFF;

class DisplayList {
public:
    explicit DisplayList(Levels* owner = nullptr);
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    Levels* levels = nullptr;
    DisplayObject root;                 // the stage; its children are the levels
    int32_t instanceCounter = 0;        // default names: instance1, instance2, ...
    PackedRGBA backgroundColor = kResetBackground;
    int32_t backgroundPriority = 0;
    DisplayObject* trackedButton = nullptr;
    DragState drag;
    int32_t scriptMadeInstances = 0;    // instances placed with the script-made ratio, alive
    bool parkedClips = false;           // some clip waits at a negative depth
    bool editTextPlaced = false;        // an edit text field has been placed: bound fields to update
    bool tearingDown = false;           // no unload events while set
    bool usesDeviceFonts = false;       // an edit text field without embedded outlines
    WorkQueues queues;

    // Stage invalidation; composition installs the function that records it. rect null
    // means the whole stage.
    void (*invalidateHook)(DisplayList& list, const Rect* rect) = nullptr;
    void* invalidateContext = nullptr;  // for the hook: the stage view that draws this list
    // Frees an instance's drawing cache when the instance goes; composition installs it.
    void (*releaseRenderCache)(InstanceRenderCache* cache) = nullptr;
    void invalidate(const Rect& rect) {
        if (invalidateHook) invalidateHook(*this, &rect);
    }
    void invalidateAll() {
        if (invalidateHook) invalidateHook(*this, nullptr);
    }

    // Background from tags has priority 1; a lower or equal priority never replaces it.
    void setBackground(PackedRGBA color, int32_t priority);
    void resetBackground();

    // Removes every level without unload events.
    void tearDown();
};

DisplayObject* placeObject(DisplayList& list, DisplayObject& parent, const PlaceInfo& info);
DisplayObject* modifyObject(DisplayList& list, DisplayObject& parent, const PlaceInfo& info);
bool removeAtDepth(DisplayList& list, DisplayObject& parent, int32_t depth);
// The common removal: unload events and parking for clips, else destroys the node.
// teardown skips the unload step.
void removeObject(DisplayList& list, DisplayObject* node, bool teardown = false);
void purgeParked(DisplayList& list);
void swapDepths(DisplayObject& parent, DisplayObject* node, int32_t fromDepth, int32_t toDepth);
// Shows masked through mask (null: through nothing any more), undoing the earlier links
// of both; both are redrawn. A layer mask placed by a timeline (clip depth) masks its
// layer only: false, and no new link, for it or for the clip itself.
bool linkScriptMask(DisplayObject& masked, DisplayObject* mask);
// The first child with exactly that depth.
DisplayObject* findAtDepth(DisplayObject& parent, int32_t depth);

// The constructor step (movies of version 6 and later, once per node).
void constructInstance(DisplayList& list, DisplayObject& node, bool withChildren);
// Raises a clip event: queued for the interpreter when the clip reacts to it.
void raiseClipEvent(DisplayList& list, DisplayObject& clip, uint32_t eventBit);

// Backward seeks: the clip's children are taken aside, the timeline rebuilds the frame
// into an empty child list, and the merge keeps the stateful old instances.
DisplayObject* beginRebuild(DisplayObject& clip);
void endRebuild(DisplayList& list, DisplayObject& clip, DisplayObject* oldChildren);

}  // namespace vexa
