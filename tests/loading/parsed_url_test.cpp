// URL kinds, hosts and ports, the absolute test, resolution against a movie's URL and the
// local path a URL names.
#include <gtest/gtest.h>

#include "movie/parsed_url.h"

namespace vexa {
namespace {

// Expected parse of one text; port is -1 for streaming URLs, while 80 also appears for the file
// and share kinds.
struct KindCase {
    std::string text;
    UrlKind kind;
    std::string host;
    int32_t port;
    std::string path;
    bool valid;
};

TEST(ParsedUrlTest, KindsHostsPortsAndPaths) {
    // Scheme case is ignored but host case is kept. A missing path becomes "/", a query right
    // after the host gets "/" in front, and user info is dropped. A bad port (99999, "8x" or
    // empty) or an empty or unclosed host makes the URL invalid, leaving port 80.
    const KindCase cases[] = {
        {"http://example.com/a/b.vxb?x=1", UrlKind::web, "example.com", 80, "/a/b.vxb?x=1", true},
        {"HTTP://Example.com", UrlKind::web, "Example.com", 80, "/", true},
        {"http://example.com:8080/x", UrlKind::web, "example.com", 8080, "/x", true},
        {"https://example.com/x", UrlKind::web, "example.com", 443, "/x", true},
        {"https://example.com:8443/x", UrlKind::web, "example.com", 8443, "/x", true},
        {"http://user:pw@example.com:81/x", UrlKind::web, "example.com", 81, "/x", true},
        {"http://[::1]:8000/x", UrlKind::web, "[::1]", 8000, "/x", true},
        {"http://example.com?q=1", UrlKind::web, "example.com", 80, "/?q=1", true},
        {"http://example.com:99999/", UrlKind::web, "example.com", 80, "/", false},
        {"http://example.com:8x/", UrlKind::web, "example.com", 80, "/", false},
        {"http://example.com:/", UrlKind::web, "example.com", 80, "/", false},
        {"http:///x", UrlKind::web, "", 80, "/x", false},
        {"http://[::1/x", UrlKind::web, "", 80, "/x", false},
        {"ftp://files.example.com/a.txt", UrlKind::ftp, "files.example.com", 21, "/a.txt", true},
        {"rtmp://media.example.com:1935/app", UrlKind::streaming, "media.example.com", -1, "/app", true},
        {"rtmpt://media.example.com/app", UrlKind::streaming, "media.example.com", -1, "/app", true},
        {"file:///home/u/a.vxb", UrlKind::file, "", 80, "/home/u/a.vxb", true},
        {"a.vxb", UrlKind::file, "", 80, "a.vxb", true},
        {"gopher://x/y", UrlKind::file, "", 80, "gopher://x/y", true},
        {"//server.example.com/share/a.vxb", UrlKind::networkShare, "server.example.com", 80,
         "//server.example.com/share/a.vxb", true},
        {"\\\\server.example.com\\share", UrlKind::networkShare, "server.example.com", 80,
         "\\\\server.example.com\\share", true},
        {"//server/share/a.vxb", UrlKind::file, "", 80, "//server/share/a.vxb", true},
        {"file:///home/u/Start.MFP", UrlKind::projectorFile, "", 80, "/home/u/Start.MFP", true},
    };
    for (const KindCase& c : cases) {
        ParsedUrl url = parseUrl(c.text);
        EXPECT_EQ(url.kind, c.kind) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
        EXPECT_EQ(url.valid, c.valid) << c.text;
        // The original text is kept as given, whatever the kind.
        EXPECT_EQ(url.text, c.text);
    }
    EXPECT_TRUE(parseUrl("https://a.example/").secure);
    EXPECT_FALSE(parseUrl("http://a.example/").secure);
}

TEST(ParsedUrlTest, AbsoluteTest) {
    const std::pair<std::string, bool> cases[] = {
        {"http://example.com/x", true}, {"file:///home/a", true}, {"/home/a", true},
        {"\\\\host\\share", true},      {"C:\\movies\\a.vxb", true}, {"file:///C|/a", true},
        {"c|/a", true},                 {"a/b.vxb", false},       {"../a.vxb", false},
        {"file://a.vxb", false},        {"", false},
    };
    for (const auto& [text, absolute] : cases) EXPECT_EQ(isAbsoluteUrl(parseUrl(text)), absolute) << text;
}

TEST(ParsedUrlTest, Resolution) {
    struct Case {
        std::string base, url, resolved;
    };
    // A relative URL replaces the base's last path segment; the base's query is cut first, so
    // "x=1/2" adds no directory. ".." past the root stops at the root, and "/" keeps scheme and
    // host. A base of bare host gets "/" added.
    const Case cases[] = {
        {"http://h.example/a/b/movie.vxb", "data.txt", "http://h.example/a/b/data.txt"},
        {"http://h.example/a/b/movie.vxb?x=1/2", "data.txt", "http://h.example/a/b/data.txt"},
        {"http://h.example/a/b/movie.vxb", "../data.txt", "http://h.example/a/data.txt"},
        {"http://h.example/a/b/movie.vxb", "../../../../data.txt", "http://h.example/data.txt"},
        {"http://h.example/a/b/movie.vxb", "/top.txt", "http://h.example/top.txt"},
        {"http://h.example", "x.txt", "http://h.example/x.txt"},
        {"http://h.example", "/x.txt", "http://h.example/x.txt"},
        {"http://h.example/a/movie.vxb", "https://o.example/y", "https://o.example/y"},
        {"http://h.example/a/movie.vxb", "mailto:me@h.example", "mailto:me@h.example"},
        {"http://h.example/a/movie.vxb", "TWCommand:quit", "TWCommand:quit"},
        {"http://h.example/a/movie.vxb", "\\\\srv\\x", "\\\\srv\\x"},
        {"http://h.example/a/movie.vxb", "sub/x.txt?a=b:c", "http://h.example/a/sub/x.txt?a=b:c"},
        {"file:///home/u/movies/m.vxb", "vars.txt", "file:///home/u/movies/vars.txt"},
        {"file:///home/u/movies/m.vxb", "../vars.txt", "file:///home/u/vars.txt"},
        {"file:///home/u/movies/m.vxb", "/etc/vars.txt", "file:///etc/vars.txt"},
        {"/home/u/movies/m.vxb", "vars.txt", "/home/u/movies/vars.txt"},
        {"/home/u/movies/m.vxb", "/etc/vars.txt", "/etc/vars.txt"},
        {"movies/m.vxb", "vars.txt", "movies/vars.txt"},
        {"m.vxb", "vars.txt", "vars.txt"},
        {"m.vxb", "../vars.txt", "vars.txt"},
        {"", "vars.txt", "vars.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveUrl(c.base, c.url), c.resolved) << c.base << " + " << c.url;
}

TEST(ParsedUrlTest, LocalPaths) {
    struct Case {
        std::string text;
        bool local;
        std::string path;
    };
    const Case cases[] = {
        {"file:///home/u/a%20b.vxb", true, "/home/u/a b.vxb"},
        {"file://localhost/home/u/a.vxb", true, "/home/u/a.vxb"},
        {"FILE:///home/u/a.vxb", true, "/home/u/a.vxb"},
        {"movies\\intro.vxb", true, "movies/intro.vxb"},
        {"/home/u/a.txt?x=1&y=2", true, "/home/u/a.txt"},
        {"/home/u/a%3Fb.txt", true, "/home/u/a?b.txt"},
        {"/home/u/a%4G.txt", true, "/home/u/a"},
        {"/home/u/a%", true, "/home/u/a"},
        {"/home/u/a%00b", true, "/home/u/a"},
        {"/home/u/Start.mfp", true, "/home/u/Start.mfp"},
        {"//localhost/home/u/a.vxb", true, "/home/u/a.vxb"},
        {"localhost/a.vxb", true, "localhost/a.vxb"},
        {"//server/share/a.vxb", false, ""},
        {"//server.example.com/share/a.vxb", false, ""},
        {"\\\\server\\share\\a.vxb", false, ""},
        {"file:////server/share/a.vxb", false, ""},
        {"C:\\movies\\a.vxb", false, ""},
        {"file:///C|/movies/a.vxb", false, ""},
        {"file://", false, ""},
        {"%zz", false, ""},
        {"http://h.example/a.vxb", false, ""},
        {"ftp://h.example/a.vxb", false, ""},
        {"rtmp://h.example/a", false, ""},
    };
    for (const Case& c : cases) {
        // The "unchanged" marker checks that a false answer leaves the output string untouched.
        std::string path = "unchanged";
        EXPECT_EQ(localFilePath(parseUrl(c.text), path), c.local) << c.text;
        EXPECT_EQ(path, c.local ? c.path : "unchanged") << c.text;
    }
}

}  // namespace
}  // namespace vexa
