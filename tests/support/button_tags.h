// Button definitions for tests: tagButton and tagButton2 with their records, condition
// actions and release block, tagButtonSound and tagButtonCxform (defineRectangle of the
// timeline tags makes a shape to show in a state).
//
//   defineRectangle(movie, 1, Rect{0, 2000, 0, 1000}, packRGBA(0, 0, 255));
//   defineButton2(movie, 10, {{.states = kUp | kHit, .id = 1}}, {{kOnRelease, "push 1\ntrace"}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry_types.h"
#include "support/movie_builder.h"

namespace vexa::test {

constexpr int kTagButton2Code = 34;
constexpr int kTagButtonSoundCode = 17;

// Record state flags and condition bits.
constexpr uint8_t kUp = 0x01;
constexpr uint8_t kOver = 0x02;
constexpr uint8_t kDown = 0x04;
constexpr uint8_t kHit = 0x08;
constexpr uint16_t kOnRollOver = 0x001;
constexpr uint16_t kOnRollOut = 0x002;
constexpr uint16_t kOnPress = 0x004;
constexpr uint16_t kOnRelease = 0x008;
constexpr uint16_t kOnDragOut = 0x010;
constexpr uint16_t kOnDragOver = 0x020;
constexpr uint16_t kOnReleaseOutside = 0x040;
constexpr uint16_t kOnMenuDragOver = 0x080;
constexpr uint16_t kOnMenuDragOut = 0x100;

struct ButtonRecordSpec {
    uint8_t states = kUp;
    uint16_t id = 1;
    uint16_t layer = 1;
    Matrix matrix;
    ColorTransform colorTransform;
};

struct ButtonConditionSpec {
    uint16_t conditions = 0;
    std::string actions;  // assembler text
};

// The body of a tagButton2 after its id fields; records then condition records.
std::vector<uint8_t> button2Body(uint16_t id, bool trackAsMenu, const std::vector<ButtonRecordSpec>& records,
                                 const std::vector<ButtonConditionSpec>& conditions);
TagList& defineButton2(TagList& tags, uint16_t id, const std::vector<ButtonRecordSpec>& records,
                       const std::vector<ButtonConditionSpec>& conditions = {}, bool trackAsMenu = false);
// A tagButton: records (no color transforms), then the release block.
TagList& defineButton1(TagList& tags, uint16_t id, const std::vector<ButtonRecordSpec>& records,
                       const std::string& releaseActions = "");
}  // namespace vexa::test
