/*
 * Implements the platform window with GTK 3: a top-level window holding a scrollable menu bar
 * above a drawing area that shows the stage. Signals of the window, the drawing area, an
 * input-method context and the menu items become calls on the WindowEvents given at construction.
 * Menus are built from flat entry lists whose submenuBegin and submenuEnd markers nest the levels,
 * and the bar's items are kept by command so applyMenuStates can update them. A redraw first asks
 * events_ to paint the clipped area, then copies buffer_ to the screen. onDestroy clears window_,
 * after which most methods do nothing.
 */
#include "platform/gtk/gtk_main_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dialog_text.h"
#include "platform/offscreen_buffer.h"
#include "platform/virtual_keys.h"
#include "resources/cursors.h"
#include "resources/menus.h"
#include "resources/program_icon.h"

namespace vexa {

namespace {

// Side in pixels of the square program icon.
constexpr int32_t kIconSize = 48;
// Key under which each menu item keeps its command number as object data.
constexpr const char* kCommandKey = "vexa-command";

GtkMainWindow* self(gpointer data) { return static_cast<GtkMainWindow*>(data); }

// Copies the drawn pixels, four bytes each, row by row, because the pixbuf's rowstride may be
// wider than 48 × 4 = 192 bytes; the caller owns the result, which is null when no pixbuf could be
// made.
GdkPixbuf* programIcon() {
    std::vector<uint8_t> pixels = drawProgramIcon(kIconSize);
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize);
    if (!icon) return nullptr;
    guchar* rows = gdk_pixbuf_get_pixels(icon);
    int stride = gdk_pixbuf_get_rowstride(icon);
    for (int y = 0; y < kIconSize; ++y) {
        std::copy(pixels.begin() + y * kIconSize * 4, pixels.begin() + (y + 1) * kIconSize * 4, rows + y * stride);
    }
    return icon;
}

KeyMessage keyMessage(GtkWidget* widget, GdkEventKey* event) {
    KeyMessage key;
    const guint state = event->state;
    key.shift = (state & GDK_SHIFT_MASK) != 0;
    key.control = (state & GDK_CONTROL_MASK) != 0;
    key.alt = (state & GDK_MOD1_MASK) != 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
    key.capsLock = gdk_keymap_get_caps_lock_state(keymap);
    key.numLock = gdk_keymap_get_num_lock_state(keymap);
    // The key's symbol without Shift (num lock kept, so the keypad types digits while it
    // is on) names the key; the symbol with all modifiers gives the character.
    guint plain = 0;
    // Only the num-lock bit is passed, so the translation leaves out Shift, Control and Alt.
    guint numLockMask = state & GDK_MOD2_MASK;
    if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(numLockMask),
                                             event->group, &plain, nullptr, nullptr, nullptr)) {
        // A code that cannot be translated falls back to the symbol delivered.
        plain = event->keyval;
    }
    key.virtualKey = virtualKeyFromKeysym(plain);
    // A key whose plain symbol has no virtual key falls back to the delivered symbol.
    if (key.virtualKey == 0) key.virtualKey = virtualKeyFromKeysym(event->keyval);
    // Zero when the symbol is no character.
    key.character = gdk_keyval_to_unicode(event->keyval);
    return key;
}

// Widens a fractional clip box to whole pixels: (1.5, 2.2) to (10.1, 8.0) covers 1 to 11 across
// and 2 to 8 down.
Rect pixelArea(double x1, double y1, double x2, double y2) {
    return Rect{static_cast<int32_t>(std::floor(x1)), static_cast<int32_t>(std::ceil(x2)),
                static_cast<int32_t>(std::floor(y1)), static_cast<int32_t>(std::ceil(y2))};
}

// Only puts the key into the item's label text; no accelerator group is attached here.
// Accelerators tied to a character, and keys without a keysym, show nothing.
void setAccelerator(GtkWidget* item, int32_t command) {
    const Accelerator* accelerator = acceleratorFor(command);
    if (!accelerator || accelerator->character) return;
    guint keyval = keysymFromVirtualKey(accelerator->key);
    if (!keyval) return;
    guint modifiers = 0;
    if (accelerator->modifiers & kAccelControl) modifiers |= GDK_CONTROL_MASK;
    if (accelerator->modifiers & kAccelAlt) modifiers |= GDK_MOD1_MASK;
    if (accelerator->modifiers & kAccelShift) modifiers |= GDK_SHIFT_MASK;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (GTK_IS_ACCEL_LABEL(label)) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval, static_cast<GdkModifierType>(modifiers));
    }
}

// The resource entries' kind is cast across, so both enums must number their kinds alike; check
// marks and radio looks come from the command tables.
std::vector<PopupEntry> menuBarModel() {
    std::vector<PopupEntry> entries;
    for (const MenuEntry& entry : menuBarEntries()) {
        PopupEntry popup;
        popup.kind = static_cast<PopupEntry::Kind>(entry.kind);
        popup.text = entry.text;
        popup.command = entry.command;
        popup.checkable = commandHasCheckMark(entry.command);
        popup.radio = commandIsChoice(entry.command);
        entries.push_back(popup);
    }
    return entries;
}

}  // namespace

GtkMainWindow::GtkMainWindow(WindowEvents& events, const std::string& title) : events_(events) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    if (GdkPixbuf* icon = programIcon()) {
        gtk_window_set_icon(GTK_WINDOW(window_), icon);
        // gtk_window_set_icon takes its own reference, so ours is dropped.
        g_object_unref(icon);
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    // Runs while menuBar_ is still null, which is how buildMenu knows it is building the bar.
    buildMenuBar();
    // The menu bar may be cut off on the right rather than widen a narrow stage.
    menuHolder_ = gtk_scrolled_window_new(nullptr, nullptr);
    // With the external policy no scrollbar shows and the holder does not demand the bar's full
    // width.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(menuHolder_), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
    // The bar still gets its natural width while there is room for it.
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(menuHolder_), TRUE);
    gtk_container_add(GTK_CONTAINER(menuHolder_), menuBar_);
    gtk_box_pack_start(GTK_BOX(box), menuHolder_, FALSE, FALSE, 0);
    area_ = gtk_drawing_area_new();
    // Lets the area hold focus, so grab_focus in show and takeFocus takes effect.
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_set_hexpand(area_, TRUE);
    gtk_widget_set_vexpand(area_, TRUE);
    // A drawing area receives no pointer events unless it asks for them.
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_box_pack_start(GTK_BOX(box), area_, TRUE, TRUE, 0);

    // Every handler gets this object as data, so it must live until the widgets are destroyed; the
    // destructor destroys them first.
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(onKeyRelease), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(onFocusIn), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocusOut), this);
    g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(onButtonRelease), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(area_, "enter-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(onCrossing), this);
    g_signal_connect(area_, "grab-broken-event", G_CALLBACK(onGrabBroken), this);
    // The context gets its client window once the area is realized.
    inputMethod_ = gtk_im_multicontext_new();
    g_signal_connect(inputMethod_, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(area_, "realize", G_CALLBACK(onAreaRealize), this);

    // Files dropped on the window.
    GtkTargetEntry uris = {const_cast<gchar*>("text/uri-list"), 0, 0};
    // The default flags let GTK highlight, accept and finish the drop on its own.
    gtk_drag_dest_set(window_, GTK_DEST_DEFAULT_ALL, &uris, 1, GDK_ACTION_COPY);
    g_signal_connect(window_, "drag-data-received", G_CALLBACK(onDragDataReceived), this);

    // Only the contents are shown; the window itself appears in show.
    gtk_widget_show_all(box);
}

GtkMainWindow::~GtkMainWindow() {
    // Runs first, so onDestroy and events_.destroyed happen while this object is still whole.
    destroy();
    for (auto& [kind, cursor] : cursors_) g_object_unref(cursor);
    if (inputMethod_) {
        // The client window is detached before the last reference goes.
        gtk_im_context_set_client_window(inputMethod_, nullptr);
        g_object_unref(inputMethod_);
    }
}

// index is shared by the recursive calls, so each submenu consumes its entries up to its own end
// marker.
void GtkMainWindow::buildMenuBar() {
    std::vector<PopupEntry> entries = menuBarModel();
    size_t index = 0;
    menuBar_ = buildMenu(entries, index, true);
}

// Builds the entries from index up to the end of the current level. While the menu bar
// is being built (menuBar_ still null) its menus report opening and its items are kept
// for the state updates.
GtkWidget* GtkMainWindow::buildMenu(const std::vector<PopupEntry>& entries, size_t& index, bool inBar) {
    GtkWidget* menu = inBar ? gtk_menu_bar_new() : gtk_menu_new();
    // Only submenus made while building the bar report menuOpening; popup menus are built later
    // and do not.
    if (!inBar && menuBar_ == nullptr) g_signal_connect(menu, "show", G_CALLBACK(onMenuShow), this);
    while (index < entries.size()) {
        const PopupEntry& entry = entries[index++];
        using Kind = PopupEntry::Kind;
        // Closes this level; at the top level it just stops.
        if (entry.kind == Kind::submenuEnd) break;
        if (entry.kind == Kind::separator) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
            continue;
        }
        if (entry.kind == Kind::submenuBegin) {
            GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonicLabel(entry.text).c_str());
            // The recursive call moves index past the submenu's entries and its end marker.
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(entries, index, false));
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
            continue;
        }
        std::string label = mnemonicLabel(entry.text);
        GtkWidget* item = entry.checkable ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                                          : gtk_menu_item_new_with_mnemonic(label.c_str());
        if (entry.checkable) {
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), entry.radio);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
        }
        gtk_widget_set_sensitive(item, entry.enabled);
        // Only the menu bar shows the accelerator keys.
        if (menuBar_ == nullptr) setAccelerator(item, entry.command);
        // The command travels with the item so one handler serves all items.
        g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(entry.command));
        // Connected after set_active above, which emits activate when the state changes, so the
        // first check state runs no command.
        g_signal_connect(item, "activate", G_CALLBACK(onItemActivate), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        // Bar items are indexed by command for applyMenuStates; a command listed twice keeps its
        // last item.
        if (menuBar_ == nullptr) barItems_[entry.command] = item;
    }
    return menu;
}

void GtkMainWindow::show() {
    if (!window_) return;
    gtk_widget_show(window_);
    gtk_widget_grab_focus(area_);
}

// gtk_widget_destroy emits destroy at once, so onDestroy clears window_ and a second call does
// nothing.
void GtkMainWindow::destroy() {
    if (popup_) {
        gtk_widget_destroy(popup_);
        popup_ = nullptr;
    }
    if (window_) gtk_widget_destroy(window_);
}

WindowRect GtkMainWindow::windowRect() const {
    WindowRect rect;
    // A default rect once the window is gone.
    if (!window_) return rect;
    gtk_window_get_position(GTK_WINDOW(window_), &rect.x, &rect.y);
    gtk_window_get_size(GTK_WINDOW(window_), &rect.width, &rect.height);
    return rect;
}

WindowRect GtkMainWindow::clientRect() const {
    WindowRect rect;
    if (!window_) return rect;
    // onSizeAllocate sets allocatedWidth_, so a positive value means the area has been laid out.
    if (gtk_widget_get_realized(area_) && allocatedWidth_ > 0) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(area_, &allocation);
        return WindowRect{allocation.x, allocation.y, allocation.width, allocation.height};
    }
    // Not laid out yet: the window's size less the menu bar's height.
    WindowRect window = windowRect();
    int barHeight = 0;
    if (gtk_widget_get_visible(menuHolder_)) gtk_widget_get_preferred_height(menuHolder_, nullptr, &barHeight);
    // A 640 × 500 window with a 30-pixel bar gives {0, 30, 640, 470}.
    return WindowRect{0, barHeight, window.width, window.height - barHeight};
}

void GtkMainWindow::setWindowRect(const WindowRect& rect) {
    // Sizes of zero or less are ignored.
    if (!window_ || rect.width <= 0 || rect.height <= 0) return;
    // Before the window is first shown the desktop chooses its position.
    if (gtk_widget_get_mapped(window_)) gtk_window_move(GTK_WINDOW(window_), rect.x, rect.y);
    // The window system's limit on a window's size.
    constexpr int32_t kLargestSide = 32767;
    gtk_window_resize(GTK_WINDOW(window_), std::min(rect.width, kLargestSide), std::min(rect.height, kLargestSide));
}

WindowRect GtkMainWindow::screenRect() const {
    GdkDisplay* display = window_ ? gtk_widget_get_display(window_) : gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    // Prefers the monitor showing the window, then the primary one, then the first; an empty rect
    // when the display has none.
    if (window_ && gtk_widget_get_window(window_)) monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(window_));
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    WindowRect rect;
    if (!monitor) return rect;
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return WindowRect{geometry.x, geometry.y, geometry.width, geometry.height};
}

void GtkMainWindow::setFullScreen(bool on) {
    // A request for the current state does nothing, so fullScreen_ always matches the last change
    // made.
    if (!window_ || on == fullScreen_) return;
    fullScreen_ = on;
    GtkWindow* window = GTK_WINDOW(window_);
    if (on) {
        // No frame and no caption, covering the screen; the desktop's full-screen state
        // is asked for as well, for desktops that manage windows.
        gtk_window_set_decorated(window, FALSE);
        WindowRect screen = screenRect();
        gtk_window_move(window, screen.x, screen.y);
        gtk_window_resize(window, screen.width, screen.height);
        gtk_window_fullscreen(window);
    } else {
        // Leaves the full-screen state before the frame comes back.
        gtk_window_unfullscreen(window);
        gtk_window_set_decorated(window, TRUE);
    }
}

void GtkMainWindow::setMenuBarShown(bool shown) {
    if (menuHolder_) gtk_widget_set_visible(menuHolder_, shown);
}

void GtkMainWindow::applyMenuStates(const std::vector<CommandState>& states) {
    // Held set because gtk_check_menu_item_set_active emits activate when the state changes, and
    // onItemActivate would otherwise run the command; commands with no bar item are skipped.
    applyingStates_ = true;
    for (const CommandState& state : states) {
        auto found = barItems_.find(state.command);
        if (found == barItems_.end()) continue;
        gtk_widget_set_sensitive(found->second, state.enabled);
        if (GTK_IS_CHECK_MENU_ITEM(found->second)) {
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(found->second), state.checked);
        }
    }
    applyingStates_ = false;
}

void GtkMainWindow::showPopupMenu(const std::vector<PopupEntry>& entries, int32_t x, int32_t y) {
    if (!window_ || entries.empty()) return;
    // A new popup replaces any one still shown.
    if (popup_) gtk_widget_destroy(popup_);
    size_t index = 0;
    // Held set while building, as in applyMenuStates, so no item's activate runs a command
    // meanwhile.
    applyingStates_ = true;
    // menuBar_ is already set, so the popup gets no menuOpening report and no accelerators, and
    // its items stay out of barItems_.
    popup_ = buildMenu(entries, index, false);
    applyingStates_ = false;
    // Attaching ties the menu to the drawing area's screen and window.
    gtk_menu_attach_to_widget(GTK_MENU(popup_), area_, nullptr);
    gtk_widget_show_all(popup_);
    GdkRectangle point{x, y, 1, 1};
    // The triggering event, when there is one, lets GTK place and grab the menu as that click
    // expects; it is a copy and is freed after.
    GdkEvent* trigger = gtk_get_current_event();
    gtk_menu_popup_at_rect(GTK_MENU(popup_), gtk_widget_get_window(area_), &point, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
}

void GtkMainWindow::showArea(const Rect& area) {
    // Empty areas are skipped; the coordinates are relative to the drawing area.
    if (!window_ || area.isEmpty() || area.xmax <= area.xmin || area.ymax <= area.ymin) return;
    gtk_widget_queue_draw_area(area_, area.xmin, area.ymin, area.xmax - area.xmin, area.ymax - area.ymin);
}

bool GtkMainWindow::setCursorKind(int32_t kind) {
    const char* name = cursorName(kind);
    if (!name || !window_) return false;
    GdkWindow* gdkWindow = gtk_widget_get_window(area_);
    if (!gdkWindow) return false;
    // Each kind's cursor is made once, cached in cursors_ and released in the destructor; false
    // when the kind has no name or the area has no GDK window yet.
    GdkCursor*& cursor = cursors_[kind];
    if (!cursor) cursor = gdk_cursor_new_from_name(gtk_widget_get_display(area_), name);
    gdk_window_set_cursor(gdkWindow, cursor);
    return true;
}

void GtkMainWindow::takeFocus() {
    if (window_) gtk_widget_grab_focus(area_);
}

void GtkMainWindow::drawStage(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // events_ paints the clipped area into buffer_ first; the whole buffer is then copied at the
    // origin and cairo limits the copy to the clip.
    events_.paint(pixelArea(x1, y1, x2, y2));
    // SOURCE replaces the pixels instead of blending with them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (buffer_ && buffer_->exists()) {
        // RGB24 reads 32-bit pixels with the top byte unused, so buffer_ must hold that layout
        // with rowBytes as its stride.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer_->bits, CAIRO_FORMAT_RGB24, buffer_->width,
                                                                       buffer_->height, buffer_->rowBytes);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(surface);
    } else {
        // Without a buffer the area is painted white.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
}

// --- Signal handlers ---------------------------------------------------------------

gboolean GtkMainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    // TRUE keeps GTK from destroying the window; events_ decides whether it closes.
    self(data)->events_.closeRequested();
    return TRUE;
}

void GtkMainWindow::onDestroy(GtkWidget*, gpointer data) {
    GtkMainWindow* window = self(data);
    // The guard makes a repeated destroy signal do nothing, and clearing window_ stops the other
    // methods from touching dead widgets.
    if (!window->window_) return;
    window->window_ = nullptr;
    window->popup_ = nullptr;
    window->events_.destroyed();
}

gboolean GtkMainWindow::onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    GtkMainWindow* window = self(data);
    const KeyMessage key = keyMessage(widget, event);
    // The input method sees the press first. A press it turns into its own character is
    // an ordinary key; text it composed is typed as it is; a press it keeps for a
    // composition goes no further.
    if (window->inputMethod_) {
        // While set, onCommit collects the text committed during the filter call into committed_
        // instead of sending it at once.
        window->filteringKey_ = true;
        window->committed_.clear();
        const bool used = gtk_im_context_filter_keypress(window->inputMethod_, event);
        window->filteringKey_ = false;
        std::string committed;
        committed.swap(window->committed_);
        if (used) {
            // A press of "a" committed as "a" matches key.character and goes on as a key; a
            // composed "é", or several characters, is typed as text and the press goes no further.
            const bool plain = !committed.empty() && g_utf8_strlen(committed.c_str(), -1) == 1 &&
                               g_utf8_get_char(committed.c_str()) == key.character;
            if (!plain) {
                if (!committed.empty()) window->events_.textComposed(committed);
                return TRUE;
            }
        } else if (!committed.empty()) {
            window->events_.textComposed(committed);
        }
    }
    // TRUE stops GTK's own handling of the key.
    return window->events_.keyDown(key) ? TRUE : FALSE;
}

gboolean GtkMainWindow::onKeyRelease(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    GtkMainWindow* window = self(data);
    // Releases reach the input method as well, but its answer does not keep them from events_.
    if (window->inputMethod_) gtk_im_context_filter_keypress(window->inputMethod_, event);
    return window->events_.keyUp(keyMessage(widget, event)) ? TRUE : FALSE;
}

void GtkMainWindow::onAreaRealize(GtkWidget* widget, gpointer data) {
    GtkMainWindow* window = self(data);
    // The context needs the area's GDK window, which exists only after realization.
    if (window->inputMethod_) gtk_im_context_set_client_window(window->inputMethod_, gtk_widget_get_window(widget));
}

void GtkMainWindow::onCommit(GtkIMContext*, const gchar* text, gpointer data) {
    GtkMainWindow* window = self(data);
    // Empty commits are ignored.
    if (!text || !*text) return;
    if (window->filteringKey_) {
        window->committed_ += text;
        return;
    }
    window->events_.textComposed(text);
}

uint32_t GtkMainWindow::doubleClickTime() const {
    gint milliseconds = 0;
    GtkSettings* settings = window_ ? gtk_widget_get_settings(window_) : gtk_settings_get_default();
    if (settings) g_object_get(settings, "gtk-double-click-time", &milliseconds, nullptr);
    // Falls back to the base class's time when the setting is missing or not positive.
    return milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : PlatformWindow::doubleClickTime();
}

void GtkMainWindow::setCompositionCaret(const Rect* caret) {
    if (!inputMethod_) return;
    // Without a caret the input method keeps its own placement.
    if (!caret) return;
    // Edges become origin and size: xmin 10, xmax 12, ymin 5, ymax 25 gives x 10, y 5, width 2,
    // height 20.
    GdkRectangle area{caret->xmin, caret->ymin, caret->xmax - caret->xmin, caret->ymax - caret->ymin};
    gtk_im_context_set_cursor_location(inputMethod_, &area);
}

gboolean GtkMainWindow::onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    GtkMainWindow* window = self(data);
    if (window->inputMethod_) gtk_im_context_focus_in(window->inputMethod_);
    window->events_.focusChanged(true);
    // FALSE lets GTK go on with its own focus handling.
    return FALSE;
}

gboolean GtkMainWindow::onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    GtkMainWindow* window = self(data);
    if (window->inputMethod_) gtk_im_context_focus_out(window->inputMethod_);
    window->events_.focusChanged(false);
    return FALSE;
}

gboolean GtkMainWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    self(data)->drawStage(cr);
    // TRUE: the area is fully drawn here.
    return TRUE;
}

void GtkMainWindow::onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    GtkMainWindow* window = self(data);
    // Only real size changes are reported; the stored size also tells clientRect that the area has
    // been laid out.
    if (allocation->width == window->allocatedWidth_ && allocation->height == window->allocatedHeight_) return;
    window->allocatedWidth_ = allocation->width;
    window->allocatedHeight_ = allocation->height;
    window->events_.clientSizeChanged(allocation->width, allocation->height);
}

gboolean GtkMainWindow::onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    // A double click arrives as two presses; the extra double-click event is dropped.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    // Floored to whole pixels, so -0.5 becomes -1 rather than 0.
    int32_t x = static_cast<int32_t>(std::floor(event->x)), y = static_cast<int32_t>(std::floor(event->y));
    if (event->button == GDK_BUTTON_PRIMARY) self(data)->events_.mouseDown(x, y);
    // Other buttons are consumed without a report.
    if (event->button == GDK_BUTTON_SECONDARY) self(data)->events_.rightButtonDown(x, y);
    return TRUE;
}

gboolean GtkMainWindow::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    // Only the primary button's release is reported; a secondary release is dropped.
    if (event->button == GDK_BUTTON_PRIMARY) {
        self(data)->events_.mouseUp(static_cast<int32_t>(std::floor(event->x)), static_cast<int32_t>(std::floor(event->y)));
    }
    return TRUE;
}

gboolean GtkMainWindow::onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    self(data)->events_.mouseMove(static_cast<int32_t>(std::floor(event->x)), static_cast<int32_t>(std::floor(event->y)));
    return TRUE;
}

gboolean GtkMainWindow::onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    GtkMainWindow* window = self(data);
    // Discrete steps are one notch each, up positive; GDK's smooth deltas count downwards as
    // positive, so they are subtracted. Whole notches are sent and the fraction kept: three
    // downward deltas of 0.4 send -1 on the third event and keep -0.2. Sideways scrolling sends
    // nothing.
    int32_t notches = 0;
    if (event->direction == GDK_SCROLL_UP) notches = 1;
    if (event->direction == GDK_SCROLL_DOWN) notches = -1;
    if (event->direction == GDK_SCROLL_SMOOTH) {
        window->scrollRemainder_ -= event->delta_y;
        notches = static_cast<int32_t>(window->scrollRemainder_);
        window->scrollRemainder_ -= notches;
    }
    if (notches != 0) {
        window->events_.wheel(notches, static_cast<int32_t>(std::floor(event->x)), static_cast<int32_t>(std::floor(event->y)));
    }
    return TRUE;
}

gboolean GtkMainWindow::onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    // Records whether the pointer is over the area; FALSE lets the event go on.
    self(data)->pointerInside_ = event->type == GDK_ENTER_NOTIFY;
    return FALSE;
}

gboolean GtkMainWindow::onGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer data) {
    // A broken grab is reported as lost mouse capture.
    self(data)->events_.captureLost();
    return FALSE;
}

void GtkMainWindow::onDragDataReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint,
                                       guint, gpointer data) {
    // The drop is finished by the default drop handling.
    std::vector<std::string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(selection)) {
        for (gchar** uri = uris; *uri; ++uri) {
            // URIs that name no local file give null here and are skipped.
            if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                paths.push_back(path);
                g_free(path);
            }
        }
        g_strfreev(uris);
    }
    if (!paths.empty()) self(data)->events_.filesDropped(paths);
}

void GtkMainWindow::onItemActivate(GtkMenuItem* item, gpointer data) {
    GtkMainWindow* window = self(data);
    // Set while applyMenuStates or showPopupMenu change check items, whose set_active emits
    // activate.
    if (window->applyingStates_) return;
    // Submenu titles carry no command.
    if (gtk_menu_item_get_submenu(item)) return;
    // An item that stores no command reads as 0, and 0 is ignored.
    int32_t command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey));
    if (command != 0) window->events_.command(command);
}

// Connected only to submenus of the bar, during buildMenuBar.
void GtkMainWindow::onMenuShow(GtkWidget*, gpointer data) { self(data)->events_.menuOpening(); }

}  // namespace vexa
