// Standard containers whose memory comes from the engine allocator. When it runs out they
// throw std::bad_alloc, as containers do; the code that starts a piece of work that fills
// them catches that at its boundary (whileMemoryLasts) and reports the failure the way it
// reports any other, so no exception leaves that piece of work.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/memory_pools.h"
#include "base/pool_objects.h"

namespace vexa {

template <class T>
struct PoolAllocator {
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= 16, "engine memory is 16-byte aligned");
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* memory = engineAlloc(count * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) noexcept { engineFree(memory); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;
template <class T>
using PoolDeque = std::deque<T, PoolAllocator<T>>;
using PoolString = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
template <class Key, class Value>
using PoolHashMap =
    std::unordered_map<Key, Value, std::hash<Key>, std::equal_to<Key>, PoolAllocator<std::pair<const Key, Value>>>;

}  // namespace vexa
