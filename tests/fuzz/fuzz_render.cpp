// Builds a movie from the fuzz bytes (shapes and morph shapes with fuzzed styles and
// records, raw shape bodies, a small bitmap, clips, and frames that place, move and
// remove instances with fuzzed matrices, color transforms, ratios and clip depths) and
// plays it twice side by side through the stage view: one stage composes only what
// changed each tick, the other composes everything. When the movie is honest (every
// shape lies inside the bounds its tag declares, and no matrix wraps coordinates
// around) both must show the same pixels; other movies only have to draw safely.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/headless_host.h"
#include "fuzz/fuzz_input.h"
#include "player/composition/stage_view.h"
#include "render/target_bitmap.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"
#include "support/timeline_tags.h"

namespace {

using namespace vexa;
using namespace vexa::test;

struct Input : FuzzInput {
    Input(const uint8_t* data, size_t size, bool honest) : FuzzInput{data, size}, honest(honest) {}
    bool honest = true;
    // A coordinate in twips around the 64 x 48 pixel stage.
    int32_t coordinate() { return static_cast<int32_t>(word() % 2400) - 600; }  // kCoordinateMin..Max
    PackedRGBA color() {
        uint32_t r = byte(), g = byte(), b = byte();
        uint32_t a = byte() & 1 ? 255 : byte();
        return packRGBA(r, g, b, a);
    }
    PackedRGBA opaqueColor() {
        uint32_t r = byte(), g = byte(), b = byte();
        return packRGBA(r, g, b);
    }
};

constexpr uint16_t kBitmapId = 7;
constexpr uint16_t kSpriteIds[2] = {8, 9};

// Records stay inside this box (twips), lines are at most this wide.
constexpr int32_t kCoordinateMin = -600;
constexpr int32_t kCoordinateMax = 1800;
constexpr int32_t kWidestLine = 800;

// forPlacement: in an honest movie, no terms so large that coordinates wrap around.
Matrix fuzzMatrix(Input& in, bool forPlacement = false) {
    Matrix m;
    int kind = in.byte() % 5;
    if (forPlacement && in.honest && kind == 3) kind = 2;
    switch (kind) {
    case 0:
        break;
    case 1:  // a plain scale
        m.a = in.signedWord() * 8;
        m.d = in.signedWord() * 8;
        break;
    case 2:  // turned and sheared
        m.a = in.signedWord() * 4;
        m.b = in.signedWord() * 4;
        m.c = in.signedWord() * 4;
        m.d = in.signedWord() * 4;
        break;
    case 3: {  // anything a 31-bit field holds
        auto wide = [&in]() {
            uint32_t high = in.word();
            return static_cast<int32_t>((high << 16 | in.word()) & 0x7FFFFFFF) - 0x40000000;
        };
        m.a = wide();
        m.b = in.byte() & 1 ? wide() : 0;
        m.c = in.byte() & 1 ? wide() : 0;
        m.d = wide();
        m.tx = wide() >> 1;
        m.ty = wide() >> 1;
        return m;
    }
    default:  // degenerate
        m.a = m.d = in.byte() & 1 ? 0 : 1;
        break;
    }
    m.tx = in.coordinate();
    m.ty = in.coordinate();
    return m;
}

ColorTransform fuzzCxform(Input& in) {
    ColorTransform cx;
    cx.flags = 1 + in.byte() % 3;
    cx.rMul = static_cast<int16_t>(in.signedWord() % 600);
    cx.gMul = static_cast<int16_t>(in.signedWord() % 600);
    cx.bMul = static_cast<int16_t>(in.signedWord() % 600);
    cx.aMul = static_cast<int16_t>(in.signedWord() % 600);
    cx.rAdd = static_cast<int16_t>(in.signedWord() % 300);
    cx.aAdd = static_cast<int16_t>(in.signedWord() % 300);
    return cx;
}

FillStyle fuzzFill(Input& in) {
    switch (in.byte() % 4) {
    case 0:
        return solidFill(in.color());
    case 1: {
        std::vector<GradientStop> stops;
        for (int i = 1 + in.byte() % 10; i > 0; --i) stops.push_back({in.byte(), in.color()});
        uint8_t type = in.byte() & 1 ? 0x10 : 0x12;
        return gradientFill(type, fuzzMatrix(in), stops);
    }
    case 2: {
        uint16_t id = in.byte() & 7 ? kBitmapId : in.byte();
        Matrix matrix = fuzzMatrix(in);
        return bitmapFill(id, matrix, static_cast<uint8_t>(0x40 + in.byte() % 4));
    }
    default:
        return solidFill(in.opaqueColor());
    }
}

std::vector<LineStyle> fuzzLines(Input& in) {
    std::vector<LineStyle> lines;
    for (int i = in.byte() % 3; i > 0; --i) lines.push_back({static_cast<uint16_t>(in.word() % kWidestLine), in.color()});
    return lines;
}

std::vector<FillStyle> fuzzFills(Input& in) {
    std::vector<FillStyle> fills;
    for (int i = in.byte() % 4; i > 0; --i) fills.push_back(fuzzFill(in));
    return fills;
}

Point fuzzPoint(Input& in) {
    int32_t x = in.coordinate();
    int32_t y = in.coordinate();
    return Point{x, y};
}

// One outline: where it starts, its edges, and the styles it is drawn with.
struct Segment {
    bool curve = false;
    Point control;
    Point end;
};
struct Path {
    Point start;
    std::vector<Segment> segments;
    int32_t fill0 = 0, fill1 = 0, line = 0;
};

// Outlines with these many styles (selections may be out of range). Honest outlines end
// where they start, so every fill is closed; others may stop anywhere.
std::vector<Path> fuzzPaths(Input& in, size_t fills, size_t lines) {
    std::vector<Path> paths(1 + in.byte() % 3);
    for (Path& path : paths) {
        path.start = fuzzPoint(in);
        path.fill0 = static_cast<int32_t>(in.byte() % (fills + 2));
        path.fill1 = static_cast<int32_t>(in.byte() % (fills + 2));
        path.line = static_cast<int32_t>(in.byte() % (lines + 2));
        for (int i = 1 + in.byte() % 6; i > 0; --i) {
            Segment segment;
            segment.curve = in.byte() & 1;
            segment.control = fuzzPoint(in);
            segment.end = fuzzPoint(in);
            path.segments.push_back(segment);
        }
        if (in.honest) path.segments.back().end = path.start;
    }
    return paths;
}

// The same outlines with every point moved: the end shape of a morph.
std::vector<Path> movedPaths(Input& in, std::vector<Path> paths) {
    for (Path& path : paths) {
        path.start = fuzzPoint(in);
        for (Segment& segment : path.segments) {
            segment.curve = in.byte() & 1;
            segment.control = fuzzPoint(in);
            segment.end = fuzzPoint(in);
        }
        if (in.honest) path.segments.back().end = path.start;
    }
    return paths;
}

ShapeRecords recordsOf(const std::vector<Path>& paths, size_t fills, size_t lines, bool selections) {
    ShapeRecords records(selections ? indexBitsFor(fills + 1) : 0, selections ? indexBitsFor(lines + 1) : 0);
    for (const Path& path : paths) {
        StyleChange change;
        change.moveTo = path.start;
        if (selections) {
            change.fill0 = path.fill0;
            change.fill1 = path.fill1;
            change.line = path.line;
        }
        records.change(change);
        for (const Segment& s : path.segments) {
            if (s.curve) records.curveTo(s.control.x, s.control.y, s.end.x, s.end.y);
            else records.lineTo(s.end.x, s.end.y);
        }
    }
    return records;
}

// Honest bounds hold every record and half the widest line around it.
Rect fuzzBounds(Input& in) {
    constexpr int32_t kMargin = kWidestLine / 2 + 40;
    if (in.honest) return Rect{kCoordinateMin - kMargin, kCoordinateMax + kMargin, kCoordinateMin - kMargin, kCoordinateMax + kMargin};
    int32_t x = in.coordinate();
    int32_t y = in.coordinate();
    int32_t width = in.word() % 3000;
    return Rect{x, x + width, y, y + in.word() % 3000};
}

void defineShapes(MovieBuilder& movie, Input& in) {
    for (uint16_t id = 1; id <= 6; ++id) {
        BitWriter body;
        body.u16(id);
        int kind = in.byte() % 4;
        if (in.honest && kind == 3) kind = 0;
        switch (kind) {
        case 0:
        case 1: {  // a shape made of fuzzed styles and records
            static const int kCodes[] = {2, 22, 32};
            int code = kCodes[in.byte() % 3];
            std::vector<FillStyle> fills = fuzzFills(in);
            std::vector<LineStyle> lines = fuzzLines(in);
            std::vector<Path> paths = fuzzPaths(in, fills.size(), lines.size());
            ShapeRecords records = recordsOf(paths, fills.size(), lines.size(), true);
            // New style arrays (shape versions 2 and 3) start more outlines with them.
            if (code != 2 && (in.byte() & 1)) {
                std::vector<FillStyle> more{fuzzFill(in)};
                LineStyle line{static_cast<uint16_t>(in.word() % kWidestLine), in.color()};
                Path extra = fuzzPaths(in, 1, 1).front();
                StyleChange select;
                select.moveTo = extra.start;
                select.fill1 = 1;
                select.line = 1;
                records.newStyles(more, {line}, code == 32, select);
                for (const Segment& segment : extra.segments) {
                    if (segment.curve) records.curveTo(segment.control.x, segment.control.y, segment.end.x, segment.end.y);
                    else records.lineTo(segment.end.x, segment.end.y);
                }
            }
            writeRect(body, fuzzBounds(in));
            body.bytes(shapeBody(code, fills, lines, records));
            movie.tag(code, body);
            break;
        }
        case 2: {  // a morph shape
            std::vector<MorphFill> fills;
            for (int i = 1 + in.byte() % 2; i > 0; --i) fills.push_back({fuzzFill(in), fuzzFill(in)});
            std::vector<MorphLine> lines;
            for (int i = in.byte() % 2; i > 0; --i) {
                lines.push_back({{static_cast<uint16_t>(in.word() % 400), in.color()}, {static_cast<uint16_t>(in.word() % 400), in.color()}});
            }
            std::vector<Path> paths = fuzzPaths(in, fills.size(), lines.size());
            ShapeRecords start = recordsOf(paths, fills.size(), lines.size(), true);
            ShapeRecords end = recordsOf(movedPaths(in, paths), 0, 0, false);
            writeRect(body, fuzzBounds(in));
            writeRect(body, fuzzBounds(in));
            body.bytes(morphBody(fills, lines, start, end));
            movie.tag(46, body);
            break;
        }
        default: {  // raw bytes after the bounds
            int code = in.byte() & 1 ? 32 : 46;
            writeRect(body, fuzzBounds(in));
            if (code == 46) writeRect(body, fuzzBounds(in));
            for (int i = in.byte() % 40; i > 0; --i) body.u8(in.byte());
            movie.tag(code, body);
            break;
        }
        }
    }
    // A 3 x 2 lossless bitmap of fuzzed texels (or a broken one).
    std::vector<uint8_t> texels(24);
    for (uint8_t& t : texels) t = in.byte();
    uLongf size = compressBound(texels.size());
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, texels.data(), texels.size());
    packed.resize(in.byte() % 8 == 0 ? size / 2 : size);
    BitWriter bitmap;
    bitmap.u16(kBitmapId).u8(5).u16(3).u16(2).bytes(packed);
    movie.tag(in.byte() & 1 ? 36 : 20, bitmap, TagForm::Long);
}

// Place, move or remove commands and frames, up to a number of frames.
void fuzzFrames(TagList& tags, Input& in, int frames, uint16_t highestId) {
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = in.byte() % 5; i > 0; --i) {
            int depth = 1 + in.byte() % 8;
            switch (in.byte() % 4) {
            case 0:
                remove2(tags, static_cast<uint16_t>(depth));
                break;
            case 1:
                place2(tags, {.depth = depth, .matrix = fuzzMatrix(in, true), .move = true});
                break;
            default: {
                Place2 place{.depth = depth, .id = static_cast<uint16_t>(1 + in.byte() % highestId)};
                uint8_t what = in.byte();
                if (what & 1) place.matrix = fuzzMatrix(in, true);
                if (what & 2) place.colorTransform = fuzzCxform(in);
                if (what & 4) place.ratio = in.word();
                if (what & 8) place.clipDepth = static_cast<uint16_t>(depth + in.byte() % 5);
                place.move = (what & 16) != 0;
                place2(tags, place);
                break;
            }
            }
        }
        tags.showFrame();
    }
}

std::vector<uint8_t> fuzzMovie(Input& in) {
    MovieBuilder movie(6 + in.byte() % 3);
    movie.frameSize(64, 48);
    if (in.byte() & 1) {
        PackedRGBA c = in.opaqueColor();
        movie.backgroundColor(redOf(c), greenOf(c), blueOf(c));
    }
    defineShapes(movie, in);
    for (uint16_t sprite : kSpriteIds) {
        TagList tags;
        fuzzFrames(tags, in, 1 + in.byte() % 3, sprite - 1);
        movie.sprite(sprite, tags);
    }
    fuzzFrames(movie, in, 1 + in.byte() % 6, kSpriteIds[1]);
    return movie.build();
}

struct Stage {
    HeadlessHost host;
    TargetBitmap bitmap;
    composition::StageView view{host.displayList};

    Stage(const std::vector<uint8_t>& movie, int32_t width, int32_t height, int32_t level, int32_t scaleMode) {
        host.rootMovie().pushBytes(movie.data(), movie.size());
        bitmap.create(kPixelFormat32, width, height);
        bindTarget(view, bitmap.target(), host.rootMovie().frameRect);
        composition::layoutStage(view, host.rootMovie().frameRect, Rect{0, width, 0, height}, level, scaleMode);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int32_t width = 1 + data[0] % 80, height = 1 + data[1] % 60;
    const int32_t level = data[2] % 3;
    const int32_t scaleMode = (data[3] & 3) | (data[3] & 0xF0);  // bit 2: focus; bit 3: dishonest
    Input in{data + 4, size - 4, (data[3] & 8) == 0};
    std::vector<uint8_t> movie = fuzzMovie(in);

    Stage incremental(movie, width, height, level, scaleMode);
    Stage full(movie, width, height, level, scaleMode);
    const size_t bytes = static_cast<size_t>(incremental.bitmap.target().rowBytes) * height;
    for (int tick = 0; tick < 10; ++tick) {
        if (tick == 5 && (data[3] & 4)) {
            Point corner = fuzzPoint(in);
            Rect focus{corner.x, corner.x + 400, corner.y, corner.y + 300};
            setFocusRect(incremental.view, focus);
            setFocusRect(full.view, focus);
        }
        incremental.host.tick();
        full.host.tick();
        drawDirty(incremental.view);
        invalidateAll(full.view);
        drawDirty(full.view);
        if (in.honest && std::memcmp(incremental.bitmap.target().bits, full.bitmap.target().bits, bytes) != 0) {
            if (std::getenv("FUZZ_DEBUG")) {
                if (FILE* f = std::fopen("/tmp/fuzz-render-fail.bin", "wb")) {
                    std::fwrite(data, 1, size, f);
                    std::fclose(f);
                }
                const uint32_t* a = reinterpret_cast<const uint32_t*>(incremental.bitmap.target().bits);
                const uint32_t* b = reinterpret_cast<const uint32_t*>(full.bitmap.target().bits);
                int n = 0;
                for (int32_t i = 0; i < width * height; ++i) if (a[i] != b[i] && n++ < 5) std::fprintf(stderr, "tick %d level %d size %dx%d at %d,%d: %08x vs %08x\n", tick, level, width, height, i % width, i / width, a[i], b[i]);
                std::fprintf(stderr, "%d differ\n", n);
            }
            std::abort();
        }
    }
    return 0;
}

extern "C" size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index) {
    // Size, quality and scale mode, then shapes, a bitmap, clips and frames.
    vexa::test::pseudoRandomBytes(out, 600, index);
    out[0] = 64;
    out[1] = 48;
    out[2] = static_cast<uint8_t>(index % 3);
    return out.size();
}
