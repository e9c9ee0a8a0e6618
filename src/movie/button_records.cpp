#include "movie/button_records.h"

#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "sound/sound_info.h"

namespace vexa {

namespace {

// Bytes of the owner's buffer, or null when they are not all there.
const uint8_t* bytesOf(const CharacterDef& button, const MovieBytes& part) {
    if (!button.owner || !part.present()) return nullptr;
    const uint8_t* buffer = button.owner->buffer();
    if (!buffer || part.pos < 0 || int64_t{part.pos} + part.length > button.owner->capacity()) return nullptr;
    return buffer + part.pos;
}

bool isButton2(const CharacterDef& button) { return button.tagCode == tagButton2; }

// Where the records start in the body: after the action offset of a tagButton2.
int32_t recordsStart(const CharacterDef& button) { return isButton2(button) ? 2 : 0; }

// The relative position just past the record list's zero byte; -1 when the list runs
// to the end of the body.
int32_t pastRecords(const CharacterDef& button) {
    ButtonRecordCursor cursor = buttonRecords(button);
    ButtonRecord record;
    while (nextButtonRecord(cursor, record)) {
    }
    if (cursor.reader.pos >= cursor.end) return -1;
    return cursor.reader.pos + 1;
}

}  // namespace

ButtonRecordCursor buttonRecords(const CharacterDef& button) {
    ButtonRecordCursor cursor;
    const uint8_t* body = bytesOf(button, button.data);
    if (!body || button.kind != kindButton) return cursor;
    cursor.reader = TagReader(body, button.data.length, button.owner->version, recordsStart(button));
    cursor.end = button.data.length;
    cursor.withAlpha = isButton2(button);
    if (!cursor.withAlpha && button.button.colorTransformSet) {
        if (const uint8_t* cxforms = bytesOf(button, button.button.colorTransform)) {
            cursor.separateCxforms = true;
            cursor.cxforms = TagReader(cxforms, button.button.colorTransform.length);
            cursor.cxformsEnd = button.button.colorTransform.length;
        }
    }
    return cursor;
}

bool nextButtonRecord(ButtonRecordCursor& cursor, ButtonRecord& record) {
    TagReader& reader = cursor.reader;
    if (!reader.data || reader.pos >= cursor.end) return false;
    const uint8_t flags = reader.data[reader.pos];
    if (flags == 0) return false;
    reader.pos++;
    record = ButtonRecord{};
    record.states = flags;
    record.characterId = reader.readU16();
    record.layer = reader.readU16();
    record.matrix = reader.readMatrix();
    if (cursor.withAlpha) {
        record.colorTransform = reader.readCxformWithAlpha();
    } else if (cursor.separateCxforms && cursor.cxforms.pos < cursor.cxformsEnd) {
        record.colorTransform = cursor.cxforms.readCxform();
    }
    reader.resetBits();
    // A record cut off by the end of the body is not used.
    if (reader.pos > cursor.end) {
        reader.pos = cursor.end;
        return false;
    }
    return true;
}

ButtonConditionCursor buttonConditions(const CharacterDef& button) {
    ButtonConditionCursor cursor;
    const uint8_t* body = bytesOf(button, button.data);
    if (!body || button.kind != kindButton || !isButton2(button) || button.data.length < 2) return cursor;
    const int32_t offset = body[0] | (body[1] << 8);
    cursor.bytes = body;
    cursor.end = button.data.length;
    cursor.pos = offset;
    cursor.base = button.data.pos;
    return cursor;
}

bool nextButtonCondition(ButtonConditionCursor& cursor, ButtonActionBlock& block) {
    // A record needs its size and conditions inside the body.
    if (!cursor.bytes || cursor.pos <= 0 || cursor.pos + 4 > cursor.end) return false;
    const uint8_t* at = cursor.bytes + cursor.pos;
    const int32_t size = at[0] | (at[1] << 8);
    block = ButtonActionBlock{};
    block.conditions = static_cast<uint16_t>(at[2] | (at[3] << 8));
    block.codePos = cursor.base + cursor.pos + 4;
    if (size == 0 || size < 4 || cursor.pos + size > cursor.end) {
        // The last record, or a size that does not move past the header or runs out of
        // the tag: the list ends here, and this block may use the rest of the tag.
        block.codeEnd = cursor.base + cursor.end;
        cursor.pos = 0;
    } else {
        block.codeEnd = cursor.base + cursor.pos + size;
        cursor.pos += size;
    }
    return true;
}

bool buttonReleaseBlock(const CharacterDef& button, ButtonActionBlock& block) {
    if (button.kind != kindButton || isButton2(button) || !bytesOf(button, button.data)) return false;
    const int32_t start = pastRecords(button);
    if (start < 0 || start >= button.data.length) return false;
    block = ButtonActionBlock{};
    block.codePos = button.data.pos + start;
    block.codeEnd = button.data.pos + button.data.length;
    return true;
}

bool buttonSoundEntry(const CharacterDef& button, int32_t entry, uint16_t& soundId, TagReader& info) {
    const uint8_t* body = bytesOf(button, button.button.sounds);
    if (!body || entry < 0 || entry > 3) return false;
    const int32_t length = button.button.sounds.length;
    TagReader reader(body, length);
    for (int32_t k = 0;; ++k) {
        if (reader.pos + 2 > length) return false;
        const uint16_t id = reader.readU16();
        if (k == entry) {
            soundId = id;
            info = reader;
            return id != 0;
        }
        if (id == 0) continue;
        readSoundInfo(reader);
        if (reader.pos > length) return false;
    }
}

}  // namespace vexa
