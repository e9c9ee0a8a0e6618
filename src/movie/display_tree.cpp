/*
 * Keeps a parent's singly linked child list in ascending depth order, with the parent's search
 * hint letting searches start past a child known to lie below the sought depth. seekDepth finds a
 * depth's place and its predecessor, which linkChildAfter then inserts after.
 */
#include "movie/display_tree.h"

namespace vexa {

// Returns the first child at or above depth and its predecessor (null: the head); children at 1,
// 3, 7 and depth 5 give 7, with 3 stored as the new hint.
DisplayObject* seekDepth(DisplayObject& parent, int32_t depth, DisplayObject** previous) {
    DisplayObject* before = nullptr;
    DisplayObject* at = parent.firstChild;
    // The hint is a child below the depth searched last; every child before it is lower.
    if (DisplayObject* hint = parent.searchHint; hint && hint->depth < depth) {
        before = hint;
        at = hint->next;
    }
    while (at && at->depth < depth) {
        before = at;
        at = at->next;
    }
    parent.searchHint = before;
    if (previous) *previous = before;
    return at;
}

void linkChildAfter(DisplayObject& parent, DisplayObject* previous, DisplayObject* node) {
    node->parent = &parent;
    if (previous) {
        node->next = previous->next;
        previous->next = node;
    } else {
        node->next = parent.firstChild;
        parent.firstChild = node;
    }
}

void unlinkChild(DisplayObject& parent, DisplayObject* node) {
    DisplayObject* before = nullptr;
    DisplayObject* at = parent.firstChild;
    if (DisplayObject* hint = parent.searchHint; hint && hint != node && hint->depth < node->depth) {
        before = hint;
        at = hint->next;
    }
    while (at && at != node) {
        before = at;
        at = at->next;
    }
    if (!at && before) {  // not after the hint: look from the start
        before = nullptr;
        for (at = parent.firstChild; at && at != node; at = at->next) before = at;
    }
    if (!at) return;  // not in the list
    if (before) before->next = node->next;
    else parent.firstChild = node->next;
    // A removed node must not stay the hint, or later searches would start from outside the list.
    if (parent.searchHint == node) parent.searchHint = before;
    node->next = nullptr;
}

// The vector must already be in depth order; the hint is cleared since it may name a child no
// longer listed.
void relinkChildren(DisplayObject& parent, const std::vector<DisplayObject*>& children) {
    parent.firstChild = nullptr;
    parent.searchHint = nullptr;
    DisplayObject* last = nullptr;
    for (DisplayObject* child : children) {
        child->parent = &parent;
        child->next = nullptr;
        if (last) last->next = child;
        else parent.firstChild = child;
        last = child;
    }
}

}  // namespace vexa
