// Dragging clips from scripts (startDrag and stopDrag, the methods and the opcodes): the
// display list's drag state with its lock-centre flag and constraint rectangle.
// Later: the dragged clip follows the mouse (and _droptarget is found at the drop) once
// the player takes mouse input.
#pragma once

#include "script/interpreter/script_bridges.h"

namespace vexa {

class Player;
struct DisplayObject;

// Starts dragging the clip, in place of any clip dragged before. The constraint (pixels,
// in the parent's coordinates) counts only when constrained.
void startDrag(Player& player, DisplayObject& clip, bool lockCenter, bool constrained, double left, double top,
               double right, double bottom);
void stopDrag(Player& player);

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
