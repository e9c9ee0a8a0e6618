#include "script/interpreter/value_stack.h"

#include <cstdlib>
#include <cstring>

namespace vexa {

ValueStack::~ValueStack() {
    cutTo(0);
    std::free(values_);
}

bool ValueStack::grow() {
    uint32_t capacity = capacity_ ? capacity_ * 2 : 128;
    if (capacity <= capacity_) return false;
    // Values hold no pointers to themselves, so their bytes move as they are.
    auto* values = static_cast<ScriptValue*>(std::malloc(size_t(capacity) * sizeof(ScriptValue)));
    if (!values) return false;
    if (size_) std::memcpy(static_cast<void*>(values), static_cast<const void*>(values_), size_t(size_) * sizeof(ScriptValue));
    std::free(values_);
    values_ = values;
    capacity_ = capacity;
    return true;
}

}  // namespace vexa
