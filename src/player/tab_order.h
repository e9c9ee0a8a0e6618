// Keyboard navigation between instances: the key candidates (buttons and clips acting as
// buttons, in display-list order), the Tab order built from the tab candidates with their
// keys, and the spatial search of the arrow keys.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa {

class Player;
struct DisplayObject;

// The instances that may take a typed key: every button and every clip (only clips with
// key-press records take one, and those act as buttons), in a depth-first walk of the
// display list from the top, children in list order.
std::vector<DisplayObject*> keyCandidates(Player& player);

struct TabCandidate {
    DisplayObject* instance = nullptr;
    int64_t key = 0;
};
// The tab candidates sorted by key, equal keys in walk order. When any candidate has a
// tabIndex only those count, their keys renumbered 0, 1, 2 ...
std::vector<TabCandidate> tabOrder(Player& player);

// Tab and Shift+Tab: the focus moves to the next candidate after the focused instance (or
// the one before), wrapping around.
void moveFocusInTabOrder(Player& player, bool backward);
// An arrow key: the focus moves to the nearest candidate in that direction; false when
// there is none. dx, dy: the direction (one of them 0).
bool moveFocusSpatially(Player& player, int32_t dx, int32_t dy);

}  // namespace vexa
