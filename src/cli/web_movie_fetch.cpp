/*
 * Fetches a whole web movie synchronously. fetchWebMovie starts one request that uses the given
 * timeout both for connecting and for stalls. It then waits for network events and appends each
 * data event's bytes to the caller's buffer until the transfer completes or fails.
 */
#include "cli/web_movie_fetch.h"

#include <cstdint>

#include "base/case_compare.h"
#include "platform/network_transfers.h"

namespace vexa {

bool isWebLocation(const std::string& location) {
    return asciiStartsWithNoCase(location, "http://") || asciiStartsWithNoCase(location, "https://");
}

bool fetchWebMovie(const std::string& url, int32_t timeoutMs, std::vector<uint8_t>& bytes, std::string& problem) {
    NetworkTransfers transfers;
    NetworkRequest request;
    request.url = url;
    // INT32_MAX is the largest size the request's int32 limit can hold.
    request.maxBytes = INT32_MAX;
    request.connectTimeoutMs = timeoutMs;
    request.stallTimeoutMs = timeoutMs;
    const uint32_t id = transfers.start(request);
    if (id == 0) {
        problem = "no request could start";
        return false;
    }
    for (;;) {
        // The worker ends by itself after its timeouts; each wait is bounded by them too.
        if (!transfers.waitForEvent(2 * timeoutMs + 1000)) {
            problem = "the server did not answer";
            return false;
        }
        // Events other than data, complete and failed are skipped, and the outer loop waits again.
        for (NetworkEvent& event : transfers.drain()) {
            if (event.kind == NetworkEventKind::data) {
                // Bytes are appended, so anything bytes held before the call stays at its front.
                bytes.insert(bytes.end(), event.text.begin(), event.text.end());
                transfers.consumed(id, event.text.size());
            } else if (event.kind == NetworkEventKind::complete) {
                return true;
            } else if (event.kind == NetworkEventKind::failed) {
                problem = "the server did not send the movie";
                return false;
            }
        }
    }
}

}  // namespace vexa
