// The frame timer: a thread that posts one tick to the main loop per interval, and never
// a second one while the first has not run.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vexa {

class FrameTimer {
public:
    using Post = void (*)(void* data);

    FrameTimer() = default;
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // Starts posting every intervalMs (at least 1). Restarts a running timer. False when
    // no thread could be started (the caller then uses a plain loop timer).
    bool start(int32_t intervalMs, Post post, void* data);
    // Waits for the thread to end; no post happens after it returns.
    void stop();
    // The posted tick has run; the next one may be posted.
    void tickDone() { tickPending_.store(false); }
    bool tickPending() const { return tickPending_.load(); }
    bool running() const { return running_; }
    int32_t interval() const { return intervalMs_; }

private:
    static void* threadMain(void* self);
    void run();

    pthread_t thread_{};
    bool running_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> tickPending_{false};
    int32_t intervalMs_ = 0;
    Post post_ = nullptr;
    void* data_ = nullptr;
};

}  // namespace vexa
