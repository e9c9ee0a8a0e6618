// What the loading runs share: movies whose frames run action texts, a movie with an
// empty clip named holder, and a fixture that writes files into a temporary folder and
// runs `vexa run` on a movie there.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa::test {

// Frame i runs the i-th text; padding adds a block of that many bytes to every frame.
MovieBuilder framesBuilder(const std::vector<std::string>& frames, size_t padding = 0, int version = 6);
std::vector<uint8_t> framesMovie(const std::vector<std::string>& frames, size_t padding = 0, int version = 6);
// A movie with an empty clip named holder at depth 1, x twips right of the origin, whose
// frames run the texts; callers may add more.
MovieBuilder holderMovie(const std::vector<std::string>& frames, int version = 6, int32_t x = 0);

// A library exporting "box", a sprite whose frame traces "in box"; and a movie that imports
// box from url, places it as b and traces label and the type of b.
std::vector<uint8_t> boxLibrary();
std::vector<uint8_t> boxImporter(const std::string& url, const std::string& label);

class LoadRun : public ::testing::Test {
protected:
    void write(const std::string& name, const std::vector<uint8_t>& bytes);
    // The trace output of `vexa run` on the movie written as movie.vxb, for ticks ticks;
    // the run must succeed without a message.
    std::string run(const std::vector<uint8_t>& movie, int ticks, const std::vector<std::string>& options = {});
    TempDir dir;
};

}  // namespace vexa::test
