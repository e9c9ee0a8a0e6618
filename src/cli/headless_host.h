// The headless host: a Player without a window, driven by a virtual clock that moves
// exactly one frame interval per tick. The quit host command ends the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "player/player.h"

namespace vexa {

class HeadlessHost : public Player {
public:
    bool hostCommand(std::string_view command, std::string_view argument) override;
    // Each traced value on its own line of traceFile (dropped when it is null).
    void traceOutput(std::string_view text) override;
    // The slow-script question has no one to ask: the answer chosen for the run.
    bool askAbortScript() override { return abortSlowScripts; }

    // One tick: what has arrived is processed; the root movie starts (its frame 0 is this
    // tick's frame) or every timeline advances one frame; the clock moves on.
    void tick();

    // Milliseconds on the virtual clock: the number of ticks times the frame interval.
    int64_t clockMs = 0;
    int64_t ticks = 0;
    // The movie sent the quit command.
    bool quitReceived = false;
    std::FILE* traceFile = nullptr;
    bool abortSlowScripts = true;
};

}  // namespace vexa
