/*
 * Turns a button instance's visual state into record flags and keeps the instance's children in
 * step with that state. setButtonState walks the button's records twice, each time with a fresh
 * cursor. The first walk removes the children of records shown only in the old state. The second
 * walk places the records shown only in the new state, each at the button's depth plus the
 * record's layer. Records shown in both states keep their existing children untouched.
 */
#include "movie/button_state.h"

#include <algorithm>

#include "movie/button_records.h"
#include "movie/display_list.h"
#include "movie/movie_stream.h"

namespace vexa {

namespace {

// The record's depth among the button's children: its layer above the button's depth.
int32_t recordDepth(const DisplayObject& button, const ButtonRecord& record) {
    // Summed in 64 bits and clamped, so that button depth INT32_MAX - 1 with layer 5 gives
    // INT32_MAX instead of wrapping to a negative depth.
    const int64_t depth = int64_t{button.depth} + record.layer;
    return static_cast<int32_t>(std::clamp<int64_t>(depth, INT32_MIN, INT32_MAX));
}

}  // namespace

uint8_t buttonStateRecords(int32_t state) {
    switch (state) {
    case kButtonStateUp: return kButtonRecordUp;
    case kButtonStateOver: return kButtonRecordOver;
    case kButtonStateDown: return kButtonRecordDown;
    // The outside state shows the same records as over.
    case kButtonStateOutside: return kButtonRecordOver;
    // States without records, kButtonStateNone among them, give mask 0. From mask 0, every record
    // of the new state gets placed.
    default: return 0;
    }
}

void setButtonState(DisplayList& list, DisplayObject& button, int32_t state) {
    if (button.kind() != kindButton || button.buttonState == state) return;
    const CharacterDef& character = *button.character;
    const uint8_t oldMask = buttonStateRecords(button.buttonState);
    const uint8_t newMask = buttonStateRecords(state);
    // The state is stored before the walks, so a repeated call with the same state returns at the
    // check above.
    button.buttonState = state;
    button.dirty = 1;
    ButtonRecord record;
    ButtonRecordCursor leaving = buttonRecords(character);
    while (nextButtonRecord(leaving, record)) {
        if ((record.states & oldMask) && !(record.states & newMask)) {
            removeAtDepth(list, button, recordDepth(button, record));
        }
    }
    // Removal needs no owner, but placing does, because it looks characters up in the owner's
    // dictionary.
    if (!character.owner) return;
    ButtonRecordCursor coming = buttonRecords(character);
    while (nextButtonRecord(coming, record)) {
        // Records also in the old mask are skipped because their children are still there from the
        // old state.
        if (!(record.states & newMask) || (record.states & oldMask)) continue;
        CharacterDef* shown = findCharacter(*character.owner, record.characterId);
        // Records of undefined characters, and buttons inside buttons, are skipped.
        if (!shown || shown->kind == kindButton) continue;
        PlaceInfo info;
        info.flags = kPlaceHasCharacter | kPlaceHasMatrix | kPlaceHasColorTransform;
        info.character = shown;
        info.matrix = record.matrix;
        info.colorTransform = record.colorTransform;
        info.depth = recordDepth(button, record);
        info.version = character.owner->version;
        placeObject(list, button, info);
    }
}

}  // namespace vexa
