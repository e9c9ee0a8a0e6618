/*
 * Slow path of take: when the current chunk cannot hold count more values it moves on to the next
 * chunk, allocating that chunk's fixed 4096-value array on first use, so register pointers already
 * handed out never move.
 */
#include "script/interpreter/register_stack.h"

#include <new>

namespace vexa {

ScriptValue* RegisterStack::takeSlow(uint32_t count) {
    if (count == 0 || count > kChunkValues) return nullptr;
    if (chunks_.empty()) chunks_.emplace_back();
    bool advanced = false;
    if (chunks_[current_].used + count > kChunkValues) {
        ++current_;
        advanced = true;
        if (current_ == chunks_.size()) chunks_.emplace_back();
    }
    Chunk& chunk = chunks_[current_];
    if (!chunk.values) {
        chunk.values.reset(new (std::nothrow) ScriptValue[kChunkValues]);
        if (!chunk.values) {
            // Stepping back keeps current_ on the chunk that holds the newest registers, which
            // give() reduces.
            if (advanced) --current_;
            return nullptr;
        }
    }
    ScriptValue* registers = chunk.values.get() + chunk.used;
    chunk.used += count;
    return registers;
}

}  // namespace vexa
