// Register arrays of running functions, taken and given back in call order from chunks
// that never move, so a running context can keep a pointer to its registers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/values/script_value.h"

namespace vexa {

class RegisterStack {
public:
    // count undefined registers; null when count is 0 or memory runs out.
    ScriptValue* take(uint32_t count) {
        if (!chunks_.empty()) {
            Chunk& chunk = chunks_[current_];
            if (chunk.values && chunk.used + count <= kChunkValues && count) {
                ScriptValue* registers = chunk.values.get() + chunk.used;
                chunk.used += count;
                return registers;
            }
        }
        return takeSlow(count);
    }
    // Gives back the newest registers taken, emptying them.
    void give(ScriptValue* registers, uint32_t count) {
        if (!registers) return;
        for (uint32_t i = 0; i < count; ++i) registers[i].reset();
        Chunk& chunk = chunks_[current_];
        chunk.used -= count;
        if (chunk.used == 0 && current_ > 0) --current_;
    }

private:
    ScriptValue* takeSlow(uint32_t count);

    static constexpr uint32_t kChunkValues = 4096;
    struct Chunk {
        std::unique_ptr<ScriptValue[]> values;
        uint32_t used = 0;
    };
    std::vector<Chunk> chunks_;
    size_t current_ = 0;
};

}  // namespace vexa
