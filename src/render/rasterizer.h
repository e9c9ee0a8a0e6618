// The scan-line rasterizer: edges of all instances touching one dirty rectangle are
// bucketed by their first sub-scan-line, scanned with an active edge list, and their rule
// handlers switch paints on and off in an active paint list kept in stacking order. The
// visible part of that list colors each span. With a sampling factor of 2 or 4 spans are
// recorded into coverage runs and averaged into antialiased pixels once per pixel row.
#pragma once

#include <cstdint>

#include "render/active_paints.h"
#include "render/edges.h"
#include "render/paint.h"
#include "render/record_pool.h"
#include "render/render_target.h"

namespace vexa {

struct ActiveEdge {
    ActiveEdge* next = nullptr;
    ActiveEdge* prev = nullptr;
    int32_t x = 0;     // current x, whole sub-pixels
    int32_t yEnd = 0;  // the Edge's y1
    bool isLine = true;
    // Lines: 16.16 position and slope.
    int64_t xFixed = 0;
    int64_t dx = 0;
    // Curves: 16.16 position, first and second differences (24 fractional bits).
    int64_t curveX = 0, curveY = 0;
    int64_t firstDx = 0, firstDy = 0;
    int64_t secondDx = 0, secondDy = 0;
    int32_t stepsLeft = 0;
    Paint* fill0 = nullptr;
    Paint* fill1 = nullptr;
    int8_t direction = 1;
    uint8_t rule = kRuleToggleBoth;
};

constexpr int32_t kMaxSampling = 4;
constexpr int32_t kMaxRunPaints = 12;    // paints recorded per sub-scan-line of a run
constexpr int32_t kMaxSpanPaints = 255;  // paints composed per span without supersampling
constexpr int32_t kSpanChunk = 256;      // pixels composed at a time

struct CoverageRun {
    CoverageRun* next = nullptr;
    int32_t x0 = 0, x1 = 0;  // sub-pixels, half-open
    uint8_t layerCount = 0;  // sub-scan-lines of this row that recorded paints
    bool varying = false;    // a recorded paint is a gradient or bitmap
    bool uniform = true;     // every recorded sub-scan-line holds the first one's paints
    bool layered = false;    // a recorded paint is transparent
    uint8_t counts[kMaxSampling] = {};
    Paint* paints[kMaxSampling][kMaxRunPaints];  // top first
};

class Rasterizer {
public:
    Rasterizer() = default;
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // Settings chosen from the rendering quality.
    int32_t samplingFactor = 1;
    bool smoothBitmaps = false;
    int32_t ditherMode = 0;
    bool ditherSolids = true;
    bool useVectorUnit = true;
    // No background covers the clip, so partly covered pixels blend with the bitmap.
    bool blendsOverTarget = false;
    // Called every 32 sub-scan-lines so sound output can refill its buffers.
    void (*serviceHook)(void* context) = nullptr;
    void* serviceContext = nullptr;

    // Binds the target and the dirty rectangle (pixels, xmax and ymax exclusive) at
    // sampling factor m (1, 2 or 4). False when the format has no procedures (or is a
    // palette format without a palette) or the rectangle misses the target: nothing is
    // drawn then.
    bool setTarget(const RenderTarget& target, const Rect& dirtyPixels, int32_t m);
    void resetBuckets();
    // Buckets the edges and stamps the paints with the next instance order and clipRef.
    // Instances are added bottom to top.
    void addInstance(Edge* edges, Paint* paints, Paint* clipRef);
    void render();
    // Renders when anything was bucketed, then starts over blending with what was drawn.
    void flushIfDirty();
    // Writes an opaque paint over every pixel of the clip with its direct span, the bytes
    // render() gives for that paint alone toggled at the clip's sides, without scanning;
    // then starts over blending with what was drawn, as flushIfDirty does.
    void fillClip(Paint& paint);

    const RenderTarget& target() const { return target_; }
    int32_t targetFormat() const { return target_.format; }
    // What a paint's procedures were prepared for: the target format, the vector unit and
    // the settings that change how fills draw.
    int32_t paintKey() const {
        return target_.format | (useVectorUnit ? 0x100 : 0) | (ditherSolids ? 0x200 : 0) | (smoothBitmaps ? 0x400 : 0) |
               (ditherMode << 11) | (samplingFactor << 14);
    }
    const Rect& pixelClip() const { return pixelClip_; }
    const Rect& subClip() const { return subClip_; }

private:
    // Scanning (rasterizer.cpp).
    void activateBucket(int32_t y);
    void setupEdge(ActiveEdge& a, const Edge& e, int32_t y) const;
    void stepEdge(ActiveEdge& a, int32_t y) const;
    void advanceCurve(ActiveEdge& a, int32_t y) const;
    void sortActiveEdges();
    void scanLine(int32_t y);
    void releaseActiveEdges();

    // Paint switching and spans (rasterizer_paints.cpp).
    void handleEdge(const ActiveEdge& a);
    void toggle(Paint* p, int32_t x);
    void wind(Paint* p, int32_t direction, int32_t x);
    void emitSpan(int32_t x);
    int32_t collectVisible(Paint** stack, int32_t limit) const;

    // Composition of spans without supersampling (rasterizer_compose.cpp).
    void composeSpan(int32_t row, int32_t x0, int32_t x1, Paint* const* stack, int32_t count);
    void composeChunk(int32_t row, int32_t x0, int32_t x1, Paint* const* stack, int32_t count);

    // Coverage runs and row resolution (rasterizer_coverage.cpp).
    void startRunRow();
    CoverageRun* splitRun(CoverageRun* run, int32_t x);
    void recordSpan(int32_t x0, int32_t x1, Paint* const* stack, int32_t count);
    uint64_t runColor(const CoverageRun& run, int32_t px, int32_t row);
    void addPending(int32_t px, uint64_t contribution, int32_t row);
    void flushPending(int32_t row);
    void writeWholePixels(const CoverageRun& run, int32_t row, int32_t f, int32_t e);
    void resolveRow(int32_t row);
    void releaseRuns();

    RenderTarget target_;
    const PixelFormatProcs* format_ = nullptr;
    ErrorDiffusion diffusion_;
    SpanContext context_;
    Rect pixelClip_{0, 0, 0, 0};
    Rect subClip_{0, 0, 0, 0};
    int32_t rows_ = 0;
    int32_t shift_ = 0;  // log2 of the sampling factor

    Edge** buckets_ = nullptr;
    int32_t bucketCapacity_ = 0;
    int32_t minY_ = INT32_MAX;
    int32_t maxY_ = 0;
    uint32_t instanceSequence_ = 0;

    ActiveEdge* activeEdges_ = nullptr;
    ActivePaintSet activePaints_;
    bool paintsRanked_ = false;
    int32_t lastX_ = 0;
    int32_t curY_ = 0;
    bool readsTarget_ = false;

    CoverageRun* runs_ = nullptr;
    CoverageRun* runCursor_ = nullptr;
    int32_t pendingPixel_ = -1;
    uint64_t pendingSum_ = 0;

    RecordPool<ActiveEdge, 64> activeEdgePool_;
    RecordPool<CoverageRun, 128> runPool_;
    ChannelColor spanBuffer_[kSpanChunk];
};

}  // namespace vexa
