/*
 * Tests the frame timer's back-pressure: after posting one tick through the callback it posts no
 * other until tickDone reports that tick handled, and stopping or restarting leaves it in a known
 * state.
 */
#include "platform/frame_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vexa {
namespace {

// Waits (bounded) until the counter reaches count.
bool waitForCount(const std::atomic<int>& counter, int count) {
    // Polls each millisecond for at most about two seconds, so a stuck timer fails the test
    // instead of hanging it.
    for (int i = 0; i < 2000 && counter.load() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return counter.load() >= count;
}

void countPost(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }

TEST(FrameTimer, NeverPostsASecondTickWhileOneIsPending) {
    std::atomic<int> posts{0};
    FrameTimer timer;
    ASSERT_TRUE(timer.start(1, &countPost, &posts));
    ASSERT_TRUE(waitForCount(posts, 1));
    // Many intervals pass, but the first tick has not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(posts.load(), 1);
    EXPECT_TRUE(timer.tickPending());

    timer.tickDone();
    ASSERT_TRUE(waitForCount(posts, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(posts.load(), 2);

    timer.stop();
    EXPECT_FALSE(timer.running());
    // After stop, tickDone no longer leads to another post.
    timer.tickDone();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(posts.load(), 2);
}

TEST(FrameTimer, RestartKeepsOneThreadAndTheNewInterval) {
    std::atomic<int> posts{0};
    FrameTimer timer;
    ASSERT_TRUE(timer.start(1000, &countPost, &posts));
    EXPECT_EQ(timer.interval(), 1000);
    ASSERT_TRUE(timer.start(0, &countPost, &posts));
    // A requested interval of 0 is stored as 1, and the restart replaces the 1000 ms interval so
    // the first tick arrives within the wait.
    EXPECT_EQ(timer.interval(), 1);
    ASSERT_TRUE(waitForCount(posts, 1));
    timer.stop();
    // A second stop on a stopped timer is accepted.
    timer.stop();
}

}  // namespace
}  // namespace vexa
