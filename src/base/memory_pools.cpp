/*
 * Serves engineAlloc from seven fixed-size general classes that share one mutex. Requests above
 * 1024 bytes go straight to malloc with a 16-byte size header. Private pools of one item size run
 * under each pool's own lock. Every class hands out items from malloc'd blocks: each block keeps
 * its own free-item list, sits on the class's all-blocks list, and stays on the free-blocks list
 * while it has a free item. Each item starts with a word pointing at its block, and general items
 * follow that word with the requested size, which engineFree reads back to choose the class or the
 * large path.
 */
#include "base/memory_pools.h"

#include <atomic>
#include <cstdlib>

namespace vexa {
namespace {

// Block headers are padded so that items start 16-byte aligned.
constexpr size_t kBlockHeaderSize = (sizeof(PoolBlock) + 15) & ~size_t(15);
// Items and large requests keep their payload 16-byte aligned too.
constexpr size_t kGeneralHeader = 2 * kPoolWord;
// The header is 16 bytes rather than one word so the large payload keeps the raw block's 16-byte
// alignment; only its last word, just before the payload, holds the size.
constexpr size_t kLargeHeader = 16;

// allocatorClassFor picks the first limit not below the size, so a 17-byte request goes to class 1
// (limit 32).
constexpr int32_t kClassRequestLimit[kGeneralClassCount] = {16, 32, 64, 128, 256, 512, 1024};
// These are the wanted items per block; classSetup may lower them.
constexpr int32_t kClassItemsPerBlock[kGeneralClassCount] = {1200, 800, 400, 200, 100, 50, 25};

// A request of 0 counts as 1. For example, 16 requested with 2 header words and alignment 16 on an
// 8-byte word gives 16 + 16 = 32.
int32_t roundedItemSize(int32_t requested, int32_t headerWords, int32_t alignment) {
    if (requested < 1) requested = 1;
    int32_t payload = (requested + alignment - 1) / alignment * alignment;
    return payload + headerWords * static_cast<int32_t>(kPoolWord);
}

void classSetup(PoolClass& c, int32_t requestSize, int32_t count, uint32_t keepEmpty, uint32_t tag,
                int32_t headerWords, int32_t alignment) {
    c.itemSize = roundedItemSize(requestSize, headerWords, alignment);
    c.itemsPerBlock = count;
    // This caps a block's item area at about 65000 bytes. The 1040-byte items of class 6 allow 62
    // per block, so its 25 stands, while a 1008-byte private item is cut to 64. A block always
    // holds at least one item, even when a single item exceeds the cap.
    if (65000 / c.itemSize < c.itemsPerBlock) c.itemsPerBlock = 65000 / c.itemSize;
    if (c.itemsPerBlock < 1) c.itemsPerBlock = 1;
    c.tag = tag;
    c.blockCount = 0;
    c.keepEmptyBlocks = keepEmpty;
    c.firstBlock = c.lastBlock = c.freeBlocks = nullptr;
    c.headerWords = headerWords;
}

struct GeneralAllocator {
    PoolClass classes[kGeneralClassCount];
    std::mutex lock;
    bool ready = false;
};

GeneralAllocator& general() {
    static GeneralAllocator allocator;
    return allocator;
}

void setupGeneralClasses(GeneralAllocator& g) {
    for (int i = 0; i < kGeneralClassCount; ++i) {
        // Each class gets a tag of four equal bytes: class 0 gets 0x01010101 and class 2 gets
        // 0x03030303.
        uint32_t tag = 0x01010101u * static_cast<uint32_t>(i + 1);
        // General items carry two header words (block and size) with 16-byte payload alignment,
        // and an empty block is freed at once.
        classSetup(g.classes[i], kClassRequestLimit[i], kClassItemsPerBlock[i], 0, tag, 2, 16);
    }
    g.ready = true;
}

// Large requests handed out and not yet freed.
std::atomic<int64_t> liveLargeRequests{0};
// Allocations still allowed before failing ones; negative: no limit.
std::atomic<int64_t> allocationAllowance{-1};

// Returns true once the allowance reaches 0. A negative allowance means no limit and is never
// decremented. Otherwise the compare-exchange takes one unit; if another thread changed the value
// first, left is reloaded and the loop retries, so two callers cannot both spend the last unit.
bool allocationRefused() {
    int64_t left = allocationAllowance.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) return true;
        if (allocationAllowance.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return false;
    }
    return false;
}

char* itemsOf(PoolBlock* block) { return reinterpret_cast<char*>(block) + kBlockHeaderSize; }

// Word 0 of an item is its block. Word 1 is the free link while the item is free, the requested
// size for a general item in use, and the first payload word for a private item in use.
void*& itemWord(void* item, int index) { return static_cast<void**>(item)[index]; }

void unlinkFree(PoolClass& c, PoolBlock* block) {
    if (block->previousFree) block->previousFree->nextFree = block->nextFree;
    else if (c.freeBlocks == block) c.freeBlocks = block->nextFree;
    if (block->nextFree) block->nextFree->previousFree = block->previousFree;
    // Clearing both links is what lets onFreeList tell that a block is off the list.
    block->nextFree = block->previousFree = nullptr;
}

void pushFree(PoolClass& c, PoolBlock* block) {
    block->previousFree = nullptr;
    block->nextFree = c.freeBlocks;
    if (c.freeBlocks) c.freeBlocks->previousFree = block;
    c.freeBlocks = block;
}

// Relies on unlinkFree clearing previousFree.
bool onFreeList(const PoolClass& c, const PoolBlock* block) {
    return block->previousFree != nullptr || c.freeBlocks == block;
}

// A new block with every item on its free list in address order.
PoolBlock* createBlock(PoolClass& c) {
    size_t bytes = kBlockHeaderSize + static_cast<size_t>(c.itemsPerBlock) * static_cast<size_t>(c.itemSize);
    auto* block = static_cast<PoolBlock*>(std::malloc(bytes));
    if (!block) return nullptr;
    block->owner = &c;
    block->inUse = 0;
    block->serial = c.blockCount++;
    char* items = itemsOf(block);
    void* next = nullptr;
    // The list is built from the last item back, so its head is item 0 and items are taken in
    // address order.
    for (int32_t i = c.itemsPerBlock - 1; i >= 0; --i) {
        void* item = items + static_cast<size_t>(i) * static_cast<size_t>(c.itemSize);
        itemWord(item, 0) = block;
        itemWord(item, 1) = next;  // private pools overwrite it with their payload later
        next = item;
    }
    block->freeItems = next;
    // Private pools have only the block word; their free link lives in the payload's
    // first word, which is the same word 1.
    block->previous = c.lastBlock;
    block->next = nullptr;
    if (c.lastBlock) c.lastBlock->next = block;
    else c.firstBlock = block;
    c.lastBlock = block;
    // The new block becomes the free-blocks head, which classTake reads right after creating it.
    pushFree(c, block);
    return block;
}

// classGive calls this only when inUse is 0, so no handed-out item is lost.
void releaseBlock(PoolClass& c, PoolBlock* block) {
    unlinkFree(c, block);
    if (block->previous) block->previous->next = block->next;
    else c.firstBlock = block->next;
    if (block->next) block->next->previous = block->previous;
    else c.lastBlock = block->previous;
    std::free(block);
}

// Returns the item (its block word), or null.
void* classTake(PoolClass& c) {
    // With no free block, a new one is made and becomes freeBlocks; the result is null only when
    // malloc fails.
    if (!c.freeBlocks && !createBlock(c)) return nullptr;
    PoolBlock* block = c.freeBlocks;
    void* item = block->freeItems;
    block->freeItems = itemWord(item, 1);
    block->inUse++;
    // A block with no free item leaves the free-blocks list, so every block on that list can serve
    // a take.
    if (!block->freeItems) unlinkFree(c, block);
    return item;
}

void classGive(PoolClass& c, void* item) {
    // The item's own block word finds its block, so no search is needed.
    auto* block = static_cast<PoolBlock*>(itemWord(item, 0));
    itemWord(item, 1) = block->freeItems;
    block->freeItems = item;
    block->inUse--;
    // With keepEmptyBlocks 0, a block goes back to the system when its last item returns.
    // Otherwise it rejoins the free-blocks list if a take had removed it.
    if (block->inUse == 0 && c.keepEmptyBlocks == 0) {
        releaseBlock(c, block);
    } else if (!onFreeList(c, block)) {
        pushFree(c, block);
    }
}

// Frees every block without looking at inUse, so items still held become invalid. blockCount is
// left as it was.
void classReleaseAll(PoolClass& c) {
    PoolBlock* block = c.firstBlock;
    while (block) {
        PoolBlock* next = block->next;
        std::free(block);
        block = next;
    }
    c.firstBlock = c.lastBlock = c.freeBlocks = nullptr;
}

}  // namespace

int allocatorClassFor(size_t size) {
    // A request of 0 bytes maps to class 0, 1024 maps to class 6, and 1025 takes the large path.
    if (size > kLargestPooledRequest) return -1;
    for (int i = 0; i < kGeneralClassCount; ++i) {
        if (size <= static_cast<size_t>(kClassRequestLimit[i])) return i;
    }
    return -1;
}

const PoolClass& allocatorClass(int index) { return general().classes[index]; }

void allocatorInit() {
    GeneralAllocator& g = general();
    std::lock_guard<std::mutex> hold(g.lock);
    bool anyBlock = false;
    for (const PoolClass& c : g.classes) anyBlock = anyBlock || c.firstBlock;
    // The classes are set up again only when they were never set up or no class holds a block, so
    // a repeated call does not forget existing blocks.
    if (!g.ready || !anyBlock) setupGeneralClasses(g);
}

void allocatorShutdown() {
    GeneralAllocator& g = general();
    std::lock_guard<std::mutex> hold(g.lock);
    for (PoolClass& c : g.classes) classReleaseAll(c);
    // Afterwards ready stays true and every class is empty. Pooled pointers handed out before must
    // not be used or freed; large requests are untouched.
    setupGeneralClasses(g);
}

void* engineAlloc(size_t size) {
    // The test countdown is spent before either path, even on a request that then fails.
    if (allocationRefused()) return nullptr;
    int index = allocatorClassFor(size);
    if (index < 0) {
        // Keeps size + kLargeHeader from wrapping.
        if (size > SIZE_MAX - kLargeHeader) return nullptr;
        auto* raw = static_cast<char*>(std::malloc(size + kLargeHeader));
        if (!raw) return nullptr;
        char* payload = raw + kLargeHeader;
        reinterpret_cast<size_t*>(payload)[-1] = size;
        liveLargeRequests.fetch_add(1, std::memory_order_relaxed);
        return payload;
    }
    GeneralAllocator& g = general();
    std::lock_guard<std::mutex> hold(g.lock);
    // Lets engineAlloc work before allocatorInit has run.
    if (!g.ready) setupGeneralClasses(g);
    void* item = classTake(g.classes[index]);
    if (!item) return nullptr;
    // Word 1 held the free link, which classTake has already consumed; it now holds the size so
    // engineFree can find the class.
    itemWord(item, 1) = reinterpret_cast<void*>(size);
    return static_cast<char*>(item) + kGeneralHeader;
}

void engineFree(void* pointer) {
    if (!pointer) return;
    auto* payload = static_cast<char*>(pointer);
    // The same word serves both paths: the last word of the large header, or word 1 of a general
    // item. Passing the same size to allocatorClassFor routes the free to the path that allocated
    // it.
    size_t size = reinterpret_cast<size_t*>(payload)[-1];
    int index = allocatorClassFor(size);
    if (index < 0) {
        liveLargeRequests.fetch_sub(1, std::memory_order_relaxed);
        std::free(payload - kLargeHeader);
        return;
    }
    GeneralAllocator& g = general();
    std::lock_guard<std::mutex> hold(g.lock);
    classGive(g.classes[index], payload - kGeneralHeader);
}

int64_t liveAllocations() {
    int64_t live = liveLargeRequests.load(std::memory_order_relaxed);
    GeneralAllocator& g = general();
    std::lock_guard<std::mutex> hold(g.lock);
    for (const PoolClass& c : g.classes) {
        // Private pools are not counted.
        for (const PoolBlock* block = c.firstBlock; block; block = block->next) live += block->inUse;
    }
    return live;
}

void failAllocationsAfter(int64_t successes) {
    // Any negative count is stored as -1, the unlimited state.
    allocationAllowance.store(successes < 0 ? -1 : successes, std::memory_order_relaxed);
}

PoolBlock* allocationBlock(const void* pointer) {
    const auto* words = static_cast<void* const*>(pointer);
    // Word -1 is the size in either layout; a size above 1024 means a large request, which has no
    // block word.
    if (reinterpret_cast<size_t>(words[-1]) > kLargestPooledRequest) return nullptr;
    return static_cast<PoolBlock*>(words[-2]);
}

PoolBlock* poolBlockOf(const void* item) { return static_cast<PoolBlock*>(static_cast<void* const*>(item)[-1]); }

void poolInit(Pool& pool, int32_t itemSize, int32_t count, uint32_t keepEmptyBlocks, uint32_t tag) {
    std::lock_guard<std::mutex> hold(pool.lock);
    // Private items get one header word and 8-byte alignment: an itemSize of 20 becomes 24 + 8 =
    // 32 bytes on an 8-byte word.
    classSetup(pool.items, itemSize, count, keepEmptyBlocks, tag, 1, 8);
}

void* poolAlloc(Pool& pool) {
    if (allocationRefused()) return nullptr;
    std::lock_guard<std::mutex> hold(pool.lock);
    void* item = classTake(pool.items);
    // The payload starts at word 1, so its first word overlaps the free link, which classGive
    // writes again on free.
    return item ? static_cast<char*>(item) + kPoolWord : nullptr;
}

void poolFree(Pool& pool, void* item) {
    if (!item) return;
    std::lock_guard<std::mutex> hold(pool.lock);
    classGive(pool.items, static_cast<char*>(item) - kPoolWord);
}

void poolDestroy(Pool& pool) {
    std::lock_guard<std::mutex> hold(pool.lock);
    classReleaseAll(pool.items);
}

}  // namespace vexa
