// The interpreter's value stack: starts with room for 128 values and doubles when full.
// Each context works above a floor; popping at the floor yields undefined, so a context
// never takes values that belong to the one below it.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "script/values/script_value.h"

namespace vexa {

class ValueStack {
public:
    ValueStack() = default;
    ~ValueStack();
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;

    uint32_t size() const { return size_; }
    uint32_t floor() const { return floor_; }
    void setFloor(uint32_t floor) { floor_ = floor; }
    // Values above the floor.
    uint32_t available() const { return size_ - floor_; }

    // A push fails (and the value is lost) when the stack cannot grow.
    void push(const ScriptValue& value) {
        if (size_ == capacity_ && !grow()) return;
        new (&values_[size_]) ScriptValue(value);
        ++size_;
    }
    void push(ScriptValue&& value) {
        if (size_ == capacity_ && !grow()) return;
        new (&values_[size_]) ScriptValue(std::move(value));
        ++size_;
    }
    void pushNumber(double x) { push(ScriptValue::number(x)); }
    void pushBoolean(bool b) { push(ScriptValue::boolean(b)); }

    ScriptValue pop() {
        if (size_ <= floor_) return ScriptValue();
        --size_;
        ScriptValue value(std::move(values_[size_]));
        values_[size_].~ScriptValue();
        return value;
    }
    void drop() {
        if (size_ <= floor_) return;
        --size_;
        values_[size_].~ScriptValue();
    }
    // The value n below the top (0: the top); only when available() > n.
    ScriptValue& fromTop(uint32_t n) { return values_[size_ - 1 - n]; }
    // Destroys every value above depth.
    void cutTo(uint32_t depth) {
        while (size_ > depth) {
            --size_;
            values_[size_].~ScriptValue();
        }
    }

private:
    bool grow();

    ScriptValue* values_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    uint32_t floor_ = 0;
};

}  // namespace vexa
