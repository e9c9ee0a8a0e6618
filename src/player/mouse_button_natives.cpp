/*
 * Natives for the Mouse class, which sets the player's hidden flag, and the Button class, which
 * only answers getDepth with the button's depth as scripts number it.
 */
#include "player/mouse_button_natives.h"

#include "movie/display_object.h"
#include "player/clip_creation.h"
#include "player/player.h"
#include "script/builtins/native_helpers.h"
#include "script/native_call.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"

namespace vexa {

namespace {

constexpr int32_t kButtonGetDepth = 3;

}  // namespace

// Mouse.show and Mouse.hide: the hosts show no pointer over the stage while it is hidden.
void mouseClass(NativeCall& call) {
    Player* player = call.engine.player;
    // Calls without a player, and method numbers other than 0 and 1, do nothing.
    if (!player || call.method < 0 || call.method > 1) return;
    player->mouse.hidden = call.method == 1;
}

void buttonClass(NativeCall& call) {
    if (call.method != kButtonGetDepth) return;
    ScriptObject* object = thisObject(call);
    DisplayObject* button = object && accessAdmitted(call.engine, object) ? object->clip : nullptr;
    // Only a button the caller may access gets an answer; otherwise the result is left as it is.
    if (!button || button->kind() != kindButton) return;
    call.result = ScriptValue::number(static_cast<double>(button->depth) - kScriptDepthOffset);
}

}  // namespace vexa
