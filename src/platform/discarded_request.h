// A request whose reply nobody reads: a GET over HTTP/1.0 sent on the calling thread, the
// reply read in small pieces and dropped. Used for the request a movie asks for when the
// player closes.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

// The longest the request may take, connecting included: closing never hangs on a dead
// server.
constexpr long kDiscardedRequestTimeoutMs = 5000;

// Sends GET url (http or https only, no redirects followed, no cache) with the agent
// name, reads the reply to its end or the timeout and drops it. False when the request
// could not be made or failed.
bool sendDiscardedRequest(const std::string& url, std::string_view agent,
                          long timeoutMs = kDiscardedRequestTimeoutMs);

}  // namespace vexa
