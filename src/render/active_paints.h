// The active paint list of the rasterizer: the paints switched on at the current
// sub-scan-line, in stacking order (highest order on top). Every paint of a render gets a
// rank (0 = top) when the render starts, and the list is a bit per rank, so switching a
// paint and finding the topmost opaque unclipped paint take constant time however many
// paints overlap.
#pragma once

#include <bit>
#include <cstdint>

#include "render/paint.h"

namespace vexa {

class ActivePaintSet {
public:
    ActivePaintSet() = default;
    ~ActivePaintSet();
    ActivePaintSet(const ActivePaintSet&) = delete;
    ActivePaintSet& operator=(const ActivePaintSet&) = delete;

    // Forgets the paints of the previous render.
    void beginRender();
    // Takes part in this render (once per paint). False when memory runs out.
    bool enlist(Paint* p);
    // Orders the enlisted paints and clears the set. False when memory runs out.
    bool rankPaints();

    void insert(Paint* p) {
        if (!enlisted(p)) return;
        int32_t rank = p->rank;
        uint64_t bit = uint64_t(1) << (rank & 63);
        if (active_[rank >> 6] & bit) return;
        active_[rank >> 6] |= bit;
        activeCount_++;
        if (!p->transparent && !p->clipRef) {
            opaque_[rank >> 6] |= bit;
            if (rank < topOpaque_) topOpaque_ = rank;
        }
    }

    void remove(Paint* p) {
        if (!enlisted(p)) return;
        int32_t rank = p->rank;
        uint64_t bit = uint64_t(1) << (rank & 63);
        if (!(active_[rank >> 6] & bit)) return;
        active_[rank >> 6] &= ~bit;
        activeCount_--;
        if (opaque_[rank >> 6] & bit) {
            opaque_[rank >> 6] &= ~bit;
            if (rank == topOpaque_) findTopOpaque(rank);
        }
    }
    // An active opaque paint outside any clip lies above p.
    bool hiddenBelowOpaque(const Paint* p) const { return enlisted(p) && topOpaque_ < p->rank; }
    bool empty() const { return activeCount_ == 0; }
    // Switches every paint off and zeroes its flag or count.
    void clear();

    // Calls visit(paint) for the active paints from the top down while it returns true.
    template <typename Visit>
    void forEachTopDown(Visit visit) const {
        for (int32_t w = 0; w < words_; ++w) {
            uint64_t bits = active_[w];
            while (bits) {
                int32_t rank = w * 64 + std::countr_zero(bits);
                bits &= bits - 1;
                if (!visit(ranked_[rank])) return;
            }
        }
    }

private:
    bool enlisted(const Paint* p) const { return p->rankOwner == this && p->rankSerial == serial_; }
    void findTopOpaque(int32_t from);

    Paint** ranked_ = nullptr;  // enlisted paints, sorted top first by rankPaints
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    uint64_t* active_ = nullptr;
    uint64_t* opaque_ = nullptr;  // active, opaque and outside any clip
    int32_t words_ = 0;
    int32_t wordCapacity_ = 0;
    int32_t activeCount_ = 0;
    int32_t topOpaque_ = INT32_MAX;
    uint32_t serial_ = 0;
};

}  // namespace vexa
