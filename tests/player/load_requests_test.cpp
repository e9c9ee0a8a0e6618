// getURL requests for browser windows: web pages resolved against the movie's URL reach
// the host with the window name; other schemes, local files and URLs with control
// characters never do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "support/action_blocks.h"
#include "support/movie_builder.h"

namespace vexa {
namespace {

// Records each request the player hands to the host as the URL, a space, then the window name, so
// an empty window leaves a trailing space as in the third case.
class PagePlayer : public Player {
public:
    void openInBrowser(std::string_view url, std::string_view window) override {
        pages.push_back(std::string(url) + " " + std::string(window));
    }
    std::vector<std::string> pages;
};

TEST(LoadRequests, WebPagesReachTheHostAndNothingElseDoes) {
    struct Case {
        const char* movieUrl;
        const char* script;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"/home/u/m.vxb", R"x(getURL "http://example.com/a?b=1", "_blank")x", {"http://example.com/a?b=1 _blank"}},
        {"http://h.example/dir/m.vxb", R"x(getURL "page.html", "_self")x", {"http://h.example/dir/page.html _self"}},
        {"/home/u/m.vxb", R"x(push "HTTPS://example.com/", "" getURL2 0)x", {"HTTPS://example.com/ "}},
        {"/home/u/m.vxb", R"x(getURL "page.html", "_self")x", {}},
        {"/home/u/m.vxb", R"x(getURL "javascript:alert(1)", "_self")x", {}},
        {"/home/u/m.vxb", R"x(getURL "JavaScript:alert(1)", "_self")x", {}},
        {"/home/u/m.vxb", R"x(getURL "mailto:a@b.example", "")x", {}},
        {"/home/u/m.vxb", R"x(getURL "file:///etc/passwd", "_blank")x", {}},
        {"/home/u/m.vxb", R"x(getURL "ftp://example.com/x", "_blank")x", {}},
        {"/home/u/m.vxb", R"x(getURL "http://example.com/\r\nX: y", "_blank")x", {}},
        {"/home/u/m.vxb", R"x(getURL "http://:80/", "_blank")x", {}},
    };
    for (const Case& c : cases) {
        // A new player for each case keeps pages recorded by one case out of the next.
        PagePlayer player;
        test::MovieBuilder movie(6);
        movie.frameSize(20, 20);
        test::doAction(movie, c.script);
        movie.showFrame();
        const std::vector<uint8_t> bytes = movie.build();
        player.rootMovie().url = c.movieUrl;
        player.rootMovie().pushBytes(bytes.data(), bytes.size());
        // One tick runs frame 1, whose action block makes the request.
        player.tick();
        // Printing the script on failure names the case that failed.
        EXPECT_EQ(player.pages, c.pages) << c.script;
    }
}

}  // namespace
}  // namespace vexa
