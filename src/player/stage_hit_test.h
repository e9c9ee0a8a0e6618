// What lies under a stage point for the mouse: the active object drawn on top there.
#pragma once

#include "base/geometry_types.h"

namespace vexa {

class Player;
struct DisplayObject;

// The button, clip acting as a button or text field under the point (stage twips), the
// one drawn last where several are; null when there is none. Invisible instances and their
// subtrees, and the parts of instances outside their masks, do not count.
DisplayObject* hitTestStage(Player& player, Point point);

// Whether the point (stage twips) lies on what the instance shows; for a button, on its
// hit-test records.
bool instanceHit(Player& player, DisplayObject& node, const Matrix& matrix, Point point);

// Whether the point (stage twips) lies in the text field's bounds under matrix (its
// instance to stage transform); local is the point in the field's own space.
bool fieldHit(DisplayObject& node, const Matrix& matrix, Point point, Point& local);

}  // namespace vexa
