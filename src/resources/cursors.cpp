/*
 * Translates each engine cursor kind to a desktop cursor theme name, and returns null for any kind
 * outside the six constants.
 */
#include "resources/cursors.h"

namespace vexa {

const char* cursorName(int32_t kind) {
    switch (kind) {
    case kCursorHand:
        return "pointer";
    case kCursorArrow:
        return "default";
    case kCursorGrab:
        return "grab";
    case kCursorGrabbing:
        return "grabbing";
    case kCursorTextBeam:
        return "text";
    case kCursorHidden:
        return "none";
    default:
        return nullptr;
    }
}

}  // namespace vexa
