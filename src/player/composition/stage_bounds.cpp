// The bounds update after a frame's changes: changed instances lose their caches and
// invalidate where they were and where they are now.
#include <algorithm>
#include <vector>

#include "movie/character_dictionary.h"
#include "movie/display_list.h"
#include "player/composition/render_cache.h"
#include "player/composition/stage_view.h"
#include "player/composition/stage_walk.h"
#include "render/geometry.h"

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
    const Matrix matrix = childMatrix(node, parentMatrix);
    if (dirty) {
        emptyRenderCache(node);
        if (node.inRenderCache && (mask || !node.firstChild)) invalidate(view, node.bounds);
        node.inRenderCache = 0;
        state.changed = true;
    }
    SubtreeState inner;
    if (node.firstChild) updateChildren(view, node, matrix, dirty, inner);
    state.changed |= inner.changed;
    state.key = (state.key ^ inner.key) * 0x100000001B3ull;

    if (mask) {
        // A mask gathers its whole subtree: any change below it rebuilds its edges.
        if (InstanceRenderCache* cache = renderCacheOf(node)) {
            if (inner.changed || cache->subtreeKey != inner.key) cache->release();
            cache->subtreeKey = inner.key;
        }
    }
    if (dirty || mask || node.firstChild) {
        Rect bounds = ownBounds(view, node, matrix);
        for (DisplayObject* child = node.firstChild; child; child = child->next) bounds = rectUnion(bounds, child->bounds);
        node.bounds = bounds;
    }
    // Containers draw nothing themselves; their children invalidate for them.
    if (dirty && !mask && !node.firstChild) invalidate(view, node.bounds);
    // A mask invalidates once its layer is known (extendMaskLayers).
    node.dirty = mask && dirty ? 1 : 0;
}

}  // namespace

Matrix childMatrix(const DisplayObject& child, const Matrix& parentMatrix) {
    Matrix m;
    matrixConcat(child.matrix, parentMatrix, m);
    return m;
}

Rect localBounds(const DisplayObject& node) {
    const CharacterDef* def = node.character;
    if (!def) return Rect{};
    switch (def->kind) {
    case kindShape:
    case kindStaticText:
    case kindEditText:
        return def->bounds;
    case kindMorphShape:
        return morphBounds(*def, node.ratio);
    default:
        // Buttons draw the characters of their state, and video its frame, once those exist.
        return Rect{};
    }
}

Rect ownBounds(const StageView& view, const DisplayObject& node, const Matrix& matrix) {
    const Rect bounds = transformRect(matrix, localBounds(node));
    return node.kind() == kindEditText ? rectOutset(bounds, view.samplingFactor) : bounds;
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
