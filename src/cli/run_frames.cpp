#include "cli/run_frames.h"

#include <algorithm>

#include "player/player.h"
#include "render/target_png.h"

namespace vexa {

RunFrames::RunFrames(Player& player, int32_t width, int32_t height, int32_t format,
                     const composition::Quality& quality, const Rect& frameRect)
    : player_(player) {
    width = std::clamp(width, 1, kMaxRunSide);
    height = std::clamp(height, 1, kMaxRunSide);
    if (!bitmap_.create(format, width, height)) return;
    view_ = std::make_unique<composition::StageView>(player.displayList);
    view_->quality = quality;
    composition::bindTarget(*view_, bitmap_.target(), frameRect);
    ready_ = true;
}

// The view goes before the bitmap it draws into; the player outlives both.
RunFrames::~RunFrames() { view_.reset(); }

void RunFrames::draw() {
    if (!ready_) return;
    const MovieStream& root = player_.rootMovie();
    // The movie's own frame and frame count (which decides bitmap smoothing) once known.
    if (!headerLaidOut_ && root.headerParsed) {
        headerLaidOut_ = true;
        view_->frameRect = root.frameRect;
        composition::relayoutStage(*view_);
    }
    composition::drawDirty(*view_);
}

bool RunFrames::write(const std::string& path) const { return ready_ && writePng(bitmap_.target(), path); }

}  // namespace vexa
