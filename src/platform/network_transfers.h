// HTTP, HTTPS and FTP requests through libcurl, one worker thread each. A worker never
// touches the caller's objects: it posts what happens (the status, acceptance, the final
// URL, the total length, pieces of the body, the end or a failure) to a locked queue that
// the caller's thread drains, in the order they were posted. Destroying the set cancels
// every worker and waits for it, so no thread outlives it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vexa {

// The agent every request of the player names.
inline constexpr char kUserAgent[] = "Korrin Vexa";

struct NetworkRequest {
    std::string url;
    bool post = false;
    std::string body;                  // the POST body
    std::vector<std::string> headers;  // whole "Name: value" lines, no line breaks
    bool reload = false;               // never take the answer from a cache
    bool noCacheWrite = false;         // no cache keeps the answer (nothing does here)
    int64_t maxBytes = INT64_MAX;      // a longer body fails the request
    int32_t connectTimeoutMs = 30000;  // to reach the server
    int32_t stallTimeoutMs = 30000;    // between two signs of life once connected
    size_t window = size_t{8} << 20;   // body bytes posted but not yet consumed, at most
};

enum class NetworkEventKind : uint8_t {
    status,    // number: the HTTP status of the final answer
    accepted,  // the answer is the body (HTTP 200, or an FTP file)
    finalUrl,  // text: the URL after redirects
    total,     // number: the body's length, -1 when the server did not say
    data,      // text: the next piece of the body
    complete,  // the body is all there
    failed,    // nothing more comes
};

struct NetworkEvent {
    uint32_t id = 0;
    NetworkEventKind kind = NetworkEventKind::failed;
    int64_t number = 0;
    std::string text;
};

class NetworkTransfers {
public:
    NetworkTransfers();
    ~NetworkTransfers();
    NetworkTransfers(const NetworkTransfers&) = delete;
    NetworkTransfers& operator=(const NetworkTransfers&) = delete;

    // Starts a worker for the request; its id (never 0), or 0 when none could start.
    uint32_t start(NetworkRequest request);
    // Stops the worker of id; no event of it is drained afterwards.
    void cancel(uint32_t id);
    // The caller has used count more body bytes of id: the worker may fetch as many.
    void consumed(uint32_t id, size_t count);
    // The events posted so far, oldest first.
    std::vector<NetworkEvent> drain();
    // Waits up to timeoutMs for an event to be posted; true when one is waiting.
    bool waitForEvent(int32_t timeoutMs);
    // Runs on a worker's thread after each post (a window host wakes its loop with it).
    void setPosted(std::function<void()> posted);
    // Cancels every worker and waits for them to end.
    void cancelAll();

    struct Worker;

private:
    void post(Worker& worker, NetworkEvent event);
    void run(Worker& worker);
    void reapFinished();

    std::mutex lock_;
    std::condition_variable postedSignal_;
    std::vector<NetworkEvent> events_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::function<void()> posted_;
    uint32_t nextId_ = 1;
};

}  // namespace vexa
