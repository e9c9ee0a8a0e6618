#include "cli/headless_host.h"

#include <algorithm>

#include "player/intervals.h"
#include "render/target_bitmap.h"
#include "render/target_png.h"

namespace vexa {
namespace {

constexpr int kMaxTimerStopsPerTick = 1000;

}  // namespace

struct HeadlessHost::Stage {
    explicit Stage(Player& player) : output(player) {}
    TargetBitmap bitmap;
    StageOutput output;
    int32_t width = 0;
    int32_t height = 0;
};

HeadlessHost::HeadlessHost() = default;

// The stage view goes before the movies it draws.
HeadlessHost::~HeadlessHost() { stage_.reset(); }

void HeadlessHost::traceOutput(std::string_view text) {
    if (!traceFile) return;
    std::fwrite(text.data(), 1, text.size(), traceFile);
    std::fputc('\n', traceFile);
}

void HeadlessHost::stageLayoutChanged() {
    if (stage_) stage_->output.setLayout(stageLayout(stage_->width, stage_->height));
}

bool HeadlessHost::openStage(int32_t width, int32_t height, int32_t format) {
    auto stage = std::make_unique<Stage>(*this);
    stage->width = std::clamp(width, 1, kMaxRunSide);
    stage->height = std::clamp(height, 1, kMaxRunSide);
    if (!stage->bitmap.create(format, stage->width, stage->height)) return false;
    stage_ = std::move(stage);
    stageLayoutChanged();
    return true;
}

void HeadlessHost::drawStage() {
    if (stage_) stage_->output.draw(stage_->bitmap.target());
}

bool HeadlessHost::writeStage(const std::string& path) const { return stage_ && writePng(stage_->bitmap.target(), path); }

const RenderTarget* HeadlessHost::stagePixels() const { return stage_ ? &stage_->bitmap.target() : nullptr; }

void HeadlessHost::tick() {
    Player::tick();
    ticks++;
    if (!rootMovie().headerParsed) return;
    const uint32_t nextFrame = clockMs + static_cast<uint32_t>(rootMovie().frameInterval);
    // Each stop lies past the last one, as firing moves an interval's due time on; the
    // bound keeps a clock that does not move from holding the tick.
    uint32_t due;
    for (int stops = 0; stops < kMaxTimerStopsPerTick && nextIntervalDue(due); ++stops) {
        if (static_cast<int32_t>(due - nextFrame) >= 0) break;
        if (stops > 0 && static_cast<int32_t>(due - clockMs) <= 0) break;  // nothing fired
        if (static_cast<int32_t>(due - clockMs) > 0) clockMs = due;
        runIntervals(IntervalMode::Timer);
    }
    clockMs = nextFrame;
}

}  // namespace vexa
