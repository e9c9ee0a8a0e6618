// The LoadVars natives: class 253 holds its constructor (13), class 301 its load, send,
// sendAndLoad and decode (0..3).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

struct NativeCall;

constexpr int32_t kDocumentClass = 253;
constexpr int32_t kLoadVarsClass = 301;

// The constructor makes nothing of its own: the members come from the prototype.
void documentClass(NativeCall& call);
// Method 0 load (url), 1 send (url, window, method), 2 sendAndLoad (url, target,
// method), 3 decode (text).
void loadVarsClass(NativeCall& call);

// The URL a GET request of the variables asks for: the query joined to url by "?", or by
// "&" when url already has a query.
std::string getRequestUrl(std::string_view url, std::string_view query);

}  // namespace vexa
