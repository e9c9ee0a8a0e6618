// URLs as the loads of a movie see them: the kind a URL is of, its host, port and path,
// the absolute test, resolution of a relative URL against the movie's own, and the local
// file a file URL or plain path names on this machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

enum class UrlKind : uint8_t {
    web = 0,           // http:// and https://
    ftp = 1,           // ftp://
    file = 2,          // file:// and any text without a known scheme
    streaming = 3,     // rtmp://, rtmpt://, rtmps://
    networkShare = 4,  // //host.domain/... or \\host.domain\...: never opened
    projectorFile = 5, // a local file ending in .mfp
};

struct ParsedUrl {
    std::string text;      // the full URL
    std::string host;      // without user name and port; empty for local kinds
    std::string path;      // web kinds: from the first "/" on (query included), "/" at least;
                           // local kinds: the text after "file://"
    int32_t port = 80;     // -1 for the streaming kinds
    UrlKind kind = UrlKind::file;
    bool secure = false;   // https://
    bool valid = true;     // false for a web URL without a host or with a bad port
};

ParsedUrl parseUrl(std::string_view text);

// Local kinds: a path from the root ("/" or "\\") or with a drive letter; other kinds:
// a host.
bool isAbsoluteUrl(const ParsedUrl& url);

// url as seen from base (the URL of the movie that asks): a URL with a scheme, or one
// starting with "\\", stands as it is; "/..." goes below base's host; anything else
// replaces base's last path segment, each leading "../" climbing one folder more (never
// above the host).
std::string resolveUrl(std::string_view base, std::string_view url);

// The POSIX path of a local URL: "\" becomes "/", "%" escapes are decoded (a "%" without
// two hexadecimal digits ends the path) and a query after "?" is left out. False for
// everything that is no local file here: other kinds, network shares ("//host/..." other
// than localhost), drive letters and empty paths.
bool localFilePath(const ParsedUrl& url, std::string& path);

}  // namespace vexa
