/*
 * Maps numeric tag codes to printable names by scanning a fixed table in order. A code missing
 * from the table, such as 16 or 24, yields "unknown".
 */
#include "host/tag_names.h"

namespace vexa {

namespace {

struct TagNameEntry {
    int32_t code;
    const char* name;
};

// Each code appears once, so the first match is the only one. The ascending order is for
// readability only, since the lookup is a plain scan.
constexpr TagNameEntry kTagNames[] = {
    {0, "tagEnd"},           {1, "tagShowFrame"},        {2, "tagShape"},           {3, "tagFreeCharacter"},
    {4, "tagPlace"},         {5, "tagRemove"},           {6, "tagBits"},            {7, "tagButton"},
    {8, "tagJpegTables"},    {9, "tagBackgroundColor"},  {10, "tagFont"},           {11, "tagText"},
    {12, "tagDoAction"},     {13, "tagFontInfo"},        {14, "tagSound"},          {15, "tagStartSound"},
    {17, "tagButtonSound"},  {18, "tagStreamHead"},      {19, "tagStreamBlock"},    {20, "tagBitsLossless"},
    {21, "tagBitsJpeg2"},    {22, "tagShape2"},          {23, "tagButtonCxform"},   {26, "tagPlace2"},
    {28, "tagRemove2"},      {32, "tagShape3"},          {33, "tagText2"},          {34, "tagButton2"},
    {35, "tagBitsJpeg3"},    {36, "tagBitsLossless2"},   {37, "tagEditText"},       {39, "tagSprite"},
    {43, "tagFrameLabel"},   {45, "tagStreamHead2"},     {46, "tagMorphShape"},     {48, "tagFont2"},
    {56, "tagExportAssets"}, {57, "tagImportAssets"},    {59, "tagInitAction"},     {60, "tagVideoStream"},
    {61, "tagVideoFrame"},   {62, "tagFontInfo2"},       {65, "tagScriptLimits"},   {66, "tagTabIndex"},
};

}  // namespace

const char* tagName(int32_t code) {
    for (const TagNameEntry& entry : kTagNames) {
        if (entry.code == code) return entry.name;
    }
    // The names are string literals, so the caller can keep any returned pointer without freeing
    // it.
    return "unknown";
}

}  // namespace vexa
