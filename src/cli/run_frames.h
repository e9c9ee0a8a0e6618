// The pictures `vexa run` writes: the stage composed headless into an off-screen bitmap
// of the chosen size, pixel format and quality after every tick, written as PNG files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "player/composition/quality.h"
#include "player/composition/stage_view.h"
#include "render/target_bitmap.h"

namespace vexa {

class Player;

// Largest client size accepted, in pixels each way.
constexpr int32_t kMaxRunSide = 4096;

class RunFrames {
public:
    // A stage of width x height pixels (clamped to 1..kMaxRunSide) in pixel format
    // format. The frame rectangle lays the stage out until the movie's own is known.
    RunFrames(Player& player, int32_t width, int32_t height, int32_t format, const composition::Quality& quality,
              const Rect& frameRect);
    ~RunFrames();
    RunFrames(const RunFrames&) = delete;
    RunFrames& operator=(const RunFrames&) = delete;

    // False when the bitmap could not be made.
    bool ready() const { return ready_; }
    // Composes what changed since the last draw.
    void draw();
    // False when the file cannot be written.
    bool write(const std::string& path) const;

private:
    Player& player_;
    TargetBitmap bitmap_;
    std::unique_ptr<composition::StageView> view_;
    bool ready_ = false;
    bool headerLaidOut_ = false;
};

}  // namespace vexa
