/*
 * Implements StageEngine on a Player. Movies open into level 0 from a plain path, a file URL, a
 * web URL or data appended to the program. Input and timeline commands go to the Player's entry
 * points. A StageOutput built on the same Player draws into the host's buffer and converts client
 * points. The host reads movieFacts and playerFacts to size the window, pace the frame timer and
 * set menu states.
 */
#include "desktop/movie_stage_adapter.h"

#include <sys/stat.h>

#include "desktop/menu_state.h"
#include "host/movie_file.h"
#include "host/projector_file.h"
#include "player/broadcasts.h"
#include "player/field_caret.h"
#include "player/field_editing.h"
#include "player/key_input.h"
#include "player/load_requests.h"
#include "player/mouse_input.h"
#include "player/player_scripts.h"
#include "player/player.h"
#include "render/geometry.h"

namespace vexa {

namespace {

constexpr std::string_view kFileScheme = "file://";
// The frame timer's pace while a web movie's first bytes are awaited.
constexpr int32_t kAwaitingIntervalMs = 50;

// A local path from a location: a plain path, or a file URL with its escapes decoded.
// Empty for other URLs, which need the network requests.
std::string localPath(const std::string& location) {
    if (location.rfind(kFileScheme, 0) != 0) {
        return location.find("://") == std::string::npos ? location : std::string();
    }
    std::string encoded = location.substr(kFileScheme.size()), path;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // Or-ing with 0x20 folds ASCII upper case to lower, so 'A' and 'a' both give 10; a non-hex
        // character gives -1.
        auto hex = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
        if (encoded[i] == '%' && i + 2 < encoded.size() && hex(encoded[i + 1]) >= 0 && hex(encoded[i + 2]) >= 0) {
            path += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    return path;
}

}  // namespace

// The target points at the buffer's own pixels and stride, so drawing goes straight into
// buffer.bits.
RenderTarget stageTarget(const OffscreenBuffer& buffer) {
    RenderTarget target;
    target.bits = buffer.bits;
    target.rowBytes = buffer.rowBytes;
    target.width = buffer.width;
    target.height = buffer.height;
    target.bottomUp = false;
    target.format = kPixelFormat32;
    return target;
}

// output_ is built on the same Player, so drawing and point conversion see the movie that this
// adapter loads.
MovieStageAdapter::MovieStageAdapter(Player& player) : player_(player), output_(player) {}

void MovieStageAdapter::freshRootMovie() {
    // Level 0 taken afresh unloads everything that played; the next movie starts anew.
    player_.getLevel(0);
    // A quit request left by the previous movie is cleared so it does not carry over to the next
    // one.
    player_.quitRequested = false;
    output_.movieReplaced();
}

bool MovieStageAdapter::openMovieLocation(const std::string& location) {
    std::string path = localPath(location);
    // Level 0 is emptied before the path is examined, so a location that fails to open still
    // leaves no movie playing.
    freshRootMovie();
    if (path.empty()) return openWebMovie(location);
    MovieStream& root = player_.rootMovie();
    root.url = location;
    // A local file arrives at once; its first frame is built before this returns.
    MovieFileLoad load = loadMovieFile(path, root);
    // True only when the file opened, the loader reported no error and the root stream's status is
    // ok.
    return load.opened && load.error == 0 && root.status == kMovieOk;
}

bool MovieStageAdapter::openWebMovie(const std::string& location) {
    // A web movie arrives over the frame ticks as a load into level 0.
    if (!isNetworkUrl(parseUrl(location)) || parseUrl(location).kind != UrlKind::web) return false;
    player_.rootMovie().url = location;
    LoadRequests& loads = player_.scripts().loads();
    loads.getURL(player_.scripts().engine, nullptr, location, "_level0", 0);
    // The movie has not arrived yet. True means a request is pending, and movieFacts keeps the
    // frame timer running while it waits.
    return !loads.idle();
}

bool MovieStageAdapter::openAppendedMovie(const std::string& programPath) {
    // The trailer is checked before level 0 is emptied, so a program with no appended movie leaves
    // the stage as it was.
    if (!readProjectorTrailer(programPath)) return false;
    freshRootMovie();
    return loadAppendedMovie(player_.rootMovie(), programPath);
}

void MovieStageAdapter::unloadMovie() {
    // Everything goes; the reset background draws the stage white.
    player_.unloadAll();
    player_.quitRequested = false;
    output_.movieReplaced();
}

bool MovieStageAdapter::createProjector(const std::string& destination, const std::string& programPath) {
    const MovieStream& root = player_.rootMovie();
    if (!root.complete() || !vexa::createProjector(root, destination, programPath)) return false;
    struct stat info;
    if (stat(destination.c_str(), &info) == 0) {
        mode_t mode = info.st_mode & 07777;
        // Execute permission follows read: the owner always gets it, group and others only where
        // they can read. So 0644 becomes 0755 and 0600 becomes 0700. A failed stat or chmod still
        // returns true.
        mode |= S_IXUSR | ((mode & S_IRGRP) ? S_IXGRP : 0) | ((mode & S_IROTH) ? S_IXOTH : 0);
        chmod(destination.c_str(), mode);
    }
    return true;
}

MovieFacts MovieStageAdapter::movieFacts() const {
    const MovieStream& root = player_.rootMovie();
    MovieFacts facts;
    // Until the header gives a frame size, at most the interval is set; the host stops its frame
    // timer when the interval is not positive.
    if (!root.frameSizeKnown()) {
        // The ticks go on while loads (a web movie for level 0 among them) are awaited.
        if (!player_.scripts().loads().idle()) facts.frameIntervalMs = kAwaitingIntervalMs;
        return facts;
    }
    facts.sizeKnown = true;
    facts.widthPixels = root.widthPixels();
    facts.heightPixels = root.heightPixels();
    facts.frameRect = root.frameRect;
    facts.frameIntervalMs = root.frameInterval;
    return facts;
}

PlayerFacts MovieStageAdapter::playerFacts() const {
    const MovieStream& root = player_.rootMovie();
    PlayerFacts facts;
    // Loaded means only that the frame size is known; before that the timeline fields keep
    // PlayerFacts defaults. Zoom, scale, quality and projector mode are left for the host, and
    // edit, print and settings stay off.
    facts.loaded = root.frameSizeKnown();
    facts.complete = root.complete();
    if (facts.loaded) {
        facts.frameCount = root.frameCount;
        facts.currentFrame = root.currentFrame;
        facts.playing = root.playing;
        facts.loops = root.loop;
        facts.atEnd = root.atEnd;
    }
    return facts;
}

int32_t MovieStageAdapter::tick() { return player_.tick(); }

// Scripts learn of a new stage size through an onResize broadcast to the global Stage object.
void MovieStageAdapter::stageResized() { broadcastToGlobal(player_, "Stage", "onResize", nullptr, 0); }

void MovieStageAdapter::setLayout(const StageLayout& layout) { output_.setLayout(layout); }

void MovieStageAdapter::invalidateAll() { output_.invalidateAll(); }

Rect MovieStageAdapter::drawDirty(const OffscreenBuffer& buffer) { return output_.draw(stageTarget(buffer)); }

Point MovieStageAdapter::clientToMovie(Point client) const { return output_.clientToMovie(client); }

void MovieStageAdapter::mouseMove(int32_t x, int32_t y) { vexa::mouseMove(player_, clientToMovie(Point{x, y})); }

void MovieStageAdapter::mouseDown(int32_t x, int32_t y) { vexa::mouseDown(player_, clientToMovie(Point{x, y})); }

void MovieStageAdapter::mouseUp(int32_t x, int32_t y) { vexa::mouseUp(player_, clientToMovie(Point{x, y})); }

void MovieStageAdapter::mouseWheel(int32_t lines, int32_t x, int32_t y) {
    vexa::mouseWheel(player_, lines, clientToMovie(Point{x, y}));
}

void MovieStageAdapter::mouseLeft(bool captureLost) { vexa::mouseLeft(player_, captureLost); }

void MovieStageAdapter::keyDown(const KeyMessage& key) { vexa::keyDown(player_, key); }

void MovieStageAdapter::keyUp(const KeyMessage& key) { vexa::keyUp(player_, key); }

void MovieStageAdapter::characterInput(uint32_t character) { vexa::characterInput(player_, character); }

void MovieStageAdapter::textFieldCommand(uint8_t code) { fieldCommand(player_, code); }

void MovieStageAdapter::focusChanged(bool hasFocus) { keyboardFocusChanged(player_, hasFocus); }

bool MovieStageAdapter::caretRect(Rect& out) { return caretClientRect(player_, output_.view(), out); }

int32_t MovieStageAdapter::cursorKind() const {
    // A hidden pointer overrides whatever cursor kind the movie set.
    return player_.mouse.hidden ? kMouseCursorHidden : player_.mouse.cursorKind;
}

// Timeline commands act only once the Player has started and the root header is parsed; before
// that they do nothing.
bool MovieStageAdapter::rootPlays() const { return player_.started && player_.rootMovie().frameSizeKnown(); }

void MovieStageAdapter::rewind() {
    if (rootPlays()) gotoRootFrame(0);
}

void MovieStageAdapter::stepForward() {
    if (rootPlays()) gotoRootFrame(player_.rootMovie().currentFrame + 1);
}

void MovieStageAdapter::stepBack() {
    // Step Back stops at frame 0.
    if (rootPlays() && player_.rootMovie().currentFrame > 0) gotoRootFrame(player_.rootMovie().currentFrame - 1);
}

void MovieStageAdapter::gotoRootFrame(int32_t frame) {
    gotoFrame(player_.rootMovie(), frame);
    // The frame's actions run now (refused while a script runs).
    player_.runActions();
}

void MovieStageAdapter::togglePlay() {
    if (!rootPlays()) return;
    MovieStream& root = player_.rootMovie();
    if (root.playing) {
        stop(root);
    } else {
        play(root, true);
    }
}

void MovieStageAdapter::toggleLoop() {
    if (rootPlays()) player_.rootMovie().loop = !player_.rootMovie().loop;
}

}  // namespace vexa
