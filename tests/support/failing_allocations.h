// Makes the engine's allocations fail after a number of them for as long as it lives.
//
//   { FailingAllocations outOfMemory(0); EXPECT_EQ(engineNew<Item>(), nullptr); }
#pragma once

#include <cstdint>

#include "base/memory_pools.h"

namespace vexa::test {

class FailingAllocations {
public:
    explicit FailingAllocations(int64_t successes) { failAllocationsAfter(successes); }
    ~FailingAllocations() { failAllocationsAfter(-1); }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace vexa::test
