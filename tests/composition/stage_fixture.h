// Helpers for composition tests: movies made of simple shapes (rectangles, discs, a
// gradient, a morph) placed and moved by timelines, played headless a tick at a time and
// composed into a 32-bit stage bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/headless_host.h"
#include "player/composition/stage_view.h"
#include "render/target_bitmap.h"
#include "support/movie_builder.h"
#include "support/shape_writer.h"
#include "support/timeline_tags.h"

namespace vexa::test {

constexpr int kTagShape3Code = 32;
constexpr int kTagMorphShapeCode = 46;

// A 32-bit stage pixel: bytes blue, green, red, alpha.
constexpr uint32_t stagePixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

// A filled rectangle (twips), optionally outlined; tagShape3, so the color may be
// transparent.
TagList& defineRect(TagList& tags, uint16_t id, const Rect& twips, PackedRGBA color,
                    std::optional<LineStyle> line = std::nullopt);
// A disc of radius twips around (0, 0) made of eight curves, with an outline.
TagList& defineDisc(TagList& tags, uint16_t id, int32_t radius, PackedRGBA color, const LineStyle& line);
// A rectangle with a linear gradient from one color to the other across it.
TagList& defineGradientRect(TagList& tags, uint16_t id, const Rect& twips, PackedRGBA from, PackedRGBA to);
// A square that morphs into a wider shape with a curved side, red to blue, its outline
// growing from nothing to 4 pixels.
TagList& defineMorph(TagList& tags, uint16_t id);

// A movie played headless and composed into its own stage bitmap.
struct Stage {
    HeadlessHost host;
    TargetBitmap bitmap;
    std::unique_ptr<composition::StageView> view;

    // size in pixels (0: the movie's size); quality level 0..2.
    Stage(const std::vector<uint8_t>& movie, int32_t width = 0, int32_t height = 0, int32_t level = 2,
          int32_t format = kPixelFormat32);
    ~Stage();
    Stage(const Stage&) = delete;

    void tick() { host.tick(); }
    // Composes the dirty region; the pixels drawn.
    Rect draw() { return composition::drawDirty(*view); }
    // Everything from scratch.
    Rect redrawAll() {
        composition::invalidateAll(*view);
        return draw();
    }
    const RenderTarget& target() const { return bitmap.target(); }
    uint32_t at(int32_t x, int32_t y) const;
    // The pixels, row by row.
    std::vector<uint32_t> pixels() const;
    // Writes the stage to $VEXA_TEST_PNG_DIR/name.png when that variable is set.
    void saveIfAsked(const std::string& name) const;
};

}  // namespace vexa::test
