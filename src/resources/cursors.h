// The cursor kinds the engine asks for, as names of the desktop's cursor theme.
#pragma once

#include <cstdint>

namespace vexa {

constexpr int32_t kCursorHand = 0;
constexpr int32_t kCursorArrow = 1;
constexpr int32_t kCursorGrab = 2;
constexpr int32_t kCursorGrabbing = 3;
constexpr int32_t kCursorTextBeam = 4;
constexpr int32_t kCursorHidden = 5;  // no pointer over the stage (Mouse.hide)

// The theme name of a cursor kind; null for kinds that are refused.
const char* cursorName(int32_t kind);

}  // namespace vexa
