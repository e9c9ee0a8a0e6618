// The host's narrow view of the engine: loading the root movie, the frame pump, drawing
// the dirty region into the stage buffer, input, the root timeline's commands and the
// facts the menus need. The host drives the engine only through this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/menu_state.h"
#include "platform/window.h"
#include "base/geometry_types.h"
#include "platform/offscreen_buffer.h"
#include "player/stage_output.h"

namespace vexa {

// The root movie as far as the host cares.
struct MovieFacts {
    bool sizeKnown = false;      // the header has been parsed
    int32_t widthPixels = 0;
    int32_t heightPixels = 0;
    Rect frameRect;              // twips
    int32_t frameIntervalMs = 0; // 0 when no movie plays
};

// What to show on a right click at a point.
struct ContextMenuRequest {
    ContextMenuKind kind = ContextMenuKind::stage;
    uint32_t hiddenGroups = 0;   // StageMenuGroup bits the movie hides
    std::vector<CustomMenuItem> customItems;
    std::string linkUrl;         // for the link menu
};

class StageEngine {
public:
    virtual ~StageEngine() = default;

    // Level 0: replaces whatever played there with the movie at location. False when it
    // could not be read (nothing is reported to the user).
    virtual bool openMovieLocation(const std::string& location) = 0;
    // The movie appended to the program file; true when the program has one.
    virtual bool openAppendedMovie(const std::string& programPath) = 0;
    // Unloads everything; the stage becomes white.
    virtual void unloadMovie() = 0;
    // Writes a projector of the root movie; false on failure.
    virtual bool createProjector(const std::string& destination, const std::string& programPath) = 0;

    virtual MovieFacts movieFacts() const = 0;
    // The facts of the player part of PlayerFacts (the host fills in its own).
    virtual PlayerFacts playerFacts() const = 0;

    // One frame tick of the frame pump; returns the number of frames advanced.
    virtual int32_t tick() = 0;
    // The slow housekeeping tick (sound and network polling).
    virtual void housekeeping() = 0;
    virtual void setLayout(const StageLayout& layout) = 0;
    // The Stage listeners' onResize (noScale mode).
    virtual void stageResized() = 0;
    virtual void invalidateAll() = 0;
    // Composes the dirty region into the stage buffer; the union drawn in pixels (empty:
    // nothing).
    virtual Rect drawDirty(const OffscreenBuffer& buffer) = 0;
    // A client point (pixels) in movie twips under the current layout.
    virtual Point clientToMovie(Point client) const = 0;

    // Input.
    virtual void mouseMove(int32_t x, int32_t y) = 0;
    virtual void mouseDown(int32_t x, int32_t y) = 0;
    virtual void mouseUp(int32_t x, int32_t y) = 0;
    virtual void mouseWheel(int32_t lines, int32_t x, int32_t y) = 0;
    // The mouse left the stage; captureLost when only the capture went away.
    virtual void mouseLeft(bool captureLost) = 0;
    virtual void keyDown(const KeyMessage& key) = 0;
    virtual void keyUp(const KeyMessage& key) = 0;
    virtual void characterInput(uint32_t character) = 0;
    virtual void focusChanged(bool hasFocus) = 0;
    // The cursor kind for the current mouse state; -1 leaves the cursor alone.
    virtual int32_t cursorKind() const = 0;
    // The caret of the focused text field in client pixels; false when there is none.
    virtual bool caretRect(Rect& out) { return false; }

    // The root timeline.
    virtual void rewind() = 0;
    virtual void stepForward() = 0;
    virtual void stepBack() = 0;
    virtual void togglePlay() = 0;
    virtual void toggleLoop() = 0;

    // Context menus and their commands.
    virtual ContextMenuRequest contextMenuAt(Point client) = 0;
    virtual void selectCustomItem(int32_t index) = 0;
    virtual void textFieldCommand(uint8_t code) = 0;
    virtual void openLink() = 0;
    virtual void print() = 0;
    virtual void openSettings() = 0;
};

}  // namespace vexa
