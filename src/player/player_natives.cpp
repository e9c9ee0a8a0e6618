/*
 * Registers the native classes the player serves in the engine's native class table, each under a
 * fixed class number. Each handler gets a NativeCall, picks its operation by call.method and
 * reaches the Player through call.engine.player; the two handlers defined here do nothing when the
 * engine has no player.
 */
#include "player/player_natives.h"

#include "player/clip_natives.h"
#include "player/mouse_button_natives.h"
#include "player/key_natives.h"
#include "player/load_vars_natives.h"
#include "player/movie_clip_loader_natives.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/sound_objects.h"
#include "player/text_field_natives.h"
#include "script/builtins/native_classes.h"
#include "script/native_call.h"
#include "script/script_engine.h"

namespace vexa {
namespace {

constexpr int32_t kUpdateAfterEventClass = 9;
constexpr int32_t kIntervalClass = 250;
constexpr int32_t kSoundClass = 500;

// Method 0, updateAfterEvent (): the stage is to be redrawn at the end of the current
// mouse or key event.
void updateAfterEventClass(NativeCall& call) {
    // Other method numbers are ignored, and the call draws nothing itself: it only sets the flag
    // on the Player.
    if (call.method == 0 && call.engine.player) call.engine.player->redrawAfterEvent = true;
}

// Method 0, setInterval; method 1, clearInterval; timed on the host's clock.
void intervalClass(NativeCall& call) {
    Player* player = call.engine.player;
    if (!player) return;
    Intervals& intervals = player->scripts().intervals;
    // setInterval's result is whatever Intervals::set returns, timed from the Player's current
    // milliseconds; clearInterval with no argument does nothing.
    if (call.method == 0) call.result = intervals.set(call, player->milliseconds());
    else if (call.method == 1 && call.argCount >= 1) intervals.clear(call.engine, call.arg(0));
}

}  // namespace

void registerPlayerNatives(ScriptEngine& engine) {
    registerNativeClass(engine, kUpdateAfterEventClass, updateAfterEventClass);
    registerNativeClass(engine, kIntervalClass, intervalClass);
    registerNativeClass(engine, kSoundClass, soundClass);
    registerNativeClass(engine, kMovieClipClass, movieClipClass);
    registerNativeClass(engine, kDrawingClass, drawingClass);
    registerNativeClass(engine, kMouseClass, mouseClass);
    registerNativeClass(engine, kButtonClass, buttonClass);
    // Key goes through its own registration function rather than a single table entry.
    registerKeyNatives(engine);
    registerNativeClass(engine, kDocumentClass, documentClass);
    registerNativeClass(engine, kLoadVarsClass, loadVarsClass);
    registerNativeClass(engine, kMovieClipLoaderClass, movieClipLoaderClass);
    registerNativeClass(engine, kTextFieldClass, textFieldClass);
}

}  // namespace vexa
