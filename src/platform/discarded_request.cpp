/*
 * Sends one GET with libcurl's easy interface, drops every byte of the reply and reports whether
 * the transfer ended with CURLE_OK.
 */
#include "platform/discarded_request.h"

#include <curl/curl.h>

namespace vexa {

namespace {

// Reports every byte as taken; returning less would make curl abort the transfer.
size_t dropReply(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool sendDiscardedRequest(const std::string& url, std::string_view agent, long timeoutMs) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    // Copied into a string so curl gets a NUL-terminated agent name.
    const std::string agentText(agent);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agentText.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeout, so the request does not disturb the rest of a
    // threaded process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropReply);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

}  // namespace vexa
