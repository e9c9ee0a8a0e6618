// Helpers for the movie-model suites: load a built movie into a Player, tick it, look
// at its display tree and action queues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/display_tree_dump.h"
#include "movie/display_list.h"
#include "player/player.h"
#include "support/movie_builder.h"
#include "support/timeline_tags.h"

namespace vexa::test {

// Player that records the host commands it gets. Its actions stay queued, so that the
// suites can look at the queues as data.
class ModelPlayer : public Player {
public:
    ModelPlayer() { actionsEnabled = false; }
    bool hostCommand(std::string_view command, std::string_view argument) override {
        commands.emplace_back(command);
        return true;
    }
    // With clipsWithActionsReact set, clips whose placement carries clip actions react to
    // every event; otherwise the scripts decide.
    bool clipReactsTo(const DisplayObject& clip, uint32_t eventBit) override {
        if (clipsWithActionsReact) return clip.thread && clip.thread->clipActionsLength > 0;
        return Player::clipReactsTo(clip, eventBit);
    }
    std::vector<std::string> commands;
    bool clipsWithActionsReact = false;
};

inline void load(MovieStream& stream, const std::vector<uint8_t>& bytes) {
    stream.pushBytes(bytes.data(), bytes.size());
    stream.processArrived();
}

inline void ticks(Player& player, int count) {
    for (int i = 0; i < count; ++i) player.frameStep();
}

inline std::string tree(const Player& player) { return dumpDisplayTree(player); }

// The instance at this depth of the root movie's level, or null.
inline DisplayObject* atDepth(Player& player, int32_t depth) {
    DisplayObject* level = player.rootMovie().clip;
    return level ? findAtDepth(*level, depth) : nullptr;
}

struct QueuedItem {
    int32_t codePos = 0;
    int32_t event = 0;
    const DisplayObject* target = nullptr;
};

inline std::vector<QueuedItem> itemsOf(const WorkQueue& queue) {
    std::vector<QueuedItem> out;
    for (const WorkItem* item = queue.head; item; item = item->next)
        out.push_back({item->codePos, item->event, item->target});
    return out;
}

// The first byte of each queued code block: tests tag their blocks with one marker byte.
inline std::vector<int> markersOf(const Player& player, const WorkQueue& queue) {
    std::vector<int> out;
    for (const WorkItem* item = queue.head; item; item = item->next) {
        if (item->hasCode()) out.push_back(item->movie->buffer()[item->codePos]);
        else out.push_back(-1 - item->event);
    }
    return out;
}

inline const WorkQueue& mainQueue(const Player& player) { return player.displayList.queues[QueueKind::Main]; }

}  // namespace vexa::test
