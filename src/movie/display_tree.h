// The child-list primitives of the display list: sorted by depth, searched from a hint
// so that timelines walking depths upwards find their place in constant time.
#pragma once

#include <cstdint>
#include <vector>

#include "movie/display_object.h"

namespace vexa {

class DisplayList;

// The first child with a depth >= depth; previous gets the child before it (null when it
// is the first).
DisplayObject* seekDepth(DisplayObject& parent, int32_t depth, DisplayObject** previous);
// Links node after previous (at the front when previous is null).
void linkChildAfter(DisplayObject& parent, DisplayObject* previous, DisplayObject* node);
void unlinkChild(DisplayObject& parent, DisplayObject* node);
// Makes the children exactly these nodes, in this order.
void relinkChildren(DisplayObject& parent, const std::vector<DisplayObject*>& children);

// Frees the node, its children and its own timeline, without events. linked: the node
// is still in its parent's child list.
void destroyNode(DisplayList& list, DisplayObject* node, bool linked);
// Raises the clip event; true when an item was queued (the clip reacts to it).
bool raiseClipEventQueued(DisplayList& list, DisplayObject& clip, uint32_t eventBit);

}  // namespace vexa
