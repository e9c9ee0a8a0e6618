/*
 * Edits a StageScale in place: zoomRect is the shown part of the movie in twips, empty for the
 * whole movie, and scaleMode holds the mode in its low 4 bits above which alignment and flags sit.
 * zoomView resizes the current view (the zoom, else the frame) around a centre, and centredView
 * with placeInside clamps the result into the frame; panView shifts a zoom under the same clamp.
 * actualSizeView, showAllView and allowScale reset the zoom and rewrite mode bits, and
 * noteStageSize tracks the last stage size to report noScale resizes.
 */
#include "player/stage_scale.h"

#include "render/geometry.h"

namespace vexa {

namespace {

// Places a span of size length with its start so that it lies within [low, high]; a
// span larger than the range is centred on it.
int32_t placeInside(int32_t start, int32_t length, int32_t low, int32_t high) {
    // Example: low 0, high 100, length 140 gives start 0 - 40 / 2 = -20, so the span covers
    // -20..120 and overhangs 20 at each side.
    if (length >= high - low) return low - (length - (high - low)) / 2;
    if (start < low) return low;
    // Example: start 80, length 40, high 100 moves the start back to 60 so the span ends at the
    // range's end.
    if (start + length > high) return high - length;
    return start;
}

Rect viewOrFrame(const StageScale& view, const Rect& frame) { return isZoomed(view) ? view.zoomRect : frame; }

Rect centredView(Point centre, int32_t width, int32_t height, const Rect& frame) {
    // The start is the centre less half the size, then clamped; centre 3000, width 2000 in a frame
    // 0..11000 gives 2000..4000.
    int32_t x = placeInside(centre.x - width / 2, width, frame.xmin, frame.xmax);
    int32_t y = placeInside(centre.y - height / 2, height, frame.ymin, frame.ymax);
    return Rect{x, x + width, y, y + height};
}

}  // namespace

bool isZoomed(const StageScale& view) { return !view.zoomRect.isEmpty(); }

void zoomView(StageScale& view, const Rect& frame, Fixed factor, const Point* centre) {
    if (frame.isEmpty()) return;
    Rect current = viewOrFrame(view, frame);
    // Factor is 16.16 fixed point: 0x8000 halves the size, 0x20000 doubles it; an 11000-twip view
    // at 0x8000 becomes 5500.
    int32_t width = fixedMul(current.xmax - current.xmin, factor);
    int32_t height = fixedMul(current.ymax - current.ymin, factor);
    // A view at least as large as the frame both ways is dropped rather than clamped, which
    // returns to the whole movie.
    if (width >= frame.xmax - frame.xmin && height >= frame.ymax - frame.ymin) {
        view.zoomRect = Rect{};
        return;
    }
    // Repeated zooming in keeps at least 1 twip each way.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    Point middle = centre ? *centre : Point{halfSum(current.xmin, current.xmax), halfSum(current.ymin, current.ymax)};
    view.zoomRect = centredView(middle, width, height, frame);
}

void actualSizeView(StageScale& view, const Rect& frame, int32_t clientWidth, int32_t clientHeight) {
    if ((view.scaleMode & kActualSizeViewFlag) && !frame.isEmpty() && clientWidth > 0 && clientHeight > 0) {
        Rect current = viewOrFrame(view, frame);
        Point middle{halfSum(current.xmin, current.xmax), halfSum(current.ymin, current.ymax)};
        // Client pixels times 20 twips: a 550 by 400 client gives an 11000 by 8000 view.
        view.zoomRect = centredView(middle, clientWidth * kTwipsPerPixel, clientHeight * kTwipsPerPixel, frame);
        return;
    }
    view.zoomRect = Rect{};
    // Without the flag, or with an empty frame or client, the mode bits become noScale while the
    // alignment and flag bits above them stay.
    view.scaleMode = (view.scaleMode & ~kScaleModeMask) | kScaleNoScale;
}

void panView(StageScale& view, const Rect& frame, int32_t dx, int32_t dy) {
    if (!isZoomed(view) || frame.isEmpty()) return;
    const Rect& current = view.zoomRect;
    const int32_t width = current.xmax - current.xmin, height = current.ymax - current.ymin;
    const int32_t x = placeInside(current.xmin + dx, width, frame.xmin, frame.xmax);
    const int32_t y = placeInside(current.ymin + dy, height, frame.ymin, frame.ymax);
    view.zoomRect = Rect{x, x + width, y, y + height};
}

void showAllView(StageScale& view) {
    view.zoomRect = Rect{};
    // Only noScale is cleared to mode 0; any other mode and the alignment bits are left as they
    // are.
    if ((view.scaleMode & kScaleModeMask) == kScaleNoScale) view.scaleMode &= ~kScaleModeMask;
}

// The whole word is replaced, so alignment and the 100%-view flag are lost.
void allowScale(StageScale& view, bool allow) { view.scaleMode = allow ? kScaleShowAll : kScaleNoScale; }

bool noteStageSize(StageScale& view, int32_t clientWidth, int32_t clientHeight, int32_t movieWidth,
                   int32_t movieHeight, bool resizeEventsSuppressed) {
    if ((view.scaleMode & kScaleModeMask) != kScaleNoScale) {
        // Other modes store the movie's size so that a later switch to noScale compares the client
        // against it.
        view.lastStageWidth = movieWidth;
        view.lastStageHeight = movieHeight;
        return false;
    }
    bool changed = clientWidth != view.lastStageWidth || clientHeight != view.lastStageHeight;
    view.lastStageWidth = clientWidth;
    view.lastStageHeight = clientHeight;
    // The size is stored even when events are suppressed, so a suppressed change is not reported
    // on the next call.
    return changed && !resizeEventsSuppressed;
}

}  // namespace vexa
