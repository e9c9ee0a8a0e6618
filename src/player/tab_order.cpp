#include "player/tab_order.h"

#include <algorithm>
#include <cstdlib>

#include "movie/display_object.h"
#include "movie/levels.h"
#include "movie/timeline_thread.h"
#include "player/button_input.h"
#include "player/field_editing.h"
#include "player/composition/stage_walk.h"
#include "player/focus.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/objects/script_object.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

constexpr int kMostPrototypes = 256;

// A script property of the instance's object (or its prototypes): undefined when it is
// not set (no object, or an accessor: no script runs in the middle of a walk over the
// display list).
ScriptValue plainPropertyOf(Player& player, const DisplayObject& node, std::string_view name) {
    ScriptObject* object = node.thread ? node.thread->scriptObject : nullptr;
    if (!object) return ScriptValue::undefined();
    ScriptEngine& engine = player.scripts().engine;
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (!atom) return ScriptValue::undefined();
    for (int depth = 0; object && depth < kMostPrototypes; ++depth, object = nextPrototype(engine, object)) {
        const PropertySlot* slot = findOwnSlot(engine, object, atom.get());
        if (!slot) continue;
        return slot->accessor ? ScriptValue::undefined() : slot->value;
    }
    return ScriptValue::undefined();
}

// The property as a setting: -1 when it is not set, else 0 or 1.
int32_t settingOf(Player& player, const DisplayObject& node, std::string_view name) {
    ScriptValue value = plainPropertyOf(player, node, name);
    if (value.isUndefined()) return -1;
    return toBoolean(player.scripts().engine, value) ? 1 : 0;
}

// The instance's tab index, -1 when unset. Clips keep theirs in the display list (the
// tabIndex accessor and the timeline's tag write it); buttons have no accessor, so a
// script's tabIndex is a plain property of their object.
int32_t tabIndexOf(Player& player, const DisplayObject& node) {
    if (node.tabIndex >= 0 || node.isClip()) return node.tabIndex;
    ScriptValue value = plainPropertyOf(player, node, "tabIndex");
    if (value.isUndefined() || value.isNull()) return -1;
    const double index = toNumber(player.scripts().engine, value);
    return index >= 0 && index < 2147483647.0 ? static_cast<int32_t>(index) : -1;
}

bool removedClip(const DisplayObject& node) { return node.thread && node.thread->parked; }

// The depth-first walk over the levels (the hidden library level left out): visit sees
// every shown instance that is not removed; it answers whether to descend.
template <typename Visit>
void walkInstances(DisplayObject& parent, Visit& visit) {
    for (DisplayObject* node = parent.firstChild; node; node = node->next) {
        if (!node->visible || removedClip(*node)) continue;
        if (isLevelRoot(*node) && levelNumberOf(*node) == kBootstrapLevel) continue;
        if (visit(*node) && node->isClip()) walkInstances(*node, visit);
    }
}

struct WalkCandidate {
    DisplayObject* instance;
    int32_t tabIndex;
};

std::vector<WalkCandidate> walkTabCandidates(Player& player) {
    std::vector<WalkCandidate> out;
    auto visit = [&](DisplayObject& node) {
        const int32_t enabled = settingOf(player, node, "tabEnabled");
        if (enabled != 0) {
            const bool counts = node.kind() == kindButton || fieldTakesFocus(node) ||
                                (node.isClip() && actsAsButton(player, node)) ||
                                (node.isClip() && (enabled == 1 || node.tabIndex >= 0));
            if (counts) out.push_back({&node, tabIndexOf(player, node)});
        }
        return node.isClip() && settingOf(player, node, "tabChildren") != 0;
    };
    walkInstances(player.displayList.root, visit);
    return out;
}

int64_t positionKey(const DisplayObject& instance) {
    Rect bounds = stageBounds(instance);
    if (bounds.isEmpty()) {
        const Matrix at = composition::instanceToStage(instance);
        bounds = Rect{at.tx, at.tx, at.ty, at.ty};
    }
    return int64_t{bounds.xmin} / 3 + int64_t{bounds.ymin} * 2;
}

Point centreOf(const DisplayObject& instance) {
    Rect bounds = stageBounds(instance);
    if (bounds.isEmpty()) {
        const Matrix at = composition::instanceToStage(instance);
        return Point{at.tx, at.ty};
    }
    return Point{static_cast<int32_t>((int64_t{bounds.xmin} + bounds.xmax) / 2),
                 static_cast<int32_t>((int64_t{bounds.ymin} + bounds.ymax) / 2)};
}

}  // namespace

std::vector<DisplayObject*> keyCandidates(Player& player) {
    std::vector<DisplayObject*> out;
    auto visit = [&](DisplayObject& node) {
        if (node.kind() == kindButton || node.isClip()) out.push_back(&node);
        return node.kind() != kindButton;
    };
    walkInstances(player.displayList.root, visit);
    return out;
}

std::vector<TabCandidate> tabOrder(Player& player) {
    std::vector<WalkCandidate> walked = walkTabCandidates(player);
    const bool byTabIndex =
        std::any_of(walked.begin(), walked.end(), [](const WalkCandidate& c) { return c.tabIndex >= 0; });
    std::vector<TabCandidate> order;
    for (const WalkCandidate& candidate : walked) {
        if (byTabIndex && candidate.tabIndex < 0) continue;
        order.push_back({candidate.instance, byTabIndex ? candidate.tabIndex : positionKey(*candidate.instance)});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const TabCandidate& a, const TabCandidate& b) { return a.key < b.key; });
    if (byTabIndex) {
        for (size_t i = 0; i < order.size(); ++i) order[i].key = static_cast<int64_t>(i);
    }
    return order;
}

void moveFocusInTabOrder(Player& player, bool backward) {
    std::vector<TabCandidate> order = tabOrder(player);
    if (order.empty()) return;
    DisplayObject* focused = player.focus.focusedObject;
    const auto at = std::find_if(order.begin(), order.end(),
                                 [focused](const TabCandidate& c) { return focused && c.instance == focused; });
    size_t next = 0;
    const size_t count = order.size();
    if (at != order.end()) {
        // By position, so that candidates with equal keys are each reached in turn.
        const size_t index = static_cast<size_t>(at - order.begin());
        next = backward ? (index + count - 1) % count : (index + 1) % count;
    } else if (focused) {
        // A focused instance outside the order: the next key after its own.
        const int64_t key = positionKey(*focused);
        if (backward) {
            next = count - 1;
            for (size_t i = count; i-- > 0;) {
                if (order[i].key < key) {
                    next = i;
                    break;
                }
            }
        } else {
            while (next < count && order[next].key <= key) ++next;
            if (next == count) next = 0;
        }
    } else {
        next = backward ? count - 1 : 0;
    }
    setFocus(player, order[next].instance);
}

bool moveFocusSpatially(Player& player, int32_t dx, int32_t dy) {
    DisplayObject* focused = player.focus.focusedObject;
    if (!focused) return false;
    const Point from = centreOf(*focused);
    DisplayObject* best = nullptr;
    int64_t bestScore = 0;
    for (const WalkCandidate& candidate : walkTabCandidates(player)) {
        if (candidate.instance == focused) continue;
        const Point to = centreOf(*candidate.instance);
        const int64_t x = int64_t{to.x} - from.x;
        const int64_t y = int64_t{to.y} - from.y;
        const int64_t along = x * dx + y * dy;
        if (along <= 0) continue;
        // Straight ahead beats off to the side.
        const int64_t score = along + 2 * (std::llabs(x * dy) + std::llabs(y * dx));
        if (!best || score < bestScore) {
            best = candidate.instance;
            bestScore = score;
        }
    }
    if (!best) return false;
    setFocus(player, best);
    return true;
}

}  // namespace vexa
