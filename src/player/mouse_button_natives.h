// Class 5, the Mouse object's show and hide, and class 105, the Button class.
#pragma once

#include <cstdint>

namespace vexa {

struct NativeCall;

constexpr int32_t kMouseClass = 5;
constexpr int32_t kButtonClass = 105;

// Method 0 show, 1 hide: whether the cursor is shown over the stage.
void mouseClass(NativeCall& call);
// Method 0 the constructor (buttons are made by timelines, so it makes nothing of its
// own), method 3 getDepth.
void buttonClass(NativeCall& call);

}  // namespace vexa
