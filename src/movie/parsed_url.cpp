/*
 * Sorts URL text into a kind (web, ftp, streaming, network share, projector file or plain file)
 * and splits scheme URLs into host, port and path. parseUrl tries the scheme table first and hands
 * a match to parseAuthority; any other text is taken as a local path, unless two separators lead
 * to a dotted host other than localhost. resolveUrl works on raw strings and needs no ParsedUrl.
 * localFilePath reads both the path and the full text of a ParsedUrl, so it expects the result of
 * parseUrl.
 */
#include "movie/parsed_url.h"

#include "base/case_compare.h"

namespace vexa {

namespace {

// Stripped before a local path is stored, so local kinds keep only the text after it.
constexpr std::string_view kFileScheme = "file://";

// The prefix is matched without regard to case; a port of -1 marks a kind whose port
// parseAuthority never overwrites.
struct SchemeKind {
    std::string_view prefix;
    UrlKind kind;
    int32_t port;
};

// Each prefix ends in "://", so none is a prefix of another and the order of the rows does not
// change which one matches.
constexpr SchemeKind kSchemes[] = {
    {"http://", UrlKind::web, 80},          {"https://", UrlKind::web, 443},
    {"ftp://", UrlKind::ftp, 21},           {"rtmp://", UrlKind::streaming, -1},
    {"rtmpt://", UrlKind::streaming, -1},   {"rtmps://", UrlKind::streaming, -1},
};

// Both slashes count, so "\\srv.lan\a" and "//srv.lan/a" are read alike.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool asciiEndsWithNoCase(std::string_view text, std::string_view suffix) {
    // The suffix is compared without regard to case, e.g. "clip.MFP" ends with ".mfp".
    return text.size() >= suffix.size() && asciiEqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool hasDriveLetter(std::string_view path) {
    // Accepts '|' as well as ':' after the letter, so "C:" and "c|/dir" both count as drive
    // letters.
    return path.size() >= 2 && isLetter(path[0]) && (path[1] == ':' || path[1] == '|');
}

// Returns -1 for any other character, which lets the caller stop decoding.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The first component of a path that starts with two separators.
std::string_view shareHost(std::string_view path) {
    // Precondition: path holds at least two characters, which callers ensure by testing
    // startsWithTwoSeparators first. For example, "//srv.lan/a" gives "srv.lan".
    std::string_view rest = path.substr(2);
    size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    return rest.substr(0, end);
}

bool startsWithTwoSeparators(std::string_view path) {
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

// Host, port and path of a URL with "scheme://" of length schemeLength.
void parseAuthority(std::string_view text, size_t schemeLength, ParsedUrl& out) {
    std::string_view rest = text.substr(schemeLength);
    // The authority ends at the first '/', '?' or '#', and the path keeps everything after it,
    // query and fragment included.
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    out.path = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
    if (!out.path.empty() && out.path[0] != '/') out.path.insert(out.path.begin(), '/');
    // Everything up to the last '@' is user information and is dropped: "user:pw@host" leaves
    // "host".
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // A bracketed literal keeps its brackets in the host: "[::1]:8080" gives host "[::1]" and port
    // "8080". Without a ']' the URL is invalid and the host stays empty.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            out.valid = false;
            return;
        }
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') out.valid = false;
            port = after.substr(1);
        }
    } else {
        size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
    }
    out.host = std::string(host);
    if (out.host.empty()) out.valid = false;
    // The authority is longer than the host only when something followed the host, so "h:" with an
    // empty port is invalid too.
    if (authority.size() > host.size()) {
        // A colon names a decimal port from 1 to 65535.
        int32_t value = 0;
        // Five digits at most keeps value at or below 99999, so it cannot overflow; "8080" gives
        // 8080, while "0" and "65536" are rejected.
        bool good = !port.empty() && port.size() <= 5;
        for (char c : port) {
            if (c < '0' || c > '9') good = false;
            else value = value * 10 + (c - '0');
        }
        // A valid port replaces the scheme's default only when that default is not negative, so
        // the streaming kinds keep -1.
        if (!good || value < 1 || value > 65535) out.valid = false;
        else if (out.port >= 0) out.port = value;
    }
}

}  // namespace

// The result starts as the file kind with port 80. A scheme match returns as soon as the authority
// is parsed.
ParsedUrl parseUrl(std::string_view text) {
    ParsedUrl out;
    out.text = std::string(text);
    for (const SchemeKind& scheme : kSchemes) {
        if (asciiStartsWithNoCase(text, scheme.prefix)) {
            out.kind = scheme.kind;
            out.port = scheme.port;
            out.secure = scheme.prefix == "https://" || scheme.prefix == "rtmps://";
            parseAuthority(text, scheme.prefix.size(), out);
            return out;
        }
    }
    std::string_view path = asciiStartsWithNoCase(text, kFileScheme) ? text.substr(kFileScheme.size()) : text;
    out.path = std::string(path);
    // A share needs a dot in its host: "//srv.lan/a" becomes networkShare with host "srv.lan",
    // while "//srv/a" and "//localhost/a" stay local with their whole path.
    if (startsWithTwoSeparators(path)) {
        std::string_view host = shareHost(path);
        if (host.find('.') != std::string_view::npos && !asciiEqualNoCase(host, "localhost")) {
            out.kind = UrlKind::networkShare;
            out.host = std::string(host);
            return out;
        }
    }
    // The ".mfp" test ignores any query, so "show.mfp?x=1" is a projector file.
    std::string_view beforeQuery = path.substr(0, path.find('?'));
    if (asciiEndsWithNoCase(beforeQuery, ".mfp")) out.kind = UrlKind::projectorFile;
    return out;
}

bool isAbsoluteUrl(const ParsedUrl& url) {
    // Web, ftp, streaming and share kinds count as absolute whenever they have a host.
    if (url.kind != UrlKind::file && url.kind != UrlKind::projectorFile) return !url.host.empty();
    const std::string_view path = url.path;
    return (!path.empty() && path[0] == '/') || startsWithTwoSeparators(path) || (!path.empty() && path[0] == '\\') ||
           hasDriveLetter(path);
}

// Works on raw text and never parses base. Its result is a string that can be passed to parseUrl.
std::string resolveUrl(std::string_view base, std::string_view url) {
    const size_t colon = url.find(':');
    // A colon before any '/' or '?' is read as a scheme: "mailto:x" and "C:/dir" both pass
    // through. If there is neither '/' nor '?', any colon counts.
    if (colon != std::string_view::npos && colon < url.find_first_of("/?")) return std::string(url);
    if (url.substr(0, 2) == "\\\\") return std::string(url);
    // The part of base that no relative URL climbs above: up to its host.
    std::string root;
    std::string_view rest = base;
    const size_t slashes = base.find("//");
    if (slashes != std::string_view::npos) {
        const size_t cut = base.find('/', slashes + 2);
        root = std::string(base.substr(0, cut == std::string_view::npos ? base.size() : cut));
        root += '/';
        rest = cut == std::string_view::npos ? std::string_view() : base.substr(cut + 1);
    }
    if (!url.empty() && url[0] == '/') {
        if (root.empty()) return std::string(url);
        root.pop_back();
        return root + std::string(url);
    }
    // The folder of base: without its query and its last segment.
    rest = rest.substr(0, rest.find('?'));
    const size_t last = rest.rfind('/');
    rest = last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
    // Each "../" removes one folder. Once rest is empty the prefix is still consumed, so with rest
    // "a/b/", "../../../c" ends as root plus "c".
    while (url.substr(0, 3) == "../") {
        url.remove_prefix(3);
        if (rest.empty()) continue;
        rest.remove_suffix(1);
        const size_t up = rest.rfind('/');
        rest = up == std::string_view::npos ? std::string_view() : rest.substr(0, up + 1);
    }
    std::string out = root;
    out += rest;
    // A '/' is added only when both sides are non-empty and neither supplies one. An empty root
    // and rest leave url on its own.
    if (!out.empty() && out.back() != '/' && !url.empty() && url[0] != '/') out += '/';
    out += url;
    return out;
}

bool localFilePath(const ParsedUrl& url, std::string& path) {
    // Network shares and the scheme kinds are rejected here.
    if (url.kind != UrlKind::file && url.kind != UrlKind::projectorFile) return false;
    std::string_view text = url.path;
    // The query is cut before decoding, so an encoded "%3F" stays in the path.
    text = text.substr(0, text.find('?'));
    // "//localhost/tmp/a" becomes "/tmp/a". Any other host after two separators, such as
    // "//srv/a", gives false.
    if (startsWithTwoSeparators(text)) {
        // Only this machine's own name may stand where a share's host does.
        if (!asciiEqualNoCase(shareHost(text), "localhost")) return false;
        text.remove_prefix(2 + shareHost(text).size());
    } else if (asciiStartsWithNoCase(url.text, kFileScheme) && asciiStartsWithNoCase(text, "localhost/")) {
        text.remove_prefix(9);  // file://localhost/path
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "%20" becomes a space. A '%' near the end, with a digit that is not hexadecimal, or
        // decoding to a zero byte truncates the path at that point.
        if (c == '%') {
            const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) break;
            const char decoded = static_cast<char>(high * 16 + low);
            if (decoded == '\0') break;
            out += decoded;
            i += 2;
        } else {
            // Only literal backslashes become '/'; a decoded "%5C" stays a backslash.
            out += c == '\\' ? '/' : c;
        }
    }
    // A drive letter names nothing on this machine; nor does an empty path.
    std::string_view check = out;
    // A leading '/' is skipped first, so "/C:/x" is rejected just as "C:/x" and "C:" are. A drive
    // letter followed by anything other than '/' is accepted.
    if (!check.empty() && check[0] == '/') check.remove_prefix(1);
    if (out.empty() || (hasDriveLetter(check) && (check.size() == 2 || check[2] == '/'))) return false;
    // path is written only on success and is left as it was when the function returns false.
    path = std::move(out);
    return true;
}

}  // namespace vexa
