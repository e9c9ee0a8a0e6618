// The movie of a headless run named by a web URL: fetched whole before the run starts, so
// that the run goes as it would from a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// True for http:// and https:// locations.
bool isWebLocation(const std::string& location);

// Fetches url into bytes; false (with a reason in problem) when the server cannot be
// reached, does not answer with the body within timeoutMs of silence, or the body is
// longer than a movie can be.
bool fetchWebMovie(const std::string& url, int32_t timeoutMs, std::vector<uint8_t>& bytes, std::string& problem);

}  // namespace vexa
