// The one Player of the desktop program: the main window's events become engine calls,
// the menu and accelerator commands run here, and the movie's host commands (quit, full
// screen, scaling, the menu bar, key trapping, exec) are answered here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_handles.h"
#include "desktop/auto_quality.h"
#include "desktop/menu_state.h"
#include "desktop/sound_output.h"
#include "desktop/stage_engine.h"
#include "player/stage_scale.h"
#include "desktop/window_geometry.h"
#include "player/player.h"
#include "platform/desktop_platform.h"
#include "platform/frame_timer.h"
#include "platform/offscreen_buffer.h"

namespace vexa {

// The slow housekeeping tick (sound and network polling) runs this often.
constexpr int32_t kHousekeepingIntervalMs = 50;
// Client size of the window while no movie has told its size.
constexpr int32_t kDefaultStageWidth = 550;
constexpr int32_t kDefaultStageHeight = 400;

class ProjectorHost : public Player, public WindowEvents {
public:
    // engine null: the host drives itself, the Player it is, through the movie adapter.
    ProjectorHost(DesktopPlatform& platform, std::string programPath, StageEngine* engine = nullptr);
    ~ProjectorHost() override;

    // Creates the main window and finds the movie: the argument string when it is not
    // empty (one path or URL, quotes removed), else the movie appended to the program.
    // Shows the window. False when the window cannot be made.
    bool createWindowAndFindMovie(std::string_view arguments);
    bool hasAppendedMovie() const { return hasAppendedMovie_; }
    // The frame timer's interval while it runs, else 0.
    int32_t frameTimerInterval() const { return frameTimerIntervalMs_; }
    PlatformWindow* window() const { return window_; }

    // Host operations of the Player.
    void movieSizeKnown(int32_t widthPixels, int32_t heightPixels) override;
    void quitHost() override;
    void setFullScreen(bool on) override;
    void showMenuBar(bool shown) override;
    void execProgram(std::string_view name) override;
    void openInBrowser(std::string_view url, std::string_view window) override;
    void stageLayoutChanged() override;
    void redrawNow() override { drawNow(); }
    // Traced values go, one a line, to the file VEXA_TRACE_FILE names; dropped without it.
    void traceOutput(std::string_view text) override;
    // A steady clock from the host's start, a seed from the clock, and the system's wall
    // clock.
    uint32_t milliseconds() override;
    uint32_t randomSeed() override;
    double currentTime() override;
    // The slow-script question; true when the user wants the script aborted.
    bool askAbortScript() override;
    // The desktop's double-click time, from the window's settings.
    uint32_t doubleClickTime() override;
    void startFrameTimer(int32_t intervalMs);
    void stopFrameTimer();
    // Starts the frame timer at the root movie's rate unless it runs at that rate already.
    void startFrameTimerForMovie();
    bool setCursorKind(int32_t kind);
    // Composes the dirty region into the stage buffer and shows it.
    void drawNow();
    void invalidateAll();

    // One frame tick: the mouse-left check, the engine's frame pump, drawing, automatic
    // quality; then the next tick may be posted. The timer stops once nothing plays.
    void frameTick();
    // Opens a movie into level 0 (menus, drops, the command line).
    bool openMovie(const std::string& location);
    // Runs a menu, accelerator or context menu command.
    void runCommand(int32_t command);
    void setQuality(int32_t level, bool automatic, bool best);
    PlayerFacts facts() const;

    // WindowEvents.
    void clientSizeChanged(int32_t width, int32_t height) override;
    void focusChanged(bool hasFocus) override;
    void paint(const Rect& area) override;
    bool keyDown(const KeyMessage& key) override;
    bool keyUp(const KeyMessage& key) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void rightButtonDown(int32_t x, int32_t y) override;
    // The cursor the engine asks for over the stage now.
    void showEngineCursor();
    void wheel(int32_t notches, int32_t x, int32_t y) override;
    void captureLost() override;
    void command(int32_t id) override { runCommand(id); }
    void menuOpening() override;
    void filesDropped(const std::vector<std::string>& paths) override;
    void textComposed(const std::string& text) override;
    void closeRequested() override;
    void destroyed() override;

    // Host state.
    bool menuShown = true;
    FullScreenState fullScreen;
    Point contextMenuPoint;
    Point lastMousePos;
    bool mouseCaptured = false;
    int32_t wheelScrollLines = 3;

private:
    StdioFile traceFile_;
    static void tickCallback(void* self);
    static void housekeepingCallback(void* self);
    // Moves what the web workers posted into their streams, on the loop's thread.
    static void loadsCallback(void* self);
    static void intervalCallback(void* self);
    // A one-shot wait until the next interval timer slower than a frame falls due (the
    // frame tick fires the others); none while there is no such interval.
    void scheduleIntervalTimer();
    void stopIntervalTimer();
    bool ensureBuffer();
    Rect renderDirty();
    // Recomputes the stage layout; the whole stage is drawn again.
    void layoutStage();
    void showContextMenu(int32_t x, int32_t y);

    uint32_t startTime_;
    DesktopPlatform& platform_;
    // The cursor kind last set on the window; -1 before the first.
    int32_t shownCursor_ = -1;
    std::string programPath_;
    std::unique_ptr<StageEngine> ownEngine_;
    StageEngine& engine_;
    // The mix, played on the platform's audio device.
    SoundOutput sound_{soundMixer};
    PlatformWindow* window_ = nullptr;
    bool hasAppendedMovie_ = false;
    OffscreenBuffer buffer_;
    FrameTimer frameTimer_;
    std::atomic<bool> loadsPosted_{false};  // a loadsCallback waits on the loop
    uint32_t plainFrameTimer_ = 0;    // loop timer used when the timer thread cannot start
    uint32_t housekeepingTimer_ = 0;
    uint32_t intervalTimer_ = 0;
    uint32_t intervalTimerDue_ = 0;   // host time it waits for
    int32_t frameTimerIntervalMs_ = 0;  // while either frame timer runs
    AutoQuality autoQualityState_;
    int32_t wantedClientWidth_ = 0;   // the movie's size, for the resize that settles the menu bar
    int32_t wantedClientHeight_ = 0;
    bool settlePending_ = false;
    std::string contextLinkUrl_;
    // The slow-script question is up: a script is still running, so ticks and paints
    // leave the engine alone.
    bool askingAboutScript_ = false;
};

}  // namespace vexa
