/*
 * Runs each request on its own thread through a libcurl multi handle and turns what libcurl
 * reports into events on a queue that every thread reaches only under lock_. start makes a Worker,
 * keeps it in workers_ and launches run, which sets up the easy handle and drives it with
 * curl_multi_perform and curl_multi_poll until it is done, cancelled or stalled, then posts
 * complete or failed. The write callback posts body pieces and adds them to outstanding; consumed
 * takes them off, and a full window pauses the transfer until the loop sees room. cancel and
 * cancelAll set the flag and wake the poll under the lock, so post drops whatever a cancelled
 * worker sends afterwards.
 */
#include "platform/network_transfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace vexa {

namespace {

using Clock = std::chrono::steady_clock;

// Redirects followed at most: a loop of them fails the request.
constexpr long kMaxRedirects = 10;
// The largest piece of a body posted at once.
constexpr long kPieceBytes = 256 * 1024;
// The longest a worker sleeps between looks at its transfer and its cancel flag.
constexpr int kPollMs = 200;

// call_once runs curl_global_init a single time for the process, even when several threads call
// start at the same moment.
std::once_flag curlStarted;

// Measured on the steady clock, so a change of the wall clock neither causes nor hides a stall.
int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool isHttp(const std::string& url) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

// One per request, owned through a unique_ptr in workers_, so its address stays fixed while its
// thread and libcurl's callbacks point at it. cancelled and finished are atomic because the worker
// thread reads or writes them without the lock.
struct NetworkTransfers::Worker {
    uint32_t id = 0;
    NetworkRequest request;
    std::thread thread;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    // Guarded by the set's lock.
    CURLM* multi = nullptr;
    size_t outstanding = 0;  // body bytes posted and not yet consumed
    // Set by the write callback when the window is full and cleared by the run loop; consumed
    // wakes the poll only while it is set.
    bool paused = false;
};

namespace {

// What the callbacks of one transfer share with its worker loop.
struct TransferState {
    NetworkTransfers* transfers = nullptr;
    NetworkTransfers::Worker* worker = nullptr;
    CURL* easy = nullptr;
    bool http = false;
    bool answered = false;    // the status and the acceptance are posted
    bool refused = false;     // a status other than 200, or a body over the limit
    // Body bytes posted so far; checked against maxBytes, and once above zero it switches the
    // stall limit from the first wait to stallTimeoutMs.
    int64_t received = 0;
    // Moved forward by every header line, every body piece, a resume and each loop turn spent
    // paused.
    Clock::time_point lastActivity;
};

}  // namespace

NetworkTransfers::NetworkTransfers() = default;

// Cancels and joins every worker, so no thread is left using lock_ or the queue once the set is
// gone.
NetworkTransfers::~NetworkTransfers() { cancelAll(); }

// Under the lock because post copies posted_ under the same lock on the worker threads.
void NetworkTransfers::setPosted(std::function<void()> posted) {
    std::lock_guard<std::mutex> guard(lock_);
    posted_ = std::move(posted);
}

// The new worker enters workers_ before its thread starts, so cancel and cancelAll can find it
// from the first moment.
uint32_t NetworkTransfers::start(NetworkRequest request) {
    // libcurl and its TLS libraries start on the first request, not with every player:
    // most runs load nothing from the network.
    std::call_once(curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Joins workers that ended since the last call; without it workers_ would keep every past
    // request.
    reapFinished();
    auto worker = std::make_unique<Worker>();
    worker->request = std::move(request);
    Worker* raw = worker.get();
    {
        std::lock_guard<std::mutex> guard(lock_);
        raw->id = nextId_++;
        // After the id 4294967295 the next one is 1, so 0 stays the mark of failure.
        if (nextId_ == 0) nextId_ = 1;
        workers_.push_back(std::move(worker));
    }
    // std::thread throws system_error when no thread can be made; the worker is taken out again so
    // no entry is left without a thread, and 0 is returned.
    try {
        // raw stays valid for the thread's life: the Worker is only dropped after its thread is
        // joined.
        raw->thread = std::thread([this, raw] { run(*raw); });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> guard(lock_);
        workers_.erase(std::find_if(workers_.begin(), workers_.end(),
                                    [raw](const std::unique_ptr<Worker>& w) { return w.get() == raw; }));
        return 0;
    }
    return raw->id;
}

// The flag stops the loop and makes post refuse further events; events already queued for id are
// dropped here, so drain never returns one after this. An unknown id changes nothing.
void NetworkTransfers::cancel(uint32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& worker : workers_) {
        if (worker->id != id) continue;
        worker->cancelled = true;
        // multi is set only while run holds a live multi handle, and both its setting and clearing
        // happen under this lock, so the wakeup never reaches a freed handle.
        if (worker->multi) curl_multi_wakeup(worker->multi);
    }
    events_.erase(std::remove_if(events_.begin(), events_.end(), [id](const NetworkEvent& e) { return e.id == id; }),
                  events_.end());
}

void NetworkTransfers::consumed(uint32_t id, size_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& worker : workers_) {
        if (worker->id != id) continue;
        // Clamped so a count larger than what is outstanding gives 0 instead of wrapping:
        // outstanding 100 and count 150 leave 0.
        worker->outstanding -= std::min(worker->outstanding, count);
        if (worker->paused && worker->multi) curl_multi_wakeup(worker->multi);
    }
}

std::vector<NetworkEvent> NetworkTransfers::drain() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<NetworkEvent> events;
    // Swapping hands over the whole queue, oldest first, and leaves it empty in one step.
    events.swap(events_);
    return events;
}

bool NetworkTransfers::waitForEvent(int32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    // A negative timeout is treated as 0; the predicate returns at once when events already wait
    // and covers spurious wakeups.
    return postedSignal_.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                  [this] { return !events_.empty(); });
}

void NetworkTransfers::cancelAll() {
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& worker : workers_) {
            worker->cancelled = true;
            if (worker->multi) curl_multi_wakeup(worker->multi);
        }
        // The workers leave workers_ under the lock but are joined outside it, because their
        // threads still take lock_ in post and at the end of run.
        workers.swap(workers_);
        events_.clear();
    }
    for (auto& worker : workers) {
        if (worker->thread.joinable()) worker->thread.join();
    }
}

void NetworkTransfers::reapFinished() {
    std::vector<std::unique_ptr<Worker>> done;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // stable_partition keeps running workers in their order and moves finished ones to the end
        // for joining outside the lock.
        auto end = std::stable_partition(workers_.begin(), workers_.end(),
                                         [](const std::unique_ptr<Worker>& w) { return !w->finished; });
        std::move(end, workers_.end(), std::back_inserter(done));
        workers_.erase(end, workers_.end());
    }
    for (auto& worker : done) {
        // finished is the last thing run sets, so this join only waits for the thread to return.
        if (worker->thread.joinable()) worker->thread.join();
    }
}

void NetworkTransfers::post(Worker& worker, NetworkEvent event) {
    std::function<void()> posted;
    {
        // Cancelling sets the flag under this lock: nothing of a cancelled worker gets in.
        std::lock_guard<std::mutex> guard(lock_);
        if (worker.cancelled) return;
        events_.push_back(std::move(event));
        // posted_ is copied under the lock and called after it is released, so the callback may
        // call drain or cancel without deadlocking.
        posted = posted_;
    }
    postedSignal_.notify_all();
    if (posted) posted();
}

namespace {

// Posts the answer's status, its acceptance, the final URL and the total length; false
// (and refused) when the answer is not the body.
bool postAnswer(TransferState& state, void (*postEvent)(TransferState&, NetworkEventKind, int64_t, std::string)) {
    // Set first so the write callback calls this only once per transfer.
    state.answered = true;
    long code = 0;
    curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &code);
    if (state.http) {
        postEvent(state, NetworkEventKind::status, code, {});
        // Any status but 200 is refused: a 404 posts status 404, then the caller gets false and
        // the write callback returns 0, which aborts the transfer. FTP has no status and goes
        // straight to acceptance.
        if (code != 200) {
            state.refused = true;
            return false;
        }
    }
    postEvent(state, NetworkEventKind::accepted, 0, {});
    char* url = nullptr;
    if (curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) {
        postEvent(state, NetworkEventKind::finalUrl, 0, url);
    }
    curl_off_t length = -1;
    // -1 stands for an unknown length, both when the query fails and when libcurl itself reports
    // none.
    if (curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    postEvent(state, NetworkEventKind::total, length < 0 ? -1 : static_cast<int64_t>(length), {});
    return true;
}

}  // namespace

// state lives on this thread's stack and reaches the callbacks through HEADERDATA and WRITEDATA;
// they run only inside curl_multi_perform and curl_easy_pause below, while it exists.
void NetworkTransfers::run(Worker& worker) {
    const NetworkRequest& request = worker.request;
    TransferState state;
    state.transfers = this;
    state.worker = &worker;
    state.http = isHttp(request.url);
    state.lastActivity = Clock::now();
    // Captures nothing, so it converts to the plain function pointer postAnswer takes; everything
    // comes through the TransferState.
    static auto postEvent = [](TransferState& s, NetworkEventKind kind, int64_t number, std::string text) {
        s.transfers->post(*s.worker, NetworkEvent{s.worker->id, kind, number, std::move(text)});
    };

    CURL* easy = curl_easy_init();
    CURLM* multi = easy ? curl_multi_init() : nullptr;
    // Without both handles the worker posts failed and ends without ever publishing multi.
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        postEvent(state, NetworkEventKind::failed, 0, {});
        worker.finished = true;
        return;
    }
    state.easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals, which a multi-threaded program cannot share safely.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Larger pieces: fewer posts to the caller's queue.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kPieceBytes);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS | CURLPROTO_FTP);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    // Redirects are followed a bounded number of times; 301, 302 and 303 turn a POST into
    // a GET, 307 and 308 repeat it.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // At least 1 ms, since 0 would hand the choice back to libcurl's own default.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(request.connectTimeoutMs, 1)));
    // The loopback address never goes through a proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // A new connection here, and the no-cache headers below, keep a reload from reusing earlier
    // answers.
    if (request.reload) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    // FTP only reads: a body goes to web servers alone.
    if (request.post && state.http) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl reads the body from this buffer without copying it; request.body lives in the
        // Worker until the thread has ended.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers) {
        // A line with a CR or LF is skipped, so one entry cannot become several header lines.
        if (line.find_first_of("\r\n") != std::string::npos) continue;
        // When an append fails, the list built so far is kept.
        if (curl_slist* next = curl_slist_append(headers, line.c_str())) headers = next;
    }
    if (request.reload) {
        if (curl_slist* next = curl_slist_append(headers, "Cache-Control: no-cache")) headers = next;
        if (curl_slist* next = curl_slist_append(headers, "Pragma: no-cache")) headers = next;
    }
    // A POST body goes at once, without waiting for the server's go-ahead.
    if (request.post && state.http) {
        // An empty Expect header removes the 100-continue header libcurl would otherwise add to a
        // POST.
        if (curl_slist* next = curl_slist_append(headers, "Expect:")) headers = next;
    }
    // The list stays in use for the whole transfer and is freed only after the easy handle.
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    // Header lines count as signs of life but post nothing; returning 0 on cancel makes libcurl
    // abort with a write error.
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, +[](char*, size_t size, size_t count, void* data) -> size_t {
        auto& s = *static_cast<TransferState*>(data);
        s.lastActivity = Clock::now();
        return s.worker->cancelled ? 0 : size * count;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* bytes, size_t size, size_t count, void* data) -> size_t {
        auto& s = *static_cast<TransferState*>(data);
        const size_t length = size * count;
        if (s.worker->cancelled) return 0;
        s.lastActivity = Clock::now();
        // The first body piece posts the answer; a refused answer aborts before any data is
        // posted.
        if (!s.answered && !postAnswer(s, postEvent)) return 0;
        // The limit is checked before posting: maxBytes 1000, received 900 and a piece of 200 give
        // 1100, so the piece is refused and the transfer aborts.
        if (s.received + static_cast<int64_t>(length) > s.worker->request.maxBytes) {
            s.refused = true;
            return 0;
        }
        {
            std::lock_guard<std::mutex> guard(s.transfers->lock_);
            // A caller that has not used what came before holds the transfer back.
            if (s.worker->outstanding >= s.worker->request.window) {
                s.worker->paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            s.worker->outstanding += length;
        }
        s.received += static_cast<int64_t>(length);
        // An empty call posts nothing.
        if (length > 0) postEvent(s, NetworkEventKind::data, 0, std::string(bytes, length));
        return length;
    });

    {
        std::lock_guard<std::mutex> guard(lock_);
        // Published under the lock so cancel and consumed can wake the poll from then on.
        worker.multi = multi;
    }
    curl_multi_add_handle(multi, easy);
    bool done = false;
    bool ok = false;
    // Before the first body piece a silence of connect plus stall time is allowed: 30000 + 30000
    // gives 60000 ms. Summed as int64_t so two large int32_t values cannot overflow.
    const int64_t firstWaitMs = static_cast<int64_t>(request.connectTimeoutMs) + request.stallTimeoutMs;
    while (!worker.cancelled) {
        bool resume = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Resumes only once the caller has brought outstanding below window; the timer
            // restarts so the paused time never counts as a stall.
            if (worker.paused && worker.outstanding < request.window) {
                worker.paused = false;
                resume = true;
            }
        }
        if (resume) {
            state.lastActivity = Clock::now();
            // Outside the lock, because unpausing may call the write callback at once, and that
            // takes lock_.
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
        int running = 0;
        // An error of the multi handle ends the loop with ok false, so failed is posted.
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            done = true;
            // An abort from a callback ends as a libcurl error, so ok is false then too.
            ok = message->data.result == CURLE_OK;
        }
        if (done) break;
        bool paused = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            paused = worker.paused;
        }
        // A server that stops sending fails the request; a transfer held back waits.
        const int64_t limit = state.answered || state.received > 0 ? request.stallTimeoutMs : firstWaitMs;
        // A paused transfer keeps its timer fresh and never stalls out.
        if (paused) state.lastActivity = Clock::now();
        else if (millisecondsSince(state.lastActivity) > limit) break;
        // Sleeps at most kPollMs; a wakeup from cancel or consumed ends it sooner.
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // A cancelled worker posts nothing, matching post, which would drop it anyway.
    if (!worker.cancelled) {
        // A body that never reached the write callback gets its answer here: HTTP 200 with an
        // empty body posts status, accepted, finalUrl, total 0, then complete; 204 posts status
        // 204, then failed.
        if (ok && !state.refused && (state.answered || postAnswer(state, postEvent))) {
            postEvent(state, NetworkEventKind::complete, 0, {});
        } else {
            postEvent(state, NetworkEventKind::failed, 0, {});
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Cleared under the lock before the handle is freed, so no later cancel wakes it.
        worker.multi = nullptr;
    }
    // The easy handle leaves the multi handle before either is cleaned up, and the header list
    // goes last.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    // Last, so reapFinished only finds workers whose thread is about to return.
    worker.finished = true;
}

}  // namespace vexa
