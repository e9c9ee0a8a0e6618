/*
 * Writes the bodies of frame and definition tags with BitWriter and appends each to a TagList
 * under its code, returning the list so calls chain. Optional fields are written only when set, in
 * the order their flag bits or the tag layout fix, and the rectangle shape builds its outline with
 * ShapeRecords and its styles and records with shapeBody.
 */
#include "support/timeline_tags.h"

#include "support/record_writer.h"
#include "support/shape_writer.h"

namespace vexa::test {

// Only the translation is set; every other field keeps Matrix's defaults.
Matrix translate(int32_t x, int32_t y) {
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

std::vector<uint8_t> place2Body(const Place2& place) {
    // Each set optional turns on its bit whatever its value, so a ratio or id of 0 is still
    // written; {.depth = 1, .id = 1, .matrix = translate(100, 0)} gives 0x02 | 0x04 = 0x06.
    uint32_t flags = (place.move ? 0x01 : 0) | (place.id ? 0x02 : 0) | (place.matrix ? 0x04 : 0) |
                     (place.colorTransform ? 0x08 : 0) | (place.ratio ? 0x10 : 0) | (place.name ? 0x20 : 0) |
                     (place.clipDepth ? 0x40 : 0) | (place.clipActions ? 0x80 : 0);
    BitWriter body;
    body.u8(flags).u16(static_cast<uint32_t>(place.depth));
    // Fields follow in the order of their flag bits, from id up to clip actions.
    if (place.id) body.u16(*place.id);
    if (place.matrix) writeMatrix(body, *place.matrix);
    if (place.colorTransform) writeCxformWithAlpha(body, *place.colorTransform);
    if (place.ratio) body.u16(*place.ratio);
    if (place.name) body.string(*place.name);
    if (place.clipDepth) body.u16(*place.clipDepth);
    if (place.clipActions) body.bytes(*place.clipActions);
    return body.data();
}

TagList& place2(TagList& tags, const Place2& place) { return tags.tag(kTagPlace2Code, place2Body(place)); }

TagList& place(TagList& tags, uint16_t id, uint16_t depth, const Matrix& matrix,
               std::optional<ColorTransform> colorTransform) {
    BitWriter body;
    body.u16(id).u16(depth);
    writeMatrix(body, matrix);
    // The plain tagPlace carries the color transform without alpha, where place2Body writes the
    // one with alpha.
    if (colorTransform) writeCxform(body, *colorTransform);
    return tags.tag(kTagPlaceCode, body);
}

TagList& remove(TagList& tags, uint16_t id, uint16_t depth) {
    BitWriter body;
    body.u16(id).u16(depth);
    return tags.tag(kTagRemoveCode, body);
}

TagList& remove2(TagList& tags, uint16_t depth) {
    BitWriter body;
    body.u16(depth);
    return tags.tag(kTagRemove2Code, body);
}

TagList& frameLabel(TagList& tags, const std::string& label) {
    BitWriter body;
    body.string(label);
    return tags.tag(kTagFrameLabelCode, body);
}

TagList& defineShape(TagList& tags, uint16_t id, const Rect& bounds) {
    return defineRectangle(tags, id, bounds, packRGBA(200, 0, 0));
}

TagList& defineRectangle(TagList& tags, uint16_t id, const Rect& bounds, PackedRGBA color) {
    // One fill-index bit is enough for fill 1, and no line styles are used.
    ShapeRecords records(1, 0);
    StyleChange start;
    start.moveTo = Point{bounds.xmin, bounds.ymin};
    start.fill1 = 1;
    records.change(start);
    // The edges visit the other three corners and then return to the starting corner, so the
    // contour closes.
    records.lineTo(bounds.xmax, bounds.ymin).lineTo(bounds.xmax, bounds.ymax).lineTo(bounds.xmin, bounds.ymax);
    records.lineTo(bounds.xmin, bounds.ymin);
    BitWriter body;
    body.u16(id);
    writeRect(body, bounds);
    // The body is id, bounds, then one solid fill, no line styles and the records; shapeBody picks
    // the color form from the tag code.
    body.bytes(shapeBody(kTagShapeCode, {solidFill(color)}, {}, records));
    return tags.tag(kTagShapeCode, body);
}

TagList& freeCharacter(TagList& tags, uint16_t id) {
    BitWriter body;
    body.u16(id);
    return tags.tag(kTagFreeCharacterCode, body);
}

TagList& defineButton(TagList& tags, uint16_t id) {
    BitWriter body;
    body.u16(id).u8(0).u8(0);  // no state records, no actions
    return tags.tag(kTagButtonCode, body);
}

TagList& defineEditText(TagList& tags, uint16_t id, bool embeddedOutlines) {
    BitWriter body;
    body.u16(id);
    writeRect(body, Rect{0, 2000, 0, 400});
    // The second flag byte gets 0x01 only for embedded outlines; the first stays 0.
    body.u8(0).u8(embeddedOutlines ? 0x01 : 0x00);
    body.string("");  // variable name
    return tags.tag(kTagEditTextCode, body);
}

TagList& doAction(TagList& tags, const std::vector<uint8_t>& code) { return tags.tag(kTagDoActionCode, code); }

TagList& initAction(TagList& tags, uint16_t spriteId, const std::vector<uint8_t>& code) {
    BitWriter body;
    body.u16(spriteId).bytes(code);
    return tags.tag(kTagInitActionCode, body);
}

TagList& exportAssets(TagList& tags, const std::vector<std::pair<uint16_t, std::string>>& names) {
    BitWriter body;
    // A u16 count, then each id followed by its string.
    body.u16(static_cast<uint32_t>(names.size()));
    for (const auto& [id, name] : names) body.u16(id).string(name);
    return tags.tag(kTagExportAssetsCode, body);
}

TagList& importAssets(TagList& tags, const std::string& url,
                      const std::vector<std::pair<uint16_t, std::string>>& names) {
    BitWriter body;
    // The URL comes before the count and the id and name pairs.
    body.string(url).u16(static_cast<uint32_t>(names.size()));
    for (const auto& [id, name] : names) body.u16(id).string(name);
    return tags.tag(kTagImportAssetsCode, body);
}

TagList& scriptLimits(TagList& tags, uint16_t recursion, uint16_t seconds) {
    BitWriter body;
    body.u16(recursion).u16(seconds);
    return tags.tag(kTagScriptLimitsCode, body);
}

}  // namespace vexa::test
