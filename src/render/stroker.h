// Turns line-styled paths into filled outlines: wide strokes get offset curves with round
// joins and caps, thin strokes (1-3 sub-pixels) become parallelograms. Every outline edge
// is added with the winding rule and the line paint.
#pragma once

#include <cstdint>

#include "render/edges.h"

namespace vexa {

struct Stroker {
    EdgeBuilder* builder = nullptr;
    int32_t samplingFactor = 1;

    // Set by beginStroke.
    bool open = false;
    int32_t width = 0;
    Paint* paint = nullptr;
    bool wide = false;

    // The path so far: the first segment's start (as given, before snapping, and as
    // stroked) and its two sides, the last segment's end and its two sides.
    bool hasSegment = false;
    Point firstGiven, firstStart, firstPlus, firstMinus;
    Point lastGiven, lastEnd, lastPlus, lastMinus;
};

void beginStroke(Stroker& s, int32_t width, Paint* paint);
// A segment in device sub-pixels. A segment that does not start where the previous one
// ended begins a new path of the same stroke.
void strokeSegment(Stroker& s, const Curve& curve);
void endStroke(Stroker& s);

}  // namespace vexa
