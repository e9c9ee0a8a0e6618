// A text field made by a script draws its background and border where the script put it,
// and again when a script moves or resizes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/stage_fixture.h"
#include "support/action_blocks.h"

namespace vexa::test {
namespace {

constexpr uint32_t kGray = stagePixel(128, 128, 128);
constexpr uint32_t kGreen = stagePixel(0, 255, 0);
constexpr uint32_t kBlue = stagePixel(0, 0, 255);

struct Box {
    int32_t x0, y0, x1, y1;
    uint32_t color;
};

std::vector<uint32_t> image(const std::vector<Box>& boxes) {
    std::vector<uint32_t> pixels(40 * 20, kGray);
    for (const Box& b : boxes) {
        for (int32_t y = b.y0; y < b.y1; ++y) {
            for (int32_t x = b.x0; x < b.x1; ++x) pixels[static_cast<size_t>(y * 40 + x)] = b.color;
        }
    }
    return pixels;
}

// Frame 1 makes an empty field at (5, 4), 30 x 10 pixels, with a blue border on green;
// frame 2 runs the second script.
std::vector<uint8_t> fieldMovie(const std::string& secondFrame) {
    MovieBuilder movie(6);
    movie.frameSize(40, 20).backgroundColor(128, 128, 128);
    doAction(movie, run(call("_root", "createTextField", {str("f"), num(1), num(5), num(4), num(30), num(10)})) +
                        let("f.border", "push true\n") + let("f.background", "push true\n") +
                        let("f.borderColor", num(0x0000FF)) + let("f.backgroundColor", num(0x00FF00)));
    movie.showFrame();
    doAction(movie, secondFrame + "stop\n");
    movie.showFrame();
    return movie.build();
}

TEST(ScriptFieldDrawing, BorderAndBackgroundWhereTheScriptPutThem) {
    Stage stage(fieldMovie(let("f._x", num(2)) + let("f._width", num(20)) + let("f._height", num(6))));
    stage.tick();
    stage.draw();
    stage.saveIfAsked("script-field");
    EXPECT_EQ(stage.pixels(), image({{5, 4, 35, 14, kBlue}, {6, 5, 34, 13, kGreen}}));
    // Moved and made smaller: the old place is drawn over.
    stage.tick();
    stage.draw();
    EXPECT_EQ(stage.pixels(), image({{2, 4, 22, 10, kBlue}, {3, 5, 21, 9, kGreen}}));
}

}  // namespace
}  // namespace vexa::test
