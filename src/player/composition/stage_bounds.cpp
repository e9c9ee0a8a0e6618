// The bounds update after a frame's changes: changed instances lose their caches and
// invalidate where they were and where they are now.
#include <algorithm>
#include <vector>

#include "movie/character_dictionary.h"
#include "movie/display_list.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_view.h"
#include "player/composition/stage_walk.h"
#include "render/drawn_shape.h"
#include "render/geometry.h"
#include "text/edit_text.h"

namespace vexa::composition {

namespace {

// What a subtree walk learns: whether anything in it changed, and a digest of which
// instances it holds (so a mask notices a child that went away).
struct SubtreeState {
    bool changed = false;
    uint64_t key = 0xCBF29CE484222325ull;
};

void digest(SubtreeState& state, const DisplayObject& node) {
    state.key = (state.key ^ reinterpret_cast<uintptr_t>(&node)) * 0x100000001B3ull;
}

Rect morphBounds(const CharacterDef& def, uint16_t ratio) {
    const Rect& s = def.bounds;
    const Rect& e = def.morphEndBounds;
    if (s.isEmpty() || e.isEmpty()) return s;
    auto mix = [ratio](int32_t a, int32_t b) { return wrapAdd(a, fixedMul(ratio, wrapSub(b, a))); };
    return rectFromPoints(mix(s.xmin, e.xmin), mix(s.ymin, e.ymin), mix(s.xmax, e.xmax), mix(s.ymax, e.ymax));
}

void updateNode(StageView& view, DisplayObject& node, const Matrix& parentMatrix, bool ancestorDirty,
                SubtreeState& state);

// A mask's bounds also cover the instances it clips: they change when the mask comes,
// moves or goes. Inner layers are extended first, so an outer layer can take a nested
// layer's bounds whole and skip over it.
void extendMaskLayers(StageView& view, DisplayObject& parent) {
    std::vector<DisplayObject*> children;
    for (DisplayObject* child = parent.firstChild; child; child = child->next) children.push_back(child);
    const size_t n = children.size();
    std::vector<size_t> layerEnd(n, 0);
    for (size_t p = n; p-- > 0;) {
        DisplayObject* mask = children[p];
        if (mask->clipDepth == 0) continue;
        size_t q = p + 1;
        while (q < n && children[q]->depth <= mask->clipDepth) {
            mask->bounds = rectUnion(mask->bounds, children[q]->bounds);
            q = children[q]->clipDepth != 0 ? std::max(layerEnd[q], q + 1) : q + 1;
        }
        layerEnd[p] = q;
    }
    for (DisplayObject* mask : children) {
        if (mask->clipDepth == 0 || !mask->dirty) continue;
        invalidate(view, mask->bounds);
        mask->dirty = 0;
    }
}

void updateChildren(StageView& view, DisplayObject& parent, const Matrix& matrix, bool dirty, SubtreeState& state) {
    bool masks = false;
    for (DisplayObject* child = parent.firstChild; child; child = child->next) {
        updateNode(view, *child, matrix, dirty, state);
        masks |= child->clipDepth != 0;
    }
    if (masks) extendMaskLayers(view, parent);
}

void updateNode(StageView& view, DisplayObject& node, const Matrix& parentMatrix, bool ancestorDirty,
                SubtreeState& state) {
    digest(state, node);
    const bool dirty = node.dirty || ancestorDirty;
    const bool mask = node.clipDepth != 0;
    // Masks gather their whole subtree into one set of edges.
    const bool gathers = mask || node.maskedClip;
    // Containers draw nothing themselves unless a script drew into them; their children
    // invalidate for them.
    const bool drawsItself = !node.firstChild || node.drawing;
    const Matrix matrix = childMatrix(node, parentMatrix);
    if (dirty) {
        emptyRenderCache(node);
        if (node.inRenderCache && (mask || drawsItself)) invalidate(view, node.bounds);
        node.inRenderCache = 0;
        state.changed = true;
    }
    SubtreeState inner;
    if (node.firstChild) updateChildren(view, node, matrix, dirty, inner);
    state.changed |= inner.changed;
    state.key = (state.key ^ inner.key) * 0x100000001B3ull;

    if (gathers) {
        // Any change below a mask rebuilds its edges.
        if (InstanceRenderCache* cache = renderCacheOf(node)) {
            if (inner.changed || cache->subtreeKey != inner.key) cache->release();
            cache->subtreeKey = inner.key;
        }
    }
    if (dirty || gathers || node.firstChild) {
        Rect bounds = ownBounds(view, node, matrix);
        for (DisplayObject* child = node.firstChild; child; child = child->next) bounds = rectUnion(bounds, child->bounds);
        node.bounds = bounds;
    }
    if (dirty && !mask && drawsItself) invalidate(view, node.bounds);
    // A mask layer invalidates once its layer is known (extendMaskLayers).
    node.dirty = mask && dirty ? 1 : 0;
}

}  // namespace

Matrix childMatrix(const DisplayObject& child, const Matrix& parentMatrix) {
    Matrix m;
    matrixConcat(child.matrix, parentMatrix, m);
    return m;
}

Matrix instanceToStage(const DisplayObject& node) {
    Matrix m = node.matrix;
    for (const DisplayObject* up = node.parent; up && up->parent; up = up->parent) {
        Matrix outer;
        matrixConcat(m, up->matrix, outer);
        m = outer;
    }
    return m;
}

Matrix fullMatrix(const StageView& view, const DisplayObject& node) {
    Matrix full;
    matrixConcat(instanceToStage(node), view.stageMatrix, full);
    return full;
}

Rect localBounds(const DisplayObject& node) {
    if (node.drawing) return node.drawing->bounds;
    const CharacterDef* def = node.character;
    if (!def) return Rect{};
    switch (def->kind) {
    case kindShape:
    case kindStaticText:
        return def->bounds;
    case kindEditText:
        return editTextBounds(node);
    case kindMorphShape:
        return morphBounds(*def, node.ratio);
    default:
        // Buttons draw the characters of their state, and video its frame, once those exist.
        return Rect{};
    }
}

Rect ownBounds(int32_t samplingFactor, const DisplayObject& node, const Matrix& matrix) {
    const Rect bounds = transformRect(matrix, localBounds(node));
    // Text and drawn outlines may reach a device pixel past their bounds (the thinnest
    // line is a pixel wide whatever the scale).
    return node.kind() == kindEditText || node.drawing ? rectOutset(bounds, samplingFactor) : bounds;
}

Rect ownBounds(const StageView& view, const DisplayObject& node, const Matrix& matrix) {
    return ownBounds(view.samplingFactor, node, matrix);
}

void markTreeDirty(DisplayObject& node) {
    for (DisplayObject* child = node.firstChild; child; child = child->next) {
        child->dirty = 1;
        markTreeDirty(*child);
    }
}

void releaseTreeCaches(DisplayObject& node) {
    for (DisplayObject* child = node.firstChild; child; child = child->next) {
        freeRenderCache(child->renderCache);
        child->renderCache = nullptr;
        child->inRenderCache = 0;
        releaseTreeCaches(*child);
    }
}

void updateBounds(StageView& view) {
    SubtreeState state;
    updateChildren(view, view.list->root, view.stageMatrix, false, state);
}

}  // namespace vexa::composition
