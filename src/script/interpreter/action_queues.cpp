/*
 * Keeps per-movie records of compiled blocks, and four queues of work items for the interpreter. A
 * movie record is reference counted and caches each block's compiled code by the block's address.
 * ActionQueues::add stores a copy of an item and takes references on its movie and target. take
 * hands those references to the caller, who drops them with releaseActionItem. clear releases what
 * every queued item still holds.
 */
#include "script/interpreter/action_queues.h"

#include "base/pool_objects.h"
#include "script/objects/script_object.h"

namespace vexa {

ActionMovie* newActionMovie(int version) {
    auto* movie = engineNew<ActionMovie>();
    if (movie) movie->version = version;
    return movie;
}

void retainMovie(ActionMovie* movie) {
    if (movie) ++movie->refCount;
}

void releaseMovie(ActionMovie* movie) {
    if (movie && --movie->refCount == 0) engineDelete(movie);
}

CompiledCode* blockCode(ScriptEngine& engine, ActionMovie* movie, const uint8_t* bytes, uint32_t length) {
    CompiledCode* code = nullptr;
    whileMemoryLasts([&] {
        // operator[] inserts an empty slot for a new address. A cached entry whose length differs
        // from the requested one is dropped and compiled again.
        CodeRef& slot = movie->blocks[bytes];
        if (slot && slot->length != length) slot = CodeRef();
        if (!slot) slot = compileCode(engine, bytes, length, movie->version);
        code = slot;
        // Erasing the slot keeps a failed compile from leaving an empty entry in the map.
        if (!code) movie->blocks.erase(bytes);
    });
    return code;
}

void ActionQueues::add(ActionQueueKind queue, const ActionItem& item) {
    // References are taken only after the push succeeded, so an item that was refused or dropped
    // holds none.
    if (locked || !whileMemoryLasts([&] { queues_[static_cast<int>(queue)].push_back(item); })) return;
    retainMovie(item.movie);
    if (item.target) retainInternal(item.target);
}

bool ActionQueues::take(ActionItem& out) {
    // Queues are scanned in index order, so initialization runs before construction and
    // construction before main. Holding (index 3) is never taken.
    for (int q = 0; q < 3; ++q) {
        if (queues_[q].empty()) continue;
        out = queues_[q].front();
        queues_[q].pop_front();
        return true;
    }
    return false;
}

bool ActionQueues::hasWork() const { return !queues_[0].empty() || !queues_[1].empty() || !queues_[2].empty(); }

void ActionQueues::moveHoldingToMain() {
    PoolDeque<ActionItem>& holding = queues_[static_cast<int>(ActionQueueKind::Holding)];
    PoolDeque<ActionItem>& main = queues_[static_cast<int>(ActionQueueKind::Main)];
    // An item the main queue has no room for waits in the holding queue.
    while (!holding.empty() && whileMemoryLasts([&] { main.push_back(holding.front()); })) holding.pop_front();
}

void releaseActionItem(ActionItem& item) {
    ActionMovie* movie = item.movie;
    ScriptObject* target = item.target;
    // The item is cleared before the releases, so it no longer points at what they may free.
    item.movie = nullptr;
    item.target = nullptr;
    if (target) releaseInternal(target);
    releaseMovie(movie);
}

void ActionQueues::clear() {
    for (auto& queue : queues_) {
        while (!queue.empty()) {
            // The item is copied and popped before its references are released.
            ActionItem item = queue.front();
            queue.pop_front();
            releaseActionItem(item);
        }
    }
}

}  // namespace vexa
