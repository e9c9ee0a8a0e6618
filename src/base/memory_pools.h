// The process-wide allocator: seven fixed-size item classes carved from large blocks,
// a direct path for large requests, and private pools of one item size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vexa {

struct PoolClass;

// Header at the start of every block; the items follow it.
struct PoolBlock {
    PoolBlock* next;          // all-blocks list
    PoolBlock* previous;
    PoolClass* owner;
    void* freeItems;          // head of this block's free-item list
    int16_t inUse;            // items handed out
    int16_t serial;           // the class's blockCount when the block was made
    PoolBlock* nextFree;      // free-blocks list
    PoolBlock* previousFree;
};

// One item size. Items are [block word][size or free link][payload...] for the general
// classes and [block word][payload...] for private pools.
struct PoolClass {
    int32_t itemSize;         // bytes per item including its header words
    int32_t itemsPerBlock;
    uint32_t tag;             // four equal bytes naming the pool; stored only
    int16_t blockCount;
    uint32_t keepEmptyBlocks; // 0: a block is returned to the system when its last item is freed
    PoolBlock* firstBlock;
    PoolBlock* lastBlock;
    PoolBlock* freeBlocks;
    int32_t headerWords;      // 2 for the general classes, 1 for private pools
};

// A private pool of one item size with its own lock.
struct Pool {
    PoolClass items{};
    std::mutex lock;
};

constexpr int kGeneralClassCount = 7;
constexpr size_t kLargestPooledRequest = 1024;
constexpr size_t kPoolWord = sizeof(void*);

// Memory from the general classes, or from the system above 1024 bytes. Contents are
// not cleared; 0 bytes is served from class 0. Returns null when memory runs out.
void* engineAlloc(size_t size);
// Accepts null. The pointer must come from engineAlloc.
void engineFree(void* pointer);

// Sets up the seven classes; safe to call more than once while no block exists.
void allocatorInit();
// Returns every block of every general class to the system.
void allocatorShutdown();

// The general class a request of this size uses, or -1 for the large-request path.
int allocatorClassFor(size_t size);
// The general class record (0..6), for inspection.
const PoolClass& allocatorClass(int index);
// The block a general allocation belongs to, or null for the large-request path.
PoolBlock* allocationBlock(const void* pointer);
// The block an item of a private pool belongs to.
PoolBlock* poolBlockOf(const void* item);

void poolInit(Pool& pool, int32_t itemSize, int32_t count, uint32_t keepEmptyBlocks, uint32_t tag);
void* poolAlloc(Pool& pool);
void poolFree(Pool& pool, void* item);
void poolDestroy(Pool& pool);

// engineAlloc allocations handed out and not yet freed (private pools count their own
// items in their blocks).
int64_t liveAllocations();

// For tests of the failure paths: after `successes` more allocations of engineAlloc and
// poolAlloc, every one fails until this is called again; a negative count (the start
// state) lets every allocation through.
void failAllocationsAfter(int64_t successes);

}  // namespace vexa
