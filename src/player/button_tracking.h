// The single tracked button and its state machine: the transitions between idle, over,
// down and pressed outside, each with its visual state, actions, events and sound.
#pragma once

#include <cstdint>

namespace vexa {

class Player;
struct DisplayObject;

// Transition codes; condition bit k of a button's records fires on transition k.
constexpr int32_t kTransitionRollOver = 0;
constexpr int32_t kTransitionRollOut = 1;
constexpr int32_t kTransitionPress = 2;
constexpr int32_t kTransitionRelease = 3;
constexpr int32_t kTransitionDragOut = 4;
constexpr int32_t kTransitionDragOver = 5;
constexpr int32_t kTransitionReleaseOutside = 6;
constexpr int32_t kTransitionMenuDragOver = 7;
constexpr int32_t kTransitionMenuDragOut = 8;
constexpr int32_t kTransitionCount = 9;

// What a transition does besides its actions.
struct TransitionFacts {
    uint32_t clipEvent;     // the clip event of a clip acting as a button
    int32_t trackState;     // the tracking state after it
    int32_t soundEntry;     // the state sound it plays, -1 for none
};
const TransitionFacts& transitionFacts(int32_t code);

// The instance's enabled property (true when it has none).
bool buttonEnabled(Player& player, DisplayObject& instance);
// The trackAsMenu property when set, else the tagButton2 flag.
bool tracksAsMenu(Player& player, DisplayObject& instance);

// Runs transition code on the instance: its tracking and visual state, and when it is
// enabled its actions, clip event or handler method and sound, queued to run after.
void buttonTransition(Player& player, DisplayObject& instance, int32_t code);
// Moves the state machine for the object under the mouse (null for none) and the button
// state; true when a transition happened.
bool trackMouse(Player& player, DisplayObject* under, bool down);

// Queues the condition actions of a tagButton2 whose condition bits match; true when
// one matched.
bool queueButtonConditions(Player& player, DisplayObject& button, uint16_t mask, uint16_t value);

}  // namespace vexa
