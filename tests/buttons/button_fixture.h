// Two buttons side by side on a 200x100 stage, for the state machine and pixel tests:
// "a" at 0..50 pixels and "b" at 100..150, each showing a red rectangle up, green over
// and blue down, hit where the red one is, and tracing "<name> <transition>" from its
// condition actions on every transition.
#pragma once

#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/button_tags.h"
#include "support/shape_writer.h"
#include "support/timeline_tags.h"

namespace vexa::test {

inline const char* const kTransitionNames[] = {"rollOver", "rollOut",         "press",         "release",    "dragOut",
                                                "dragOver", "releaseOutside", "menuDragOver", "menuDragOut"};

// Shapes 1 (red), 2 (green), 3 (blue): 50x50 pixels at the origin.
inline void defineStateShapes(TagList& tags) {
    const Rect square{0, 1000, 0, 1000};
    defineRectangle(tags, 1, square, packRGBA(255, 0, 0));
    defineRectangle(tags, 2, square, packRGBA(0, 255, 0));
    defineRectangle(tags, 3, square, packRGBA(0, 0, 255));
}

inline std::vector<ButtonRecordSpec> stateRecords() {
    return {{.states = kUp | kHit, .id = 1}, {.states = kOver, .id = 2}, {.states = kDown, .id = 3}};
}

// One condition record per transition, tracing the button's name and the transition.
inline std::vector<ButtonConditionSpec> tracingConditions(const std::string& name) {
    std::vector<ButtonConditionSpec> conditions;
    for (int code = 0; code < 9; ++code) {
        conditions.push_back({static_cast<uint16_t>(1 << code),
                              "push \"" + name + " " + kTransitionNames[code] + "\"\ntrace"});
    }
    return conditions;
}

// The movie; frameScript runs in frame 1 after the buttons are placed.
inline MovieBuilder twoButtonMovie(bool trackAsMenu, const std::string& frameScript = "", int frames = 1) {
    MovieBuilder movie(6);
    movie.frameSize(200, 100).backgroundColor(255, 255, 255);
    defineStateShapes(movie);
    defineButton2(movie, 10, stateRecords(), tracingConditions("a"), trackAsMenu);
    defineButton2(movie, 11, stateRecords(), tracingConditions("b"), trackAsMenu);
    place2(movie, {.depth = 1, .id = 10, .name = "a"});
    place2(movie, {.depth = 2, .id = 11, .matrix = translate(2000, 0), .name = "b"});
    if (!frameScript.empty()) doAction(movie, frameScript);
    for (int k = 0; k < frames; ++k) movie.showFrame();
    return movie;
}

}  // namespace vexa::test
