/*
 * Runs a pthread that sleeps on a condition variable until each due time and posts a tick through
 * the callback. tickPending_ is the handshake with the loop: the thread sets it when posting and
 * the loop clears it with tickDone, so ticks never pile up.
 */
#include "platform/frame_timer.h"

#include <chrono>

namespace vexa {

FrameTimer::~FrameTimer() { stop(); }

bool FrameTimer::start(int32_t intervalMs, Post post, void* data) {
    // Stopping first keeps a restart from leaving two threads posting.
    stop();
    // Clamped so a zero or negative interval never makes the thread spin.
    intervalMs_ = intervalMs < 1 ? 1 : intervalMs;
    post_ = post;
    data_ = data;
    stopping_ = false;
    // Cleared so the first tick of a restarted timer is not taken for a pending one.
    tickPending_.store(false);
    if (pthread_create(&thread_, nullptr, &FrameTimer::threadMain, this) != 0) return false;
    running_ = true;
    return true;
}

void FrameTimer::stop() {
    if (!running_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so the thread cannot miss it between testing the predicate and
        // waiting.
        stopping_ = true;
    }
    wake_.notify_all();
    pthread_join(thread_, nullptr);
    running_ = false;
}

void* FrameTimer::threadMain(void* self) {
    static_cast<FrameTimer*>(self)->run();
    return nullptr;
}

void FrameTimer::run() {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(intervalMs_);
    auto due = Clock::now() + interval;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // True only when stopping_ was set; a plain timeout returns false and goes on to post.
        if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
        // At most one tick waits in the loop; a late tick is never doubled.
        if (!tickPending_.exchange(true)) post_(data_);
        due += interval;
        auto now = Clock::now();
        // After a stall the schedule restarts from now with no catch-up ticks: with 40 ms
        // intervals and a wake at 170 ms instead of 40, due becomes 80, which has passed, so the
        // next tick is at 210.
        if (due <= now) due = now + interval;
    }
}

}  // namespace vexa
