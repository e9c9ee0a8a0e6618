// Reading a button character's body in place: its layered records (which states show
// them, the character, the layer, matrix and color transform), its condition-action
// records or the single release block of the older form, and its four state sounds.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "base/tag_reader.h"
#include "movie/character_dictionary.h"

namespace vexa {

// Record state flags.
constexpr uint8_t kButtonRecordUp = 0x01;
constexpr uint8_t kButtonRecordOver = 0x02;
constexpr uint8_t kButtonRecordDown = 0x04;
constexpr uint8_t kButtonRecordHitTest = 0x08;

struct ButtonRecord {
    uint8_t states = 0;
    uint16_t characterId = 0;
    uint16_t layer = 0;
    Matrix matrix;
    ColorTransform colorTransform;
};

// Walks the records until the zero flags byte or the end of the body.
struct ButtonRecordCursor {
    TagReader reader;
    int32_t end = 0;
    bool withAlpha = false;    // tagButton2 records carry their own color transform
    bool separateCxforms = false;
    TagReader cxforms;         // tagButton: the tagButtonCxform body, one per record
    int32_t cxformsEnd = 0;
};

ButtonRecordCursor buttonRecords(const CharacterDef& button);
bool nextButtonRecord(ButtonRecordCursor& cursor, ButtonRecord& record);

// An action block of a button: buffer offsets of its first byte and of the end of the
// bytes it may use.
struct ButtonActionBlock {
    uint16_t conditions = 0;
    int32_t codePos = 0;
    int32_t codeEnd = 0;
};

// Condition-action records of a tagButton2. Each size must move forward and stay inside
// the body; a record that does not ends the walk.
struct ButtonConditionCursor {
    const uint8_t* bytes = nullptr;
    int32_t pos = 0;   // the next record in the body, 0 when there is none
    int32_t end = 0;
    int32_t base = 0;  // the body's place in the movie buffer
};

ButtonConditionCursor buttonConditions(const CharacterDef& button);
bool nextButtonCondition(ButtonConditionCursor& cursor, ButtonActionBlock& block);

// A tagButton's block, run on release: the bytes after the records. False when the
// character is no tagButton or has none.
bool buttonReleaseBlock(const CharacterDef& button, ButtonActionBlock& block);

// The state sound entry (0 rollOut, 1 rollOver, 2 press, 3 release) of a button: the
// sound id (0 none) with its sound info at info.pos. False when there is none.
bool buttonSoundEntry(const CharacterDef& button, int32_t entry, uint16_t& soundId, TagReader& info);

}  // namespace vexa
