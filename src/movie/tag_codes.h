// The tag codes the player knows. Every other code is skipped. Definition tags are
// handled wherever a timeline reaches them; frame tags only where frame commands run.
#pragma once

#include <cstdint>

namespace vexa {

enum TagCode : int32_t {
    tagEnd = 0,
    tagShowFrame = 1,
    tagShape = 2,
    tagFreeCharacter = 3,
    tagPlace = 4,
    tagRemove = 5,
    tagBits = 6,
    tagButton = 7,
    tagJpegTables = 8,
    tagBackgroundColor = 9,
    tagFont = 10,
    tagText = 11,
    tagDoAction = 12,
    tagFontInfo = 13,
    tagSound = 14,
    tagStartSound = 15,
    tagButtonSound = 17,
    tagStreamHead = 18,
    tagStreamBlock = 19,
    tagBitsLossless = 20,
    tagBitsJpeg2 = 21,
    tagShape2 = 22,
    tagButtonCxform = 23,
    tagPlace2 = 26,
    tagRemove2 = 28,
    tagShape3 = 32,
    tagText2 = 33,
    tagButton2 = 34,
    tagBitsJpeg3 = 35,
    tagBitsLossless2 = 36,
    tagEditText = 37,
    tagSprite = 39,
    tagFrameLabel = 43,
    tagStreamHead2 = 45,
    tagMorphShape = 46,
    tagFont2 = 48,
    tagExportAssets = 56,
    tagImportAssets = 57,
    tagInitAction = 59,
    tagVideoStream = 60,
    tagVideoFrame = 61,
    tagFontInfo2 = 62,
    tagScriptLimits = 65,
    tagTabIndex = 66,
};

enum class TagClass : uint8_t {
    Unknown,     // skipped
    Definition,  // handled whenever reached
    Frame,       // handled where frame commands run
};

TagClass tagClassOf(int32_t code);

// The tag's name (tagShape, tagPlace2, ...), or "unknown" for a code the player skips.
const char* tagName(int32_t code);

}  // namespace vexa
