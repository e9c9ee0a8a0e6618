// Key messages for a player through the engine's key entry points, and the movie pieces
// the keyboard tests build: red squares in clips, placed by name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"
#include "player/key_input.h"
#include "player/player.h"
#include "player/player_fixture.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/timeline_tags.h"

namespace vexa::test {

struct Modifiers {
    bool shift = false;
    bool control = false;
};

inline KeyMessage keyMessage(int32_t virtualKey, Modifiers modifiers = {}) {
    KeyMessage message;
    message.virtualKey = virtualKey;
    message.shift = modifiers.shift;
    message.control = modifiers.control;
    return message;
}

// A key pressed and let go, with the character it types (0 for none) in between.
inline void pressKey(Player& player, int32_t virtualKey, uint32_t character = 0, Modifiers modifiers = {}) {
    keyDown(player, keyMessage(virtualKey, modifiers));
    if (character) characterInput(player, character);
    keyUp(player, keyMessage(virtualKey, modifiers));
}

constexpr uint16_t kSquareShape = 1;
constexpr uint16_t kSquareClip = 2;
constexpr int32_t kSquareTwips = 400;  // 20 pixels

// A movie of version 6, 200 by 200 pixels, defining a clip that holds a red square of
// 20 pixels at its origin.
inline MovieBuilder squareMovie() {
    MovieBuilder movie(6);
    movie.frameSize(200, 200);
    defineShape(movie, kSquareShape, Rect{0, kSquareTwips, 0, kSquareTwips});
    TagList square;
    place2(square, {.depth = 1, .id = kSquareShape});
    square.showFrame();
    movie.sprite(kSquareClip, square);
    return movie;
}

// The square clip placed by name at a point in pixels.
inline void placeSquare(TagList& tags, int depth, const std::string& name, int32_t x, int32_t y,
                        std::optional<std::vector<uint8_t>> clipActions = std::nullopt) {
    place2(tags, {.depth = depth,
                  .id = kSquareClip,
                  .matrix = translate(x * 20, y * 20),
                  .name = name,
                  .clipActions = std::move(clipActions)});
}

// Assembler text that traces the values the pieces push, joined by spaces.
inline std::string traceJoined(std::initializer_list<std::string> pieces) {
    std::string text;
    bool first = true;
    for (const std::string& piece : pieces) {
        text += first ? piece : "push \" \"\nadd2\n" + piece + "add2\n";
        first = false;
    }
    return text + "trace\n";
}

// Assembler text of a function (no arguments but the named ones) stored as a member.
inline std::string method(const std::string& objectText, const std::string& name, const std::string& parameters,
                          const std::string& body) {
    return objectText + "push \"" + name + "\"\ndefineFunction \"\" (" + parameters + ") {\n" + body + "}\nsetMember\n";
}

}  // namespace vexa::test
