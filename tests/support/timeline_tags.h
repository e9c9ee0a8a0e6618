// Frame and definition tags for timeline tests, on top of TagList: place, modify and
// remove commands, labels, action blocks, exports and imports, and a small shape.
//
//   MovieBuilder movie(6);
//   defineShape(movie, 1);
//   place2(movie, {.depth = 1, .id = 1, .matrix = translate(100, 0)});
//   movie.showFrame();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry_types.h"
#include "support/movie_builder.h"

namespace vexa::test {

// Tag codes written here.
constexpr int kTagShapeCode = 2;
constexpr int kTagFreeCharacterCode = 3;
constexpr int kTagPlaceCode = 4;
constexpr int kTagRemoveCode = 5;
constexpr int kTagButtonCode = 7;
constexpr int kTagDoActionCode = 12;
constexpr int kTagButtonCxformCode = 23;
constexpr int kTagPlace2Code = 26;
constexpr int kTagRemove2Code = 28;
constexpr int kTagEditTextCode = 37;
constexpr int kTagFrameLabelCode = 43;
constexpr int kTagExportAssetsCode = 56;
constexpr int kTagImportAssetsCode = 57;
constexpr int kTagInitActionCode = 59;
constexpr int kTagVideoStreamCode = 60;
constexpr int kTagVideoFrameCode = 61;
constexpr int kTagScriptLimitsCode = 65;
constexpr int kTagTabIndexCode = 66;

Matrix translate(int32_t x, int32_t y);

// A tagPlace2; the flags follow from the fields that are set.
struct Place2 {
    int depth = 1;
    std::optional<uint16_t> id = std::nullopt;
    std::optional<Matrix> matrix = std::nullopt;
    std::optional<ColorTransform> colorTransform = std::nullopt;
    std::optional<uint16_t> ratio = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<uint16_t> clipDepth = std::nullopt;
    std::optional<std::vector<uint8_t>> clipActions = std::nullopt;
    bool move = false;
};
std::vector<uint8_t> place2Body(const Place2& place);

TagList& place2(TagList& tags, const Place2& place);
// tagPlace: id, depth, matrix, and a color transform when given.
TagList& place(TagList& tags, uint16_t id, uint16_t depth, const Matrix& matrix = {},
               std::optional<ColorTransform> colorTransform = std::nullopt);
TagList& remove(TagList& tags, uint16_t id, uint16_t depth);
TagList& remove2(TagList& tags, uint16_t depth);
TagList& frameLabel(TagList& tags, const std::string& label);
// A one-rectangle tagShape with these bounds, filled red (200, 0, 0) or with the color.
TagList& defineShape(TagList& tags, uint16_t id, const Rect& bounds = Rect{0, 200, 0, 200});
TagList& defineRectangle(TagList& tags, uint16_t id, const Rect& bounds, PackedRGBA color);
TagList& freeCharacter(TagList& tags, uint16_t id);
// A tagButton with an empty record list.
TagList& defineButton(TagList& tags, uint16_t id);
// A tagEditText; embedded outlines or device fonts.
TagList& defineEditText(TagList& tags, uint16_t id, bool embeddedOutlines);
TagList& doAction(TagList& tags, const std::vector<uint8_t>& code);
TagList& initAction(TagList& tags, uint16_t spriteId, const std::vector<uint8_t>& code);
TagList& exportAssets(TagList& tags, const std::vector<std::pair<uint16_t, std::string>>& names);
TagList& importAssets(TagList& tags, const std::string& url,
                      const std::vector<std::pair<uint16_t, std::string>>& names);
TagList& scriptLimits(TagList& tags, uint16_t recursion, uint16_t seconds);

}  // namespace vexa::test
