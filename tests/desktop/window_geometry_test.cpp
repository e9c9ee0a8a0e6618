/*
 * Tests the pure window helpers: sizing the outer window for a wanted client, and the full-screen
 * state machine. That state machine saves the window and menu on entry, lets a new movie size
 * reshape the saved window, and hands both back once on exit. It also tests the automatic-quality
 * counter, which counts fast and slow ticks against the frame interval and returns a new quality
 * or −1.
 */
#include "desktop/window_geometry.h"

#include <gtest/gtest.h>

#include "desktop/auto_quality.h"

namespace vexa {
namespace {

TEST(WindowGeometry, OuterSizeKeepsTheFrameAndMenuAroundTheClient) {
    WindowRect window{100, 50, 560, 445}, client{5, 40, 550, 400};
    // The frame and menu add 10 to the width and 45 to the height of the client, so a 320 × 240
    // client gives 330 × 285 at the same position.
    EXPECT_EQ(windowForClientSize(window, client, 320, 240), (WindowRect{100, 50, 330, 285}));
    EXPECT_EQ(windowForClientSize(window, client, 550, 400), window);
}

TEST(WindowGeometry, FullScreenTwiceReturnsToTheSameRectangleAndMenu) {
    FullScreenState state;
    WindowRect window{10, 20, 550, 425}, client{0, 25, 550, 400};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(enterFullScreen(state, window, client, true));
        // Entering again while already in full screen returns false and keeps the first saved
        // rectangle.
        EXPECT_FALSE(enterFullScreen(state, WindowRect{0, 0, 1280, 1024}, WindowRect{0, 0, 1280, 1024}, false));
        std::optional<FullScreenExit> exit = leaveFullScreen(state);
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->window, window);
        EXPECT_TRUE(exit->showMenu);
        // A second leave returns nothing, since the saved state was handed back once.
        EXPECT_FALSE(leaveFullScreen(state));
    }
    // A menu hidden before stays hidden.
    ASSERT_TRUE(enterFullScreen(state, window, client, false));
    EXPECT_FALSE(leaveFullScreen(state)->showMenu);
}

TEST(WindowGeometry, AMovieSizeArrivingInFullScreenResizesTheSavedWindow) {
    FullScreenState state;
    ASSERT_TRUE(enterFullScreen(state, WindowRect{10, 20, 550, 425}, WindowRect{0, 25, 550, 400}, true));
    resizeSavedWindow(state, 320, 240);
    // Only the last size counts. The saved frame adds 25 to the height, so 300 × 200 gives 300 ×
    // 225.
    resizeSavedWindow(state, 300, 200);
    EXPECT_EQ(leaveFullScreen(state)->window, (WindowRect{10, 20, 300, 225}));
}

TEST(AutoQuality, FastFramesRaiseAndSlowFramesLowerTheQuality) {
    // Ticks of 1 ms at 83 ms per frame are fast: after 11 ticks low quality goes high.
    AutoQuality fast;
    int32_t switchedAt = -1;
    for (int tick = 0; tick < 20 && switchedAt < 0; ++tick) {
        // Arguments are the current quality, tick time in ms, frames advanced and frame interval.
        // Each 1 ms tick is fast, and the twelfth call (index 11) returns high quality (2) and
        // resets the count since the switch.
        if (sampleAutoQuality(fast, 0, 1, 1, 83) == 2) switchedAt = tick;
    }
    EXPECT_EQ(switchedAt, 11);
    EXPECT_EQ(fast.ticksSinceSwitch, 0);

    AutoQuality slow;
    int32_t lowered = -1;
    for (int tick = 0; tick < 20 && lowered < 0; ++tick) {
        if (sampleAutoQuality(slow, 2, 100, 1, 83) == 0) lowered = tick;
    }
    EXPECT_EQ(lowered, 11);

    // Catching up two frames counts as slow; frames in between count as neither.
    AutoQuality mixed;
    // 40 ms is neither fast nor slow against 83, so nothing is counted and no switch is made.
    for (int tick = 0; tick < 30; ++tick) EXPECT_EQ(sampleAutoQuality(mixed, 2, 40, 1, 83), -1);
    EXPECT_EQ(mixed.fastFrames + mixed.slowFrames, 0);
    AutoQuality catchUp;
    int32_t result = -1;
    // Advancing two frames in one tick counts as slow even though the tick took 1 ms, so high
    // quality drops to 0 by the twelfth tick.
    for (int tick = 0; tick < 12; ++tick) result = sampleAutoQuality(catchUp, 2, 1, 2, 83);
    EXPECT_EQ(result, 0);
    // High quality stays high with fast frames; low stays low with slow ones.
    AutoQuality steadyHigh, steadyLow;
    for (int tick = 0; tick < 30; ++tick) EXPECT_EQ(sampleAutoQuality(steadyHigh, 2, 1, 1, 83), -1);
    for (int tick = 0; tick < 30; ++tick) EXPECT_EQ(sampleAutoQuality(steadyLow, 0, 200, 1, 83), -1);
}

}  // namespace
}  // namespace vexa
