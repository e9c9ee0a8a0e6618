/*
 * Writes button definition tags. writeRecords emits the character records and a zero terminator,
 * and the two definers add the button id and the action blocks built from assembler text. For
 * tagButton2 the records go to a separate writer first, so their length is known for the offset to
 * the first condition record.
 */
#include "support/button_tags.h"

#include "support/action_blocks.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"
#include "support/timeline_tags.h"

namespace vexa::test {

namespace {

void writeRecords(BitWriter& body, const std::vector<ButtonRecordSpec>& records, bool withCxform) {
    for (const ButtonRecordSpec& record : records) {
        body.u8(record.states).u16(record.id).u16(record.layer);
        writeMatrix(body, record.matrix);
        if (withCxform) writeCxformWithAlpha(body, record.colorTransform);
    }
    // A zero byte ends the record list.
    body.u8(0);
}

}  // namespace

std::vector<uint8_t> button2Body(uint16_t id, bool trackAsMenu, const std::vector<ButtonRecordSpec>& records,
                                 const std::vector<ButtonConditionSpec>& conditions) {
    BitWriter list;
    writeRecords(list, records, true);
    std::vector<uint8_t> recordBytes = list.take();
    BitWriter body;
    body.u16(id).u8(trackAsMenu ? 1 : 0);
    // The offset counts from this 16-bit field itself, hence the +2; it is 0 when there are no
    // condition records.
    body.u16(conditions.empty() ? 0 : static_cast<uint32_t>(recordBytes.size() + 2));
    body.bytes(recordBytes);
    for (size_t k = 0; k < conditions.size(); ++k) {
        std::vector<uint8_t> block = actionBlock(conditions[k].actions);
        const bool last = k + 1 == conditions.size();
        // Each condition record starts with its distance to the next one, including its own 4
        // header bytes; the last record has 0.
        body.u16(last ? 0 : static_cast<uint32_t>(block.size() + 4)).u16(conditions[k].conditions);
        body.bytes(block);
    }
    return body.take();
}

TagList& defineButton2(TagList& tags, uint16_t id, const std::vector<ButtonRecordSpec>& records,
                       const std::vector<ButtonConditionSpec>& conditions, bool trackAsMenu) {
    return tags.tag(kTagButton2Code, button2Body(id, trackAsMenu, records, conditions));
}

TagList& defineButton1(TagList& tags, uint16_t id, const std::vector<ButtonRecordSpec>& records,
                       const std::string& releaseActions) {
    BitWriter body;
    body.u16(id);
    writeRecords(body, records, false);
    // tagButton carries a single action block with no condition field after the records.
    body.bytes(actionBlock(releaseActions));
    return tags.tag(kTagButtonCode, body);
}

}  // namespace vexa::test
