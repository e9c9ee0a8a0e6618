/*
 * Allocates, links and frees the work items and moves them between the four queues and the
 * held-back list. Creating an item raises its target's queuedItems and freeing it lowers the
 * count, so forgetTarget can skip a clip with nothing queued. add records the item's queue in the
 * item itself, so release can later return a held-back item to the queue it came from. holdBack
 * and release detach a list and append its items again one by one, so every list keeps its order.
 */
#include "movie/work_queues.h"

#include "base/pool_objects.h"
#include "movie/display_object.h"

namespace vexa {

// Copies the caller's fields, then clears next so the copy carries no link from the fields it was
// made from.
WorkItem* newWorkItem(const WorkItem& fields) {
    auto* item = engineNew<WorkItem>(fields);
    if (!item) return nullptr;
    item->next = nullptr;
    // Counted so forgetTarget can tell at once whether any list still points at this clip.
    if (item->target) item->target->queuedItems++;
    return item;
}

void freeWorkItem(WorkItem* item) {
    if (!item) return;
    if (item->target) item->target->queuedItems--;
    engineDelete(item);
}

// next is reset so an item taken from another list always ends this one.
void WorkQueue::append(WorkItem* item) {
    item->next = nullptr;
    if (tail) tail->next = item;
    else head = item;
    tail = item;
    count++;
}

// Splices the whole chain of other in constant time; an empty other returns early, so this queue's
// tail is never replaced by null.
void WorkQueue::takeAll(WorkQueue& other) {
    if (!other.head) return;
    if (tail) tail->next = other.head;
    else head = other.head;
    tail = other.tail;
    count += other.count;
    // other is emptied so no item stays reachable from two lists.
    other.head = other.tail = nullptr;
    other.count = 0;
}

void WorkQueue::clear() {
    while (head) {
        WorkItem* item = head;
        head = item->next;
        freeWorkItem(item);
    }
    tail = nullptr;
    count = 0;
}

// A locked queue refuses even items that would only be held back.
bool WorkQueues::add(QueueKind kind, const WorkItem& fields, bool held) {
    WorkQueue& queue = (*this)[kind];
    if (queue.locked) return false;
    WorkItem* item = newWorkItem(fields);
    if (!item) return false;
    // Set for held items too, since release reads it to choose their queue.
    item->queue = kind;
    if (held) heldBack.append(item);
    else queue.append(item);
    return true;
}

// Each queue is detached and its items appended again: with Main [a(m), b, c(m)], Main becomes [b]
// and heldBack gains a then c.
void WorkQueues::holdBack(const MovieStream* movie) {
    for (WorkQueue& queue : queues) {
        WorkItem* item = queue.head;
        queue.head = queue.tail = nullptr;
        queue.count = 0;
        while (item) {
            WorkItem* next = item->next;
            if (item->movie == movie) heldBack.append(item);
            else queue.append(item);
            item = next;
        }
    }
}

// Same rebuild over heldBack: items of movie go to the ends of their recorded queues and the rest
// stay held in their order.
void WorkQueues::release(const MovieStream* movie) {
    WorkItem* item = heldBack.head;
    heldBack.head = heldBack.tail = nullptr;
    heldBack.count = 0;
    while (item) {
        WorkItem* next = item->next;
        if (item->movie == movie) (*this)[item->queue].append(item);
        else heldBack.append(item);
        item = next;
    }
}

// A clip whose counter is zero skips the scans of all five lists.
void WorkQueues::forgetTarget(const DisplayObject* target) {
    if (!target || target->queuedItems == 0) return;
    auto aimed = [target](const WorkItem* item) { return item->target == target; };
    for (WorkQueue& queue : queues) queue.removeIf(aimed);
    heldBack.removeIf(aimed);
}

void WorkQueues::forgetMovie(const MovieStream* movie) {
    auto from = [movie](const WorkItem* item) { return item->movie == movie; };
    for (WorkQueue& queue : queues) queue.removeIf(from);
    heldBack.removeIf(from);
}

void WorkQueues::clear() {
    for (WorkQueue& queue : queues) queue.clear();
    heldBack.clear();
}

}  // namespace vexa
