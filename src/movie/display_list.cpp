/*
 * Maintains the tree of display objects: placing, modifying, removing and reordering instances at
 * depths under a parent, together with the threads and script objects that sprites, buttons, text
 * fields and video bring. placeObject links a new node into the parent's depth-sorted children and
 * names it. It then acts by kind, setting a button's state, starting a sprite's thread or making a
 * script object, and constructs the instance last. A sprite with unload handlers is parked at a
 * negative depth until purgeParked destroys it. destroyNode frees children first, then clears
 * every reference the list and its levels keep to the node. Clip events travel as work items
 * through list.queues.
 */
#include "movie/display_list.h"

#include <vector>

#include "base/pool_objects.h"
#include "movie/button_state.h"
#include "movie/character_dictionary.h"
#include "movie/display_tree.h"
#include "movie/movie_stream.h"
#include "movie/levels.h"
#include "movie/timeline_thread.h"
#include "render/drawn_shape.h"

namespace vexa {

namespace {

// Clip nesting deeper than this is refused, so that sprites placing sprites cannot
// exhaust the stack.
constexpr int32_t kDeepestClipNesting = 64;

// modifyObject lets a node of these kinds change character only to one of the same kind.
bool keepsCharacterKind(uint8_t kind) { return isSpriteKind(kind) || kind == kindButton; }

int32_t ownerVersion(const DisplayObject& node) {
    return node.character && node.character->owner ? node.character->owner->version : 0;
}

// Refuses a timeline's sprite inside itself (at any depth of nesting) and nesting past the
// limit. Scripts may place a sprite inside itself: their clips do not place themselves
// again as they are made.
bool mayNestSprite(const DisplayObject& parent, const CharacterDef* sprite, bool byScript) {
    // The parent counts as 1. A chain of 65 nodes from the parent upward is refused even for
    // scripts, which are exempt only from the self-nesting test.
    int32_t depth = 0;
    for (const DisplayObject* at = &parent; at; at = at->parent) {
        if ((at->character == sprite && !byScript) || ++depth > kDeepestClipNesting) return false;
    }
    return true;
}

// A script object without tags for buttons, text fields and video.
void createScriptObject(DisplayList& list, DisplayObject& node) {
    // The status kThreadScriptObjectOnly keeps isClip false for such nodes. The thread gets no tag
    // reader.
    auto* thread = engineNew<TimelineThread>();
    if (!thread) return;
    thread->stream = node.character->owner;
    thread->status = kThreadScriptObjectOnly;
    thread->displayList = &list;
    thread->clip = &node;
    node.thread = thread;
}

void createSpriteThread(DisplayList& list, DisplayObject& node, const PlaceInfo& info) {
    const CharacterDef& sprite = *node.character;
    MovieStream* stream = sprite.owner;
    if (!stream) return;
    auto* thread = engineNew<TimelineThread>();
    if (!thread) return;
    thread->stream = stream;
    thread->firstTagPos = sprite.data.pos;
    thread->length = sprite.sprite.tagListLength;
    thread->frameCount = sprite.sprite.frameCount;
    // The reader is bounded by the sprite's tag list, so the thread cannot read into the tags that
    // follow the sprite's definition.
    thread->reader = stream->readerAt(thread->firstTagPos);
    thread->reader.limit = thread->tagListEnd();
    thread->displayList = &list;
    thread->playing = true;
    thread->loop = true;
    node.thread = thread;
    if (list.levels) list.levels->addThread(*thread);

    // The clip actions are attached before the initialize event is raised for the node.
    if (info.flags & kPlaceHasClipActions) {
        thread->clipActions = info.clipActions;
        thread->clipActionsLength = info.clipActionsLength;
        raiseClipEvent(list, node, kClipEventInitialize);
    }
    bool hasTags = false;
    TagReader first = stream->readerAt(thread->firstTagPos);
    int32_t listEnd = thread->tagListEnd();
    first.limit = listEnd;
    // Probes a separate reader for a first tag. A version 6 placement of a sprite with no tags
    // raises no load event here, while earlier versions always raise one.
    int32_t code = first.nextTagHeader(listEnd);
    hasTags = code > 0;
    if (hasTags || info.version < 6) {
        raiseClipEvent(list, node, kClipEventLoad);
        thread->loadFired = true;
    }
    // The init object of a script attach is taken into the clip by the script that
    // placed it.
}

// Undoes the script mask links of the node (as mask and as masked); the other clip is
// redrawn.
void unlinkScriptMasks(DisplayObject& node) {
    // Both directions are undone, so no clip is left pointing at this node as mask or as masked.
    if (DisplayObject* mask = node.scriptMask) {
        mask->maskedClip = nullptr;
        mask->dirty = 1;
        node.scriptMask = nullptr;
        node.dirty = 1;
    }
    if (DisplayObject* masked = node.maskedClip) {
        masked->scriptMask = nullptr;
        masked->dirty = 1;
        node.maskedClip = nullptr;
        node.dirty = 1;
    }
}

}  // namespace

uint8_t DisplayObject::kind() const { return character ? character->kind : 0; }

bool DisplayObject::isClip() const { return thread && thread->status == kThreadPlays; }

DisplayList::DisplayList(Levels* owner) : levels(owner) { root.displayList = this; }

DisplayList::~DisplayList() {
    tearDown();
    queues.clear();
}

void DisplayList::setBackground(PackedRGBA color, int32_t priority) {
    // The existing colour wins on equal or higher priority. A priority 1 request after a priority
    // 2 colour is ignored, and so is a second priority 2.
    if (backgroundPriority >= priority) return;
    if (color != backgroundColor) invalidateAll();
    backgroundColor = color;
    backgroundPriority = priority;
}

void DisplayList::resetBackground() {
    // Only colours set with priority 0 or 1 are reset.
    if (backgroundPriority > 1) return;
    backgroundColor = kResetBackground;
    backgroundPriority = 0;
    invalidateAll();
}

void DisplayList::tearDown() {
    // The earlier flag is restored afterwards, so a teardown nested inside another leaves
    // tearingDown set.
    bool was = tearingDown;
    tearingDown = true;
    while (root.firstChild) removeObject(*this, root.firstChild, true);
    trackedButton = nullptr;
    parkedClips = false;
    tearingDown = was;
}

bool raiseClipEventQueued(DisplayList& list, DisplayObject& clip, uint32_t eventBit) {
    Levels* levels = list.levels;
    if (!levels || !levels->clipReactsTo(clip, eventBit)) return false;
    // Becomes the index of the lowest set bit of eventBit, at most 31: 0x20000 gives 17.
    int32_t event = 0;
    while (event < 31 && !(eventBit & (1u << event))) event++;
    WorkItem item;
    item.movie = clip.character ? clip.character->owner : nullptr;
    item.target = &clip;
    item.event = event;
    item.domain = item.movie ? item.movie->domain : nullptr;
    // The item is held while its movie still waits for imports, unless the movie is a raw load.
    bool held = item.movie && item.movie->importWait.waiting() && !item.movie->rawLoad();
    list.queues.add(QueueKind::Main, item, held);
    return true;
}

void raiseClipEvent(DisplayList& list, DisplayObject& clip, uint32_t eventBit) { raiseClipEventQueued(list, clip, eventBit); }

DisplayObject* placeObject(DisplayList& list, DisplayObject& parent, const PlaceInfo& info) {
    DisplayObject* previous = nullptr;
    DisplayObject* at = seekDepth(parent, info.depth, &previous);
    // An occupied depth refuses the placement only when the occupant's movie is version 6 or
    // later. Earlier versions get a second node at that depth.
    if (at && at->depth == info.depth && ownerVersion(*at) >= 6) return nullptr;  // occupied
    if (!info.character) {
        // A placement without a character asks the levels to quit.
        if (list.levels) list.levels->quitRequested = true;
        return nullptr;
    }
    uint8_t kind = info.character->kind;
    // A ratio of kScriptCreatedRatio marks a placement made by a script.
    if (isSpriteKind(kind) && !mayNestSprite(parent, info.character, info.ratio == kScriptCreatedRatio)) return nullptr;

    auto* node = engineNew<DisplayObject>();
    if (!node) return nullptr;
    linkChildAfter(parent, previous, node);
    node->displayList = &list;
    // Retaining raises the entry's holders, so removing the character from its dictionary defers
    // destroying it until this node is gone.
    node->character = CharacterRef::retain(info.character);
    if (info.character && info.character->kind == kindEditText) list.editTextPlaced = true;
    node->matrix = info.matrix;
    node->colorTransform = info.colorTransform;
    node->depth = info.depth;
    node->ratio = info.ratio;
    node->scriptControlled = info.scriptControlled;
    // The clip holder is the nearest enclosing playing clip's thread.
    node->clipHolder = parent.isClip() ? parent.thread : parent.clipHolder;

    if (info.flags & kPlaceHasName) {
        node->name.assign(info.name);
    } else if (isSpriteKind(kind) || kind == kindButton || (kind == kindEditText && info.version >= 6)) {
        // Unnamed sprites, buttons and version 6 text fields get "instance1", "instance2", and so
        // on from the list's counter.
        node->name = "instance";
        node->name += std::to_string(++list.instanceCounter);
    }
    if (!node->name.empty() && list.levels) list.levels->childNamesChanged();
    node->clipDepth = (info.flags & kPlaceHasClipDepth) ? info.clipDepth : 0;
    node->dirty = 1;
    if (node->ratio == kScriptCreatedRatio) {
        node->scriptMade = 1;
        ++list.scriptMadeInstances;
    }

    switch (kind) {
    case kindButton: {
        DisplayObject* tracked = list.trackedButton;
        // A button placed again with the same parent, depth, character and ratio as the tracked
        // button keeps its state and becomes the tracked one.
        if (tracked && tracked->parent == &parent && tracked->depth == node->depth &&
            tracked->character == node->character && tracked->ratio == node->ratio) {
            node->buttonState = tracked->buttonState;
            list.trackedButton = node;
        } else {
            node->buttonState = kButtonStateUp;
        }
        if (info.version >= 6) createScriptObject(list, *node);
        // The records of its state become its children.
        const int32_t state = node->buttonState;
        // Reset so that setButtonState sees a change; otherwise it would return early and place no
        // children.
        node->buttonState = kButtonStateNone;
        setButtonState(list, *node, state);
        break;
    }
    case kindSprite:
        createSpriteThread(list, *node, info);
        break;
    case kindEditText:
        // The text field object (and restoring the focus to it) belong to the text code;
        // before version 6 the field takes its text from its variable there.
        if (info.version >= 6) createScriptObject(list, *node);
        break;
    case kindVideoStream:
        // The video display record and its decoder belong to the video code.
        if (info.version >= 6) createScriptObject(list, *node);
        break;
    case kindMovieInClip:
        // The loaded movie's own stream becomes the timeline after the placement
        // (Levels::loadIntoClip).
        break;
    default:
        break;
    }

    if (node->thread) {
        // Under a rebuilding parent the node is left unconstructed here.
        if (!parent.rebuilding) constructInstance(list, *node, false);
        // A playing thread not yet tied to a node is tied here, skips its next advance and is
        // sought to frame 0. Script-object threads already carry their clip.
        if (node->thread->status == kThreadPlays && !node->thread->clip) {
            node->thread->clip = node;
            node->thread->skipNextAdvance = true;
            seekFrame(*node->thread, 0, false);
        } else {
            node->thread->clip = node;
        }
    }
    return node;
}

DisplayObject* modifyObject(DisplayList& list, DisplayObject& parent, const PlaceInfo& info) {
    DisplayObject* node = findAtDepth(parent, info.depth);
    // Nodes under script control ignore timeline modifications.
    if (!node || node->scriptControlled) return nullptr;
    node->dirty = 1;
    if ((info.flags & kPlaceHasCharacter) && info.character && info.character != node->character) {
        uint8_t oldKind = node->kind();
        uint8_t newKind = info.character->kind;
        // Later: a button given another button character shows that one's records.
        if (oldKind == newKind || (!keepsCharacterKind(oldKind) && !keepsCharacterKind(newKind))) {
            node->character = CharacterRef::retain(info.character);
            if (newKind == kindEditText) list.editTextPlaced = true;
        }
    }
    if (info.flags & kPlaceHasMatrix) {
        node->matrix = info.matrix;
        node->scriptTransform.valid = false;  // scripts read scale and rotation from it again
    }
    if (info.flags & kPlaceHasColorTransform) node->colorTransform = info.colorTransform;
    if (info.flags & kPlaceHasRatio) node->ratio = info.ratio;
    return node;
}

bool removeAtDepth(DisplayList& list, DisplayObject& parent, int32_t depth) {
    DisplayObject* node = findAtDepth(parent, depth);
    // A node still under construction is not removed.
    if (!node || node->underConstruction) return false;
    removeObject(list, node);
    return true;
}

void removeObject(DisplayList& list, DisplayObject* node, bool teardown) {
    if (!node) return;
    TimelineThread* thread = node->thread;
    if (!teardown && !list.tearingDown && thread && isSpriteKind(node->kind())) {
        // A second removal of a parked, already unloaded clip does nothing.
        if (thread->unloaded) return;
        bool handlers = raiseClipEventQueued(list, *node, kClipEventUnload);
        thread->unloaded = true;
        if (!handlers) {
            // Without handlers the clip is destroyed at once, and queued work aimed at it is
            // dropped first.
            list.queues.forgetTarget(node);
        } else {
            // Parked at -D-1 until its unload handlers have run.
            if (list.levels) list.levels->instanceRemoved(*node);
            DisplayObject& parent = *node->parent;
            unlinkChild(parent, node);
            // Depth 5 parks at -6 and depth 0 at -1, below every timeline depth.
            int64_t parkedDepth = -int64_t{node->depth} - 1;
            node->depth = parkedDepth < INT32_MIN ? INT32_MIN : static_cast<int32_t>(parkedDepth);
            DisplayObject* previous = nullptr;
            // The clip is relinked at its sorted place for the new depth.
            seekDepth(parent, node->depth, &previous);
            linkChildAfter(parent, previous, node);
            thread->parked = true;
            list.parkedClips = true;
            return;
        }
    }
    // The node's bounds are invalidated so that the area it covered is redrawn.
    if (node->inRenderCache) list.invalidate(node->bounds);
    destroyNode(list, node, true);
}

void destroyNode(DisplayList& list, DisplayObject* node, bool linked) {
    // Children are passed linked = false because the parent's list is being consumed here, so no
    // unlinking is needed.
    while (DisplayObject* child = node->firstChild) {
        node->firstChild = child->next;
        destroyNode(list, child, false);
    }
    if (linked && node->parent) unlinkChild(*node->parent, node);
    if (!node->name.empty() && list.levels) list.levels->childNamesChanged();
    list.queues.forgetTarget(node);
    if (list.trackedButton == node) list.trackedButton = nullptr;
    if (list.drag.clip == node) list.drag = DragState{};
    if (list.levels) list.levels->instanceRemoved(*node);
    if (node->scriptMade) --list.scriptMadeInstances;
    unlinkScriptMasks(*node);
    engineDelete(node->drawing);
    node->drawing = nullptr;
    MovieStream* loadedMovie = nullptr;
    if (TimelineThread* thread = node->thread) {
        // Main timeline threads are not deleted with their node; only the node's claim on them is
        // dropped.
        if (thread->isMainTimeline()) {
            // A level's root instance: the movie stays with its level. A movie loaded
            // into a clip goes with its instance, once the instance is gone.
            if (thread->clip == node) thread->clip = nullptr;
            // The loaded movie is captured now and released only after the node itself is deleted.
            if (node->kind() == kindMovieInClip) loadedMovie = thread->stream;
        } else {
            if (thread->inThreadList && list.levels) list.levels->removeThread(*thread);
            if (list.levels) list.levels->forgetClipObject(*thread);
            engineDelete(thread);
        }
    }
    if (node->renderCache && list.releaseRenderCache) list.releaseRenderCache(node->renderCache);
    node->renderCache = nullptr;
    if (node->editText && node->releaseEditText) node->releaseEditText(node->editText);
    node->editText = nullptr;
    // Video objects are freed by their own code once it exists. The character goes with
    // the node.
    engineDelete(node);
    if (loadedMovie && list.levels) list.levels->movieInClipGone(loadedMovie);
}

void purgeParked(DisplayList& list) {
    if (!list.parkedClips) return;
    // The flag is cleared before removal, and each removal passes teardown = true, so no clip gets
    // parked again.
    list.parkedClips = false;
    if (!list.levels) return;
    list.levels->visitThreads([&list](TimelineThread& thread) {
        if (thread.parked && thread.clip) removeObject(list, thread.clip, true);
    });
}

void swapDepths(DisplayObject& parent, DisplayObject* node, int32_t fromDepth, int32_t toDepth) {
    // The same depth or a node of another parent leaves everything unchanged.
    if (!node || fromDepth == toDepth || node->parent != &parent) return;
    DisplayObject* other = findAtDepth(parent, toDepth);
    node->dirty = 1;
    // Both nodes turn script-controlled, so the timeline's later modifications leave them alone.
    node->scriptControlled = 1;
    if (other && other != node) {
        other->dirty = 1;
        other->scriptControlled = 1;
        // Exchange depths and places; the list stays sorted.
        std::vector<DisplayObject*> children;
        // Each node takes the other's place and depth, so the list stays in depth order.
        for (DisplayObject* child = parent.firstChild; child; child = child->next) children.push_back(child);
        size_t a = 0, b = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            if (children[i] == node) a = i;
            if (children[i] == other) b = i;
        }
        std::swap(children[a], children[b]);
        std::swap(node->depth, other->depth);
        relinkChildren(parent, children);
        return;
    }
    // With the target depth free, the node simply moves there.
    unlinkChild(parent, node);
    node->depth = toDepth;
    DisplayObject* previous = nullptr;
    seekDepth(parent, toDepth, &previous);
    linkChildAfter(parent, previous, node);
}

bool linkScriptMask(DisplayObject& masked, DisplayObject* mask) {
    // A node cannot mask itself, and timeline masks (clipDepth != 0) cannot serve as script masks.
    if (mask && (mask == &masked || mask->clipDepth != 0)) return false;
    unlinkScriptMasks(masked);
    masked.dirty = 1;
    // A null mask only clears the node's links and reports false.
    if (!mask) return false;
    // The mask's own earlier links are cleared, so each mask masks one clip at a time.
    unlinkScriptMasks(*mask);
    masked.scriptMask = mask;
    mask->maskedClip = &masked;
    mask->dirty = 1;
    return true;
}

DisplayObject* findAtDepth(DisplayObject& parent, int32_t depth) {
    DisplayObject* at = seekDepth(parent, depth, nullptr);
    return at && at->depth == depth ? at : nullptr;
}

void constructInstance(DisplayList& list, DisplayObject& node, bool withChildren) {
    // Construction happens once per node, but children are still visited on later calls.
    if (!node.constructed) {
        node.constructed = 1;
        uint8_t kind = node.kind();
        // Only nodes of version 6 or later movies that have a thread are queued for construction.
        if (ownerVersion(node) >= 6 && node.thread) {
            const bool madeByRunningScript =
                node.ratio == kScriptCreatedRatio && list.levels && list.levels->scriptsRunning();
            if (isSpriteKind(kind) && !madeByRunningScript) {
                // The interpreter runs the registered class constructor later in the
                // frame; a clip made by a running script is constructed by that script's
                // native once the clip has been placed.
                WorkItem item;
                item.movie = node.character->owner;
                item.target = &node;
                item.domain = item.movie->domain;
                list.queues.add(QueueKind::Construct, item, false);
            }
            // Buttons, text fields and video are constructed at once by the script side.
        }
    }
    if (withChildren) {
        for (DisplayObject* child = node.firstChild; child; child = child->next) constructInstance(list, *child, true);
    }
}

}  // namespace vexa
