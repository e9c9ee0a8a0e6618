// Keys that buttons take: key-press conditions of tagButton2 condition-action records,
// and Enter and Space pressing the focused button.
#include <gtest/gtest.h>

#include "keyboard/keyboard_fixture.h"

namespace vexa::test {
namespace {

constexpr int kTagButton2Code = 34;
constexpr uint16_t kButton = 5;

struct Condition {
    uint16_t bits;
    std::string_view text;
};

// A tagButton2 showing the square shape in every state, with its condition-action records.
std::vector<uint8_t> button2Body(const std::vector<Condition>& conditions) {
    std::vector<uint8_t> body;
    auto u16 = [&body](uint32_t v) {
        body.push_back(static_cast<uint8_t>(v));
        body.push_back(static_cast<uint8_t>(v >> 8));
    };
    u16(kButton);
    body.push_back(0);  // not tracked as a menu
    // Action offset: its own two bytes, one record of seven bytes, the end byte.
    u16(conditions.empty() ? 0 : 2 + 7 + 1);
    body.push_back(0x0F);  // up, over, down, hit test
    u16(kSquareShape);
    u16(1);
    body.push_back(0x00);  // identity matrix
    body.push_back(0x00);  // identity color transform with alpha
    body.push_back(0x00);  // end of the records
    for (size_t i = 0; i < conditions.size(); ++i) {
        std::vector<uint8_t> block = actionBlock(conditions[i].text);
        u16(i + 1 == conditions.size() ? 0 : static_cast<uint32_t>(4 + block.size()));
        u16(conditions[i].bits);
        body.insert(body.end(), block.begin(), block.end());
    }
    return body;
}

constexpr uint16_t keyCondition(uint32_t code) { return static_cast<uint16_t>(code << 9); }

TEST(ButtonKeys, KeyPressConditionsRunTheirActions) {
    MovieBuilder movie = squareMovie();
    movie.tag(kTagButton2Code, button2Body({{keyCondition('k'), "push \"button k\" trace"},
                                            {keyCondition(13), "push \"button enter\" trace"}}));
    place2(movie, {.depth = 1, .id = kButton, .name = "b"});
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    pressKey(player, 'K', 'k');
    pressKey(player, 'J', 'j');
    pressKey(player, 13);
    EXPECT_EQ(player.traced(), "button k\nbutton enter");
}

TEST(ButtonKeys, EnterAndSpacePressTheFocusedButton) {
    MovieBuilder movie = squareMovie();
    movie.tag(kTagButton2Code, button2Body({{0x004, "push \"press\" trace"}, {0x008, "push \"release\" trace"}}));
    place2(movie, {.depth = 1, .id = kButton, .name = "b"});
    movie.showFrame();
    TracingPlayer player;
    loadMovie(player.rootMovie(), movie);
    // Buttons are tab candidates without any setting.
    pressKey(player, 9);
    pressKey(player, 13);
    pressKey(player, 32, ' ');
    EXPECT_EQ(player.traced(), "press\nrelease\npress\nrelease");
}

}  // namespace
}  // namespace vexa::test
