// The platform layer's main window: what the host asks of it, and the events it
// reports back. Coordinates are pixels; client points are relative to the stage area.
// Pixel areas are Rects with xmin, ymin inclusive and xmax, ymax exclusive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry_types.h"

namespace vexa {

struct OffscreenBuffer;

// A window or client rectangle: position and size in pixels.
struct WindowRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowRect&) const = default;
};

// One key press or release as the desktop reports it, already translated to the
// virtual-key code the engine expects (0 when the key has none).
struct KeyMessage {
    int32_t virtualKey = 0;
    uint32_t character = 0;  // the character the key types with the current modifiers, 0 if none
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool capsLock = false;  // toggled on
    bool numLock = false;   // toggled on
    bool repeat = false;
};

// One entry of a popup menu built for the moment it is shown.
struct PopupEntry {
    enum class Kind : uint8_t { item, separator, submenuBegin, submenuEnd };
    Kind kind = Kind::item;
    std::string text;  // "&" marks the mnemonic
    int32_t command = 0;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool radio = false;  // drawn as one of a group of choices
};

// The enabled and checked state of a command's menu items.
struct CommandState {
    int32_t command = 0;
    bool enabled = true;
    bool checked = false;
};

// What the window reports; everything arrives on the loop's thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // The stage area changed size (pixels).
    virtual void clientSizeChanged(int32_t width, int32_t height) = 0;
    virtual void focusChanged(bool hasFocus) = 0;
    // The area (client pixels) must be shown; the window then copies it from the stage
    // buffer, so the host brings the buffer up to date first.
    virtual void paint(const Rect& area) = 0;
    // True when the key was used; otherwise the desktop handles it (menu mnemonics).
    virtual bool keyDown(const KeyMessage& key) = 0;
    virtual bool keyUp(const KeyMessage& key) = 0;
    virtual void mouseMove(int32_t x, int32_t y) = 0;
    virtual void mouseDown(int32_t x, int32_t y) = 0;
    virtual void mouseUp(int32_t x, int32_t y) = 0;
    virtual void rightButtonDown(int32_t x, int32_t y) = 0;
    // Wheel notches: +1 per notch away from the user.
    virtual void wheel(int32_t notches, int32_t x, int32_t y) = 0;
    // Another window took the mouse while a button was held.
    virtual void captureLost() = 0;
    // A menu item was chosen, or a menu of the bar is about to open.
    virtual void command(int32_t id) = 0;
    virtual void menuOpening() = 0;
    virtual void filesDropped(const std::vector<std::string>& paths) = 0;
    // Text the desktop's input method composed (UTF-8), typed into the movie as it is.
    virtual void textComposed(const std::string& text) {}
    // The user asked to close the window (title-bar close button).
    virtual void closeRequested() = 0;
    // The window is gone.
    virtual void destroyed() = 0;
};

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    virtual void show() = 0;
    // Destroys the window; WindowEvents::destroyed follows.
    virtual void destroy() = 0;

    // Outer position and size (the menu bar included), and the stage area inside it.
    virtual WindowRect windowRect() const = 0;
    virtual WindowRect clientRect() const = 0;
    virtual void setWindowRect(const WindowRect& rect) = 0;
    // The rectangle that covers the whole screen.
    virtual WindowRect screenRect() const = 0;
    // Full screen: no frame, no caption, covering the screen; off restores the frame.
    virtual void setFullScreen(bool on) = 0;
    virtual void setMenuBarShown(bool shown) = 0;
    // Applies enabled and checked states to the menu bar's items.
    virtual void applyMenuStates(const std::vector<CommandState>& states) = 0;
    // Shows a popup menu at a client point; chosen items arrive as commands.
    virtual void showPopupMenu(const std::vector<PopupEntry>& entries, int32_t x, int32_t y) = 0;

    // The stage buffer the window copies from (may be null).
    virtual void setStageBuffer(const OffscreenBuffer* buffer) = 0;
    // Copies the area (client pixels) of the stage buffer to the screen soon.
    virtual void showArea(const Rect& area) = 0;
    // False for kinds that are refused.
    virtual bool setCursorKind(int32_t kind) = 0;
    virtual void takeFocus() = 0;
    // Whether the pointer is over the stage area of this window.
    virtual bool pointerInClient() const = 0;
    // The longest time (milliseconds) between the two presses of a double click.
    virtual uint32_t doubleClickTime() const { return 500; }
    // Where the input method shows its composition: at the text caret (client pixels),
    // or where it likes when there is none (null).
    virtual void setCompositionCaret(const Rect* caret) {}
};

}  // namespace vexa
