// Typed objects and containers in pool memory, the allocation failure switch, and
// counted holders.
#include "base/pool_objects.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/counted_ref.h"
#include "base/pool_containers.h"
#include "support/failing_allocations.h"

namespace vexa {
namespace {

using test::FailingAllocations;

// Each destructor run adds one to the outside counter it was given, so a test can tell whether an
// object was ended and how many times.
struct Tracked {
    Tracked(int v, int& endCount) : value(v), ends(&endCount) {}
    ~Tracked() { ++*ends; }
    int value;
    int* ends;
};

// The two sources of typed objects: the engine allocator and a private pool.
struct Source {
    const char* name;
    // Both function pointers take the Maker's pool; the engine entries ignore it.
    Tracked* (*make)(Pool& pool, int value, int& ends);
    void (*end)(Pool& pool, Tracked* object);
};
// Every test that loops over this table runs each check twice: once against the engine allocator
// and once against a private pool.
const Source kSources[] = {
    {"engine", [](Pool&, int v, int& ends) { return engineNew<Tracked>(v, ends); },
     [](Pool&, Tracked* object) { engineDelete(object); }},
    {"pool", [](Pool& pool, int v, int& ends) { return poolNew<Tracked>(pool, v, ends); },
     [](Pool& pool, Tracked* object) { poolDelete(pool, object); }},
};

// Makes and ends Tracked objects from one source (with a private pool for the pool source).
class Maker {
public:
    // The pool's items are exactly one Tracked in size, so poolNew<Tracked> fits. The pool is set
    // up and destroyed even for the engine source, which never touches it.
    explicit Maker(const Source& source) : source_(source) { poolInit(pool_, sizeof(Tracked), 4, 0, 0x78787878); }
    ~Maker() { poolDestroy(pool_); }
    Tracked* make(int value) { return source_.make(pool_, value, ends); }
    void end(Tracked* object) { source_.end(pool_, object); }
    // Engine allocations and pool items in use.
    int64_t inUse() const {
        int64_t count = liveAllocations();
        for (const PoolBlock* block = pool_.items.firstBlock; block; block = block->next) count += block->inUse;
        return count;
    }

    // Passed by reference to every Tracked this Maker makes and raised by each of their
    // destructors.
    int ends = 0;

private:
    // Held by reference, so the Source must outlive the Maker; the entries of kSources do.
    const Source& source_;
    Pool pool_;
};

TEST(PoolObjects, ObjectsAreMadeFromTheirArgumentsAndEndedOnce) {
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.name);
        Maker maker(source);
        int64_t before = maker.inUse();
        Tracked* object = maker.make(7);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->value, 7);
        EXPECT_EQ(maker.inUse(), before + 1);
        maker.end(object);
        // Ending a null pointer must run no destructor and free nothing, which the checks on ends
        // and inUse confirm.
        maker.end(nullptr);
        EXPECT_EQ(maker.ends, 1);
        EXPECT_EQ(maker.inUse(), before);
    }
}

TEST(PoolObjects, AllocationsFailAfterTheCountAndConstructNothing) {
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.name);
        Maker maker(source);
        int64_t before = maker.inUse();
        Tracked* made[3] = {};
        {
            // With a count of 2, the first two makes are expected to succeed and the third to
            // return null. The switch lasts only until the closing brace.
            FailingAllocations outOfMemory(2);
            for (Tracked*& object : made) object = maker.make(1);
        }
        EXPECT_NE(made[0], nullptr);
        EXPECT_NE(made[1], nullptr);
        EXPECT_EQ(made[2], nullptr);
        for (Tracked* object : made) maker.end(object);
        // Two, not three: the failed allocation built no Tracked, and ending its null entry runs
        // no destructor.
        EXPECT_EQ(maker.ends, 2);
        EXPECT_EQ(maker.inUse(), before);
        Tracked* again = maker.make(3);  // the switch is off again
        EXPECT_NE(again, nullptr);
        maker.end(again);
    }
}

TEST(PoolObjects, ArraysAreZeroedAndRefusedWithoutMemory) {
    int64_t* values = engineNewArray<int64_t>(300);
    ASSERT_NE(values, nullptr);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(values[i], 0);
    engineDeleteArray(values);
    EXPECT_EQ(engineNewArray<int64_t>(0), nullptr);
    // SIZE_MAX / 4 elements of 8 bytes each need about twice SIZE_MAX bytes, so the byte count
    // cannot be formed and the request must be refused.
    EXPECT_EQ(engineNewArray<int64_t>(SIZE_MAX / 4), nullptr);
    // A count of 0 makes the very next allocation fail; the switch stays on until the end of the
    // test.
    FailingAllocations outOfMemory(0);
    EXPECT_EQ(engineNewArray<int64_t>(4), nullptr);
}

// Large is 64 bytes against 16-byte items, so poolNew must return null, and the pool should not
// even have allocated its first block.
TEST(PoolObjects, APoolRefusesObjectsLargerThanItsItems) {
    struct Large {
        char bytes[64];
    };
    Pool pool;
    poolInit(pool, 16, 4, 0, 0x78787878);
    EXPECT_EQ(poolNew<Large>(pool), nullptr);
    EXPECT_EQ(pool.items.firstBlock, nullptr);
    poolDestroy(pool);
}

TEST(PoolObjects, LiveAllocationsCountLargeRequestsToo) {
    int64_t before = liveAllocations();
    void* small = engineAlloc(40);
    void* large = engineAlloc(5000);
    EXPECT_EQ(liveAllocations(), before + 2);
    engineFree(small);
    engineFree(large);
    EXPECT_EQ(liveAllocations(), before);
}

TEST(PoolContainers, AFailedGrowthIsCaughtWhereTheWorkStarts) {
    int64_t before = liveAllocations();
    {
        PoolVector<int> numbers{1, 2, 3};
        PoolString text("a text longer than any short-string buffer");
        // whileMemoryLasts returns true when the lambda runs to its end and false when an
        // allocation inside it fails.
        EXPECT_TRUE(whileMemoryLasts([&] { numbers.push_back(4); }));
        {
            FailingAllocations outOfMemory(0);
            EXPECT_FALSE(whileMemoryLasts([&] {
                numbers.resize(1000);
                // Reached only if resize returned without throwing; a failed growth leaves the
                // lambda before this line.
                ADD_FAILURE() << "grew without memory";
            }));
            EXPECT_FALSE(whileMemoryLasts([&] { text.append(200, 'x'); }));
        }
        // What was there before the failure is intact.
        EXPECT_EQ(numbers, (PoolVector<int>{1, 2, 3, 4}));
        EXPECT_EQ(text, "a text longer than any short-string buffer");
        // A request no container can hold fails the same way.
        EXPECT_FALSE(whileMemoryLasts([&] { numbers.reserve(numbers.max_size() + 1); }));
    }
    // Leaving the scope must have returned every block the containers took, including any taken
    // during the failed attempts.
    EXPECT_EQ(liveAllocations(), before);
}

struct Counted {
    // Starts at one, as if handed over by whoever made it. retainCounted and releaseCounted only
    // change this count and free nothing.
    int references = 1;
};
void retainCounted(Counted* counted) { ++counted->references; }
void releaseCounted(Counted* counted) { --counted->references; }
using CountedTestRef = CountedRef<Counted, retainCounted, releaseCounted>;

// The count runs 1 after adopt, 2 after retain, 3 after the copy, still 3 after the move (which
// empties copy), and 2 after the empty assignment releases moved. detach hands the reference out
// unreleased, and the manual release brings it to 1. At the closing brace, adopted releases it to
// 0, while the detached retained releases nothing.
TEST(CountedRef, AdoptTakesOverAndRetainTakesAnotherReference) {
    Counted counted;
    {
        CountedTestRef adopted = CountedTestRef::adopt(&counted);
        EXPECT_EQ(counted.references, 1);
        CountedTestRef retained = CountedTestRef::retain(&counted);
        EXPECT_EQ(counted.references, 2);
        CountedTestRef copy = retained;
        EXPECT_EQ(counted.references, 3);
        CountedTestRef moved = std::move(copy);
        EXPECT_EQ(counted.references, 3);
        EXPECT_EQ(copy.get(), nullptr);
        moved = CountedTestRef();
        EXPECT_EQ(counted.references, 2);
        Counted* handed = retained.detach();
        EXPECT_EQ(handed, &counted);
        EXPECT_EQ(counted.references, 2);
        releaseCounted(handed);
    }
    EXPECT_EQ(counted.references, 0);
    EXPECT_EQ(CountedTestRef::retain(nullptr).get(), nullptr);
}

}  // namespace
}  // namespace vexa
