// The work queues the interpreter drains after the timelines have advanced: each item
// is an action block in a movie buffer (or a clip event) with the clip it runs on.
// Filled by the timelines, buttons and clip events; drained in the order init,
// construct, main. The holding queue waits for the next frame.
#pragma once

#include <cstdint>

namespace vexa {

class MovieStream;
struct DisplayObject;
struct SecurityDomain;

enum class QueueKind : uint8_t { Init = 0, Construct = 1, Main = 2, Holding = 3 };
constexpr int32_t kQueueCount = 4;

// Event number of an item that runs plain code.
constexpr int32_t kPlainCode = -1;

struct WorkItem {
    WorkItem* next = nullptr;
    MovieStream* movie = nullptr;     // whose buffer holds the code (and whose version it runs under)
    int32_t codePos = 0;              // offset of the first action record in the movie buffer
    int32_t codeEnd = 0;              // end of the enclosing tag: the block never runs past it
    DisplayObject* target = nullptr;  // the clip the block runs on
    int32_t event = kPlainCode;       // clip event number for an event item
    SecurityDomain* domain = nullptr; // domain of the code
    QueueKind queue = QueueKind::Main;  // where a held-back item goes when released
    bool hasCode() const { return movie && codeEnd > codePos; }
};

// A FIFO of items.
struct WorkQueue {
    WorkItem* head = nullptr;
    WorkItem* tail = nullptr;
    int32_t count = 0;
    bool locked = false;  // after an abort: new items are ignored

    void append(WorkItem* item);
    // Appends every item of other, leaving it empty.
    void takeAll(WorkQueue& other);
    // Unlinks and frees the items for which doomed returns true.
    template <typename Doomed>
    void removeIf(Doomed doomed);
    void clear();
};

// A new item from the engine allocator; null when memory runs out.
WorkItem* newWorkItem(const WorkItem& fields);
void freeWorkItem(WorkItem* item);

struct WorkQueues {
    WorkQueue queues[kQueueCount];
    // Items of movies that wait for an import source, in the order they came.
    WorkQueue heldBack;

    WorkQueue& operator[](QueueKind kind) { return queues[static_cast<int>(kind)]; }
    const WorkQueue& operator[](QueueKind kind) const { return queues[static_cast<int>(kind)]; }

    // Appends a copy of item to its queue (held back instead when held is true); false
    // when the queue is locked or memory runs out.
    bool add(QueueKind kind, const WorkItem& item, bool held);
    // Moves the items of movie out of the queues into the held-back list.
    void holdBack(const MovieStream* movie);
    // Moves the held-back items of movie to the ends of their queues, in order.
    void release(const MovieStream* movie);
    // Moves the holding queue to the end of the main queue.
    void moveHolding() { (*this)[QueueKind::Main].takeAll((*this)[QueueKind::Holding]); }
    // Drops every item aimed at the clip, or whose code lies in the movie.
    void forgetTarget(const DisplayObject* target);
    void forgetMovie(const MovieStream* movie);
    void clear();
};

template <typename Doomed>
void WorkQueue::removeIf(Doomed doomed) {
    WorkItem** link = &head;
    WorkItem* last = nullptr;
    while (*link) {
        WorkItem* item = *link;
        if (doomed(item)) {
            *link = item->next;
            count--;
            freeWorkItem(item);
        } else {
            last = item;
            link = &item->next;
        }
    }
    tail = last;
}

}  // namespace vexa
