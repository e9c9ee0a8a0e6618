// Typed objects in pool memory: made from their constructor arguments in memory of the
// engine allocator or of a private pool, null when memory runs out; ended and their
// memory given back in one call. A failure of a container inside a piece of work becomes
// a false result at the one place that starts the work.
//
//   auto* item = engineNew<WorkItem>(fields);   // null: out of memory
//   engineDelete(item);                          // accepts null
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "base/memory_pools.h"

namespace vexa {

// Runs work that may fill containers; false when one of them ran out of memory (or was
// asked for more than it can hold) on the way. What the work made by then must be held
// by holders that give it back as the failure passes through.
template <class Work>
bool whileMemoryLasts(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

namespace pool_detail {

// Aggregates are built member by member (not every compiler takes parentheses for
// them yet); everything else with its constructor.
template <class T, class... Args>
constexpr bool kBraced = std::is_aggregate_v<T> && sizeof...(Args) > 0;

template <class T, class... Args>
constexpr bool nothrowPlaced() {
    if constexpr (kBraced<T, Args...>) return noexcept(T{std::declval<Args>()...});
    else return std::is_nothrow_constructible_v<T, Args...>;
}

template <class T, class... Args>
T* placeNew(void* place, Args&&... args) noexcept(nothrowPlaced<T, Args...>()) {
    if constexpr (kBraced<T, Args...>) return ::new (place) T{std::forward<Args>(args)...};
    else return ::new (place) T(std::forward<Args>(args)...);
}

// Constructs in place; a constructor that runs out of memory gives null.
template <class T, class... Args>
T* construct(void* place, Args&&... args) noexcept {
    if constexpr (nothrowPlaced<T, Args...>()) {
        return placeNew<T>(place, std::forward<Args>(args)...);
    } else {
        T* made = nullptr;
        whileMemoryLasts([&] { made = placeNew<T>(place, std::forward<Args>(args)...); });
        return made;
    }
}

}  // namespace pool_detail

template <class T, class... Args>
T* engineNew(Args&&... args) noexcept {
    static_assert(alignof(T) <= 16, "engine memory is 16-byte aligned");
    void* place = engineAlloc(sizeof(T));
    if (!place) return nullptr;
    T* made = pool_detail::construct<T>(place, std::forward<Args>(args)...);
    if (!made) engineFree(place);
    return made;
}

template <class T>
void engineDelete(T* object) noexcept {
    if (!object) return;
    object->~T();
    engineFree(object);
}

// count value-initialised elements of a plain type; null when memory runs out (or for 0).
template <class T>
T* engineNewArray(size_t count) noexcept {
    static_assert(std::is_trivially_destructible_v<T> && std::is_nothrow_default_constructible_v<T>,
                  "arrays are of plain types");
    static_assert(alignof(T) <= 16, "engine memory is 16-byte aligned");
    if (count == 0 || count > SIZE_MAX / sizeof(T)) return nullptr;
    auto* elements = static_cast<T*>(engineAlloc(count * sizeof(T)));
    if (!elements) return nullptr;
    for (size_t i = 0; i < count; ++i) ::new (elements + i) T();
    return elements;
}

template <class T>
void engineDeleteArray(T* elements) noexcept {
    static_assert(std::is_trivially_destructible_v<T>, "arrays are of plain types");
    engineFree(elements);
}

// The same for a private pool, whose items must have room for a T.
template <class T, class... Args>
T* poolNew(Pool& pool, Args&&... args) noexcept {
    static_assert(alignof(T) <= kPoolWord, "private pool items are word aligned");
    if (sizeof(T) > static_cast<size_t>(pool.items.itemSize) - static_cast<size_t>(pool.items.headerWords) * kPoolWord)
        return nullptr;
    void* place = poolAlloc(pool);
    if (!place) return nullptr;
    T* made = pool_detail::construct<T>(place, std::forward<Args>(args)...);
    if (!made) poolFree(pool, place);
    return made;
}

template <class T>
void poolDelete(Pool& pool, T* object) noexcept {
    if (!object) return;
    object->~T();
    poolFree(pool, object);
}

}  // namespace vexa
