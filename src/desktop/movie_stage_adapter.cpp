#include "desktop/movie_stage_adapter.h"

#include <sys/stat.h>

#include "desktop/menu_state.h"
#include "host/movie_file.h"
#include "host/projector_file.h"
#include "player/player.h"
#include "player/composition/stage_view.h"
#include "render/geometry.h"

namespace vexa {

namespace {

constexpr std::string_view kFileScheme = "file://";

// A local path from a location: a plain path, or a file URL with its escapes decoded.
// Empty for other URLs, which need the network requests.
std::string localPath(const std::string& location) {
    if (location.rfind(kFileScheme, 0) != 0) {
        return location.find("://") == std::string::npos ? location : std::string();
    }
    std::string encoded = location.substr(kFileScheme.size()), path;
    for (size_t i = 0; i < encoded.size(); ++i) {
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

MovieStageAdapter::MovieStageAdapter(Player& player) : player_(player), view_(player.displayList) {}

void MovieStageAdapter::freshRootMovie() {
    // Level 0 taken afresh unloads everything that played; the next movie starts anew.
    player_.getLevel(0);
    player_.quitRequested = false;
    headerLaidOut_ = false;
    applyLayout();
}

bool MovieStageAdapter::openMovieLocation(const std::string& location) {
    std::string path = localPath(location);
    freshRootMovie();
    if (path.empty()) return false;
    MovieStream& root = player_.rootMovie();
    root.url = location;
    // A local file arrives at once; its first frame is built before this returns.
    MovieFileLoad load = loadMovieFile(path, root);
    return load.opened && load.error == 0 && root.status == kMovieOk;
}

bool MovieStageAdapter::openAppendedMovie(const std::string& programPath) {
    if (!readProjectorTrailer(programPath)) return false;
    freshRootMovie();
    return loadAppendedMovie(player_.rootMovie(), programPath);
}

void MovieStageAdapter::unloadMovie() {
    // Everything goes; the reset background draws the stage white.
    player_.unloadAll();
    player_.quitRequested = false;
    headerLaidOut_ = false;
    applyLayout();
}

bool MovieStageAdapter::createProjector(const std::string& destination, const std::string& programPath) {
    const MovieStream& root = player_.rootMovie();
    if (!root.complete() || !vexa::createProjector(root, destination, programPath)) return false;
    struct stat info;
    if (stat(destination.c_str(), &info) == 0) {
        mode_t mode = info.st_mode & 07777;
        mode |= S_IXUSR | ((mode & S_IRGRP) ? S_IXGRP : 0) | ((mode & S_IROTH) ? S_IXOTH : 0);
        chmod(destination.c_str(), mode);
    }
    return true;
}

MovieFacts MovieStageAdapter::movieFacts() const {
    const MovieStream& root = player_.rootMovie();
    MovieFacts facts;
    if (!root.frameSizeKnown()) return facts;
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

int32_t MovieStageAdapter::tick() {
    // What has arrived is processed: the root movie starts (its first frame is this
    // tick's frame) or every timeline advances one frame. A quit request is answered by
    // the frame step.
    const bool wasStarted = player_.started;
    player_.rootMovie().processArrived();
    if (wasStarted || !player_.started) player_.frameStep();
    return wasStarted && player_.started ? 1 : 0;
}

void MovieStageAdapter::setLayout(const StageLayout& layout) {
    layout_ = layout;
    applyLayout();
}

void MovieStageAdapter::applyLayout() {
    const MovieStream& root = player_.rootMovie();
    // Until the header is there the client area is laid out at one pixel per 20 twips.
    Rect frame = root.frameSizeKnown() ? root.frameRect : Rect{};
    Rect client;
    if (layout_.clientWidth > 0 && layout_.clientHeight > 0) {
        client = Rect{0, layout_.clientWidth, 0, layout_.clientHeight};
    } else if (view_.hasTarget) {
        client = Rect{0, view_.target.width, 0, view_.target.height};
    }
    view_.zoomRect = layout_.zoomRect;
    view_.quality.best = layout_.bestQuality;
    composition::layoutStage(view_, frame, client, layout_.quality, layout_.scaleMode);
}

void MovieStageAdapter::invalidateAll() { composition::invalidateAll(view_); }

Rect MovieStageAdapter::drawDirty(const OffscreenBuffer& buffer) {
    const RenderTarget target = stageTarget(buffer);
    if (!target.bits || target.width <= 0 || target.height <= 0) return Rect{};
    const RenderTarget& bound = view_.target;
    if (!view_.hasTarget || bound.bits != target.bits || bound.width != target.width ||
        bound.height != target.height || bound.rowBytes != target.rowBytes) {
        composition::bindTarget(view_, target, view_.frameRect);
        applyLayout();
    }
    // The movie's own frame and frame count (which decides bitmap smoothing) once known.
    if (!headerLaidOut_ && player_.rootMovie().frameSizeKnown()) {
        headerLaidOut_ = true;
        applyLayout();
    }
    return composition::drawDirty(view_);
}

Point MovieStageAdapter::clientToMovie(Point client) const {
    const Matrix& stage = view_.stageMatrix;
    if (!player_.rootMovie().frameSizeKnown() || !view_.laidOut || stage.a == 0 || stage.d == 0) return client;
    // Client pixels to device sub-pixels, then back through the stage transform.
    const int32_t factor = view_.samplingFactor;
    return Point{fixedDiv(client.x * factor - stage.tx, stage.a), fixedDiv(client.y * factor - stage.ty, stage.d)};
}

bool MovieStageAdapter::rootPlays() const { return player_.started && player_.rootMovie().frameSizeKnown(); }

void MovieStageAdapter::rewind() {
    if (rootPlays()) gotoRootFrame(0);
}

void MovieStageAdapter::stepForward() {
    if (rootPlays()) gotoRootFrame(player_.rootMovie().currentFrame + 1);
}

void MovieStageAdapter::stepBack() {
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
