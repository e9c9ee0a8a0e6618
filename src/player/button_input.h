// What the keyboard side asks of buttons and of clips acting as buttons.
#pragma once

#include <cstdint>

namespace vexa {

class Player;
struct DisplayObject;

// A sprite or movie clip that takes mouse events as a button: it has button clip events
// (0x3FC00) or, in movies of version 6 and later, a handler method such as onPress.
bool actsAsButton(Player& player, DisplayObject& clip);
// Enter or Space on the focused instance: a mouse press and release on it.
void pressAndRelease(Player& player, DisplayObject& instance);
// The key-press conditions of a button: when one of its condition-action records holds
// the key code in condition bits 9 to 15, that record's actions are queued; true then.
bool runKeyPressConditions(Player& player, DisplayObject& button, int32_t code);

}  // namespace vexa
