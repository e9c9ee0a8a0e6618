// The visual state of a button instance: the records shown in that state are placed as
// the instance's children, the others removed.
#pragma once

#include <cstdint>

namespace vexa {

class DisplayList;
struct DisplayObject;

// Visual states of a button instance.
constexpr int32_t kButtonStateNone = 0;
constexpr int32_t kButtonStateOver = 2;
constexpr int32_t kButtonStateDown = 3;
constexpr int32_t kButtonStateOutside = 4;

// The record flags shown in a visual state.
uint8_t buttonStateRecords(int32_t state);

// Shows the state: removes the children of records shown in the old state only, places
// the records shown in the new state only. Nothing for instances that are no buttons or
// when the state does not change.
void setButtonState(DisplayList& list, DisplayObject& button, int32_t state);

}  // namespace vexa
