/*
 * ProjectorHost hosts the desktop window and, through adapterIfNone, is also the Player that a
 * default MovieStageAdapter drives. Platform callbacks (keys, mouse, resize, paint, menus, drops)
 * arrive here and are passed to the StageEngine. The frame timer posts ticks to frameTick, which
 * runs the engine tick, sound, drawing, the cursor, automatic quality and then the interval timer.
 * Drawing needs a window: ensureBuffer creates the stage buffer at client size on first use, and
 * renderDirty draws only the dirty region. Commands from menus, accelerators and popups are
 * checked against facts() before they act.
 */
#include "desktop/projector_host.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/accelerators.h"
#include "host/command_line.h"
#include "desktop/movie_stage_adapter.h"
#include "desktop/twcommand_exec.h"
#include "host/version.h"
#include "platform/steady_clock.h"
#include "player/intervals.h"
#include "player/load_requests.h"
#include "player/player_scripts.h"
#include "host/key_press.h"
#include "platform/virtual_keys.h"
#include "platform/wall_clock.h"
#include "resources/command_ids.h"
#include "resources/strings.h"

namespace vexa {

namespace {

// UTF-8 (as the desktop's input method gives it) as UTF-16 units, characters beyond the
// 16-bit plane as surrogate pairs; bytes that start no valid sequence are skipped.
std::vector<uint16_t> utf16Units(std::string_view text) {
    std::vector<uint16_t> units;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: below 0x80 one, 0xC2–0xDF two, 0xE0–0xEF three,
        // 0xF0–0xF4 four. 0x80–0xC1 give 0; 0xF5 and up land in the three-byte case but are
        // rejected by the next test.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead >= 0xF5 || i + length > text.size()) {
            ++i;
            continue;
        }
        // The lead keeps its low 7 - length bits. For 'é' (C3 A9) the lead gives 0x03 and the
        // trail 0x29, so code = 0x03 << 6 | 0x29 = 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char trail = static_cast<unsigned char>(text[i + k]);
            valid = valid && (trail & 0xC0) == 0x80;
            code = (code << 6) | (trail & 0x3F);
        }
        // A bad trail byte skips only the lead, so the next byte is examined again as a possible
        // start.
        i += valid ? length : 1;
        if (!valid || code > 0x10FFFF) continue;
        if (code < 0x10000) {
            units.push_back(static_cast<uint16_t>(code));
        } else {
            // U+1F600 minus 0x10000 is 0xF600, which gives the pair 0xD83D, 0xDE00.
            units.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    return units;
}


// An engine passed in is used as it is; otherwise a MovieStageAdapter over this Player is created
// and owned through own.
StageEngine* adapterIfNone(StageEngine* engine, Player& player, std::unique_ptr<StageEngine>& own) {
    if (engine) return engine;
    own = std::make_unique<MovieStageAdapter>(player);
    return own.get();
}

}  // namespace

ProjectorHost::ProjectorHost(DesktopPlatform& platform, std::string programPath, StageEngine* engine)
    : startTime_(steadyMilliseconds()),
      platform_(platform),
      programPath_(std::move(programPath)),
      engine_(*adapterIfNone(engine, *this, ownEngine_)) {
    editing.clipboard = &platform_.clipboard();
    // Tracing is on only when VEXA_TRACE_FILE names a file; the 'e' mode flag opens it
    // close-on-exec.
    if (const char* path = std::getenv("VEXA_TRACE_FILE"); path && *path) traceFile_ = StdioFile(std::fopen(path, "we"));
    // Web workers wake the loop once for whatever they have posted since it last ran.
    scripts().loads().network.transfers().setPosted([this] {
        // The flag lets only the first post since the last callback queue loadsCallback; later
        // posts share that one wake-up.
        if (!loadsPosted_.exchange(true)) platform_.postToLoop(&ProjectorHost::loadsCallback, this);
    });
}

void ProjectorHost::traceOutput(std::string_view text) {
    if (!traceFile_) return;
    std::fwrite(text.data(), 1, text.size(), traceFile_.get());
    std::fputc('\n', traceFile_.get());
    std::fflush(traceFile_.get());
}

void ProjectorHost::loadsCallback(void* self) {
    ProjectorHost* host = static_cast<ProjectorHost*>(self);
    // The flag is cleared before the pieces are taken, so anything posted during the take queues a
    // new callback and is not missed.
    host->loadsPosted_ = false;
    host->scripts().loads().takeNetworkPieces();
}

ProjectorHost::~ProjectorHost() {
    // No worker is left to wake the loop for this host.
    scripts().loads().network.cancelAll();
    stopFrameTimer();
    stopIntervalTimer();
    if (window_) {
        PlatformWindow* window = window_;
        // window_ is cleared before destroy, so host code reached during destruction finds no
        // window, and the buffer is detached so the window is not left pointing at it.
        window_ = nullptr;
        window->setStageBuffer(nullptr);
        window->destroy();
    }
}

bool ProjectorHost::createWindowAndFindMovie(std::string_view arguments) {
    window_ = platform_.createWindow(*this, kProductTitle);
    if (!window_) return false;
    WindowRect client = window_->clientRect();
    // The window starts with a client area of the default stage size; movieSizeKnown resizes it
    // once a movie's header is read.
    window_->setWindowRect(windowForClientSize(window_->windowRect(), client, kDefaultStageWidth, kDefaultStageHeight));
    if (!arguments.empty()) {
        openMovie(movieLocation(arguments));
    } else if (engine_.openAppendedMovie(programPath_)) {
        hasAppendedMovie_ = true;
        startFrameTimerForMovie();
    }
    if (window_) window_->show();
    return window_ != nullptr;
}

// --- Host operations -------------------------------------------------------------

void ProjectorHost::movieSizeKnown(int32_t widthPixels, int32_t heightPixels) {
    // The frame timer runs at the movie's rate from its header on.
    if (window_) startFrameTimerForMovie();
    // In full screen only the saved window rectangle is resized; the full-screen window stays as
    // it is.
    if (fullScreen.active) {
        resizeSavedWindow(fullScreen, widthPixels, heightPixels);
        return;
    }
    if (!window_) return;
    wantedClientWidth_ = widthPixels;
    wantedClientHeight_ = heightPixels;
    // settlePending_ lets clientSizeChanged correct the size once more if the menu bar makes the
    // client area differ from the request.
    settlePending_ = true;
    window_->setWindowRect(windowForClientSize(window_->windowRect(), window_->clientRect(), widthPixels, heightPixels));
}

void ProjectorHost::quitHost() {
    if (window_) window_->destroy();
}

void ProjectorHost::showMenuBar(bool shown) {
    if (fullScreen.active) {
        fullScreen.menuWasShown = shown;
        return;
    }
    menuShown = shown;
    if (window_) window_->setMenuBarShown(shown);
}

void ProjectorHost::execProgram(std::string_view name) { startTwcommandProgram(programPath_, name); }

void ProjectorHost::openInBrowser(std::string_view url, std::string_view) { platform_.openInBrowser(std::string(url)); }

void ProjectorHost::stageLayoutChanged() {
    layoutStage();
    drawNow();
}

uint32_t ProjectorHost::milliseconds() { return steadyMilliseconds() - startTime_; }

uint32_t ProjectorHost::randomSeed() { return steadyMilliseconds(); }

double ProjectorHost::currentTime() { return wallClockMilliseconds(); }

bool ProjectorHost::askAbortScript() {
    // While the question is shown, askingAboutScript_ makes frameTick, intervalCallback and paint
    // skip their work.
    askingAboutScript_ = true;
    bool abort = platform_.dialogs().askYesNo(kSlowScriptCaption, kSlowScriptQuestion);
    askingAboutScript_ = false;
    // The box may have covered the stage.
    if (window_ && buffer_.exists()) window_->showArea(Rect{0, buffer_.width, 0, buffer_.height});
    return abort;
}

void ProjectorHost::startFrameTimer(int32_t intervalMs) {
    stopFrameTimer();
    housekeepingTimer_ = platform_.startTimer(kHousekeepingIntervalMs, &ProjectorHost::housekeepingCallback, this);
    // The preferred frame timer only posts a tick to the loop. If it cannot start, a plain
    // platform timer calls tickCallback directly at the same interval; the housekeeping timer
    // starts and stops along with either one.
    if (!frameTimer_.start(intervalMs, [](void* self) {
            ProjectorHost* host = static_cast<ProjectorHost*>(self);
            host->platform_.postToLoop(&ProjectorHost::tickCallback, host);
        }, this)) {
        plainFrameTimer_ = platform_.startTimer(intervalMs, &ProjectorHost::tickCallback, this);
    }
    // The recorded interval is 0 when neither timer runs, so the next startFrameTimerForMovie
    // tries again.
    frameTimerIntervalMs_ = (frameTimer_.running() || plainFrameTimer_) ? intervalMs : 0;
}

void ProjectorHost::startFrameTimerForMovie() {
    int32_t interval = engine_.movieFacts().frameIntervalMs;
    // An unchanged interval leaves the running timer alone; an interval of 0 starts no timer.
    if (interval > 0 && interval != frameTimerIntervalMs_) startFrameTimer(interval);
}

void ProjectorHost::stopFrameTimer() {
    if (housekeepingTimer_) platform_.stopTimer(housekeepingTimer_);
    housekeepingTimer_ = 0;
    frameTimer_.stop();
    if (plainFrameTimer_) platform_.stopTimer(plainFrameTimer_);
    plainFrameTimer_ = 0;
    frameTimerIntervalMs_ = 0;
}

bool ProjectorHost::setCursorKind(int32_t kind) { return window_ && window_->setCursorKind(kind); }

void ProjectorHost::drawNow() {
    if (!window_ || !ensureBuffer()) return;
    Rect drawn = renderDirty();
    if (!drawn.isEmpty()) window_->showArea(drawn);
}

void ProjectorHost::invalidateAll() { engine_.invalidateAll(); }

void ProjectorHost::tickCallback(void* self) {
    ProjectorHost* host = static_cast<ProjectorHost*>(self);
    // A tick posted just before the timer stopped finds nothing to do.
    if (!host->frameTimer_.running() && !host->plainFrameTimer_) return;
    host->frameTick();
}

void ProjectorHost::housekeepingCallback(void* self) {
    auto* host = static_cast<ProjectorHost*>(self);
    host->engine_.housekeeping();
    host->sound_.service(&host->platform_);
}

void ProjectorHost::intervalCallback(void* self) {
    ProjectorHost* host = static_cast<ProjectorHost*>(self);
    // The one-shot timer is stopped and then rescheduled for the next due interval, whether or not
    // intervals ran this time.
    host->stopIntervalTimer();
    if (!host->askingAboutScript_) {
        host->runIntervals(IntervalMode::Timer);
        host->drawNow();
    }
    host->scheduleIntervalTimer();
}

void ProjectorHost::scheduleIntervalTimer() {
    uint32_t due;
    if (!nextIntervalDue(due)) {
        stopIntervalTimer();
        return;
    }
    // A timer already set for the same due time is kept, so the call from every frame tick does
    // not restart it.
    if (intervalTimer_ && due == intervalTimerDue_) return;
    stopIntervalTimer();
    // The unsigned difference is read as signed, so an overdue interval waits 1 ms: due 1000 at
    // time 1003 gives -3, which is raised to 1.
    const int32_t wait = static_cast<int32_t>(due - milliseconds());
    intervalTimer_ = platform_.startTimer(wait < 1 ? 1 : wait, &ProjectorHost::intervalCallback, this);
    intervalTimerDue_ = due;
}

void ProjectorHost::stopIntervalTimer() {
    if (intervalTimer_) platform_.stopTimer(intervalTimer_);
    intervalTimer_ = 0;
}

void ProjectorHost::frameTick() {
    if (askingAboutScript_) {
        // A tick during the slow-script question does nothing, but it still reports tickDone, as
        // every path out of this method does.
        frameTimer_.tickDone();
        return;
    }
    // Unless a button holds the capture, a pointer found outside the client area is reported to
    // the movie as having left.
    if (!mouseCaptured && window_ && !window_->pointerInClient()) engine_.mouseLeft(false);
    uint32_t start = steadyMilliseconds();
    int32_t frames = engine_.tick();
    sound_.service(&platform_);
    drawNow();
    // Scripts of the frame may have shown or hidden the pointer.
    showEngineCursor();
    if (autoQuality && window_) {
        int32_t interval = engine_.movieFacts().frameIntervalMs;
        int32_t elapsed = static_cast<int32_t>(steadyMilliseconds() - start);
        // The sampler gets the tick's run time, the frames it ran and the movie's interval. A
        // non-negative result is the new quality level, which needs a new layout and a redraw.
        int32_t switched = sampleAutoQuality(autoQualityState_, quality, elapsed, frames, interval);
        if (switched >= 0) {
            quality = switched;
            layoutStage();
            drawNow();
        }
    }
    // With no positive interval (no frame size yet and no load pending), ticking stops until a
    // movie starts the timer again.
    if (engine_.movieFacts().frameIntervalMs <= 0) stopFrameTimer();
    scheduleIntervalTimer();
    frameTimer_.tickDone();
}

bool ProjectorHost::openMovie(const std::string& location) {
    // Stopping resets the recorded interval to 0, so startFrameTimerForMovie restarts the timer
    // for the new movie even at the old rate.
    stopFrameTimer();
    bool opened = engine_.openMovieLocation(location);
    startFrameTimerForMovie();
    layoutStage();
    drawNow();
    return opened;
}

PlayerFacts ProjectorHost::facts() const {
    PlayerFacts facts = engine_.playerFacts();
    // The engine supplies the timeline facts; the host adds the ones it owns: zoom, scale mode,
    // quality and projector mode.
    facts.zoomed = isZoomed(stageScale);
    facts.scaleMode = stageScale.scaleMode;
    facts.quality = quality;
    facts.projectorMode = hasAppendedMovie_;
    return facts;
}

void ProjectorHost::setQuality(int32_t level, bool automatic, bool best) {
    quality = level;
    autoQuality = automatic;
    bestQuality = best;
    // Any manual choice restarts the automatic sampling from scratch.
    autoQualityState_ = AutoQuality{};
    layoutStage();
    drawNow();
}

void ProjectorHost::setFullScreen(bool on) {
    if (!window_) return;
    if (on) {
        // enterFullScreen saves the window state and whether the menu was shown; the menu is
        // hidden now and brought back by leaveFullScreen's showMenu.
        if (!enterFullScreen(fullScreen, window_->windowRect(), window_->clientRect(), menuShown)) return;
        if (menuShown) window_->setMenuBarShown(false);
        menuShown = false;
        window_->setFullScreen(true);
        return;
    }
    std::optional<FullScreenExit> exit = leaveFullScreen(fullScreen);
    if (!exit) return;
    window_->setFullScreen(false);
    if (exit->showMenu) window_->setMenuBarShown(true);
    menuShown = exit->showMenu;
    window_->setWindowRect(exit->window);
}

// --- Commands --------------------------------------------------------------------

void ProjectorHost::runCommand(int32_t command) {
    // Both sets of facts are read before anything acts, so resolution and the view changes use the
    // state the user saw.
    const PlayerFacts current = facts();
    const MovieFacts movie = engine_.movieFacts();
    switch (resolveCommand(command, current)) {
    case CommandAction::none:
        return;
    case CommandAction::open: {
        std::string location = platform_.dialogs().openLocation();
        if (!location.empty()) openMovie(location);
        return;
    }
    case CommandAction::close:
        stopFrameTimer();
        engine_.unloadMovie();
        // After unloading, everything is invalidated and drawn, so the emptied stage appears at
        // once.
        engine_.invalidateAll();
        drawNow();
        return;
    case CommandAction::exit:
        if (window_) window_->destroy();
        return;
    case CommandAction::print:
        engine_.print();
        return;
    case CommandAction::createProjector: {
        std::string destination = platform_.dialogs().saveFile(kCreateProjectorTitle, kProjectorFileFilter,
                                                                kProjectorFileExtension);
        if (!destination.empty()) engine_.createProjector(destination, programPath_);
        return;
    }
    case CommandAction::actualSize: {
        WindowRect client = window_ ? window_->clientRect() : WindowRect{};
        actualSizeView(stageScale, movie.frameRect, client.width, client.height);
        break;
    }
    case CommandAction::showAll:
        showAllView(stageScale);
        break;
    case CommandAction::zoomIn:
        zoomView(stageScale, movie.frameRect, kZoomInFactor, nullptr);
        break;
    case CommandAction::zoomInAtPoint: {
        // contextMenuPoint is the client point where the popup opened; converted to movie
        // coordinates, it becomes the zoom centre.
        Point centre = engine_.clientToMovie(contextMenuPoint);
        zoomView(stageScale, movie.frameRect, kZoomInFactor, &centre);
        break;
    }
    case CommandAction::zoomOut:
        zoomView(stageScale, movie.frameRect, kZoomOutFactor, nullptr);
        break;
    case CommandAction::fullScreen:
        setFullScreen(!fullScreen.active);
        return;
    case CommandAction::leaveFullScreen:
        setFullScreen(false);
        return;
    case CommandAction::qualityLow:
    case CommandAction::qualityMedium:
    case CommandAction::qualityHigh:
        // The offset from kCommandQualityLow is the level (Low 0, Medium 1, High 2); a manual
        // choice turns automatic and best quality off.
        setQuality(command - kCommandQualityLow, false, false);
        return;
    case CommandAction::play:
        engine_.togglePlay();
        drawNow();
        return;
    case CommandAction::rewind:
        engine_.rewind();
        drawNow();
        return;
    case CommandAction::stepForward:
        engine_.stepForward();
        drawNow();
        return;
    case CommandAction::stepBack:
        engine_.stepBack();
        drawNow();
        return;
    case CommandAction::loop:
        engine_.toggleLoop();
        return;
    case CommandAction::about:
        platform_.dialogs().about(std::string(kProductTitle) + "\nversion " + vexaVersion());
        return;
    case CommandAction::settings:
        engine_.openSettings();
        return;
    case CommandAction::customItem:
        engine_.selectCustomItem(command - kCommandCustomFirst);
        return;
    case CommandAction::editCommand:
        engine_.textFieldCommand(editCommandCode(command));
        return;
    case CommandAction::linkOpen:
        engine_.openLink();
        return;
    case CommandAction::linkCopy:
        // The URL was saved when the popup opened; an empty one copies nothing.
        if (!contextLinkUrl_.empty()) platform_.clipboard().setText(contextLinkUrl_);
        return;
    }
    // The view changed.
    layoutStage();
    drawNow();
}

// --- Window events ---------------------------------------------------------------

void ProjectorHost::clientSizeChanged(int32_t width, int32_t height) {
    // The buffer is dropped and detached on every resize; ensureBuffer makes a new one at the new
    // size on the next draw.
    buffer_.release();
    if (window_) window_->setStageBuffer(nullptr);
    engine_.invalidateAll();
    // A second resize settles a menu bar that took another height than expected.
    if (settlePending_ && window_ && !fullScreen.active) {
        settlePending_ = false;
        // Only one correction is made: asking for 550 by 400 and getting 550 by 380 sets the
        // window again for 550 by 400, and the flag then stays off.
        if (width != wantedClientWidth_ || height != wantedClientHeight_) {
            window_->setWindowRect(windowForClientSize(window_->windowRect(), WindowRect{0, 0, width, height},
                                                       wantedClientWidth_, wantedClientHeight_));
        }
    }
}

void ProjectorHost::focusChanged(bool hasFocus) { engine_.focusChanged(hasFocus); }

void ProjectorHost::paint(const Rect& area) {
    // While a script waits for the slow-script answer the window shows the buffer as it is.
    if (askingAboutScript_ || !window_ || !ensureBuffer()) return;
    Rect drawn = renderDirty();
    // Parts drawn outside the area being painted are shown too.
    if (!drawn.isEmpty() && (drawn.xmin < area.xmin || drawn.ymin < area.ymin || drawn.xmax > area.xmax ||
                             drawn.ymax > area.ymax)) {
        window_->showArea(drawn);
    }
}

bool ProjectorHost::keyDown(const KeyMessage& key) {
    // Keys with Alt, and F10, belong to the menu bar; the movie never sees them.
    const bool menuKey = key.alt || key.virtualKey == kVirtualKeyF10;
    // Accelerators are tried before the movie sees the key, unless trapAllKeys is set; even then,
    // Alt keys and F10 return false and go to the menu bar.
    if (!trapAllKeys) {
        if (int32_t command = acceleratorCommand(key)) {
            runCommand(command);
            return true;
        }
    }
    if (menuKey) return false;
    deliverKeyPress(engine_, key);
    return true;
}

bool ProjectorHost::keyUp(const KeyMessage& key) {
    // Releases follow the same rule as presses: menu keys are left to the window, and the rest go
    // to the movie.
    if (key.alt || key.virtualKey == kVirtualKeyF10) return false;
    engine_.keyUp(key);
    return true;
}

void ProjectorHost::showEngineCursor() {
    int32_t kind = engine_.cursorKind();
    // A negative kind changes nothing. shownCursor_ is updated only when the window accepts the
    // cursor, so a refused cursor is tried again next time.
    if (kind < 0 || kind == shownCursor_) return;
    if (setCursorKind(kind)) shownCursor_ = kind;
}

void ProjectorHost::mouseMove(int32_t x, int32_t y) {
    lastMousePos = Point{x, y};
    engine_.mouseMove(x, y);
    showEngineCursor();
}

void ProjectorHost::mouseDown(int32_t x, int32_t y) {
    if (window_) window_->takeFocus();
    // The capture mark keeps frameTick from reporting the pointer as gone while a drag leaves the
    // client area.
    mouseCaptured = true;
    lastMousePos = Point{x, y};
    engine_.mouseDown(x, y);
    showEngineCursor();
}

void ProjectorHost::mouseUp(int32_t x, int32_t y) {
    mouseCaptured = false;
    lastMousePos = Point{x, y};
    engine_.mouseUp(x, y);
    showEngineCursor();
}

void ProjectorHost::rightButtonDown(int32_t x, int32_t y) { showContextMenu(x, y); }

void ProjectorHost::wheel(int32_t notches, int32_t x, int32_t y) {
    // Each notch scrolls wheelScrollLines lines: one notch at 3 lines gives 3, and a result of 0
    // sends nothing.
    int32_t lines = notches * wheelScrollLines;
    if (lines != 0) engine_.mouseWheel(lines, x, y);
}

void ProjectorHost::captureLost() {
    // A capture loss reaches the movie only while a button was held, reported as a leave with
    // captureLost set.
    if (!mouseCaptured) return;
    mouseCaptured = false;
    engine_.mouseLeft(true);
}

void ProjectorHost::menuOpening() {
    if (window_) window_->applyMenuStates(menuBarStates(facts()));
}

void ProjectorHost::filesDropped(const std::vector<std::string>& paths) {
    // Only the first path of a drop is opened, and drops are ignored in projector mode.
    if (hasAppendedMovie_ || paths.empty() || paths[0].empty()) return;
    openMovie(paths[0]);
}

void ProjectorHost::closeRequested() {
    if (window_) window_->destroy();
}

void ProjectorHost::destroyed() {
    window_ = nullptr;
    // Once the window is gone, the timers stop and the loop is told to end with status 0.
    stopFrameTimer();
    platform_.quitLoop(0);
}

// --- Drawing ---------------------------------------------------------------------

bool ProjectorHost::ensureBuffer() {
    // Callers check window_ first. The buffer is made once at client size and kept until
    // clientSizeChanged releases it.
    if (buffer_.exists()) return true;
    WindowRect client = window_->clientRect();
    if (!buffer_.create(client.width, client.height)) return false;
    window_->setStageBuffer(&buffer_);
    // A new buffer means a new size, so the stage is laid out again, which also invalidates all of
    // it.
    layoutStage();
    return true;
}

Rect ProjectorHost::renderDirty() {
    const Rect drawn = engine_.drawDirty(buffer_);
    // The input method composes at the caret of the focused text field.
    if (window_) {
        Rect caret;
        window_->setCompositionCaret(engine_.caretRect(caret) ? &caret : nullptr);
    }
    return drawn;
}

void ProjectorHost::textComposed(const std::string& text) {
    // Composed text arrives as typed characters, one UTF-16 unit at a time.
    for (uint16_t unit : utf16Units(text)) engine_.characterInput(unit);
}

uint32_t ProjectorHost::doubleClickTime() {
    // Without a window, the Player's own double-click time is used.
    return window_ ? window_->doubleClickTime() : Player::doubleClickTime();
}

void ProjectorHost::layoutStage() {
    WindowRect client = window_ ? window_->clientRect() : WindowRect{};
    MovieFacts movie = engine_.movieFacts();
    // Scripts get the Stage onResize broadcast only when noteStageSize reports a changed stage
    // size.
    if (noteStageSize(stageScale, client.width, client.height, movie.widthPixels, movie.heightPixels)) engine_.stageResized();
    engine_.setLayout(stageLayout(client.width, client.height));
    // Every layout change invalidates the whole stage, so the next draw repaints all of it.
    engine_.invalidateAll();
}

void ProjectorHost::showContextMenu(int32_t x, int32_t y) {
    if (!window_) return;
    ContextMenuRequest request = engine_.contextMenuAt(Point{x, y});
    // The URL and the point are kept for the command chosen from the popup: linkCopy uses the URL
    // and zoomInAtPoint uses the point.
    contextLinkUrl_ = request.linkUrl;
    contextMenuPoint = Point{x, y};
    window_->showPopupMenu(contextMenuFor(request.kind, facts(), request.hiddenGroups, request.customItems), x, y);
}

}  // namespace vexa
