#include "player/player_natives.h"

#include "player/clip_natives.h"
#include "player/player.h"
#include "script/builtins/native_classes.h"
#include "script/native_call.h"
#include "script/script_engine.h"

namespace vexa {
namespace {

constexpr int32_t kUpdateAfterEventClass = 9;

// Method 0, updateAfterEvent (): the stage is to be redrawn at the end of the current
// mouse or key event.
void updateAfterEventClass(NativeCall& call) {
    if (call.method == 0 && call.engine.player) call.engine.player->redrawAfterEvent = true;
}

}  // namespace

void registerPlayerNatives(ScriptEngine& engine) {
    registerNativeClass(engine, kUpdateAfterEventClass, updateAfterEventClass);
    registerNativeClass(engine, kMovieClipClass, movieClipClass);
    registerNativeClass(engine, kDrawingClass, drawingClass);
}

}  // namespace vexa
