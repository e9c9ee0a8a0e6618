/*
 * Ranks the paints of one render and tracks which are active and opaque in bitsets indexed by
 * rank. beginRender starts an empty render with a fresh serial, and enlist adds each paint once,
 * recording this set and that serial in it. rankPaints then sorts the paints, numbers them and
 * sizes and zeroes both bitsets. findTopOpaque looks up the topmost opaque rank, and clear resets
 * every active paint's flag.
 */
#include "render/active_paints.h"

#include <algorithm>
#include <atomic>

#include "base/memory_pools.h"

namespace vexa {

namespace {

// Render serials are unique in the process, so a paint enlisted by a set that has since
// gone (another set may now live at the same address) never looks enlisted.
std::atomic<uint32_t> nextSerial{1};

}  // namespace

ActivePaintSet::~ActivePaintSet() {
    engineFree(ranked_);
    engineFree(active_);
    engineFree(opaque_);
}

void ActivePaintSet::beginRender() {
    // Relaxed ordering is enough because only the uniqueness of the value matters.
    serial_ = nextSerial.fetch_add(1, std::memory_order_relaxed);
    // After wrapping around, 0 is skipped because it marks a paint that was never enlisted.
    if (serial_ == 0) serial_ = nextSerial.fetch_add(1, std::memory_order_relaxed);  // 0 marks "never"

    count_ = 0;
    words_ = 0;
    activeCount_ = 0;
    // INT32_MAX stands for no opaque paint.
    topOpaque_ = INT32_MAX;
}

bool ActivePaintSet::enlist(Paint* p) {
    if (enlisted(p)) return true;
    if (count_ == capacity_) {
        // Doubling from 256; if allocation fails, false is returned with the table and count left
        // as they were.
        int32_t grown = capacity_ ? capacity_ * 2 : 256;
        auto* table = static_cast<Paint**>(engineAlloc(sizeof(Paint*) * static_cast<size_t>(grown)));
        if (!table) return false;
        std::copy(ranked_, ranked_ + count_, table);
        engineFree(ranked_);
        ranked_ = table;
        capacity_ = grown;
    }
    p->rankOwner = this;
    p->rankSerial = serial_;
    ranked_[count_++] = p;
    return true;
}

bool ActivePaintSet::rankPaints() {
    // Highest order on top; equal orders keep the order they were enlisted in.
    std::stable_sort(ranked_, ranked_ + count_, [](const Paint* a, const Paint* b) { return a->order > b->order; });
    // Rank 0 is the topmost paint.
    for (int32_t i = 0; i < count_; ++i) ranked_[i]->rank = i;
    // One bit per paint, rounded up to whole words: 130 paints need 3 words.
    int32_t words = (count_ + 63) / 64;
    if (words > wordCapacity_) {
        engineFree(active_);
        engineFree(opaque_);
        active_ = static_cast<uint64_t*>(engineAlloc(sizeof(uint64_t) * static_cast<size_t>(words)));
        opaque_ = static_cast<uint64_t*>(engineAlloc(sizeof(uint64_t) * static_cast<size_t>(words)));
        // If either allocation fails the capacity becomes 0, so the next call frees and allocates
        // both again.
        wordCapacity_ = active_ && opaque_ ? words : 0;
        if (!wordCapacity_) {
            words_ = 0;
            return false;
        }
    }
    words_ = words;
    std::fill(active_, active_ + words_, 0);
    std::fill(opaque_, opaque_ + words_, 0);
    activeCount_ = 0;
    topOpaque_ = INT32_MAX;
    return true;
}

void ActivePaintSet::findTopOpaque(int32_t from) {
    for (int32_t w = from >> 6; w < words_; ++w) {
        if (opaque_[w]) {
            // The lowest set bit is the lowest rank and therefore the topmost opaque paint: bit 3
            // of word 1 gives rank 67.
            topOpaque_ = w * 64 + std::countr_zero(opaque_[w]);
            return;
        }
    }
    topOpaque_ = INT32_MAX;
}

void ActivePaintSet::clear() {
    if (activeCount_ == 0) return;
    for (int32_t w = 0; w < words_; ++w) {
        uint64_t bits = active_[w];
        // Visits only the set bits, and `bits &= bits - 1` drops the lowest one each time.
        while (bits) {
            ranked_[w * 64 + std::countr_zero(bits)]->active = 0;
            bits &= bits - 1;
        }
        active_[w] = 0;
        opaque_[w] = 0;
    }
    activeCount_ = 0;
    topOpaque_ = INT32_MAX;
}

}  // namespace vexa
