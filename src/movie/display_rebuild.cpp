// The merge after a backward seek: the frame is rebuilt into an empty child list, then
// walked together with the old children in depth order. Stateful old instances (clips
// with their timelines and variables, script-made clips) survive at unchanged depths.
#include "movie/character_dictionary.h"
#include "movie/display_list.h"
#include "movie/display_tree.h"
#include "movie/movie_stream.h"

namespace vexa {

namespace {

// Kinds whose old instance is kept with the new transform; buttons, text fields and
// video only from version 6 on.
bool keepsInstance(const DisplayObject& node) {
    uint8_t kind = node.kind();
    if (isSpriteKind(kind)) return true;
    int32_t version = node.character && node.character->owner ? node.character->owner->version : 0;
    return version >= 6 && (kind == kindButton || kind == kindEditText || kind == kindVideoStream);
}

// The merged list, built at the clip's tail.
struct MergedList {
    DisplayList& list;
    DisplayObject& clip;
    DisplayObject* tail = nullptr;

    void append(DisplayObject* node) {
        node->parent = &clip;
        node->next = nullptr;
        if (tail) tail->next = node;
        else clip.firstChild = node;
        tail = node;
    }

    // An old instance that is not in the new frame: removed with its unload events
    // (it may come back parked at a negative depth).
    void dropOld(DisplayObject* node) {
        DisplayObject* before = tail;
        append(node);
        clip.searchHint = before;
        removeObject(list, node);
        tail = before ? before : clip.firstChild;
        while (tail && tail->next) tail = tail->next;
    }

    void keepNew(DisplayObject* node) {
        append(node);
        constructInstance(list, *node, true);
    }
};

}  // namespace

DisplayObject* beginRebuild(DisplayObject& clip) {
    DisplayObject* old = clip.firstChild;
    clip.firstChild = nullptr;
    clip.searchHint = nullptr;
    clip.rebuilding = true;
    return old;
}

void endRebuild(DisplayList& list, DisplayObject& clip, DisplayObject* oldChildren) {
    DisplayObject* fresh = clip.firstChild;
    clip.firstChild = nullptr;
    clip.searchHint = nullptr;
    clip.rebuilding = false;
    MergedList merged{list, clip};

    DisplayObject* next = fresh;
    DisplayObject* old = oldChildren;
    while (next || old) {
        if (old && (!next || old->depth < next->depth)) {
            DisplayObject* laterOld = old->next;
            // Timeline depths go; script-made and parked clips stay.
            if (old->depth >= 0 && old->depth <= kHighestTimelineDepth) merged.dropOld(old);
            else merged.append(old);
            old = laterOld;
            continue;
        }
        if (next && (!old || next->depth < old->depth)) {
            DisplayObject* laterNew = next->next;
            merged.keepNew(next);
            next = laterNew;
            continue;
        }
        DisplayObject* laterNew = next->next;
        DisplayObject* laterOld = old->next;
        bool keepOld = false;
        bool sameTransform = old->matrix == next->matrix && old->colorTransform == next->colorTransform;
        if (old->character == next->character && old->ratio == next->ratio && old->clipDepth == next->clipDepth) {
            keepOld = sameTransform || keepsInstance(*old);
        } else if (isSpriteKind(old->kind()) && isSpriteKind(next->kind()) && old->ratio == next->ratio) {
            keepOld = true;
        }
        if (keepOld) {
            if (!sameTransform && !old->scriptControlled) {
                old->matrix = next->matrix;
                old->scriptTransform.valid = false;
                old->colorTransform = next->colorTransform;
                old->dirty = 1;
            }
            if (list.trackedButton == next) list.trackedButton = old;
            merged.append(old);
            next->next = nullptr;
            destroyNode(list, next, false);
        } else {
            merged.keepNew(next);
            merged.dropOld(old);
        }
        next = laterNew;
        old = laterOld;
    }
    clip.searchHint = nullptr;
    // A focused text field among the clip's children gets its text back from the
    // snapshot here once text fields exist.
}

}  // namespace vexa
