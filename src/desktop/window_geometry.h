// Window geometry rules: the outer size that gives the stage area a wanted size, and
// the saved geometry and menu state of full screen.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/window.h"

namespace vexa {

// The window rectangle, at the same position, whose client area is width × height:
// new outer size = wanted size + outer size - client size.
WindowRect windowForClientSize(const WindowRect& window, const WindowRect& client, int32_t width, int32_t height);

struct FullScreenState {
    bool active = false;
    WindowRect savedWindow;
    WindowRect savedClient;
    bool menuWasShown = false;
};

// Saves the geometry and the menu state; false (nothing changed) when already active.
bool enterFullScreen(FullScreenState& state, const WindowRect& window, const WindowRect& client, bool menuShown);

struct FullScreenExit {
    WindowRect window;
    bool showMenu = false;
};

// The geometry and menu state to go back to; none when not active.
std::optional<FullScreenExit> leaveFullScreen(FullScreenState& state);

// The movie asked for a new stage size while in full screen: the saved rectangle grows
// or shrinks by the difference.
void resizeSavedWindow(FullScreenState& state, int32_t width, int32_t height);

}  // namespace vexa
