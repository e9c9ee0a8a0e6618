// Writes the demo movie: an evening sky with a glowing sun and rolling hills, a wheel
// (a clip turning on its own timeline) that rolls across the stage frame by frame, and a
// round window, a mask, through which diagonal stripes drift past; a chime as the wheel
// comes in and a short tune streamed with the frames, which the timeline follows. To play
// with: a button that lights up under the mouse and darkens when pressed, a square that the
// mouse drags about, a kite that the arrow keys steer, and a text box to type into whose
// text a line below it repeats through a shared variable. 48 frames at 24 frames per
// second, looping; compressed.
//   make_demo OUT.vxb
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bit_writer.h"
#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/shape_writer.h"
#include "support/sound_tags.h"
#include "tools/action_assembler.h"

using vexa::Matrix;
using vexa::PackedRGBA;
using vexa::Point;
using vexa::Rect;
using vexa::packRGBA;
using namespace vexa::test;

namespace {

constexpr int kTagShape3 = 32;
constexpr int kTagShape = 2;
constexpr int kTagPlace2 = 26;
constexpr int kTagButton2 = 34;
constexpr unsigned kPlaceHasClipActions = 0x80;
constexpr unsigned kPlaceMove = 0x01;
constexpr unsigned kPlaceHasCharacter = 0x02;
constexpr unsigned kPlaceHasMatrix = 0x04;
constexpr unsigned kPlaceHasName = 0x20;
constexpr unsigned kPlaceHasClipDepth = 0x40;

constexpr int kFrames = 48;
constexpr double kPi = 3.14159265358979323846;

// Shape ids.
constexpr uint16_t kSun = 1, kHills = 2, kWheelRim = 3, kSpokes = 4, kStripes = 5, kPorthole = 6, kFrame = 7,
                   kWheel = 10, kTitleFont = 20, kCaptionFont = 21, kTitle = 22, kCaptionText = 23,
                   kButtonUp = 30, kButtonOver = 31, kButtonDown = 32, kButton = 33, kHandleShape = 34,
                   kHandle = 35, kKiteShape = 36, kKite = 37, kChime = 38, kEntry = 39, kEcho = 40;
// Depths of the main timeline.
constexpr uint16_t kSunDepth = 1, kHillsDepth = 2, kPortholeDepth = 10, kStripesDepth = 11, kFrameDepth = 12,
                   kWheelDepth = 20, kTitleDepth = 30, kCaptionDepth = 31, kButtonDepth = 40,
                   kHandleDepth = 41, kKiteDepth = 42, kEntryDepth = 43, kEchoDepth = 44;

int32_t round32(double v) { return static_cast<int32_t>(std::lround(v)); }

Matrix transform(double scale, double degrees, int32_t x, int32_t y) {
    double r = degrees * kPi / 180;
    Matrix m;
    m.a = round32(scale * std::cos(r) * 65536);
    m.b = round32(scale * std::sin(r) * 65536);
    m.c = -m.b;
    m.d = m.a;
    m.tx = x;
    m.ty = y;
    return m;
}

// A gradient square of -16384..16384 twips mapped onto a box of the given size at (x, y).
Matrix gradientBox(int32_t width, int32_t height, double degrees, int32_t x, int32_t y) {
    double r = degrees * kPi / 180;
    double sx = width / 32768.0, sy = height / 32768.0;
    Matrix m;
    m.a = round32(sx * std::cos(r) * 65536);
    m.b = round32(sx * std::sin(r) * 65536);
    m.c = round32(-sy * std::sin(r) * 65536);
    m.d = round32(sy * std::cos(r) * 65536);
    m.tx = x;
    m.ty = y;
    return m;
}

BitWriter shapeTag(uint16_t id, const Rect& bounds, const std::vector<FillStyle>& fills,
                   const std::vector<LineStyle>& lines, const ShapeRecords& records) {
    BitWriter body;
    body.u16(id);
    writeRect(body, bounds);
    body.bytes(shapeBody(kTagShape3, fills, lines, records));
    return body;
}

StyleChange select(Point at, int32_t fill, int32_t line) {
    StyleChange change;
    change.moveTo = at;
    change.fill0 = 0;
    change.fill1 = fill;
    change.line = line;
    return change;
}

// A circle of eight quadratic pieces around (cx, cy), clockwise on the screen.
void circle(ShapeRecords& records, int32_t cx, int32_t cy, int32_t radius) {
    const double step = kPi / 4;
    const double controlRadius = radius / std::cos(step / 2);
    for (int k = 1; k <= 8; ++k) {
        records.curveTo(cx + round32(controlRadius * std::cos((k - 0.5) * step)),
                        cy + round32(controlRadius * std::sin((k - 0.5) * step)),
                        cx + (k == 8 ? radius : round32(radius * std::cos(k * step))),
                        cy + (k == 8 ? 0 : round32(radius * std::sin(k * step))));
    }
}

BitWriter sunShape() {
    const int32_t r = 1100;
    ShapeRecords records(1, 0);
    records.change(select({r, 0}, 1, 0));
    circle(records, 0, 0, r);
    FillStyle glow = gradientFill(0x12, gradientBox(2 * r, 2 * r, 0, 0, 0),
                                  {{0, packRGBA(255, 250, 200)}, {110, packRGBA(255, 210, 60)},
                                   {200, packRGBA(255, 120, 40, 200)}, {255, packRGBA(255, 80, 60, 0)}});
    return shapeTag(kSun, Rect{-r, r, -r, r}, {glow}, {}, records);
}

// Two hills side by side over the bottom of the stage.
BitWriter hillsShape() {
    ShapeRecords records(1, 1);
    records.change(select({0, 8000}, 1, 1));
    records.lineTo(0, 6000).curveTo(2500, 4200, 5200, 5800).curveTo(8200, 4400, 11000, 5600);
    records.lineTo(11000, 8000).lineTo(0, 8000);
    FillStyle grass = gradientFill(0x10, gradientBox(3000, 3000, 90, 5500, 6400),
                                   {{0, packRGBA(120, 200, 80)}, {255, packRGBA(30, 90, 40)}});
    return shapeTag(kHills, Rect{-20, 11020, 4200, 8020}, {grass}, {{40, packRGBA(20, 70, 30)}}, records);
}

BitWriter wheelRimShape() {
    const int32_t r = 700, inner = 520;
    ShapeRecords records(1, 1);
    records.change(select({r, 0}, 1, 1));
    circle(records, 0, 0, r);
    StyleChange hole;
    hole.moveTo = Point{inner, 0};
    records.change(hole);
    circle(records, 0, 0, inner);
    FillStyle tyre = gradientFill(0x12, gradientBox(2 * r, 2 * r, 0, 0, 0),
                                  {{180, packRGBA(90, 90, 110)}, {255, packRGBA(20, 20, 30)}});
    return shapeTag(kWheelRim, Rect{-r - 40, r + 40, -r - 40, r + 40}, {tyre}, {{40, packRGBA(10, 10, 20)}}, records);
}

BitWriter spokesShape() {
    const int32_t r = 520;
    ShapeRecords records(0, 1);
    StyleChange line;
    line.moveTo = Point{-r, 0};
    line.line = 1;
    records.change(line);
    records.lineTo(r, 0);
    StyleChange down;
    down.moveTo = Point{0, -r};
    records.change(down);
    records.lineTo(0, r);
    StyleChange hub;
    hub.moveTo = Point{120, 0};
    records.change(hub);
    circle(records, 0, 0, 120);
    return shapeTag(kSpokes, Rect{-r - 60, r + 60, -r - 60, r + 60}, {}, {{80, packRGBA(230, 60, 40)}}, records);
}

// A pale square with slanted red stripes across it and beyond, repeating every 600 twips.
BitWriter stripesShape() {
    ShapeRecords records(2, 0);
    records.change(select({0, 0}, 1, 0));
    records.lineTo(4800, 0).lineTo(4800, 4800).lineTo(0, 4800).lineTo(0, 0);
    for (int32_t x = -4800; x < 4800; x += 600) {
        records.change(select({x, 0}, 2, 0));
        records.lineTo(x + 300, 0).lineTo(x + 5100, 4800).lineTo(x + 4800, 4800).lineTo(x, 0);
    }
    return shapeTag(kStripes, Rect{-4800, 9900, 0, 4800},
                    {solidFill(packRGBA(250, 240, 210)), solidFill(packRGBA(220, 60, 50))}, {}, records);
}

BitWriter portholeShape(uint16_t id, bool frame) {
    const int32_t r = 1500;
    ShapeRecords records(frame ? 0 : 1, frame ? 1 : 0);
    records.change(select({r, 0}, frame ? 0 : 1, frame ? 1 : 0));
    circle(records, 0, 0, r);
    if (frame) return shapeTag(id, Rect{-r - 100, r + 100, -r - 100, r + 100}, {}, {{160, packRGBA(70, 50, 40)}}, records);
    return shapeTag(id, Rect{-r, r, -r, r}, {solidFill(packRGBA(0, 0, 0))}, {}, records);
}

BitWriter place(unsigned flags, uint16_t depth, uint16_t id, const Matrix& matrix, uint16_t clipDepth = 0) {
    BitWriter body;
    body.u8(flags).u16(depth);
    if (flags & kPlaceHasCharacter) body.u16(id);
    writeMatrix(body, matrix);
    if (flags & kPlaceHasClipDepth) body.u16(clipDepth);
    return body;
}

// A solid rectangle.
BitWriter rectangleShape(uint16_t id, const Rect& box, PackedRGBA color) {
    ShapeRecords records(1, 0);
    StyleChange start;
    start.moveTo = Point{box.xmin, box.ymin};
    start.fill1 = 1;
    records.change(start);
    records.lineTo(box.xmax, box.ymin).lineTo(box.xmax, box.ymax).lineTo(box.xmin, box.ymax).lineTo(box.xmin, box.ymin);
    BitWriter body;
    body.u16(id);
    writeRect(body, box);
    body.bytes(shapeBody(kTagShape, {solidFill(color)}, {}, records));
    return body;
}

// A button showing one rectangle per state (up, over, down), hit where the up one is.
BitWriter buttonBody() {
    BitWriter body;
    body.u16(kButton).u8(0).u16(0);
    const std::pair<uint8_t, uint16_t> records[] = {{0x01 | 0x08, kButtonUp}, {0x02, kButtonOver}, {0x04, kButtonDown}};
    for (auto [states, id] : records) {
        body.u8(states).u16(id).u16(1);
        writeMatrix(body, Matrix{});
        writeCxformWithAlpha(body, vexa::ColorTransform{});
    }
    body.u8(0);
    return body;
}

// Clip actions of the square: pressed, it follows the mouse; released, it stays.
std::vector<uint8_t> dragActions() {
    // push 0 (not constrained), false (not locked to the centre), "" (this clip); startDrag
    const std::vector<uint8_t> press = {0x96, 9, 0, 7, 0, 0, 0, 0, 5, 0, 0, 0, 0x27, 0};
    const std::vector<uint8_t> release = {0x28, 0};
    BitWriter actions;
    actions.u16(0).u32(0x400 | 0x800 | 0x1000);
    actions.u32(0x400).u32(static_cast<uint32_t>(press.size())).bytes(press);
    actions.u32(0x800 | 0x1000).u32(static_cast<uint32_t>(release.size())).bytes(release);
    actions.u32(0);
    return actions.take();
}

// Clip actions of the kite: every frame it moves 8 pixels the way each held arrow key
// points (left 37, up 38, right 39, down 40).
std::vector<uint8_t> steeringActions() {
    std::string text;
    const struct {
        int key;
        int property;  // _x 0, _y 1
        const char* step;
    } arrows[] = {{37, 0, "subtract"}, {39, 0, "add2"}, {38, 1, "subtract"}, {40, 1, "add2"}};
    for (const auto& arrow : arrows) {
        const std::string skip = "skip" + std::to_string(arrow.key);
        text += "push " + std::to_string(arrow.key) + ", 1, \"Key\" getVariable push \"isDown\" callMethod not if " +
                skip + "\n";
        text += "push \"\", " + std::to_string(arrow.property) + ", \"\", " + std::to_string(arrow.property) +
                " getProperty push 8 " + arrow.step + " setProperty\n" + skip + ":\n";
    }
    text += "end";
    vexa::tools::AssembleResult block = vexa::tools::assembleActions(text);
    if (!block.error.empty()) {
        std::fprintf(stderr, "make_demo: %s\n", block.error.c_str());
        std::exit(1);
    }
    constexpr uint32_t kEnterFrame = 0x02;
    BitWriter actions;
    actions.u16(0).u32(kEnterFrame);
    actions.u32(kEnterFrame).u32(static_cast<uint32_t>(block.bytes.size())).bytes(block.bytes);
    actions.u32(0);
    return actions.take();
}

// Block capitals for the title, in the 1024-unit em square, 700 units high.
std::vector<uint8_t> polygonGlyph(const std::vector<std::vector<Point>>& contours) {
    ShapeRecords records(1, 0);
    for (const auto& contour : contours) {
        StyleChange start;
        start.moveTo = contour.front();
        start.fill1 = 1;
        records.change(start);
        for (size_t i = 1; i <= contour.size(); ++i) records.lineTo(contour[i % contour.size()].x, contour[i % contour.size()].y);
    }
    return records.bytes();
}

std::vector<Point> box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

std::vector<uint8_t> titleFont() {
    Font2 font;
    font.id = kTitleFont;
    font.name = "Vexa Blocks";
    font.glyphs = {
        {polygonGlyph({{{0, -700}, {150, -700}, {300, -170}, {450, -700}, {600, -700}, {370, 0}, {230, 0}}}), 'V', 680},
        {polygonGlyph({box(0, -700, 130, 0), box(0, -700, 520, -580), box(0, -410, 450, -290), box(0, -120, 520, 0)}), 'E', 600},
        {polygonGlyph({{{0, -700}, {150, -700}, {600, 0}, {450, 0}}, {{450, -700}, {600, -700}, {150, 0}, {0, 0}}}), 'X', 680},
        {polygonGlyph({{{230, -700}, {370, -700}, {600, 0}, {460, 0}, {300, -520}, {140, 0}, {0, 0}}, box(150, -260, 450, -150)}), 'A', 680},
    };
    std::sort(font.glyphs.begin(), font.glyphs.end(), [](const GlyphDef& a, const GlyphDef& b) { return a.code < b.code; });
    return font2Body(font);
}

// The caption's font names a system family: its glyphs have no outlines.
constexpr char kCaption[] = "Vexa plays VXB movies";
std::vector<uint8_t> captionFont() {
    Font2 font;
    font.id = kCaptionFont;
    font.name = "_sans";
    font.flags = 0;
    for (const char* c = kCaption; *c; ++c) font.glyphs.push_back({emptyGlyph(), static_cast<uint16_t>(*c), 0});
    return font2Body(font);
}

// Widths of the caption's letters in the sans family, in thousandths of the em.
int32_t sansWidth(char c) {
    switch (c) {
    case ' ': return 278;
    case 'i': case 'l': return 222;
    case 'm': return 833;
    case 'V': case 'X': case 'B': return 667;
    case 'x': case 'y': case 's': case 'v': return 500;
    default: return 556;
    }
}

std::vector<uint8_t> titleText() {
    StaticText text;
    text.id = kTitle;
    text.bounds = Rect{0, 5200, -1500, 200};
    std::vector<std::pair<uint32_t, int32_t>> glyphs;
    // Glyph indexes in code order: A, E, V, X.
    const int32_t em = 1400;
    for (uint32_t index : {2u, 1u, 3u, 0u}) glyphs.emplace_back(index, em * 720 / 1024);
    text.records = {{.fontId = kTitleFont, .color = packRGBA(255, 230, 120), .x = 0, .y = 0, .height = static_cast<uint16_t>(em), .glyphs = glyphs}};
    return textBody(text);
}

std::vector<uint8_t> captionText() {
    StaticText text;
    text.id = kCaptionText;
    text.bounds = Rect{0, 6000, -500, 200};
    std::vector<std::pair<uint32_t, int32_t>> glyphs;
    const int32_t em = 440;
    for (uint32_t i = 0; kCaption[i]; ++i) glyphs.emplace_back(i, em * sansWidth(kCaption[i]) / 1000);
    text.records = {{.fontId = kCaptionFont, .color = packRGBA(255, 255, 255), .x = 0, .y = 0, .height = static_cast<uint16_t>(em), .glyphs = glyphs}};
    return textBody(text);
}

// The text box and its echo, both bound to the variable message: a bordered input field
// and a pale read-only line below it, in the default device font.
constexpr Rect kEntryBox{6000, 10600, 3300, 3800};
constexpr Rect kEchoBox{6000, 10600, 3900, 4400};

std::vector<uint8_t> entryField() {
    EditTextDef field;
    field.id = kEntry;
    field.bounds = kEntryBox;
    field.flags = 0x0800;  // border
    field.variable = "message";
    return editTextBody(field);
}

std::vector<uint8_t> echoField() {
    EditTextDef field;
    field.id = kEcho;
    field.bounds = kEchoBox;
    field.flags = 0x0008 | 0x1000;  // read only, not selectable
    field.color = packRGBA(255, 230, 120);
    field.variable = "message";
    return editTextBody(field);
}

// The first time the first frame runs, the text box takes the keyboard focus.
std::vector<uint8_t> focusEntryOnce() {
    vexa::tools::AssembleResult block = vexa::tools::assembleActions(
        "push \"focused\" getVariable if done\n"
        "push \"focused\", true setVariable\n"
        "push \"_level0.entry\", 1, \"Selection\" getVariable push \"setFocus\" callMethod pop\n"
        "done:\nend");
    if (!block.error.empty()) {
        std::fprintf(stderr, "make_demo: %s\n", block.error.c_str());
        std::exit(1);
    }
    return block.bytes;
}

// Sound at 11025 Hz, 8-bit mono: the stream carries this many samples a frame (a frame
// lasts 459.375 samples; the timeline keeps up with the sound).
constexpr int kSoundRate = 11025;
constexpr uint16_t kStreamSamplesPerFrame = 459;

uint8_t eightBit(double value) { return static_cast<uint8_t>(std::clamp(128 + round32(value), 0, 255)); }

// A bell-like chime: two partials fading out over a third of a second.
std::vector<uint8_t> chime() {
    std::vector<uint8_t> samples;
    for (int i = 0; i < kSoundRate / 3; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double fade = std::exp(-t * 9);
        samples.push_back(eightBit(fade * (60 * std::sin(2 * kPi * 1320 * t) + 30 * std::sin(2 * kPi * 1980 * t))));
    }
    return samples;
}

// Frame `frame`'s part of the tune: four soft notes a loop, each shaped to start and end
// at silence.
std::vector<uint8_t> tuneBlock(int frame) {
    static const double kNotes[4] = {392.0, 440.0, 523.25, 440.0};
    std::vector<uint8_t> samples;
    const int perNote = kFrames * kStreamSamplesPerFrame / 4;
    for (int i = 0; i < kStreamSamplesPerFrame; ++i) {
        const int at = frame * kStreamSamplesPerFrame + i;
        const int into = at % perNote;
        const double t = static_cast<double>(into) / kSoundRate;
        const double shape = std::sin(kPi * into / perNote);
        samples.push_back(eightBit(25 * shape * std::sin(2 * kPi * kNotes[at / perNote % 4] * t)));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo OUT.vxb\n");
        return 1;
    }
    MovieBuilder movie(6);
    movie.frameSize(550, 400).frameRate(24 << 8);
    movie.backgroundColor(60, 80, 150);
    movie.tag(kTagShape3, sunShape());
    movie.tag(kTagShape3, hillsShape());
    movie.tag(kTagShape3, wheelRimShape());
    movie.tag(kTagShape3, spokesShape());
    movie.tag(kTagShape3, stripesShape());
    movie.tag(kTagShape3, portholeShape(kPorthole, false));
    movie.tag(kTagShape3, portholeShape(kFrame, true));
    movie.tag(kTagFont2Code, titleFont());
    movie.tag(kTagFont2Code, captionFont());
    movie.tag(kTagTextCode, titleText());
    movie.tag(kTagTextCode, captionText());
    const uint8_t soundFormat = vexa::test::soundFormat(0, 1, false, false);
    const std::vector<uint8_t> chimeSamples = chime();
    defineSound(movie, kChime, soundFormat, static_cast<uint32_t>(chimeSamples.size()), chimeSamples);
    streamHead(movie, soundFormat, kStreamSamplesPerFrame);

    // The wheel turns on its own: a rim, and spokes that turn 15 degrees a frame.
    TagList wheel;
    wheel.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 1, kWheelRim, Matrix{}));
    wheel.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 2, kSpokes, Matrix{}));
    wheel.showFrame();
    for (int frame = 1; frame < 6; ++frame) {
        wheel.tag(kTagPlace2, place(kPlaceMove | kPlaceHasMatrix, 2, 0, transform(1, frame * 15, 0, 0)));
        wheel.showFrame();
    }
    movie.sprite(kWheel, wheel);

    const Rect buttonBox{0, 2000, 0, 800};
    movie.tag(kTagShape, rectangleShape(kButtonUp, buttonBox, packRGBA(200, 120, 40)));
    movie.tag(kTagShape, rectangleShape(kButtonOver, buttonBox, packRGBA(255, 190, 90)));
    movie.tag(kTagShape, rectangleShape(kButtonDown, buttonBox, packRGBA(150, 50, 30)));
    movie.tag(kTagButton2, buttonBody());
    movie.tag(kTagShape, rectangleShape(kHandleShape, Rect{-400, 400, -400, 400}, packRGBA(120, 230, 160)));
    TagList handle;
    handle.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 1, kHandleShape, Matrix{}));
    handle.showFrame();
    movie.sprite(kHandle, handle);
    movie.tag(kTagShape, rectangleShape(kKiteShape, Rect{-300, 300, -300, 300}, packRGBA(240, 240, 255)));
    TagList kite;
    kite.tag(kTagPlace2, place(kPlaceHasCharacter | kPlaceHasMatrix, 1, kKiteShape, transform(1, 45, 0, 0)));
    kite.showFrame();
    movie.sprite(kKite, kite);
    movie.tag(kTagEditTextCode, entryField());
    movie.tag(kTagEditTextCode, echoField());

    const unsigned placeNew = kPlaceHasCharacter | kPlaceHasMatrix;
    for (int frame = 0; frame < kFrames; ++frame) {
        double t = static_cast<double>(frame) / kFrames;
        Matrix sun = transform(1.0 + 0.08 * std::sin(2 * kPi * t), 0, 8600, 1900);
        Matrix stripes = transform(1, 0, 1000 - round32(600 * std::fmod(t * 4, 1.0)) - 600, 400);
        // Rolls from off the left edge to off the right edge, bobbing over the hills.
        Matrix wheelAt = transform(1, 0, round32(-800 + t * 12600), 6000 - round32(500 * std::sin(2 * kPi * t)));
        if (frame == 0) {
            movie.tag(kTagPlace2, place(placeNew, kSunDepth, kSun, sun));
            movie.tag(kTagPlace2, place(placeNew, kHillsDepth, kHills, Matrix{}));
            movie.tag(kTagPlace2, place(placeNew | kPlaceHasClipDepth, kPortholeDepth, kPorthole,
                                        transform(1, 0, 2600, 2600), kStripesDepth));
            movie.tag(kTagPlace2, place(placeNew, kStripesDepth, kStripes, stripes));
            movie.tag(kTagPlace2, place(placeNew, kFrameDepth, kFrame, transform(1, 0, 2600, 2600)));
            movie.tag(kTagPlace2, place(placeNew, kWheelDepth, kWheel, wheelAt));
            movie.tag(kTagPlace2, place(placeNew, kTitleDepth, kTitle, transform(1, 0, 400, 1500)));
            movie.tag(kTagPlace2, place(placeNew, kCaptionDepth, kCaptionText, transform(1, 0, 400, 7700)));
            movie.tag(kTagPlace2, place(placeNew, kButtonDepth, kButton, transform(1, 0, 8400, 6900)));
            BitWriter square = place(placeNew | kPlaceHasClipActions, kHandleDepth, kHandle, transform(1, 0, 7600, 7300));
            square.bytes(dragActions());
            movie.tag(kTagPlace2, square);
            BitWriter kiteAt = place(placeNew | kPlaceHasClipActions, kKiteDepth, kKite, transform(1, 0, 4800, 2400));
            kiteAt.bytes(steeringActions());
            movie.tag(kTagPlace2, kiteAt);
            BitWriter entryAt = place(placeNew | kPlaceHasName, kEntryDepth, kEntry, Matrix{});
            entryAt.string("entry");
            movie.tag(kTagPlace2, entryAt);
            movie.tag(kTagPlace2, place(placeNew, kEchoDepth, kEcho, Matrix{}));
            movie.tag(kTagDoActionCode, focusEntryOnce());
            startSound(movie, kChime);
        } else {
            movie.tag(kTagPlace2, place(kPlaceMove | kPlaceHasMatrix, kSunDepth, 0, sun));
            movie.tag(kTagPlace2, place(kPlaceMove | kPlaceHasMatrix, kStripesDepth, 0, stripes));
            movie.tag(kTagPlace2, place(kPlaceMove | kPlaceHasMatrix, kWheelDepth, 0, wheelAt));
        }
        streamBlock(movie, tuneBlock(frame));
        movie.showFrame();
    }

    std::vector<uint8_t> bytes = movie.build(/*compressed=*/true);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
