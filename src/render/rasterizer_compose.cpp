// Composing a span's visible stack into pixels, bottom paint first, in chunks of at most
// 256 pixels.
#include "render/rasterizer.h"

#include "render/highlight.h"

namespace vexa {

namespace {

bool isPlainSolid(const Paint* p) { return p->kind == PaintKind::solid && p->highlightMode == 0; }

}  // namespace

void Rasterizer::composeSpan(int32_t row, int32_t x0, int32_t x1, Paint* const* stack, int32_t count) {
    if (count <= 0) return;
    context_.row = row;
    if (count == 1 && !stack[0]->transparent) {
        stack[0]->directSpan(*stack[0], context_, x0, x1);
        return;
    }
    Paint* bottom = stack[count - 1];
    if (!bottom->transparent && isPlainSolid(bottom)) {
        // Fold the solid paints right above the opaque bottom into one color.
        uint64_t color = bottom->colorLanes;
        int32_t rest = count - 1;
        while (rest > 0 && isPlainSolid(stack[rest - 1])) {
            color = blendLanes(stack[rest - 1]->colorLanes, color);
            --rest;
        }
        if (rest == 0) {
            format_->fillSpan(target_, row, x0, x1, color);
            return;
        }
        ChannelColor c = lanesToColor(color);
        for (int32_t x = x0; x < x1; x += kSpanChunk) {
            int32_t end = x1 - x > kSpanChunk ? x + kSpanChunk : x1;
            for (int32_t i = 0; i < end - x; ++i) spanBuffer_[i] = c;
            for (int32_t j = rest - 1; j >= 0; --j) stack[j]->blendSpan(*stack[j], context_, x, end, spanBuffer_);
            format_->writeSpan(target_, row, x, end - x, spanBuffer_);
        }
        return;
    }
    for (int32_t x = x0; x < x1; x += kSpanChunk) {
        int32_t end = x1 - x > kSpanChunk ? x + kSpanChunk : x1;
        composeChunk(row, x, end, stack, count);
    }
}

void Rasterizer::composeChunk(int32_t row, int32_t x0, int32_t x1, Paint* const* stack, int32_t count) {
    int32_t n = x1 - x0;
    Paint* bottom = stack[count - 1];
    if (bottom->transparent) {
        if (readsTarget_) {
            format_->readSpan(target_, row, x0, n, spanBuffer_);
        } else {
            // Nothing underneath to blend with.
            for (int32_t i = 0; i < n; ++i) spanBuffer_[i] = ChannelColor{255, 255, 255, 0};
        }
    }
    // An opaque gradient or bitmap at the bottom overwrites whatever the buffer holds; a
    // text selection highlight applies to the bottom paint's colors.
    bottom->blendSpan(*bottom, context_, x0, x1, spanBuffer_);
    if (bottom->highlightMode) applyHighlight(bottom->highlightMode, target_, row, x0, n, spanBuffer_);
    for (int32_t j = count - 2; j >= 0; --j) stack[j]->blendSpan(*stack[j], context_, x0, x1, spanBuffer_);
    format_->writeSpan(target_, row, x0, n, spanBuffer_);
}

}  // namespace vexa
