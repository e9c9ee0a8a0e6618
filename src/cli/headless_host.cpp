#include "cli/headless_host.h"

#include <algorithm>
#include <vector>

#include "platform/wav_writer.h"
#include "player/intervals.h"
#include "render/target_bitmap.h"
#include "render/target_png.h"

namespace vexa {
namespace {

constexpr int kMaxTimerStopsPerTick = 1000;
constexpr int64_t kMixRate = 44100;

}  // namespace

struct HeadlessHost::Stage {
    explicit Stage(Player& player) : output(player) {}
    TargetBitmap bitmap;
    StageOutput output;
    int32_t width = 0;
    int32_t height = 0;
};

// The mixer's buffers, handed to the file (when there is one) as far as the virtual
// clock has come.
struct HeadlessHost::SoundOutput {
    WavWriter file;
    bool toFile = false;
    std::vector<int16_t> buffer;
    int32_t used = 0;     // samples of buffer already written
    int64_t written = 0;  // samples written in all
};

HeadlessHost::HeadlessHost() = default;

// The stage view goes before the movies it draws.
HeadlessHost::~HeadlessHost() { stage_.reset(); }

bool HeadlessHost::openSoundFile(const std::string& path) {
    auto sound = std::make_unique<SoundOutput>();
    if (!sound->file.open(path, kMixRate, soundChannelCount(soundMixer.outputFormat()))) return false;
    sound->toFile = true;
    sound_ = std::move(sound);
    return true;
}

void HeadlessHost::startSoundOutput(SoundOutput& sound) {
    sound.buffer.resize(size_t(soundMixer.outputSamplesPerBuffer()) * soundChannelCount(soundMixer.outputFormat()));
    sound.used = soundMixer.outputSamplesPerBuffer();
}

bool HeadlessHost::finishSoundFile() {
    if (!sound_ || !sound_->toFile) return true;
    bool done = sound_->file.finish();
    sound_.reset();
    return done;
}

void HeadlessHost::mixSound() {
    if (!rootMovie().headerParsed) return;
    // Without a file the mix is made all the same (and dropped): streams play by it.
    if (!sound_) sound_ = std::make_unique<SoundOutput>();
    if (sound_->buffer.empty()) startSoundOutput(*sound_);
    // The end of the ticks run, in samples: exact for the movie's 16.16 frame rate, one
    // millisecond per tick for a rate of 0.
    const int32_t rate = rootMovie().frameRate;
    const int64_t due = rate > 0 ? ticks * kMixRate * 65536 / rate : ticks * kMixRate / 1000;
    const int32_t perBuffer = soundMixer.outputSamplesPerBuffer();
    const int32_t channels = soundChannelCount(soundMixer.outputFormat());
    while (sound_->written < due) {
        if (sound_->used == perBuffer) {
            soundMixer.fillBuffer(sound_->buffer.data());
            sound_->used = 0;
        }
        const int64_t count = std::min<int64_t>(perBuffer - sound_->used, due - sound_->written);
        if (sound_->toFile) sound_->file.write(sound_->buffer.data() + size_t(sound_->used) * channels, count);
        sound_->used += static_cast<int32_t>(count);
        sound_->written += count;
    }
    // What is written counts as played: streams lead their timelines by it.
    soundMixer.outputPlayed(sound_->written);
}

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

Point HeadlessHost::clientToMovie(Point client) {
    if (!stage_) return Point{client.x * 20, client.y * 20};
    stage_->output.takeMovieFrame();
    return stage_->output.clientToMovie(client);
}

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
    mixSound();
}

}  // namespace vexa
