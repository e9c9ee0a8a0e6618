// The host's view of the stage: scale mode and alignment, the zoomed part of the movie,
// and the commands that change them (zoom in and out, 100%, Show All, allowscale).
#pragma once

#include <cstdint>

#include "render/geometry_types.h"

namespace vexa {

constexpr Fixed kZoomInFactor = 0x8000;
constexpr Fixed kZoomOutFactor = 0x20000;
constexpr int32_t kTwipsPerPixel = 20;

struct StageView {
    int32_t scaleMode = 0;  // see menu_state.h: low 4 bits the mode, then alignment and flags
    Rect zoomRect;          // twips; empty shows the whole movie
    int32_t lastStageWidth = -1;
    int32_t lastStageHeight = -1;
};

bool isZoomed(const StageView& view);

// Zooms by factor (16.16) around centre (twips), or around the middle of the current
// view when centre is null; the view is then shifted to stay inside the movie. A view
// that would cover the whole movie clears the zoom.
void zoomView(StageView& view, const Rect& frame, Fixed factor, const Point* centre);

// 100%: with the 100%-view flag, the view becomes the client size in twips around the
// current view's middle; otherwise the zoom is cleared and the mode becomes noScale.
void actualSizeView(StageView& view, const Rect& frame, int32_t clientWidth, int32_t clientHeight);

// Show All: clears the zoom and leaves noScale for showAll.
void showAllView(StageView& view);

// The allowscale host command: showAll or noScale, the alignment bits cleared too.
void allowScale(StageView& view, bool allow);

// Remembers the stage size before a layout: in noScale mode a new client size (pixels)
// returns true, so the Stage listeners hear onResize; other modes remember the movie's
// size in pixels and return false.
bool noteStageSize(StageView& view, int32_t clientWidth, int32_t clientHeight, int32_t movieWidth,
                   int32_t movieHeight, bool resizeEventsSuppressed = false);

}  // namespace vexa
