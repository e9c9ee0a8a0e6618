// The headless host: a Player without a window, driven by a virtual clock that moves
// exactly one frame interval per tick from a fixed start instant and a fixed random seed,
// so that the same movie with the same options gives the same output every time. The
// stage is composed into a bitmap of the chosen size exactly as the window would show it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "player/player.h"
#include "render/render_target.h"

namespace vexa {

// Largest client size accepted, in pixels each way.
constexpr int32_t kMaxRunSide = 4096;

class HeadlessHost : public Player {
public:
    HeadlessHost();
    ~HeadlessHost() override;

    // Host operations.
    uint32_t milliseconds() override { return clockMs; }
    uint32_t randomSeed() override { return seed; }
    // The wall clock: the start instant plus the virtual clock's time.
    double currentTime() override { return startTime + clockMs; }
    // The slow-script question has no one to ask: the answer chosen for the run.
    bool askAbortScript() override { return abortSlowScripts; }
    // Each traced value on its own line of traceFile (dropped when it is null).
    void traceOutput(std::string_view text) override;
    // The quit command ends the run.
    void quitHost() override { quitReceived = true; }
    void stageLayoutChanged() override;

    // A stage bitmap of width x height pixels (clamped to 1..kMaxRunSide) in pixel format
    // `format`, laid out as a window's client area of that size. False when it cannot be
    // made.
    bool openStage(int32_t width, int32_t height, int32_t format);
    // Composes what changed since the last draw.
    void drawStage();
    // False when there is no stage or the file cannot be written.
    bool writeStage(const std::string& path) const;
    // The stage bitmap's pixels; null when there is no stage.
    const RenderTarget* stagePixels() const;
    // A client point (pixels) in movie twips under the stage's layout; without a stage,
    // one pixel per 20 twips.
    Point clientToMovie(Point client);

    // Writes the mixed sound to a 44.1 kHz 16-bit stereo WAV file from now on; false
    // when the file cannot be made.
    bool openSoundFile(const std::string& path);
    // Finishes the WAV file; false when writing failed.
    bool finishSoundFile();

    // One tick: the player's frame tick, then the clock moves one frame interval,
    // stopping at each moment an interval timer falls due on the way to fire it. The
    // sound mixed so far reaches the end of that interval.
    void tick();

    // Milliseconds on the virtual clock: the number of ticks times the frame interval.
    uint32_t clockMs = 0;
    int64_t ticks = 0;
    uint32_t seed = kDefaultRandomSeed;
    // The wall clock's time value when the virtual clock reads 0.
    double startTime = kDefaultStartTime;
    // The movie sent the quit command.
    bool quitReceived = false;
    std::FILE* traceFile = nullptr;
    bool abortSlowScripts = true;

private:
    struct Stage;
    std::unique_ptr<Stage> stage_;
    struct SoundOutput;
    std::unique_ptr<SoundOutput> sound_;

    // Mixes until the sound written reaches the end of the ticks run so far.
    void mixSound();
    void startSoundOutput(SoundOutput& sound);
};

}  // namespace vexa
