// Whether an instance lies in the subtree another one heads: what the player's records
// of instances (the focus, the caret, a selection in progress) ask when an instance goes.
#pragma once

#include "movie/display_object.h"

namespace vexa {

// True when node is head or lies somewhere below it.
inline bool inSubtree(const DisplayObject* node, const DisplayObject& head) {
    for (; node; node = node->parent) {
        if (node == &head) return true;
    }
    return false;
}

}  // namespace vexa
