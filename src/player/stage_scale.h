// How the stage is shown: scale mode and alignment, the zoomed part of the movie, and the
// commands that change them (zoom in and out, 100%, Show All, allowscale).
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "player/composition/stage_view.h"

namespace vexa {

// Scale modes (low 4 bits of the scale mode) are the stage layout's; the host adds the
// 100%-view flag.
using composition::kScaleExactFit;
using composition::kScaleModeMask;
using composition::kScaleNoBorder;
using composition::kScaleNoScale;
using composition::kScaleShowAll;
constexpr int32_t kActualSizeViewFlag = 0x1000;

constexpr Fixed kZoomInFactor = 0x8000;
constexpr Fixed kZoomOutFactor = 0x20000;
constexpr int32_t kTwipsPerPixel = 20;

struct StageScale {
    int32_t scaleMode = 0;  // low 4 bits the mode, then alignment and flags
    Rect zoomRect;          // twips; empty shows the whole movie
    int32_t lastStageWidth = -1;
    int32_t lastStageHeight = -1;
};

bool isZoomed(const StageScale& view);

// Zooms by factor (16.16) around centre (twips), or around the middle of the current
// view when centre is null; the view is then shifted to stay inside the movie. A view
// that would cover the whole movie clears the zoom.
void zoomView(StageScale& view, const Rect& frame, Fixed factor, const Point* centre);

// 100%: with the 100%-view flag, the view becomes the client size in twips around the
// current view's middle; otherwise the zoom is cleared and the mode becomes noScale.
void actualSizeView(StageScale& view, const Rect& frame, int32_t clientWidth, int32_t clientHeight);

// Moves a zoomed view by (dx, dy) twips, kept inside the movie; an unzoomed view stays.
void panView(StageScale& view, const Rect& frame, int32_t dx, int32_t dy);

// Show All: clears the zoom and leaves noScale for showAll.
void showAllView(StageScale& view);

// The allowscale host command: showAll or noScale, the alignment bits cleared too.
void allowScale(StageScale& view, bool allow);

// Remembers the stage size before a layout: in noScale mode a new client size (pixels)
// returns true, so the Stage listeners hear onResize; other modes remember the movie's
// size in pixels and return false.
bool noteStageSize(StageScale& view, int32_t clientWidth, int32_t clientHeight, int32_t movieWidth,
                   int32_t movieHeight, bool resizeEventsSuppressed = false);

}  // namespace vexa
