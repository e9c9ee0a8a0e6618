/*
 * Builds the test movies that the loading runs share and runs the player binary on them.
 * framesBuilder and holderMovie return a MovieBuilder so callers can append frames before
 * building, while framesMovie, boxLibrary and boxImporter return finished bytes. LoadRun::write
 * puts files in the fixture's temporary folder beside movie.vxb, where the movie's relative loads
 * find them. LoadRun::run writes the movie, runs it for a number of ticks and returns what it
 * traced.
 */
#include "load_runs.h"

#include <optional>

#include "support/action_blocks.h"
#include "support/timeline_tags.h"

namespace vexa::test {

MovieBuilder framesBuilder(const std::vector<std::string>& frames, size_t padding, int version) {
    MovieBuilder movie(version);
    movie.frameSize(20, 20);
    for (const std::string& text : frames) {
        // The pushed string is popped at once, so padding adds bytes to the frame without changing
        // its trace; tests pair 3000 bytes of padding with --bytes-per-tick 3100 so that about one
        // frame arrives per tick.
        if (padding > 0) doAction(movie, "push \"" + std::string(padding, 'p') + "\" pop");
        doAction(movie, text);
        movie.showFrame();
    }
    return movie;
}

std::vector<uint8_t> framesMovie(const std::vector<std::string>& frames, size_t padding, int version) {
    return framesBuilder(frames, padding, version).build();
}

MovieBuilder holderMovie(const std::vector<std::string>& frames, int version, int32_t x) {
    MovieBuilder movie(version);
    movie.frameSize(20, 20);
    TagList sprite;
    sprite.showFrame();
    movie.sprite(5, sprite);
    place2(movie, {.depth = 1,
                   .id = 5,
                   .matrix = x != 0 ? std::optional<Matrix>(translate(x, 0)) : std::nullopt,
                   .name = "holder"});
    for (const std::string& text : frames) {
        doAction(movie, text);
        movie.showFrame();
    }
    return movie;
}

std::vector<uint8_t> boxLibrary() {
    MovieBuilder library(6);
    TagList box;
    doAction(box, R"(push "in box" trace)");
    box.showFrame();
    library.sprite(3, box);
    exportAssets(library, {{3, "box"}});
    library.showFrame();
    return library.build();
}

std::vector<uint8_t> boxImporter(const std::string& url, const std::string& label) {
    MovieBuilder movie(6);
    movie.frameSize(20, 20);
    importAssets(movie, url, {{10, "box"}});
    place2(movie, {.depth = 1, .id = 10, .name = "b"});
    // The space after the label separates it from the type of b, giving for example "main
    // movieclip"; stop ends the single-frame movie so the trace happens once.
    doAction(movie, "push \"" + label + " \" push \"b\" getVariable typeOf add2 trace stop");
    movie.showFrame();
    return movie.build();
}

void LoadRun::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // ASSERT_TRUE returns only from this void helper, so the failure is recorded but the calling
    // test carries on.
    ASSERT_TRUE(writeFile(dir.file(name), bytes)) << name;
}

std::string LoadRun::run(const std::vector<uint8_t>& movie, int ticks, const std::vector<std::string>& options) {
    write("movie.vxb", movie);
    // The --frames value sets how many ticks the player runs, and caller options such as
    // --bytes-per-tick go after it.
    std::vector<std::string> argv = {VEXA_BINARY, "run", dir.file("movie.vxb"), "--frames", std::to_string(ticks)};
    argv.insert(argv.end(), options.begin(), options.end());
    CommandResult result = runCommand(argv);
    // A nonzero status or any text on standard error fails the test, but standard output is still
    // returned for comparison.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

}  // namespace vexa::test
