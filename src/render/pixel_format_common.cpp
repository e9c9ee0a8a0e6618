/*
 * Gives the fill, blend and one-pixel procedures of formats built from a span reader and writer.
 * Each works through a stack buffer of 256 ChannelColors in chunks, so a span of any length uses
 * fixed memory. The format's writer still gets true x positions, so its dithering stays aligned.
 */
#include "render/pixel_format_common.h"

namespace vexa {

namespace {

constexpr int32_t kChunk = 256;

}  // namespace

void fillByWriting(WriteSpanFn write, const RenderTarget& target, int32_t y, int32_t x0, int32_t x1, uint64_t lanes) {
    ChannelColor buffer[kChunk];
    ChannelColor color = lanesToColor(lanes);
    // The color never changes, so only the first min(span, 256) entries are filled, once; a span
    // from 0 to 600 is written as 256, 256 and 88 pixels.
    int32_t first = x1 - x0 < kChunk ? x1 - x0 : kChunk;
    for (int32_t i = 0; i < first; ++i) buffer[i] = color;
    for (int32_t x = x0; x < x1; x += kChunk) write(target, y, x, x1 - x < kChunk ? x1 - x : kChunk, buffer);
}

void blendByReadingAndWriting(ReadSpanFn read, WriteSpanFn write, const RenderTarget& target, int32_t y, int32_t x0,
                              int32_t x1, uint64_t lanes) {
    ChannelColor buffer[kChunk];
    for (int32_t x = x0; x < x1; x += kChunk) {
        int32_t n = x1 - x < kChunk ? x1 - x : kChunk;
        read(target, y, x, n, buffer);
        // blendLanes combines the source lanes with each pixel read back before the chunk is
        // written.
        for (int32_t i = 0; i < n; ++i) buffer[i] = lanesToColor(blendLanes(lanes, colorToLanes(buffer[i])));
        write(target, y, x, n, buffer);
    }
}

uint64_t readOnePixel(ReadSpanFn read, const RenderTarget& target, int32_t y, int32_t x) {
    ChannelColor c;
    // A one-pixel span through the format's reader, so single pixels decode exactly as spans do.
    read(target, y, x, 1, &c);
    return colorToLanes(c);
}

void writeOnePixel(WriteSpanFn write, const RenderTarget& target, int32_t y, int32_t x, uint64_t lanes) {
    ChannelColor c = lanesToColor(lanes);
    write(target, y, x, 1, &c);
}

}  // namespace vexa
