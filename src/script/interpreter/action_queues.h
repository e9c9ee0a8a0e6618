// The movies that code belongs to and the four work queues the interpreter drains:
// initialisation, construction, main and holding. Queue items keep their movie and
// target alive until they run or the queue is emptied.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace vexa {

struct ScriptEngine;
struct ScriptObject;
struct CompiledCode;
struct SecurityDomain;

// What the interpreter keeps per movie: its version and its decoded action blocks (with
// their parsed constant pools), by the address of the block. The movie holds one
// reference; queued items and running blocks hold others.
struct ActionMovie {
    uint32_t refCount = 1;
    int version = 7;
    std::unordered_map<const uint8_t*, CompiledCode*> blocks;
};

ActionMovie* newActionMovie(int version);
void retainMovie(ActionMovie* movie);
void releaseMovie(ActionMovie* movie);
// The decoded form of a block of the movie, decoded on first use. Borrowed.
CompiledCode* blockCode(ScriptEngine& engine, ActionMovie* movie, const uint8_t* bytes, uint32_t length);

enum class ActionQueueKind : uint8_t {
    Initialization = 0,  // tagInitAction blocks
    Construction = 1,    // constructing the registered class of new sprite instances
    Main = 2,            // frame actions, button actions, clip events
    Holding = 3,         // waits for the next frame
};

struct ActionItem {
    const uint8_t* code = nullptr;  // null for an event item
    uint32_t length = 0;
    ActionMovie* movie = nullptr;    // counted
    ScriptObject* target = nullptr;  // internal reference
    int32_t event = -1;              // clip event number, -1 for plain code
    const SecurityDomain* domain = nullptr;
};

class ActionQueues {
public:
    ActionQueues() = default;
    ~ActionQueues() { clear(); }
    ActionQueues(const ActionQueues&) = delete;
    ActionQueues& operator=(const ActionQueues&) = delete;

    // Takes references on the item's movie and target; ignored while locked.
    void add(ActionQueueKind queue, const ActionItem& item);
    // The first item of the highest-priority queue that has work (holding never runs).
    bool take(ActionItem& out);
    bool hasWork() const;
    // Moves the holding queue's items to the end of the main queue.
    void moveHoldingToMain();
    // Empties every queue.
    void clear();
    // Releases what an item holds.
    static void release(ActionItem& item);

    bool locked = false;

private:
    std::deque<ActionItem> queues_[4];
};

}  // namespace vexa
