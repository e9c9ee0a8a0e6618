// A free list of fixed-size records carved from blocks, for the rasterizer's short-lived
// records (active edges, coverage runs). One thread only; blocks are kept until the pool
// is destroyed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace vexa {

template <typename Record, int32_t kPerBlock>
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool() {
        while (blocks_) {
            Block* next = blocks_->next;
            std::free(blocks_);
            blocks_ = next;
        }
    }

    // A default-initialised record, or null when memory runs out.
    Record* take() {
        if (!free_ && !grow()) return nullptr;
        Slot* slot = free_;
        free_ = slot->next;
        return new (slot->storage) Record;
    }

    void give(Record* record) {
        if (!record) return;
        Slot* slot = reinterpret_cast<Slot*>(record);
        slot->next = free_;
        free_ = slot;
    }

private:
    union Slot {
        Slot* next;
        alignas(Record) unsigned char storage[sizeof(Record)];
    };
    struct Block {
        Block* next;
        Slot slots[kPerBlock];
    };

    bool grow() {
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
        if (!block) return false;
        block->next = blocks_;
        blocks_ = block;
        for (int32_t i = kPerBlock - 1; i >= 0; --i) {
            block->slots[i].next = free_;
            free_ = &block->slots[i];
        }
        return true;
    }

    Block* blocks_ = nullptr;
    Slot* free_ = nullptr;
};

}  // namespace vexa
