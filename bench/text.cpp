// A full frame of static text: 40 records of 50 glyphs (2,000 glyphs) on a 550 x 400
// stage, drawn by the player through the stage view at HIGH quality, beside cairo.
//
//   VexaEmbedded    glyph outlines embedded in the movie (those of the system's "Arial"
//                   face, converted to the movie's shape records)
//   CairoEmbedded   cairo filling the same outlines, one path per record
//   VexaDevice      the same text in a font without outlines: drawn with the system face
//   CairoDevice     the same strings through cairo's FreeType text path and glyph cache
//
// Every Vexa iteration rebuilds every instance and composes the whole stage, as for a
// frame whose text is new; glyph masks stay in the stage view's glyph cache, as cairo's
// glyph cache stays, and so do the text's records, read once (a character never changes).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/composition/stage_view.h"
#include "player/player.h"
#include "render/target_bitmap.h"
#include "support/font_writer.h"
#include "support/system_glyphs.h"
#include "support/text_movie.h"

using namespace vexa;
using namespace vexa::test;

namespace {

constexpr int kRecords = 40;
constexpr int kGlyphsPerRecord = 50;
constexpr int kHeightTwips = 220;      // 11 pixels
constexpr int kLineTwips = 195;        // 9.75 pixels between baselines
constexpr int kLeftTwips = 200;
constexpr const char* kFamily = "Arial";

const char kWords[] =
    "the quick brown fox jumps over a lazy dog, pack my box with five dozen liquor jugs. "
    "Sphinx of black quartz, judge my vow! How vexingly quick daft zebras jump. ";

// The record's characters: 50 from the words, each record starting further on.
std::string recordText(int record) {
    const std::string words = kWords;
    std::string text;
    for (int i = 0; i < kGlyphsPerRecord; ++i) text += words[(record * 37 + i) % words.size()];
    return text;
}

// The glyphs of every character the text uses, in code order (the font's code table).
const std::vector<SystemGlyph>& glyphs() {
    static const std::vector<SystemGlyph> all = [] {
        std::map<char, bool> used;
        for (int r = 0; r < kRecords; ++r)
            for (char c : recordText(r)) used[c] = true;
        std::vector<SystemGlyph> list;
        for (const auto& [code, unused] : used) list.push_back(systemGlyph(kFamily, static_cast<uint8_t>(code)));
        return list;
    }();
    return all;
}

int32_t glyphIndex(char code) {
    const std::vector<SystemGlyph>& all = glyphs();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].def.code == static_cast<uint8_t>(code)) return static_cast<int32_t>(i);
    return 0;
}

PackedRGBA recordColor(int record) { return packRGBA(20 * (record % 4), 40 + 3 * record, 90 - 2 * record); }

// The movie: one font (outlines or none) and one static text of all the records.
std::vector<uint8_t> textMovie(bool embedded) {
    Font2 font;
    font.id = 1;
    font.name = kFamily;
    font.flags = embedded ? 0x80 : 0x00;
    for (const SystemGlyph& glyph : glyphs()) {
        font.glyphs.push_back(glyph.def);
        if (!embedded) font.glyphs.back().outline = emptyGlyph();
    }
    StaticText text;
    text.bounds = Rect{0, 11000, 0, 8000};
    text.glyphBits = 8;
    text.advanceBits = 12;
    for (int r = 0; r < kRecords; ++r) {
        TextRecord record;
        record.fontId = 1;
        record.color = recordColor(r);
        record.x = kLeftTwips;
        record.y = static_cast<int16_t>(kLineTwips * (r + 1));
        record.height = kHeightTwips;
        for (char c : recordText(r)) {
            int32_t index = glyphIndex(c);
            record.glyphs.emplace_back(index, glyphs()[index].def.advance * kHeightTwips / 1024);
        }
        text.records.push_back(record);
    }
    return staticTextMovie(font, text, 550, 400);
}

// Pixels that are not the white background.
int32_t inkPixels(const RenderTarget& target) {
    int32_t count = 0;
    for (int32_t y = 0; y < target.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(target.bits + static_cast<size_t>(y) * target.rowBytes);
        for (int32_t x = 0; x < target.width; ++x) count += (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return count;
}

void vexaFrame(benchmark::State& state, bool embedded) {
    std::vector<uint8_t> movie = textMovie(embedded);
    Player player;
    MovieStream& root = player.rootMovie();
    root.pushBytes(movie.data(), movie.size());
    root.processArrived();
    TargetBitmap bitmap;
    bitmap.create(kPixelFormat32, 550, 400);
    auto view = std::make_unique<composition::StageView>(player.displayList);
    view->quality.level = composition::kQualityHigh;
    composition::bindTarget(*view, bitmap.target(), root.frameRect);
    composition::drawDirty(*view);
    if (inkPixels(bitmap.target()) < kRecords * kGlyphsPerRecord) state.SkipWithError("the text did not draw");
    for (auto _ : state) {
        composition::invalidateAll(*view);
        benchmark::DoNotOptimize(composition::drawDirty(*view));
    }
    state.counters["glyphs"] = kRecords * kGlyphsPerRecord;
    view.reset();
}

void VexaEmbedded(benchmark::State& state) { vexaFrame(state, true); }
void VexaDevice(benchmark::State& state) { vexaFrame(state, false); }

void setColor(cairo_t* cr, PackedRGBA c) { cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0); }

// Advances in pixels as the records place the glyphs (whole twips).
double advancePixels(char code) { return (glyphs()[glyphIndex(code)].def.advance * kHeightTwips / 1024) / 20.0; }

void CairoEmbedded(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 550, 400);
    cairo_t* cr = cairo_create(surface);
    std::vector<std::string> texts;
    for (int r = 0; r < kRecords; ++r) texts.push_back(recordText(r));
    const double scale = kHeightTwips / 20.0 / 1024.0;
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int r = 0; r < kRecords; ++r) {
            double penX = kLeftTwips / 20.0, baseline = kLineTwips * (r + 1) / 20.0;
            for (char c : texts[r]) {
                const SystemGlyph& glyph = glyphs()[glyphIndex(c)];
                double cx = 0, cy = 0;
                for (const OutlinePiece& p : glyph.pieces) {
                    double x = penX + p.x * scale, y = baseline + p.y * scale;
                    if (p.kind == OutlinePiece::move) {
                        cairo_move_to(cr, x, y);
                    } else if (p.kind == OutlinePiece::line) {
                        cairo_line_to(cr, x, y);
                    } else {
                        double qx = penX + p.cx * scale, qy = baseline + p.cy * scale;
                        cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), x + 2.0 / 3 * (qx - x),
                                       y + 2.0 / 3 * (qy - y), x, y);
                    }
                    cx = x;
                    cy = y;
                }
                penX += advancePixels(c);
            }
            setColor(cr, recordColor(r));
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["glyphs"] = kRecords * kGlyphsPerRecord;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void CairoDevice(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 550, 400);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, kFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kHeightTwips / 20.0);
    std::vector<std::string> texts;
    for (int r = 0; r < kRecords; ++r) texts.push_back(recordText(r));
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int r = 0; r < kRecords; ++r) {
            cairo_move_to(cr, kLeftTwips / 20.0, kLineTwips * (r + 1) / 20.0);
            setColor(cr, recordColor(r));
            cairo_show_text(cr, texts[r].c_str());
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["glyphs"] = kRecords * kGlyphsPerRecord;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(VexaEmbedded)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoEmbedded)->Unit(benchmark::kMillisecond);
BENCHMARK(VexaDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoDevice)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
