// Drawing the dirty rectangles: each one is composed from scratch into the target, the
// background first, then the display tree bottom to top with mask layers clipping the
// instances above them, then the focus rectangle.
#include <algorithm>
#include <vector>

#include "movie/display_list.h"
#include "player/composition/instance_edges.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_view.h"
#include "player/composition/stage_walk.h"
#include "render/geometry.h"

namespace vexa::composition {

namespace {

ChannelColor opaqueColor(uint32_t red, uint32_t green, uint32_t blue) {
    return ChannelColor{static_cast<uint16_t>(blue), static_cast<uint16_t>(green), static_cast<uint16_t>(red), 255};
}

// A closed rectangle path in sub-pixels, wound the same way every time.
void addRectanglePath(EdgeBuilder& builder, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int32_t k = 0; k < 4; ++k) addEdge(builder, curveFromLine(corners[k], corners[k + 1]));
}

EdgeBuilder builderFor(StageView& view, ShapeEdges& out, Paint* paint, uint8_t rule) {
    EdgeBuilder builder;
    builder.pools = &view.pools;
    builder.shape = &out;
    builder.fill0 = paint;
    builder.rule = rule;
    return builder;
}

// The background's opaque paint; its edges are added only when an instance is scanned
// with it (addBackgroundEdges).
Paint* backgroundPaint(StageView& view, ShapeEdges& out, PackedRGBA color) {
    Paint* paint = newPaint(view.pools, out);
    if (paint) paint->color = opaqueColor(redOf(color), greenOf(color), blueOf(color));
    return paint;
}

// Two edges at the sides of the rasterizer's clip toggle the background paint.
void addBackgroundEdges(StageView& view, ShapeEdges& out, Paint* paint) {
    const Rect& clip = view.rasterizer.subClip();
    EdgeBuilder builder = builderFor(view, out, paint, kRuleToggleOne);
    addEdge(builder, curveFromLine({clip.xmin, clip.ymin}, {clip.xmin, clip.ymax}));
    addEdge(builder, curveFromLine({clip.xmax, clip.ymin}, {clip.xmax, clip.ymax}));
}

// Four yellow bars of three pixels along the inside of the focus rectangle.
void buildFocusRect(StageView& view, ShapeEdges& out) {
    Paint* paint = newPaint(view.pools, out);
    if (!paint) return;
    paint->color = opaqueColor(255, 255, 0);
    const Rect& r = view.focusRect;
    const int32_t t = 3 * view.samplingFactor;
    EdgeBuilder builder = builderFor(view, out, paint, kRuleWinding);
    builder.needsClip = boundsNeedClip(r);
    addRectanglePath(builder, r.xmin, r.ymin, r.xmin + t, r.ymax);
    addRectanglePath(builder, r.xmax - t, r.ymin, r.xmax, r.ymax);
    addRectanglePath(builder, r.xmin, r.ymin, r.xmax, r.ymin + t);
    addRectanglePath(builder, r.xmin, r.ymax - t, r.xmax, r.ymax);
}

// The background is the bottom instance. While nothing has been added above it, it is
// held back: when the first drawing is a flush (text from the glyph cache, or the end
// of the rectangle), the opaque background covers whole pixels of the clip alone and is
// written as a plain fill of the same bytes; otherwise it is added first and scanned
// with the instances, which keeps their edge pixels mixed with it exactly.
class Composer {
public:
    Composer(StageView& view, ShapeEdges& background)
        : view_(view), rasterizer_(view.rasterizer), clip_(view.rasterizer.subClip()), background_(background),
          backgroundHeld_(background.paints != nullptr) {}

    void addInstance(Edge* edges, Paint* paints, Paint* clipRef) {
        addHeldBackground();
        rasterizer_.addInstance(edges, paints, clipRef);
    }

    // Draws everything added so far; what follows blends over it.
    void flush() {
        if (backgroundHeld_ && view_.fillsBackground) {
            backgroundHeld_ = false;
            rasterizer_.fillClip(*background_.paints);
        } else {
            addHeldBackground();
            rasterizer_.flushIfDirty();
        }
    }

    // Children bottom to top. A child with a clip depth starts a mask layer that clips
    // every following sibling up to that depth; a mask inside a layer nests in it.
    void drawChildren(DisplayObject& parent, const Matrix& matrix, const ColorTransform& cx, Paint* clipRef) {
        struct Layer {
            int32_t lastDepth;
            Paint* mask;  // null: nothing of the layer shows in this rectangle
        };
        std::vector<Layer> layers;
        for (DisplayObject* child = parent.firstChild; child; child = child->next) {
            while (!layers.empty() && child->depth > layers.back().lastDepth) layers.pop_back();
            const bool inLayer = !layers.empty();
            Paint* clip = inLayer ? layers.back().mask : clipRef;
            if (child->clipDepth != 0) {
                Paint* mask = inLayer && !clip ? nullptr : addMask(*child, childMatrix(*child, matrix), clip);
                layers.push_back(Layer{child->clipDepth, mask});
            } else if (!inLayer || clip) {
                drawInstance(*child, matrix, cx, clip);
            }
        }
    }

private:
    void drawInstance(DisplayObject& node, const Matrix& parentMatrix, const ColorTransform& parentCx, Paint* clipRef) {
        // A clip in use as another's mask (setMask) is not drawn itself; a clip with one
        // is drawn inside a layer built from it.
        if (node.maskedClip || !node.visible || !rectOverlaps(node.bounds, clip_)) return;
        if (node.scriptMask) {
            clipRef = addMask(*node.scriptMask, fullMatrix(view_, *node.scriptMask), clipRef);
            if (!clipRef) return;
        }
        Matrix matrix = childMatrix(node, parentMatrix);
        ColorTransform cx = parentCx;
        cxformConcat(cx, node.colorTransform);
        if (!clipRef && drawsFromGlyphCache(view_, node, matrix, cx)) {
            // Everything below is drawn first; the glyph masks compose over it.
            flush();
            drawFromGlyphCache(view_, node, matrix, cx);
        } else {
            const ShapeEdges* shape = ensureInstanceEdges(view_, node, matrix, cx);
            if (shape && shape->edges) addInstance(shape->edges, shape->paints, clipRef);
        }
        node.inRenderCache = 1;
        if (node.firstChild) drawChildren(node, matrix, cx, clipRef);
    }

    void addHeldBackground() {
        if (!backgroundHeld_) return;
        backgroundHeld_ = false;
        addBackgroundEdges(view_, background_, background_.paints);
        rasterizer_.addInstance(background_.edges, background_.paints, nullptr);
    }

    // Adds a mask instance at its full matrix (clipped by the enclosing layer): a layer's
    // mask, or the mask of a setMask link wherever it stands in the tree. Its paint, or
    // null when nothing it clips shows here.
    Paint* addMask(DisplayObject& node, const Matrix& matrix, Paint* enclosing) {
        if (!rectOverlaps(node.bounds, clip_)) return nullptr;
        Paint* mask = ensureMaskEdges(view_, node, matrix);
        if (!mask) return nullptr;
        const ShapeEdges& shape = node.renderCache->shape;
        addInstance(shape.edges, shape.paints, enclosing ? enclosing : clipEndMarker());
        node.inRenderCache = 1;
        return mask;
    }

    StageView& view_;
    Rasterizer& rasterizer_;
    const Rect clip_;
    ShapeEdges& background_;
    bool backgroundHeld_;
};

void composeRect(StageView& view, const Rect& pixels) {
    Rasterizer& rasterizer = view.rasterizer;
    if (!rasterizer.setTarget(view.target, pixels, view.samplingFactor)) return;
    rasterizer.resetBuckets();
    ShapeEdges background, focus;
    PackedRGBA color = view.list->backgroundColor;
    if (color != 0) backgroundPaint(view, background, color);
    else rasterizer.blendsOverTarget = true;
    Composer composer(view, background);
    composer.drawChildren(view.list->root, view.stageMatrix, ColorTransform{}, nullptr);
    if (!view.focusRect.isEmpty()) {
        buildFocusRect(view, focus);
        composer.addInstance(focus.edges, focus.paints, nullptr);
    }
    composer.flush();
    releaseShapeEdges(view.pools, background);
    releaseShapeEdges(view.pools, focus);
}

}  // namespace

Rect drawDirty(StageView& view) {
    if (!view.hasTarget) return Rect{};
    updateBounds(view);
    DirtyRegion& dirty = view.dirty;
    mergeWhileCheaper(dirty);
    splitOverlaps(dirty);
    const Rect whole{0, view.target.width, 0, view.target.height};
    for (int32_t i = 0; i < dirty.count; ++i) {
        Rect pixels = pixelsOf(dirty.rects[i], view.samplingFactor);
        if (pixels.isEmpty()) continue;
        pixels = Rect{std::max(pixels.xmin, whole.xmin), std::min(pixels.xmax, whole.xmax), std::max(pixels.ymin, whole.ymin),
                      std::min(pixels.ymax, whole.ymax)};
        if (pixels.xmin >= pixels.xmax || pixels.ymin >= pixels.ymax) continue;
        view.drawnUnion = rectUnion(view.drawnUnion, pixels);
        composeRect(view, pixels);
    }
    clearDirty(dirty);
    Rect drawn = view.drawnUnion;
    view.drawnUnion = Rect{};
    return drawn;
}

}  // namespace vexa::composition
