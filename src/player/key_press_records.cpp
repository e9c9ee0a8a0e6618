/*
 * Scans the clip's clip-action records for key-press entries whose key code equals the typed code,
 * and queues each matching action block on the main queue with the clip as target. It returns true
 * if any add succeeded; typeKey then stops offering the key to other candidates.
 */
#include "player/key_press_records.h"

#include "movie/clip_action_records.h"
#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/timeline_thread.h"
#include "movie/work_queues.h"
#include "player/player.h"
#include "player/player_scripts.h"

namespace vexa {

bool queueKeyPress(Player& player, DisplayObject& clip, int32_t code) {
    TimelineThread* thread = clip.thread;
    MovieStream* holder = thread ? recordsMovie(clip, *thread) : nullptr;
    if (!holder) return false;
    ClipActionCursor records = clipActionRecords(thread->clipActions, thread->clipActionsLength, holder->version);
    ClipActionRecord record;
    bool queued = false;
    while (nextClipActionRecord(records, record)) {
        if (!(record.mask & kClipEventKeyPress) || record.keyCode != code) continue;
        WorkItem item;
        item.movie = holder;
        // The block is stored as a byte offset into the holder's buffer, with its end at the
        // offset plus the record length.
        item.codePos = static_cast<int32_t>(record.code - holder->buffer());
        item.codeEnd = item.codePos + static_cast<int32_t>(record.length);
        item.target = &clip;
        item.domain = clip.character && clip.character->owner ? clip.character->owner->domain : holder->domain;
        queued |= player.displayList.queues.add(QueueKind::Main, item, false);
    }
    return queued;
}

}  // namespace vexa
