#include "player/stream_sync.h"

#include <algorithm>

#include "movie/levels.h"
#include "movie/timeline_thread.h"

namespace vexa {

int32_t streamFramesDue(Levels& levels) {
    for (TimelineThread* thread = levels.firstThread(); thread; thread = thread->nextThread) {
        if (!thread->playing || thread->unloaded) continue;
        const int32_t played = thread->streamSound.playedFrame();
        if (played < 0) continue;
        return std::clamp(played - thread->currentFrame, 0, kMaxStreamCatchUp);
    }
    return 1;
}

}  // namespace vexa
