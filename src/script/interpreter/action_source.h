// What the interpreter drains: a store of work items in four queues (initialisation,
// construction, main, holding). The player serves its display list's queues through
// this; ActionQueues is the store of an interpreter that runs without a player.
#pragma once

#include <cstdint>

namespace vexa {

struct ScriptObject;
struct SecurityDomain;
struct ActionMovie;

enum class ActionQueueKind : uint8_t {
    Initialization = 0,  // tagInitAction blocks
    Construction = 1,    // constructing the registered class of new sprite instances
    Main = 2,            // frame actions, button actions, clip events
    Holding = 3,         // waits for the next frame
};

// One block to run (or one event handler to call) as the interpreter sees it.
struct ActionItem {
    const uint8_t* code = nullptr;  // null for an event item
    uint32_t length = 0;
    ActionMovie* movie = nullptr;    // counted
    ScriptObject* target = nullptr;  // internal reference
    int32_t event = -1;              // clip event number, -1 for plain code
    const SecurityDomain* domain = nullptr;
};

// Releases what an item holds (its movie and target references).
void releaseActionItem(ActionItem& item);

class ActionSource {
public:
    virtual ~ActionSource() = default;
    // Some queue other than holding has an item.
    virtual bool hasWork() const = 0;
    // The next item of the highest-priority queue that has work (holding never runs),
    // with references on its movie and target; false when there is none.
    virtual bool take(ActionItem& out) = 0;
    // After an abort: every queue is emptied and new items are refused until unlock.
    virtual void abandon() = 0;
    virtual void unlock() = 0;
};

}  // namespace vexa
