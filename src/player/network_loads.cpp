/*
 * Turns web and FTP URLs into worker requests and moves what the workers post into the streams
 * waiting for them. start builds the request through requestHeaders and keeps the worker's id in
 * the stream's NetworkPieces. drain matches each posted event to its stream by that id and updates
 * the stream's flags and piece queue. take hands out bytes from the front piece and reports them
 * as consumed, which lets the worker fetch further ahead. release cancels a worker that has not
 * ended or failed and clears the queue; await repeats drain for hosts that block between ticks.
 */
#include "player/network_loads.h"

#include <algorithm>
#include <chrono>

#include "base/case_compare.h"
#include "player/url_stream.h"

namespace vexa {

namespace {

constexpr std::string_view kPlayerVersion = "7,0,63,0";

// Cuts at the first CR or LF; text without either comes back whole.
std::string_view firstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && asciiEqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

UrlStream* streamWithId(std::deque<std::unique_ptr<UrlStream>>& streams, uint32_t id) {
    for (auto& stream : streams) {
        if (stream && stream->network.id == id) return stream.get();
    }
    return nullptr;
}

// A feed of byteBudget bytes (0: everything) can run without waiting.
bool hasWhatFeedTakes(const UrlStream& stream, size_t byteBudget) {
    const NetworkPieces& network = stream.network;
    if (stream.finished || network.ended || network.failed) return true;
    if (!network.answered) return false;
    // A worker holds back once its window is full: what is there is all that comes.
    if (network.buffered >= kNetworkWindow) return true;
    // With a budget of 0, only an end, a failure or a full window satisfies the wait; with 4096,
    // for example, 5000 buffered bytes do.
    return byteBudget > 0 && network.buffered >= byteBudget;
}

}  // namespace

bool isNetworkUrl(const ParsedUrl& url) {
    if (!url.valid) return false;
    return (url.kind == UrlKind::web && !url.host.empty()) || (url.kind == UrlKind::ftp && !url.host.empty());
}

std::vector<std::string> requestHeaders(const ParsedUrl& url, const RequestBody& body) {
    std::vector<std::string> lines;
    // Only the first line of the URL text goes in, so a URL carrying CR LF cannot add header
    // lines.
    if (url.kind == UrlKind::web) lines.push_back("Referer: " + std::string(firstLine(url.text)));
    lines.push_back("x-vexa-version: " + std::string(kPlayerVersion));
    std::string_view path = url.text;
    // The query and fragment are cut before the suffix test: "a.jpg?x=1" becomes "a.jpg" and
    // matches.
    path = path.substr(0, path.find_first_of("?#"));
    if (endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg")) lines.push_back("Cache-Control: no-transform");
    if (!body.post) return lines;
    // The content type text holds the type, then one "Name: value" line after each CR LF.
    std::string_view text = body.contentType;
    const size_t end = text.find_first_of("\r\n");
    const std::string_view type = text.substr(0, end);
    lines.push_back("Content-Type: " +
                    std::string(type.empty() ? std::string_view("application/x-www-form-urlencoded") : type));
    // A content type without a line break adds no further lines. For "text/plain\r\nX-A: 1", the
    // first pass stops after the CR and sees an empty line, which has no colon and is dropped. The
    // next pass stops after the LF and keeps "X-A: 1".
    while (end != std::string_view::npos && !text.empty()) {
        const size_t next = text.find_first_of("\r\n");
        if (next == std::string_view::npos) break;
        text.remove_prefix(next + 1);
        const std::string_view line = firstLine(text);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0) lines.emplace_back(line);
    }
    return lines;
}

bool NetworkLoads::start(UrlStream& stream, const RequestBody& body, int64_t maxBytes) {
    NetworkRequest request;
    request.url = stream.url.text;
    request.post = body.post;
    request.body = body.data;
    request.headers = requestHeaders(stream.url, body);
    request.maxBytes = maxBytes;
    request.connectTimeoutMs = timeoutMs;
    request.stallTimeoutMs = timeoutMs;
    request.window = kNetworkWindow;
    // The stream keeps id 0 when the worker could not start, so it is treated like a local stream.
    stream.network.id = transfers_.start(std::move(request));
    return stream.network.id != 0;
}

void NetworkLoads::drain(std::deque<std::unique_ptr<UrlStream>>& streams) {
    for (NetworkEvent& event : transfers_.drain()) {
        UrlStream* stream = streamWithId(streams, event.id);
        if (!stream) continue;
        NetworkPieces& network = stream->network;
        switch (event.kind) {
        // Status events change nothing in the stream.
        case NetworkEventKind::status:
            break;
        case NetworkEventKind::accepted:
            network.answered = true;
            break;
        case NetworkEventKind::finalUrl:
            network.finalUrl = std::move(event.text);
            break;
        case NetworkEventKind::total:
            network.total = event.number;
            break;
        case NetworkEventKind::data:
            // buffered counts the bytes not yet taken; hasWhatFeedTakes compares it with the
            // window and the budget.
            network.buffered += event.text.size();
            network.pieces.push_back(std::move(event.text));
            break;
        case NetworkEventKind::complete:
            network.ended = true;
            break;
        case NetworkEventKind::failed:
            network.failed = true;
            break;
        }
    }
}

void NetworkLoads::await(std::deque<std::unique_ptr<UrlStream>>& streams, size_t byteBudget) {
    drain(streams);
    using Clock = std::chrono::steady_clock;
    for (size_t i = 0; i < streams.size(); ++i) {
        const uint32_t id = streams[i]->network.id;
        if (id == 0) continue;
        // The worker gives up by itself well within this: the wait ends even if it could
        // not.
        const auto deadline = Clock::now() + std::chrono::milliseconds(2 * int64_t{timeoutMs} + 1000);
        while (!hasWhatFeedTakes(*streams[i], byteBudget)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // A passed deadline ends the whole wait, so streams later in the deque are not waited
            // for.
            if (left <= 0) return;
            transfers_.waitForEvent(static_cast<int32_t>(std::min<int64_t>(left, 1000)));
            drain(streams);
        }
    }
}

void NetworkLoads::release(UrlStream& stream) {
    if (stream.network.id != 0 && !stream.network.ended && !stream.network.failed) transfers_.cancel(stream.network.id);
    stream.network.id = 0;
    stream.network.pieces.clear();
    stream.network.buffered = 0;
}

int64_t NetworkLoads::take(UrlStream& stream, size_t max, const uint8_t*& bytes) {
    NetworkPieces& network = stream.network;
    // A piece used up by the last take goes now: its bytes were valid until this call.
    if (!network.pieces.empty() && network.offset == network.pieces.front().size()) {
        network.pieces.pop_front();
        network.offset = 0;
    }
    if (network.pieces.empty()) {
        // An ended stream answers 0 before failed is checked.
        if (network.ended) return 0;
        return network.failed ? -1 : kStreamWaiting;
    }
    const std::string& piece = network.pieces.front();
    const size_t count = std::min(max, piece.size() - network.offset);
    bytes = reinterpret_cast<const uint8_t*>(piece.data()) + network.offset;
    network.offset += count;
    network.buffered -= count;
    // Reporting the bytes consumed lets the worker refill its window.
    transfers_.consumed(network.id, count);
    return static_cast<int64_t>(count);
}

bool networkAnswered(UrlStream& stream) {
    NetworkPieces& network = stream.network;
    // A failure before any answer finishes the stream here. A failure after the answer leaves the
    // stream to take, which returns -1 once its pieces are used up.
    if (network.failed && !network.answered) {
        stream.finished = true;
        return false;
    }
    if (!network.answered) return false;
    if (!network.finalUrl.empty()) stream.url = parseUrl(network.finalUrl);
    stream.bytesTotal = network.total;
    return true;
}

}  // namespace vexa
