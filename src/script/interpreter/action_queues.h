// The movies that code belongs to, and the interpreter's own store of the four work
// queues for running without a player (a player serves its display list's queues).
// Queue items keep their movie and target alive until they run or the queue is emptied.
#pragma once

#include <cstdint>

#include "base/pool_containers.h"
#include "script/interpreter/action_source.h"
#include "script/interpreter/compiled_code.h"

namespace vexa {

struct ScriptEngine;
struct ScriptObject;
struct SecurityDomain;

// What the interpreter keeps per movie: its version and its decoded action blocks (with
// their parsed constant pools), by the address of the block. The movie holds one
// reference; queued items and running blocks hold others.
struct ActionMovie {
    uint32_t refCount = 1;
    int version = 7;
    PoolHashMap<const uint8_t*, CodeRef> blocks;
};

// A new movie record with one reference; null when memory runs out.
ActionMovie* newActionMovie(int version);
void retainMovie(ActionMovie* movie);
void releaseMovie(ActionMovie* movie);
using MovieRef = CountedRef<ActionMovie, retainMovie, releaseMovie>;
// The decoded form of a block of the movie, decoded on first use. Borrowed; null when
// memory runs out (the block then does not run, and nothing of it is kept).
CompiledCode* blockCode(ScriptEngine& engine, ActionMovie* movie, const uint8_t* bytes, uint32_t length);

class ActionQueues final : public ActionSource {
public:
    ActionQueues() = default;
    ~ActionQueues() override { clear(); }
    ActionQueues(const ActionQueues&) = delete;
    ActionQueues& operator=(const ActionQueues&) = delete;

    // Takes references on the item's movie and target; ignored while locked, and dropped
    // when the queue cannot grow.
    void add(ActionQueueKind queue, const ActionItem& item);
    bool take(ActionItem& out) override;
    bool hasWork() const override;
    void abandon() override {
        clear();
        locked = true;
    }
    void unlock() override { locked = false; }
    // Moves the holding queue's items to the end of the main queue.
    void moveHoldingToMain();
    // Empties every queue.
    void clear();

    bool locked = false;

private:
    PoolDeque<ActionItem> queues_[4];
};

}  // namespace vexa
