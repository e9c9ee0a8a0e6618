/*
 * Tests the engine allocator's size classes and pooled blocks. Requests up to 1024 bytes fall into
 * seven classes whose size limits double from 16, and allocationBlock finds the block of a pooled
 * item. Larger requests have no block. Tests reset the allocator with allocatorInit, then check
 * per-block item counts, block serials and the free-blocks list, private Pools that keep or drop
 * empty blocks, and two threads allocating at once.
 */
#include "base/memory_pools.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vexa {
namespace {

TEST(MemoryPools, RequestSizesPickTheirClass) {
    struct Case { size_t size; int expected; };
    // Each class covers sizes up to a power of two from 16 to 1024. 0 shares class 0, 17 goes to
    // class 1 (up to 32), and anything past 1024 has no class, -1.
    const Case cases[] = {{0, 0}, {1, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3},
                          {128, 3}, {129, 4}, {256, 4}, {257, 5}, {512, 5}, {513, 6}, {1024, 6}, {1025, -1}};
    for (const Case& c : cases) EXPECT_EQ(allocatorClassFor(c.size), c.expected) << c.size;
}

TEST(MemoryPools, ClassesHaveTheTableItemCounts) {
    allocatorInit();
    const int32_t perBlock[] = {1200, 800, 400, 200, 100, 50, 25};
    for (int i = 0; i < kGeneralClassCount; ++i) {
        EXPECT_EQ(allocatorClass(i).itemsPerBlock, perBlock[i]);
        // The tag repeats the class number plus one in every byte, for example 0x03030303 for
        // class 2.
        EXPECT_EQ(allocatorClass(i).tag, 0x01010101u * static_cast<uint32_t>(i + 1));
        // A block's items stay within 65000 bytes, allowing at most one item beyond that.
        EXPECT_LE(allocatorClass(i).itemSize * allocatorClass(i).itemsPerBlock, 65000 + allocatorClass(i).itemSize);
    }
}

TEST(MemoryPools, SmallAndLargeRequestsAreUsableAndAligned) {
    for (size_t size : {size_t(0), size_t(16), size_t(17), size_t(1024), size_t(1025), size_t(100000)}) {
        auto* p = static_cast<unsigned char*>(engineAlloc(size));
        ASSERT_NE(p, nullptr);
        // Every pointer is 16-byte aligned, even for a zero-byte request.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        for (size_t i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(i);
        // Only pooled requests, 1024 bytes or less, have a block.
        if (size <= 1024) EXPECT_NE(allocationBlock(p), nullptr);
        else EXPECT_EQ(allocationBlock(p), nullptr);
        engineFree(p);
    }
    engineFree(nullptr);
}

TEST(MemoryPools, FreeingTheLastItemReturnsTheBlockAndTheNextGetsANewSerial) {
    // Class 5 (257..512 bytes) is unused by the rest of this suite.
    allocatorInit();
    void* first = engineAlloc(300);
    PoolBlock* block = allocationBlock(first);
    ASSERT_NE(block, nullptr);
    int16_t serial = block->serial;
    EXPECT_EQ(block->inUse, 1);
    engineFree(first);
    // With its only item freed, the class gives its block back and has no first block. The next
    // request, 400 bytes in the same class, opens a new block with the serial one higher.
    EXPECT_EQ(allocatorClass(5).firstBlock, nullptr);
    void* again = engineAlloc(400);
    EXPECT_EQ(allocationBlock(again)->serial, serial + 1);
    engineFree(again);
}

TEST(MemoryPools, The1201stSixteenByteItemOpensASecondBlock) {
    allocatorInit();
    std::vector<void*> items;
    // 1200 is class 0's items per block, so these fill exactly one block.
    for (int i = 0; i < 1200; ++i) items.push_back(engineAlloc(16));
    PoolBlock* firstBlock = allocationBlock(items.front());
    for (void* p : items) EXPECT_EQ(allocationBlock(p), firstBlock);
    EXPECT_EQ(firstBlock->inUse, 1200);
    void* extra = engineAlloc(16);
    EXPECT_NE(allocationBlock(extra), firstBlock);
    EXPECT_EQ(allocationBlock(extra)->serial, firstBlock->serial + 1);
    // Freeing one item of the full block puts it back on the free-blocks list.
    engineFree(items.back());
    items.pop_back();
    // 8 bytes is also class 0, so the request must land in the first block again, which the free
    // above reopened.
    void* reused = engineAlloc(8);
    EXPECT_EQ(allocationBlock(reused), firstBlock);
    items.push_back(reused);
    for (void* p : items) engineFree(p);
    engineFree(extra);
}

TEST(MemoryPools, PrivatePoolKeepsEmptyBlocksWhenAsked) {
    Pool keep;
    // Set up with 1 as its fourth argument, this pool keeps an emptied block, so the next item
    // reuses it. The drop pool below, set up with 0, gives its blocks back.
    poolInit(keep, 40, 10, 1, 0x78787878);
    void* a = poolAlloc(keep);
    PoolBlock* block = poolBlockOf(a);
    poolFree(keep, a);
    EXPECT_EQ(keep.items.firstBlock, block);  // kept
    void* b = poolAlloc(keep);
    EXPECT_EQ(poolBlockOf(b), block);
    poolFree(keep, b);
    poolDestroy(keep);
    // poolDestroy also releases the blocks kept.
    EXPECT_EQ(keep.items.firstBlock, nullptr);

    Pool drop;
    poolInit(drop, 8, 3, 0, 0x74747474);
    void* items[4];
    for (void*& p : items) p = poolAlloc(drop);
    // With the third argument 3, the fourth item must open a second block.
    EXPECT_NE(poolBlockOf(items[3]), poolBlockOf(items[0]));
    for (void* p : items) poolFree(drop, p);
    EXPECT_EQ(drop.items.firstBlock, nullptr);
    poolDestroy(drop);
}

TEST(MemoryPools, ConcurrentUseKeepsEveryItemDistinct) {
    // Two threads each allocate 50 items of 4 to 903 bytes per round, spread over the pooled
    // classes. Each thread marks every item, then checks each mark before freeing it.
    auto work = [] {
        std::vector<void*> mine;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                auto* p = static_cast<int*>(engineAlloc(4 + (i * 37) % 900));
                *p = round * 1000 + i;
                mine.push_back(p);
            }
            for (size_t i = 0; i < mine.size(); ++i) {
                EXPECT_EQ(*static_cast<int*>(mine[i]), round * 1000 + static_cast<int>(i));
                engineFree(mine[i]);
            }
            mine.clear();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
}

}  // namespace
}  // namespace vexa
