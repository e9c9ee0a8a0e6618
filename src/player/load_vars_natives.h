// The LoadVars natives: class 253 holds its constructor (13), class 301 its load, send,
// sendAndLoad and decode (0..3).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The content type text a POST of the variables sends: contentType, then a CR LF and
// "name: value" for each custom header pair whose name and value are not empty and whose
// name is none the server or the connection owns. A later pair of a name replaces an
// earlier one; "Content-type" replaces contentType itself. A line break ends a name or
// value, so no pair can add lines of its own.
std::string postContentType(std::string_view contentType,
                            const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace vexa
