// Runs the built player on a movie with an event file, and reads the frames it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/movie_builder.h"
#include "support/png_picture.h"
#include "support/temp_dir.h"

namespace vexa {

inline const std::string kVexa = VEXA_BINARY;

// Writes the movie and the events and runs the player on them with extra arguments.
inline test::CommandResult runWithEvents(test::TempDir& dir, const test::MovieBuilder& movie, const std::string& events,
                                         std::vector<std::string> extra) {
    const std::string path = dir.file("movie.vxb"), eventsPath = dir.file("events.txt");
    EXPECT_TRUE(test::writeFile(path, movie.build()));
    EXPECT_TRUE(test::writeFile(eventsPath, std::vector<uint8_t>(events.begin(), events.end())));
    std::vector<std::string> argv{kVexa, "run", path, "--events", eventsPath};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return test::runCommand(argv);
}

// The pixel (0xRRGGBB) of a frame that --png-dir DIR/frames wrote.
inline uint32_t pixel(test::TempDir& dir, int frame, int x, int y) {
    test::PngPicture picture;
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame-%04d.png", frame);
    EXPECT_TRUE(picture.read(dir.file(name))) << name;
    return picture.at(x, y);
}

}  // namespace vexa
