// Stand-ins for the desktop platform and the engine, recording what the host asks of them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "desktop/stage_engine.h"
#include "platform/desktop_platform.h"
#include "platform/offscreen_buffer.h"

namespace vexa::test {

// Stands in for the platform window. Geometry, menu bar and full-screen state live in plain
// fields, and each setter that can change the client area reports the new size through the
// WindowEvents it was built with, so the host sees resizes as it would from a real window. The
// public fields let a test read what the host asked for and preset what the host will read.
class FakeWindow : public PlatformWindow {
public:
    // The events object is held by reference, not owned, so it must outlive the window.
    explicit FakeWindow(WindowEvents& events) : events(events) {}

    void show() override { shown = true; }
    void destroy() override {
        // A second destroy returns here, so the host hears of the destruction only once.
        if (destroyedWindow) return;
        destroyedWindow = true;
        events.destroyed();
    }
    // The stored window rect is left untouched in full screen, so turning full screen off brings
    // the old placement back.
    WindowRect windowRect() const override { return fullScreen ? screenRect() : window; }
    WindowRect clientRect() const override {
        WindowRect outer = windowRect();
        // The client area starts below the menu bar. For example, the default 400 x 325 window
        // with the menu shown gives a client of {0, 25, 400, 300}.
        int32_t bar = menuShown ? kMenuHeight : 0;
        return WindowRect{0, bar, outer.width, outer.height - bar};
    }
    void setWindowRect(const WindowRect& rect) override {
        // The client size is taken before the change, so that reportSize can compare it with the
        // size after the change.
        WindowRect before = clientRect();
        window = rect;
        reportSize(before);
    }
    WindowRect screenRect() const override { return WindowRect{0, 0, 1280, 1024}; }
    void setFullScreen(bool on) override {
        // Example: the default window going full screen changes the client from 400 x 300 to 1280
        // x 999, and the host gets clientSizeChanged(1280, 999).
        WindowRect before = clientRect();
        fullScreen = on;
        reportSize(before);
    }
    void setMenuBarShown(bool shown) override {
        WindowRect before = clientRect();
        menuShown = shown;
        // The outer rect stays the same, so showing or hiding the bar changes only the client
        // height, by kMenuHeight.
        reportSize(before);
    }
    void applyMenuStates(const std::vector<CommandState>& states) override { appliedStates = states; }
    void showPopupMenu(const std::vector<PopupEntry>& entries, int32_t x, int32_t y) override {
        popup = entries;
        popupAt = Point{x, y};
    }
    void setStageBuffer(const OffscreenBuffer* stage) override { buffer = stage; }
    void showArea(const Rect& area) override { shownAreas.push_back(area); }
    bool setCursorKind(int32_t kind) override {
        // Any kind is recorded, even one the call then reports as failed; only kinds 0 through 4
        // return true.
        cursor = kind;
        return kind >= 0 && kind <= 4;
    }
    void takeFocus() override { focusTaken = true; }
    bool pointerInClient() const override { return pointerInside; }
    uint32_t doubleClickTime() const override { return clickTime; }
    void setCompositionCaret(const Rect* caret) override {
        // A null caret is recorded as {-1, -1, -1, -1}, so a test can see where the host cleared
        // the composition.
        compositionCarets.push_back(caret ? *caret : Rect{-1, -1, -1, -1});
    }

    // The pixel of the stage buffer at x, y as red, green, blue.
    uint32_t stagePixel(int32_t x, int32_t y) const {
        // Needs setStageBuffer to have been called. Pixels are 4 bytes each, with blue in byte 0,
        // green in byte 1 and red in byte 2; the fourth byte is ignored.
        const uint8_t* p = buffer->bits + y * buffer->rowBytes + x * 4;
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }

    // Tests add this to a wanted client height to get the window height, as in 150 + kMenuHeight
    // for a 150-pixel client.
    static constexpr int32_t kMenuHeight = 25;
    WindowEvents& events;
    uint32_t clickTime = 500;
    // Each placement of the input method's composition; {-1, -1, -1, -1} for none.
    std::vector<Rect> compositionCarets;
    // With the menu shown, this gives a 400 x 300 client.
    WindowRect window{100, 80, 400, 325};
    bool menuShown = true;
    bool fullScreen = false;
    bool shown = false;
    bool destroyedWindow = false;
    bool focusTaken = false;
    bool pointerInside = true;
    std::vector<CommandState> appliedStates;
    std::vector<PopupEntry> popup;
    Point popupAt;
    // This stays -1 until the host calls setCursorKind.
    int32_t cursor = -1;
    std::vector<Rect> shownAreas;
    // Not owned; this is whatever the host last passed to setStageBuffer.
    const OffscreenBuffer* buffer = nullptr;

private:
    void reportSize(const WindowRect& before) {
        WindowRect after = clientRect();
        // Only width and height are compared, so moving the window without resizing it sends no
        // event.
        if (after.width != before.width || after.height != before.height) {
            events.clientSizeChanged(after.width, after.height);
        }
    }
};

// Gives preset answers to the host's dialogs and records the texts the host passed in.
class FakeDialogs : public PlatformDialogs {
public:
    std::string openLocation() override {
        openLocationCalls++;
        return location;
    }
    // Returns the same location as openLocation but is not counted in openLocationCalls.
    std::string openFile(const char*, const char*, const char*) override { return location; }
    std::string saveFile(const char* title, const char* filter, const char* extension) override {
        saveCalls++;
        saveFilter = filter;
        saveExtension = extension;
        return savePath;
    }
    void about(const std::string& text) override { aboutText = text; }
    bool askYesNo(const char* caption, const char* question) override {
        askedCaption = caption;
        askedQuestion = question;
        // whileAsking runs after the question is recorded and before the answer is returned, so a
        // test can act while the host waits on the question.
        if (whileAsking) whileAsking();
        return answer;
    }

    std::string location;
    std::string savePath;
    std::string saveFilter;
    std::string saveExtension;
    std::string aboutText;
    std::string askedCaption;
    std::string askedQuestion;
    int openLocationCalls = 0;
    int saveCalls = 0;
    // The default answer is yes.
    bool answer = true;
    std::function<void()> whileAsking;  // runs while the question is up
};

// Keeps the clipboard text in memory, so what setText stores comes straight back from text.
class FakeClipboard : public PlatformClipboard {
public:
    void setText(const std::string& value) override { text_ = value; }
    std::string text() override { return text_; }

private:
    std::string text_;
};

// The platform hands out the fakes. runLoop returns at once, so a test drives the loop itself by
// calling runPosted and the host's own methods. Timers are recorded but never fire.
class FakePlatform : public DesktopPlatform {
public:
    // Deletes the window that createWindow made; window is null if createWindow was never called.
    ~FakePlatform() override { delete window; }
    PlatformWindow* createWindow(WindowEvents& events, const std::string& windowTitle) override {
        title = windowTitle;
        // The host gets the same object that tests reach through the window field.
        window = new FakeWindow(events);
        return window;
    }
    PlatformDialogs& dialogs() override { return fakeDialogs; }
    PlatformClipboard& clipboard() override { return fakeClipboard; }
    // Does not block: returns quitCode, which is 0 unless quitLoop was called earlier.
    int runLoop() override { return quitCode; }
    void quitLoop(int code) override {
        quitCode = code;
        quitCalls++;
    }
    // Kept until runPosted; any thread may post.
    void postToLoop(LoopCallback callback, void* data) override {
        std::lock_guard<std::mutex> guard(postLock);
        // Callbacks are queued in the order they were posted, under postLock.
        posts.emplace_back(callback, data);
    }
    size_t postCount() {
        // Reads the count under the lock, so a test can watch for posts made by another thread.
        std::lock_guard<std::mutex> guard(postLock);
        return posts.size();
    }
    void runPosted() {
        std::vector<std::pair<LoopCallback, void*>> waiting;
        {
            std::lock_guard<std::mutex> guard(postLock);
            // The queue is swapped out under the lock and run after the lock is released. A
            // callback may therefore post again without deadlocking, and those new posts wait for
            // the next runPosted.
            waiting.swap(posts);
        }
        for (auto& [callback, data] : waiting) callback(data);
    }
    uint32_t startTimer(int32_t intervalMs, LoopCallback, void*) override {
        timerIntervals.push_back(intervalMs);
        // The callback is never called. The id is the count of timers started so far, so the first
        // timer gets 1 and no id is 0.
        return static_cast<uint32_t>(timerIntervals.size());
    }
    // Every call is counted, whatever the id.
    void stopTimer(uint32_t) override { stoppedTimers++; }

    // Guards posts only; the other fields are used from the test's own thread.
    std::mutex postLock;
    std::vector<std::pair<LoopCallback, void*>> posts;
    FakeWindow* window = nullptr;
    FakeDialogs fakeDialogs;
    FakeClipboard fakeClipboard;
    std::string title;
    int quitCode = 0;
    int quitCalls = 0;
    std::vector<int32_t> timerIntervals;
    int stoppedTimers = 0;
};

// An engine that only records the calls the host makes.
class FakeEngine : public StageEngine {
public:
    bool openMovieLocation(const std::string& location) override {
        opened.push_back(location);
        return true;
    }
    // False by default, so the host finds no appended movie unless a test sets appended.
    bool openAppendedMovie(const std::string&) override { return appended; }
    void unloadMovie() override { unloads++; }
    bool createProjector(const std::string& destination, const std::string&) override {
        projectors.push_back(destination);
        return true;
    }
    MovieFacts movieFacts() const override { return movie; }
    PlayerFacts playerFacts() const override { return player; }
    int32_t tick() override {
        ticks++;
        // Each tick reports 1, loaded or not.
        return 1;
    }
    void housekeeping() override {}
    void setLayout(const StageLayout& value) override { layout = value; }
    void stageResized() override { resizes++; }
    void invalidateAll() override {}
    Rect drawDirty(const OffscreenBuffer&) override {
        draws++;
        // Writes nothing into the buffer and reports an empty dirty rect.
        return Rect{};
    }
    // Uses a fixed 20 twips per pixel with no offset and ignores the layout. For example, client
    // (3, 4) becomes (60, 80).
    Point clientToMovie(Point client) const override { return Point{client.x * 20, client.y * 20}; }
    void mouseMove(int32_t x, int32_t y) override { moves.push_back(Point{x, y}); }
    void mouseDown(int32_t x, int32_t y) override { downs.push_back(Point{x, y}); }
    void mouseUp(int32_t x, int32_t y) override { ups.push_back(Point{x, y}); }
    void mouseWheel(int32_t lines, int32_t, int32_t) override { wheelLines.push_back(lines); }
    // The two ways the mouse can leave are counted apart, so a test can tell a lost capture from a
    // plain exit.
    void mouseLeft(bool captureLost) override { (captureLost ? capturesLost : mouseLefts)++; }
    void keyDown(const KeyMessage& key) override { keyDowns.push_back(key.virtualKey); }
    void keyUp(const KeyMessage& key) override { keyUps.push_back(key.virtualKey); }
    void characterInput(uint32_t character) override { characters.push_back(character); }
    void focusChanged(bool hasFocus) override { focus.push_back(hasFocus); }
    int32_t cursorKind() const override { return cursor; }
    bool caretRect(Rect& out) override {
        out = caret;
        // The caret is copied out even when it is empty, but the call then returns false.
        return !caret.isEmpty();
    }
    // Each timeline command adds a word and a space, so one string shows the order of the calls,
    // as in "play rewind ".
    void rewind() override { timelineCalls += "rewind "; }
    void stepForward() override { timelineCalls += "forward "; }
    void stepBack() override { timelineCalls += "back "; }
    void togglePlay() override { timelineCalls += "play "; }
    void toggleLoop() override { timelineCalls += "loop "; }
    // The same preset request comes back wherever the click was.
    ContextMenuRequest contextMenuAt(Point) override { return contextMenu; }
    void selectCustomItem(int32_t index) override { customItems.push_back(index); }
    void textFieldCommand(uint8_t code) override { textCodes.push_back(code); }
    void openLink() override { linksOpened++; }
    void print() override {}
    void openSettings() override {}

    bool appended = false;
    MovieFacts movie;
    PlayerFacts player;
    StageLayout layout;
    ContextMenuRequest contextMenu;
    // A kind of -1 reaches the host until a test sets one.
    int32_t cursor = -1;
    Rect caret;  // empty: no text caret
    std::vector<std::string> opened;
    std::vector<std::string> projectors;
    int unloads = 0;
    int ticks = 0;
    int draws = 0;
    int resizes = 0;
    int mouseLefts = 0;
    int capturesLost = 0;
    int linksOpened = 0;
    std::vector<Point> moves, downs, ups;
    std::vector<int32_t> wheelLines, keyDowns, keyUps, customItems;
    std::vector<uint32_t> characters;
    std::vector<uint8_t> textCodes;
    std::vector<bool> focus;
    std::string timelineCalls;
};

}  // namespace vexa::test
