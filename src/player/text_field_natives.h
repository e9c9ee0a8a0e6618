// Class 104: the TextField class of edit text fields' objects, its methods, the accessors
// of its properties, and MovieClip's createTextField.
#pragma once

#include <cstdint>

namespace vexa {

struct NativeCall;

constexpr int32_t kTextFieldClass = 104;

// Method 0 the constructor (fields are made by timelines and createTextField, so it makes
// nothing of its own); 100..107 the prototype's methods; 200 createTextField; 201 getFontList; 300 + id
// reads and 400 + id writes property id (scroll 1 ... mouseWheelEnabled 29).
void textFieldClass(NativeCall& call);

}  // namespace vexa
