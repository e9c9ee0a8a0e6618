// Loads of web and FTP URLs: the request a stream sends (method, body, header lines), the
// worker that fetches it, and the pieces it posts, moved between frames into the streams
// that wait for them so that they feed the same consumers as local files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/parsed_url.h"
#include "platform/network_transfers.h"

namespace vexa {

struct UrlStream;

// What a request sends besides its URL.
struct RequestBody {
    bool post = false;
    std::string data;
    // The content type of the body; further "Name: value" lines may follow it, each
    // after a CR LF.
    std::string contentType;
};

// A network stream's side of a UrlStream: its worker and what it posted that the stream
// has not used yet.
struct NetworkPieces {
    uint32_t id = 0;  // the worker; 0 for a local stream
    bool answered = false;
    bool ended = false;
    bool failed = false;
    int64_t total = -1;
    std::string finalUrl;
    std::deque<std::string> pieces;
    size_t offset = 0;    // bytes of the first piece used already
    size_t buffered = 0;  // bytes in the pieces not used yet
};

// read() of a network stream whose next bytes have not come yet.
constexpr int64_t kStreamWaiting = -2;
// Body bytes a worker fetches ahead of what its stream has used.
constexpr size_t kNetworkWindow = size_t{8} << 20;

// Web (with a host) and FTP URLs go to the network; the other kinds never do.
bool isNetworkUrl(const ParsedUrl& url);

// The header lines of a request, in order: Referer for web URLs, the player's version,
// no-transform for JPEG images, and with a POST body its content type (and the lines that
// follow it). A line break in a value ends the value; a line without a name is dropped.
std::vector<std::string> requestHeaders(const ParsedUrl& url, const RequestBody& body);

class NetworkLoads {
public:
    // Starts the stream's worker; false when it could not start.
    bool start(UrlStream& stream, const RequestBody& body, int64_t maxBytes);
    // Moves what the workers posted into their streams.
    void drain(std::deque<std::unique_ptr<UrlStream>>& streams);
    // Headless hosts: waits, oldest stream first, until each network stream has what a
    // feed of byteBudget bytes takes (0: its end), has ended or failed, or its timeouts
    // have passed.
    void await(std::deque<std::unique_ptr<UrlStream>>& streams, size_t byteBudget);
    // A stream that goes stops its worker.
    void release(UrlStream& stream);
    // The next bytes of a network stream, up to max, where they lie in its pieces (valid
    // until the next take or release of the stream): the count, 0 at its end, -1 when it
    // failed, kStreamWaiting while they have not come.
    int64_t take(UrlStream& stream, size_t max, const uint8_t*& bytes);
    // Stops every worker.
    void cancelAll() { transfers_.cancelAll(); }
    NetworkTransfers& transfers() { return transfers_; }

    // The host waits for pieces between ticks instead of taking what has come.
    bool waitForPieces = false;
    // Milliseconds to reach a server, and between two signs of life from it.
    int32_t timeoutMs = 30000;

private:
    NetworkTransfers transfers_;
};

// Before a network stream begins: true once the server has answered with the body (the
// stream's URL becomes the final one after redirects, its total the length given); a
// stream whose request failed is finished.
bool networkAnswered(UrlStream& stream);

}  // namespace vexa
