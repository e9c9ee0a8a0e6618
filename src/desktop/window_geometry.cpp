/*
 * Geometry helpers over WindowRect and FullScreenState. enterFullScreen saves the window, client
 * and menu state, resizeSavedWindow adjusts that saved state while in full screen, and
 * leaveFullScreen hands it back once.
 */
#include "desktop/window_geometry.h"

namespace vexa {

WindowRect windowForClientSize(const WindowRect& window, const WindowRect& client, int32_t width, int32_t height) {
    WindowRect result = window;
    // Window 820 wide, client 800, wanted 640 gives 640 + 820 - 800 = 660, so the border width is
    // kept.
    result.width = width + window.width - client.width;
    result.height = height + window.height - client.height;
    return result;
}

bool enterFullScreen(FullScreenState& state, const WindowRect& window, const WindowRect& client, bool menuShown) {
    if (state.active) return false;
    state.active = true;
    state.savedWindow = window;
    state.savedClient = client;
    state.menuWasShown = menuShown;
    return true;
}

std::optional<FullScreenExit> leaveFullScreen(FullScreenState& state) {
    if (!state.active) return std::nullopt;
    state.active = false;
    return FullScreenExit{state.savedWindow, state.menuWasShown};
}

void resizeSavedWindow(FullScreenState& state, int32_t width, int32_t height) {
    // The old saved client size is used here, before the lines below overwrite it.
    state.savedWindow = windowForClientSize(state.savedWindow, state.savedClient, width, height);
    state.savedClient.width = width;
    state.savedClient.height = height;
}

}  // namespace vexa
