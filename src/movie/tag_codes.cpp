/*
 * Gives each known tag code its class and printable name. A compile-time index array maps codes 0
 * to tagTabIndex onto rows of the table, so each lookup is one bounds check and one array read.
 * Codes outside that range or missing from the table report Unknown and "unknown".
 */
#include "movie/tag_codes.h"

namespace vexa {

namespace {

struct TagTableEntry {
    int32_t code;
    TagClass kind;
    const char* name;
};

// Short aliases keep each table row on one line.
constexpr TagClass kDef = TagClass::Definition;
constexpr TagClass kFrame = TagClass::Frame;

// If a code were listed twice, the later row would win in the index. All 44 codes lie within
// 0..tagTabIndex, which the index size requires.
constexpr TagTableEntry kTagTable[] = {
    {tagEnd, kDef, "tagEnd"},
    {tagShowFrame, kFrame, "tagShowFrame"},
    {tagShape, kDef, "tagShape"},
    {tagFreeCharacter, kDef, "tagFreeCharacter"},
    {tagPlace, kFrame, "tagPlace"},
    {tagRemove, kFrame, "tagRemove"},
    {tagBits, kDef, "tagBits"},
    {tagButton, kDef, "tagButton"},
    {tagJpegTables, kDef, "tagJpegTables"},
    {tagBackgroundColor, kFrame, "tagBackgroundColor"},
    {tagFont, kDef, "tagFont"},
    {tagText, kDef, "tagText"},
    {tagDoAction, kFrame, "tagDoAction"},
    {tagFontInfo, kDef, "tagFontInfo"},
    {tagSound, kDef, "tagSound"},
    {tagStartSound, kFrame, "tagStartSound"},
    {tagButtonSound, kDef, "tagButtonSound"},
    {tagStreamHead, kFrame, "tagStreamHead"},
    {tagStreamBlock, kFrame, "tagStreamBlock"},
    {tagBitsLossless, kDef, "tagBitsLossless"},
    {tagBitsJpeg2, kDef, "tagBitsJpeg2"},
    {tagShape2, kDef, "tagShape2"},
    {tagButtonCxform, kDef, "tagButtonCxform"},
    {tagPlace2, kFrame, "tagPlace2"},
    {tagRemove2, kFrame, "tagRemove2"},
    {tagShape3, kDef, "tagShape3"},
    {tagText2, kDef, "tagText2"},
    {tagButton2, kDef, "tagButton2"},
    {tagBitsJpeg3, kDef, "tagBitsJpeg3"},
    {tagBitsLossless2, kDef, "tagBitsLossless2"},
    {tagEditText, kDef, "tagEditText"},
    {tagSprite, kDef, "tagSprite"},
    {tagFrameLabel, kFrame, "tagFrameLabel"},
    {tagStreamHead2, kFrame, "tagStreamHead2"},
    {tagMorphShape, kDef, "tagMorphShape"},
    {tagFont2, kDef, "tagFont2"},
    {tagExportAssets, kDef, "tagExportAssets"},
    {tagImportAssets, kDef, "tagImportAssets"},
    {tagInitAction, kFrame, "tagInitAction"},
    {tagVideoStream, kDef, "tagVideoStream"},
    {tagVideoFrame, kFrame, "tagVideoFrame"},
    {tagFontInfo2, kDef, "tagFontInfo2"},
    {tagScriptLimits, kDef, "tagScriptLimits"},
    {tagTabIndex, kFrame, "tagTabIndex"},
};

// Codes 0..66 indexed directly; built once from the table above.
struct TagIndex {
    // Holds a table position, or -1; 44 rows fit easily in int8_t.
    int8_t entry[tagTabIndex + 1];
    constexpr TagIndex() : entry() {
        // Every slot starts at -1, so codes the table skips, such as 16 or 24, find no entry.
        for (int32_t code = 0; code <= tagTabIndex; ++code) entry[code] = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof kTagTable / sizeof kTagTable[0]); ++i)
            entry[kTagTable[i].code] = static_cast<int8_t>(i);
    }
};

// Built during constant evaluation, so a table code beyond the array would stop compilation
// instead of writing out of bounds.
constexpr TagIndex kTagIndex;

const TagTableEntry* entryFor(int32_t code) {
    // For example, -1 or 67 are rejected here, and 16 passes the bounds check but finds -1 in the
    // index.
    if (code < 0 || code > tagTabIndex) return nullptr;
    int8_t at = kTagIndex.entry[code];
    return at < 0 ? nullptr : &kTagTable[at];
}

}  // namespace

TagClass tagClassOf(int32_t code) {
    const TagTableEntry* entry = entryFor(code);
    return entry ? entry->kind : TagClass::Unknown;
}

const char* tagName(int32_t code) {
    const TagTableEntry* entry = entryFor(code);
    return entry ? entry->name : "unknown";
}

}  // namespace vexa
