// Dragging clips from scripts (startDrag and stopDrag, the methods and the opcodes): the
// display list's drag state with its lock-centre flag and constraint rectangle; the
// dragged clip follows the mouse, and _droptarget is found at the drop.
#pragma once

#include "base/geometry_types.h"
#include "script/interpreter/script_bridges.h"

namespace vexa {

class Player;
struct DisplayObject;

// Starts dragging the clip, in place of any clip dragged before. The constraint (pixels,
// in the parent's coordinates) counts only when constrained.
void startDrag(Player& player, DisplayObject& clip, bool lockCenter, bool constrained, double left, double top,
               double right, double bottom);
// Ends the drag; the slash path of what lies under the dropped clip becomes its
// _droptarget.
void stopDrag(Player& player);
// The dragged clip (if any) moves with the pointer (stage twips): its registration point
// on the pointer when locked to the centre, else keeping the distance it had when the
// drag began; held within the constraint.
void followPointer(Player& player, Point point);
// _droptarget of the clip: empty unless it was the clip dropped last.
const std::string& dropTargetOf(const Player& player, const DisplayObject& clip);

class ClipDrag final : public InputBridge {
public:
    explicit ClipDrag(Player& player) : player_(player) {}

    void startDrag(ScriptEngine& engine, ScriptObject* clip, bool lockCenter, bool constrained, double left, double top,
                   double right, double bottom) override;
    void endDrag(ScriptEngine& engine) override;

private:
    Player& player_;
};

}  // namespace vexa
