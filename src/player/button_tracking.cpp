/*
 * Drives the single tracked button through the idle, over, down and outside states. trackMouse
 * picks a transition code from the current tracking state, whether the object under the mouse
 * differs from the tracked one, and whether the mouse is down. buttonTransition then sets the
 * visual and tracking state and records the tracked button in the display list, and runEffects
 * queues actions, raises the clip event and plays the state sound. Two pieces of state are shared:
 * player.mouse.trackState and displayList.trackedButton, which buttonTransition keeps null exactly
 * when tracking is idle.
 */
#include "player/button_tracking.h"

#include "movie/button_records.h"
#include "movie/button_state.h"
#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "movie/timeline_thread.h"
#include "player/instance_members.h"
#include "player/player.h"
#include "sound/sound_info.h"

namespace vexa {

namespace {

// Indexed by transition code, so the order must match the kTransition constants in the header. For
// example, code 2 (press) leaves tracking in kTrackDown and plays sound entry 2; a negative entry
// plays nothing.
constexpr TransitionFacts kTransitions[kTransitionCount] = {
    {0x2000, kTrackOver, 1},     // rollOver
    {0x4000, kTrackIdle, 0},     // rollOut
    {0x400, kTrackDown, 2},      // press
    {0x800, kTrackOver, 3},      // release
    {0x10000, kTrackOutside, -1},  // dragOut
    {0x8000, kTrackDown, -1},    // dragOver
    {0x1000, kTrackIdle, 0},     // releaseOutside
    {0x8000, kTrackDown, 1},     // menu dragOver
    {0x10000, kTrackIdle, 0},    // menu dragOut
};

// Nesting of trackMouse when one button is left and another entered in one move; the
// bound keeps scripts that move buttons about from looping.
constexpr int32_t kMostTrackPasses = 4;

// Null when the instance has no character.
MovieStream* ownerOf(const DisplayObject& instance) {
    return instance.character ? instance.character->owner : nullptr;
}

// Queues a block of the button's movie with the clip that holds the button as target.
void queueBlock(DisplayList& list, DisplayObject& button, const ButtonActionBlock& block) {
    MovieStream* movie = ownerOf(button);
    // Nothing is queued without an owning movie or when the block's code range is empty or
    // inverted.
    if (!movie || block.codeEnd <= block.codePos) return;
    WorkItem item;
    item.movie = movie;
    item.codePos = block.codePos;
    item.codeEnd = block.codeEnd;
    item.target = button.parent;
    item.domain = movie->domain;
    list.queues.add(QueueKind::Main, item, false);
}

void playStateSound(Player& player, DisplayObject& button, int32_t entry) {
    MovieStream* movie = ownerOf(button);
    // Any missing piece silently skips the sound: no entry, no owner, no clip holder, no sound
    // record in the button, or an id that is not a sound.
    if (entry < 0 || !movie || !button.clipHolder) return;
    uint16_t soundId = 0;
    TagReader infoBytes;
    if (!buttonSoundEntry(*button.character, entry, soundId, infoBytes)) return;
    const CharacterDef* sound = findCharacter(*movie, soundId);
    if (!sound || sound->kind != kindSound) return;
    const SoundInfo info = readSoundInfo(infoBytes);
    player.startSound(*button.clipHolder, *sound, info);
}

// Clips acting as buttons get only their clip event. tagButton2 buttons queue the records whose
// bit `code` is set; other buttons have only a release block, run on release. Both kinds then
// raise the clip event and play the sound.
void runEffects(Player& player, DisplayObject& instance, int32_t code) {
    DisplayList& list = player.displayList;
    const TransitionFacts& facts = kTransitions[code];
    if (instance.kind() != kindButton) {
        raiseClipEvent(list, instance, facts.clipEvent);
        return;
    }
    const CharacterDef& character = *instance.character;
    if (character.tagCode == tagButton2) {
        // Mask and value are the same single bit, so other bits do not matter. A record with
        // conditions 0x0C matches both press (mask 0x4) and release (mask 0x8).
        queueButtonConditions(player, instance, static_cast<uint16_t>(1u << code), static_cast<uint16_t>(1u << code));
    } else if (code == kTransitionRelease) {
        ButtonActionBlock block;
        if (buttonReleaseBlock(character, block)) queueBlock(list, instance, block);
    }
    // Handler methods (movies of version 6 and later) through the button's object.
    raiseClipEvent(list, instance, facts.clipEvent);
    playStateSound(player, instance, facts.soundEntry);
}

}  // namespace

// Not bounds-checked; callers must pass 0 to kTransitionCount - 1.
const TransitionFacts& transitionFacts(int32_t code) { return kTransitions[code]; }

bool buttonEnabled(Player& player, DisplayObject& instance) { return instanceFlag(player, instance, "enabled", true); }

bool tracksAsMenu(Player& player, DisplayObject& instance) {
    // The default comes from bit 0 of the button record and is false for clips; a trackAsMenu
    // property on the instance overrides it.
    const bool flag = instance.kind() == kindButton && (instance.character->button.trackAsMenu & 1);
    return instanceFlag(player, instance, "trackAsMenu", flag);
}

bool queueButtonConditions(Player& player, DisplayObject& button, uint16_t mask, uint16_t value) {
    if (button.kind() != kindButton) return false;
    bool matched = false;
    ButtonConditionCursor records = buttonConditions(*button.character);
    ButtonActionBlock block;
    while (nextButtonCondition(records, block)) {
        // Every matching record is queued, not only the first one.
        if ((block.conditions & mask) != value) continue;
        matched = true;
        queueBlock(player.displayList, button, block);
    }
    return matched;
}

void buttonTransition(Player& player, DisplayObject& instance, int32_t code) {
    // Out-of-range codes change nothing.
    if (code < 0 || code >= kTransitionCount) return;
    DisplayList& list = player.displayList;
    int32_t track = kTransitions[code].trackState;
    const bool enabled = buttonEnabled(player, instance);
    if (enabled) {
        setButtonState(list, instance, track);
    } else {
        // A disabled instance shows its up state and tracking drops to idle, so it is no longer
        // tracked and no effects run.
        track = kTrackIdle;
        setButtonState(list, instance, kButtonStateUp);
    }
    player.mouse.trackState = track;
    list.trackedButton = track == kTrackIdle ? nullptr : &instance;
    if (enabled) runEffects(player, instance, code);
}

// Each pass makes at most one transition. Moving from button A (over) to B with the mouse up: pass
// 1 rolls out A to idle and clears trackedButton; since B is under the mouse, pass 2 rolls over B.
bool trackMouse(Player& player, DisplayObject* under, bool down) {
    bool changed = false;
    for (int32_t pass = 0; pass < kMostTrackPasses; ++pass) {
        DisplayList& list = player.displayList;
        MouseState& mouse = player.mouse;
        // A disabled object counts as none.
        if (under && !buttonEnabled(player, *under)) under = nullptr;
        DisplayObject* tracked = list.trackedButton;
        // Keeps every non-idle state paired with a tracked object.
        if (!tracked) mouse.trackState = kTrackIdle;
        const bool moved = under != tracked;
        int32_t code = -1;
        DisplayObject* subject = tracked;
        switch (mouse.trackState) {
        case kTrackIdle:
            // A pressed mouse entering a button starts tracking only for menu buttons (menu
            // dragOver, straight to down).
            if (under && (!down || tracksAsMenu(player, *under))) {
                code = down ? kTransitionMenuDragOver : kTransitionRollOver;
                subject = under;
            }
            break;
        case kTrackOver:
            if (moved) code = kTransitionRollOut;
            else if (down) code = kTransitionPress;
            break;
        case kTrackDown:
            // Leaving while down goes outside, or back to idle for menu buttons.
            if (moved) code = tracksAsMenu(player, *tracked) ? kTransitionMenuDragOut : kTransitionDragOut;
            else if (!down) code = kTransitionRelease;
            break;
        case kTrackOutside:
            // While outside and down, moving elsewhere makes no transition; returning to the same
            // button drags over it.
            if (moved && !down) code = kTransitionReleaseOutside;
            else if (!moved) code = kTransitionDragOver;
            break;
        default:
            break;
        }
        if (code < 0 || !subject) return changed;
        buttonTransition(player, *subject, code);
        changed = true;
        // Leaving one button and entering another in one move: the second one now.
        if (list.trackedButton || !under) return changed;
    }
    return changed;
}

}  // namespace vexa
