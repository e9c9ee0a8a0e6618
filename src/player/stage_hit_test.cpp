/*
 * Finds the topmost interactive instance under a stage point by walking the display list bottom to
 * top and overwriting found at each hit, so the last hit, drawn on top, wins. HitWalk carries the
 * player and point through the walk: children applies mask layers among siblings, node skips
 * invisible and masked-out instances and decides buttons, text fields and clips acting as buttons,
 * and it recurses into other clips. Buttons are tested through their hit-test records, and a clip
 * may be tested through its hitArea clip instead.
 */
#include "player/stage_hit_test.h"

#include <vector>

#include "movie/button_records.h"
#include "movie/display_list.h"
#include "player/button_input.h"
#include "player/composition/instance_edges.h"
#include "player/composition/stage_walk.h"
#include "player/player.h"
#include "player/instance_members.h"
#include "render/geometry.h"
#include "text/edit_text.h"

namespace vexa {

namespace {

using composition::childMatrix;
using composition::hitTestSubtree;

// The button's hit-test records, each tested as an instance of its character at the
// record's matrix within the button.
bool buttonHit(const DisplayObject& button, const Matrix& matrix, Point point) {
    const CharacterDef& character = *button.character;
    // A button character without an owning movie cannot look up record characters and is never
    // hit.
    if (!character.owner) return false;
    ButtonRecordCursor records = buttonRecords(character);
    ButtonRecord record;
    while (nextButtonRecord(records, record)) {
        if (!(record.states & kButtonRecordHitTest)) continue;
        CharacterDef* shown = findCharacter(*character.owner, record.characterId);
        // Records naming a missing character or a nested button are skipped.
        if (!shown || shown->kind == kindButton) continue;
        // A temporary instance outside the display list carries the record's character and matrix
        // so hitTestSubtree can test it within the button.
        DisplayObject probe;
        probe.character = CharacterRef::retain(shown);
        probe.matrix = record.matrix;
        if (hitTestSubtree(probe, childMatrix(probe, matrix), point)) return true;
    }
    return false;
}

class HitWalk {
public:
    HitWalk(Player& player, Point point) : player_(player), point_(point) {}

    // Children bottom to top; a mask layer hides the siblings it covers where the point
    // lies outside the mask.
    void children(DisplayObject& parent, const Matrix& matrix) {
        // An open mask: the clipDepth it covers up to and whether the point lies inside it.
        struct Layer {
            int32_t lastDepth;
            bool inside;
        };
        std::vector<Layer> layers;
        for (DisplayObject* child = parent.firstChild; child; child = child->next) {
            while (!layers.empty() && child->depth > layers.back().lastDepth) layers.pop_back();
            const bool covered = !layers.empty() && !layers.back().inside;
            if (child->clipDepth != 0) {
                // A mask inside a covered region counts as outside, so everything it covers is
                // skipped too. Masks themselves are never found.
                const bool inside = !covered && hitTestSubtree(*child, childMatrix(*child, matrix), point_);
                layers.push_back(Layer{child->clipDepth, inside});
            } else if (!covered) {
                // Later siblings overwrite found, so the topmost hit wins.
                node(*child, matrix);
            }
        }
    }

    DisplayObject* found = nullptr;

private:
    void node(DisplayObject& node, const Matrix& parentMatrix) {
        // An invisible instance, or one with maskedClip set, is skipped with its whole subtree.
        if (!node.visible || node.maskedClip) return;
        // The script mask is tested at its own stage transform, not at the node's.
        if (node.scriptMask &&
            !hitTestSubtree(*node.scriptMask, composition::instanceToStage(*node.scriptMask), point_)) {
            return;
        }
        const Matrix matrix = childMatrix(node, parentMatrix);
        if (node.kind() == kindButton) {
            // Buttons and text fields end the descent; their children are not tested.
            if (buttonHit(node, matrix, point_)) found = &node;
            return;
        }
        if (node.kind() == kindEditText) {
            Point local;
            if (fieldHit(node, matrix, point_, local)) found = &node;
            return;
        }
        if (!node.isClip()) return;
        // Only clips with a grandparent can act as buttons; such a clip is then tested as a whole
        // and its children are not walked.
        if (node.parent && node.parent->parent && actsAsButton(player_, node)) {
            if (instanceHit(player_, node, matrix, point_)) found = &node;
            return;
        }
        // Any other clip counts only through its children.
        children(node, matrix);
    }

    Player& player_;
    Point point_;
};

}  // namespace

bool instanceHit(Player& player, DisplayObject& node, const Matrix& matrix, Point point) {
    if (node.kind() == kindButton) return buttonHit(node, matrix, point);
    // A clip with a hitArea clip is hit where that clip's shapes are.
    DisplayObject* area = hitAreaOf(player, node);
    // The hitArea clip is tested at its own stage transform, so matrix is not used for it.
    if (area && area != &node) return hitTestSubtree(*area, composition::instanceToStage(*area), point);
    return hitTestSubtree(node, matrix, point);
}

bool fieldHit(DisplayObject& node, const Matrix& matrix, Point point, Point& local) {
    // A field squeezed to nothing is hit nowhere.
    if (int64_t{matrix.a} * matrix.d - int64_t{matrix.b} * matrix.c == 0) return false;
    Matrix inverse;
    matrixInvert(matrix, inverse);
    local = transformPoint(inverse, point);
    const Rect bounds = editTextBounds(node);
    // Bounds are half-open, so a point on xmax or ymax misses, and empty or inverted bounds are
    // never hit.
    return bounds.xmax > bounds.xmin && bounds.ymax > bounds.ymin && local.x >= bounds.xmin && local.x < bounds.xmax &&
           local.y >= bounds.ymin && local.y < bounds.ymax;
}

DisplayObject* hitTestStage(Player& player, Point point) {
    HitWalk walk(player, point);
    // The walk starts at the display list root with the identity matrix, so child matrices map
    // straight to stage twips.
    walk.children(player.displayList.root, Matrix{});
    return walk.found;
}

}  // namespace vexa
