// The main window on GTK 3: a menu bar above a drawing area that shows the stage buffer.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <string>

#include "platform/window.h"

namespace vexa {

// Implements the PlatformWindow interface with GTK widgets; each GTK signal is routed to one of
// the static handlers declared below.
class GtkMainWindow : public PlatformWindow {
public:
    GtkMainWindow(WindowEvents& events, const std::string& title);
    ~GtkMainWindow() override;

    // Valid only while alive() is true, because window_ becomes null once the window is gone.
    GtkWindow* gtkWindow() const { return GTK_WINDOW(window_); }
    // Answers from window_ alone, so it turns false as soon as that pointer is cleared.
    bool alive() const { return window_ != nullptr; }

    void show() override;
    void destroy() override;
    WindowRect windowRect() const override;
    WindowRect clientRect() const override;
    void setWindowRect(const WindowRect& rect) override;
    WindowRect screenRect() const override;
    void setFullScreen(bool on) override;
    void setMenuBarShown(bool shown) override;
    void applyMenuStates(const std::vector<CommandState>& states) override;
    void showPopupMenu(const std::vector<PopupEntry>& entries, int32_t x, int32_t y) override;
    // Keeps only the pointer, not the pixels, so the buffer must stay valid for as long as the
    // window may draw it.
    void setStageBuffer(const OffscreenBuffer* buffer) override { buffer_ = buffer; }
    void showArea(const Rect& area) override;
    bool setCursorKind(int32_t kind) override;
    void takeFocus() override;
    // Answers from a stored flag and never asks GDK where the pointer is.
    bool pointerInClient() const override { return pointerInside_; }
    uint32_t doubleClickTime() const override;
    void setCompositionCaret(const Rect* caret) override;

private:
    void buildMenuBar();
    GtkWidget* buildMenu(const std::vector<PopupEntry>& entries, size_t& index, bool inBar);
    void drawStage(cairo_t* cr);

    // GTK signals take plain C functions, so these handlers are static and reach the window
    // through the self user-data pointer.
    static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static void onDestroy(GtkWidget*, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
    static gboolean onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean onGrabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer self);
    static void onDragDataReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                   gpointer self);
    static void onItemActivate(GtkMenuItem* item, gpointer self);
    static void onAreaRealize(GtkWidget*, gpointer self);
    static void onCommit(GtkIMContext*, const gchar* text, gpointer self);
    static void onMenuShow(GtkWidget*, gpointer self);

    WindowEvents& events_;
    GtkWidget* window_ = nullptr;
    GtkWidget* menuBar_ = nullptr;
    GtkWidget* menuHolder_ = nullptr;  // lets the menu bar be narrower than its items
    GtkWidget* area_ = nullptr;
    GtkWidget* popup_ = nullptr;
    // Menu bar items, keyed by an int32_t.
    std::map<int32_t, GtkWidget*> barItems_;
    const OffscreenBuffer* buffer_ = nullptr;
    // Cursors keyed by an int32_t, the same type that setCursorKind takes.
    std::map<int32_t, GdkCursor*> cursors_;
    // The input method: key presses are offered to it first; what it commits while it
    // filters a press is kept to tell a plain key from composed text.
    GtkIMContext* inputMethod_ = nullptr;
    bool filteringKey_ = false;
    std::string committed_;
    // Both sizes start at -1, so the first allocation never matches a stored size.
    int32_t allocatedWidth_ = -1;
    int32_t allocatedHeight_ = -1;
    double scrollRemainder_ = 0;
    bool applyingStates_ = false;
    bool pointerInside_ = false;
    bool fullScreen_ = false;
};

}  // namespace vexa
