#include "player/button_input.h"

#include "movie/button_state.h"
#include "movie/clip_action_records.h"
#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/timeline_thread.h"
#include "player/button_tracking.h"
#include "player/player.h"

namespace vexa {

namespace {

// The clip events that make a clip act as a button: press to dragOut.
constexpr uint32_t kButtonClipEvents = 0x1FC00;

// A key-press record among the clip's clip-action records.
bool hasKeyPressRecord(const DisplayObject& clip) {
    const TimelineThread& thread = *clip.thread;
    const MovieStream* movie = clip.clipHolder ? clip.clipHolder->stream : nullptr;
    if (!movie || !thread.clipActions) return false;
    ClipActionCursor records = clipActionRecords(thread.clipActions, thread.clipActionsLength, movie->version);
    ClipActionRecord record;
    while (nextClipActionRecord(records, record)) {
        if (record.mask & kClipEventKeyPress) return true;
    }
    return false;
}

}  // namespace

bool actsAsButton(Player& player, DisplayObject& clip) {
    if (!clip.isClip()) return false;
    for (uint32_t bit = 0x400; bit & kButtonClipEvents; bit <<= 1) {
        if (player.clipReactsTo(clip, bit)) return true;
    }
    return hasKeyPressRecord(clip);
}

void pressAndRelease(Player& player, DisplayObject& instance) {
    const bool wasTracked = player.displayList.trackedButton == &instance;
    buttonTransition(player, instance, kTransitionPress);
    buttonTransition(player, instance, kTransitionRelease);
    // Away from the mouse the instance shows its up state again and is not tracked.
    if (!wasTracked && player.displayList.trackedButton == &instance) {
        player.displayList.trackedButton = nullptr;
        player.mouse.trackState = kTrackIdle;
        setButtonState(player.displayList, instance, kButtonStateUp);
    }
}

bool runKeyPressConditions(Player& player, DisplayObject& button, int32_t code) {
    if (code <= 0 || code > 0x7F) return false;
    return queueButtonConditions(player, button, 0xFE00, static_cast<uint16_t>(code << 9));
}

}  // namespace vexa
