/*
 * Connects the desktop host to the movie player. It opens a movie from a path, a file URL or the
 * program's appended data into the player's root movie, reports the movie's facts, and forwards
 * playback controls. Each open or unload first resets the root movie through freshRootMovie, and
 * every change that needs a repaint sets allDirty_. stageTransform maps frame coordinates to
 * client pixels by scale mode and alignment, and clientToMovie inverts that mapping. drawDirty
 * fills the background only when the stage is marked dirty.
 */
#include "host/movie_stage_adapter.h"

#include <sys/stat.h>

#include <algorithm>

#include "host/menu_state.h"
#include "host/movie_file.h"
#include "host/projector_file.h"
#include "movie/player.h"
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
        // (c | 0x20) folds ASCII letters to lower case, so A-F and a-f both decode.
        auto hex = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
        // A percent sign not followed by two hex digits is kept as is: %41 becomes A, while a
        // trailing %4 stays as written.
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

StageTransform stageTransform(const Rect& frameRect, const StageLayout& layout) {
    const int32_t mode = layout.scaleMode & kScaleModeMask;
    // A zoom rectangle replaces the frame, except in no-scale mode.
    Rect frame = (!layout.zoomRect.isEmpty() && mode != kScaleNoScale) ? layout.zoomRect : frameRect;
    Rect client{0, layout.clientWidth, 0, layout.clientHeight};
    // Without a client size, the frame divided by 20 serves as the client, which gives a scale of
    // 1/20.
    if (layout.clientWidth <= 0 || layout.clientHeight <= 0) {
        client = Rect{frame.xmin / 20, frame.xmax / 20, frame.ymin / 20, frame.ymax / 20};
    }
    StageTransform transform;
    // Both spans are floored at 16, so an empty rectangle never divides by zero. For example a
    // client 800 wide over a frame 16000 wide gives 0.05. In the default mode the two axes stretch
    // independently.
    Fixed sx = fixedDiv(std::max(client.xmax - client.xmin, 16), std::max(frame.xmax - frame.xmin, 16));
    Fixed sy = fixedDiv(std::max(client.ymax - client.ymin, 16), std::max(frame.ymax - frame.ymin, 16));
    switch (mode) {
    case kScaleShowAll:
        // Show-all takes the smaller scale so the whole frame fits; no-border takes the larger so
        // the client is covered.
        sx = sy = std::min(sx, sy);
        break;
    case kScaleNoBorder:
        sx = sy = std::max(sx, sy);
        break;
    case kScaleNoScale:
        // No-scale maps 20 frame units to one pixel.
        sx = sy = kFixedOne / 20;
        break;
    default:
        break;
    }
    // Bits 0x10 and 0x20 pin the left and right edges, and 0x40 and 0x80 the top and bottom;
    // otherwise the centres are lined up.
    auto anchor = [](int32_t align, int32_t low, int32_t high, int32_t lowBit, int32_t highBit) {
        if (align & lowBit) return low;
        if (align & highBit) return high;
        return halfSum(low, high);
    };
    int32_t anchorClientX = anchor(layout.scaleMode, client.xmin, client.xmax, 0x10, 0x20);
    int32_t anchorFrameX = anchor(layout.scaleMode, frame.xmin, frame.xmax, 0x10, 0x20);
    int32_t anchorClientY = anchor(layout.scaleMode, client.ymin, client.ymax, 0x40, 0x80);
    int32_t anchorFrameY = anchor(layout.scaleMode, frame.ymin, frame.ymax, 0x40, 0x80);
    transform.scaleX = sx;
    transform.scaleY = sy;
    // The offset puts the frame's anchor on the client's anchor after scaling. For example a frame
    // centre of 8000 at 0.05 is 400, against a client centre of 400, so the offset is 0.
    transform.offsetX = anchorClientX - fixedMul(anchorFrameX, sx);
    transform.offsetY = anchorClientY - fixedMul(anchorFrameY, sy);
    return transform;
}

void MovieStageAdapter::freshRootMovie() {
    MovieStream& root = player_.rootMovie();
    root.reset();
    player_.started = false;
    player_.quitRequested = false;
    player_.displayList.resetBackground();
    allDirty_ = true;
}

bool MovieStageAdapter::openMovieLocation(const std::string& location) {
    std::string path = localPath(location);
    freshRootMovie();
    // The root movie is reset even for a network URL, so a failed open leaves an empty stage.
    if (path.empty()) return false;
    MovieFileLoad load = loadMovieFile(path, player_.rootMovie());
    allDirty_ = true;
    // Success needs the file opened, read without error, and its header accepted by the stream.
    return load.opened && load.error == 0 && player_.rootMovie().status == kMovieOk;
}

bool MovieStageAdapter::openAppendedMovie(const std::string& programPath) {
    // The trailer is checked before the reset, so a program without an appended movie keeps what
    // is already loaded.
    if (!readProjectorTrailer(programPath)) return false;
    freshRootMovie();
    bool found = loadAppendedMovie(player_.rootMovie(), programPath);
    allDirty_ = true;
    return found;
}

void MovieStageAdapter::unloadMovie() { freshRootMovie(); }

bool MovieStageAdapter::createProjector(const std::string& destination, const std::string& programPath) {
    const MovieStream& root = player_.rootMovie();
    // Only a fully arrived movie is written out.
    if (!root.complete() || !vexa::createProjector(root, destination, programPath)) return false;
    struct stat info;
    if (stat(destination.c_str(), &info) == 0) {
        mode_t mode = info.st_mode & 07777;
        // Execute permission is added for the owner, and for group and others where they can read.
        mode |= S_IXUSR | ((mode & S_IRGRP) ? S_IXGRP : 0) | ((mode & S_IROTH) ? S_IXOTH : 0);
        chmod(destination.c_str(), mode);
    }
    return true;
}

MovieFacts MovieStageAdapter::movieFacts() const {
    const MovieStream& root = player_.rootMovie();
    MovieFacts facts;
    // Until the header gives a frame size, the default facts are returned with sizeKnown false.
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
    // A corrupt movie asks the player to quit at the next tick.
    if (player_.quitRequested) {
        // The flag is cleared first so that a later tick does not send quit again; the reset
        // afterwards empties the stage.
        player_.quitRequested = false;
        player_.hostCommand("TWCommand:quit", "");
        freshRootMovie();
    }
    return 0;
}

void MovieStageAdapter::setLayout(const StageLayout& layout) {
    layout_ = layout;
    allDirty_ = true;
}

Rect MovieStageAdapter::drawDirty(const RenderTarget& target) {
    uint32_t background = player_.displayList.backgroundColor;
    // A change of background colour forces a full redraw even when nothing else changed.
    if (background != drawnBackground_) allDirty_ = true;
    // When nothing needs drawing, an empty rectangle is returned. A target without pixels leaves
    // allDirty_ set for the next call.
    if (!allDirty_ || !target.bits || target.width <= 0 || target.height <= 0) return Rect{};
    allDirty_ = false;
    drawnBackground_ = background;
    // The value 0 draws no background.
    if (background != 0) {
        // Pixels are written in blue, green, red, alpha byte order with full opacity.
        uint8_t pixel[4] = {static_cast<uint8_t>(blueOf(background)), static_cast<uint8_t>(greenOf(background)),
                            static_cast<uint8_t>(redOf(background)), 255};
        for (int32_t y = 0; y < target.height; ++y) {
            uint8_t* row = target.bits + static_cast<size_t>(y) * target.rowBytes;
            for (int32_t x = 0; x < target.width; ++x) std::copy(pixel, pixel + 4, row + x * 4);
        }
    }
    // The whole target is reported as changed even when no background was drawn.
    return Rect{0, target.width, 0, target.height};
}

Point MovieStageAdapter::clientToMovie(Point client) const {
    const MovieStream& root = player_.rootMovie();
    if (!root.frameSizeKnown()) return client;
    StageTransform transform = stageTransform(root.frameRect, layout_);
    // A zero scale cannot be inverted, so the point passes through unchanged.
    if (transform.scaleX == 0 || transform.scaleY == 0) return client;
    // This inverts stageTransform: subtract the offset, then divide by the scale.
    return Point{fixedDiv(client.x - transform.offsetX, transform.scaleX),
                 fixedDiv(client.y - transform.offsetY, transform.scaleY)};
}

// Controls act only after the player has started and the header has given a frame size.
bool MovieStageAdapter::rootPlays() const { return player_.started && player_.rootMovie().frameSizeKnown(); }

void MovieStageAdapter::rewind() {
    if (rootPlays()) gotoFrame(player_.rootMovie(), 0);
}

void MovieStageAdapter::stepForward() {
    if (rootPlays()) gotoFrame(player_.rootMovie(), player_.rootMovie().currentFrame + 1);
}

void MovieStageAdapter::stepBack() {
    // Stepping back stops at frame 0.
    if (rootPlays() && player_.rootMovie().currentFrame > 0) gotoFrame(player_.rootMovie(), player_.rootMovie().currentFrame - 1);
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
