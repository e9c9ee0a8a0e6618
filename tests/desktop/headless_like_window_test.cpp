// The headless host draws the stage exactly as the window does: the same layout code,
// the same host commands. A movie that turns scaling off is shown unscaled by both.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/headless_host.h"
#include "desktop/projector_host.h"
#include "desktop_fakes.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"

namespace vexa {
namespace {

using test::FakePlatform;
using test::FakeWindow;
using test::MovieBuilder;

// A 100 x 50 movie on blue, covered by a red rectangle, that turns scaling off.
std::vector<uint8_t> unscaledMovie() {
    MovieBuilder movie(6);
    movie.frameSize(100, 50).frameRate(12 << 8).backgroundColor(0, 0, 255);
    test::defineShape(movie, 1, Rect{0, 2000, 0, 1000});
    test::place2(movie, {.depth = 1, .id = 1});
    test::doAction(movie, R"(getURL "TWCommand:allowscale", "false")");
    movie.showFrame();
    movie.showFrame();
    return movie.build();
}

uint32_t pixelAt(const uint8_t* bits, int32_t rowBytes, int32_t x, int32_t y) {
    const uint8_t* p = bits + y * rowBytes + x * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

TEST(HeadlessLikeWindow, AllowScaleOffShowsTheMovieUnscaledInBoth) {
    test::TempDir dir;
    std::string path = dir.file("movie.vxb");
    ASSERT_TRUE(test::writeFile(path, unscaledMovie()));

    // The window: the movie sizes it, then the user makes the stage 200 x 150.
    FakePlatform platform;
    ProjectorHost window(platform, dir.file("vexa"));
    ASSERT_TRUE(window.createWindowAndFindMovie(path));
    FakeWindow& fake = *platform.window;
    fake.setWindowRect(WindowRect{fake.window.x, fake.window.y, 200, 150 + FakeWindow::kMenuHeight});
    window.frameTick();
    window.paint(Rect{0, 200, 0, 150});
    ASSERT_NE(fake.buffer, nullptr);
    ASSERT_EQ(fake.buffer->width, 200);
    ASSERT_EQ(fake.buffer->height, 150);

    // Headless at the same size.
    HeadlessHost headless;
    std::vector<uint8_t> bytes = unscaledMovie();
    headless.rootMovie().pushBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(headless.openStage(200, 150, kPixelFormat32));
    headless.tick();
    headless.tick();
    headless.drawStage();
    const RenderTarget* pixels = headless.stagePixels();
    ASSERT_NE(pixels, nullptr);

    EXPECT_EQ(window.stageScale.scaleMode, kScaleNoScale);
    EXPECT_EQ(headless.stageScale.scaleMode, kScaleNoScale);
    // Unscaled and centred: the red 100 x 50 rectangle at 50..150, 50..100.
    int red = 0;
    for (int32_t y = 0; y < 150; ++y) {
        for (int32_t x = 0; x < 200; ++x) red += pixelAt(fake.buffer->bits, fake.buffer->rowBytes, x, y) == 0xC80000u;
    }
    EXPECT_EQ(red, 100 * 50);
    EXPECT_EQ(pixelAt(fake.buffer->bits, fake.buffer->rowBytes, 50, 50), 0xC80000u);
    EXPECT_EQ(pixelAt(fake.buffer->bits, fake.buffer->rowBytes, 49, 75), 0x0000FFu);
    for (int32_t y = 0; y < 150; ++y) {
        ASSERT_EQ(std::memcmp(fake.buffer->bits + y * fake.buffer->rowBytes, pixels->bits + y * pixels->rowBytes, 200 * 4), 0)
            << "row " << y;
    }
}

}  // namespace
}  // namespace vexa
