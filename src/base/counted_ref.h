// Holds one counted reference and gives it back when it goes. Where a holder is made it
// says which reference it holds: adopt takes over one the caller already has (a new
// object, a "new reference" result), retain takes one more.
//
//   using CodeRef = CountedRef<CompiledCode, retainCode, releaseCode>;
//   CodeRef made = CodeRef::adopt(compileCode(...));
//   CodeRef shared = CodeRef::retain(context->code);
#pragma once

#include <utility>

namespace vexa {

template <class T, void (*Retain)(T*), void (*Release)(T*)>
class CountedRef {
public:
    CountedRef() noexcept = default;
    [[nodiscard]] static CountedRef adopt(T* pointer) noexcept { return CountedRef(pointer); }
    [[nodiscard]] static CountedRef retain(T* pointer) noexcept {
        if (pointer) Retain(pointer);
        return CountedRef(pointer);
    }

    CountedRef(const CountedRef& other) noexcept : pointer_(other.pointer_) {
        if (pointer_) Retain(pointer_);
    }
    CountedRef(CountedRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    // Takes the new reference first and gives the old one back last.
    CountedRef& operator=(CountedRef other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~CountedRef() {
        if (pointer_) Release(pointer_);
    }

    T* get() const noexcept { return pointer_; }
    operator T*() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    // Hands the reference to the caller, who then gives it back.
    [[nodiscard]] T* detach() noexcept { return std::exchange(pointer_, nullptr); }

private:
    explicit CountedRef(T* pointer) noexcept : pointer_(pointer) {}

    T* pointer_ = nullptr;
};

}  // namespace vexa
