// The rule handlers, the active paint list in stacking order, the visibility shortcut and
// the visible stack of a span.
#include "render/rasterizer.h"

namespace vexa {

namespace {

// Clip chains are short; this only bounds a malformed chain.
constexpr int32_t kMaxClipDepth = 64;

// Whether every mask from this one out to the end marker is active here.
bool clipOpen(const Paint* mask) {
    const Paint* end = clipEndMarker();
    for (int32_t depth = 0; mask && mask != end; ++depth) {
        if (depth >= kMaxClipDepth || mask->active == 0) return false;
        mask = mask->clipRef;
    }
    return true;
}

}  // namespace

Paint* clipEndMarker() {
    static Paint marker;
    return &marker;
}

void Rasterizer::handleEdge(const ActiveEdge& a) {
    if (!a.fill0) return;
    switch (a.rule) {
    case kRuleToggleBoth:
        toggle(a.fill0, a.x);
        if (a.fill1) toggle(a.fill1, a.x);
        break;
    case kRuleToggleOne:
        toggle(a.fill0, a.x);
        break;
    default:
        wind(a.fill0, a.direction, a.x);
        break;
    }
}

// A change beneath an opaque paint outside any clip cannot alter the picture, so the
// span before it is not emitted.
void Rasterizer::toggle(Paint* p, int32_t x) {
    if (!activePaints_.hiddenBelowOpaque(p)) emitSpan(x);
    if (p->active) {
        activePaints_.remove(p);
        p->active = 0;
    } else {
        activePaints_.insert(p);
        p->active = 1;
    }
}

void Rasterizer::wind(Paint* p, int32_t direction, int32_t x) {
    if (p->active != 0 && p->active == -direction) {
        if (!activePaints_.hiddenBelowOpaque(p)) emitSpan(x);
        activePaints_.remove(p);
        p->active = 0;
    } else if (p->active == 0) {
        if (!activePaints_.hiddenBelowOpaque(p)) emitSpan(x);
        activePaints_.insert(p);
        p->active = direction;
    } else {
        p->active += direction;
    }
}

int32_t Rasterizer::collectVisible(Paint** stack, int32_t limit) const {
    int32_t count = 0;
    activePaints_.forEachTopDown([&](Paint* p) {
        if (p->kind == PaintKind::mask) return true;
        if (p->clipRef && !clipOpen(p->clipRef)) return true;
        if (count < limit) stack[count++] = p;
        else stack[limit - 1] = p;
        return p->transparent;
    });
    return count;
}

void Rasterizer::emitSpan(int32_t x) {
    int32_t from = lastX_ > subClip_.xmin ? lastX_ : subClip_.xmin;
    int32_t to = x < subClip_.xmax ? x : subClip_.xmax;
    lastX_ = x;
    if (from >= to || activePaints_.empty()) return;
    if (samplingFactor == 1) {
        Paint* stack[kMaxSpanPaints];
        int32_t count = collectVisible(stack, kMaxSpanPaints);
        composeSpan(curY_, from, to, stack, count);
    } else {
        Paint* stack[kMaxRunPaints];
        int32_t count = collectVisible(stack, kMaxRunPaints);
        recordSpan(from, to, stack, count);
    }
}

}  // namespace vexa
