// Builds a movie of fonts and static text from the fuzz bytes (fonts with fuzzed flags,
// tables cut short or overwritten, font information records, text records with fuzzed
// fonts, colors, offsets, heights, bit widths and glyph entries, or raw bodies), places
// the text under a fuzzed matrix and color transform, draws it at a fuzzed quality and
// extracts its characters; beside it an edit text field with fuzzed flags, font, bounds,
// layout and text (or its body cut short) is placed, scrolled and drawn. Nothing may
// crash or read outside the movie.
#include <cstdint>
#include <vector>

#include "cli/headless_host.h"
#include "fuzz/fuzz_input.h"
#include "movie/character_dictionary.h"
#include "player/composition/stage_view.h"
#include "render/target_bitmap.h"
#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"
#include "support/timeline_tags.h"
#include "text/edit_text.h"
#include "text/font_character.h"
#include "text/text_extraction.h"

namespace {

using namespace vexa;
using namespace vexa::test;

using Input = FuzzInput;

// Both origin words are read in every case, so each call consumes the same leading bytes whichever
// case is picked. Dividing the int16 by 16 keeps the origin within -2048..2047. Cases 2 and 3 both
// build a rectangle up to 2040 units wide and high, case 1 gives 0..15 raw bytes, and case 0 gives
// an empty glyph.
std::vector<uint8_t> fuzzGlyph(Input& in) {
    int32_t x0 = static_cast<int16_t>(in.word()) / 16, y0 = static_cast<int16_t>(in.word()) / 16;
    switch (in.byte() % 4) {
    case 0: return emptyGlyph();
    case 1: return in.bytes(in.byte() % 16);
    default: return rectangleGlyph(x0, y0, x0 + in.byte() * 8, y0 + in.byte() * 8);
    }
}

// A font body, sometimes cut short or with bytes overwritten.
std::vector<uint8_t> mangled(Input& in, std::vector<uint8_t> body) {
    // Bits 0-1 equal to 1 truncate the body to word % size bytes, which is always shorter and may
    // be empty. Bits 2-3 equal to 4 then overwrite up to seven bytes. The overwrite runs after
    // truncation, so it lands inside the shorter body and stops once the body is empty.
    uint8_t how = in.byte();
    if ((how & 3) == 1 && !body.empty()) body.resize(in.word() % body.size());
    if ((how & 12) == 4) {
        for (int i = in.byte() % 8; i > 0 && !body.empty(); --i) body[in.word() % body.size()] = in.byte();
    }
    return body;
}

// Emits three tags, each possibly mangled: a font2 with id 1 and up to 11 glyphs, a font1 with id
// 2 and up to 5 outlines, and a font info record of either kind for id 2. The codes in that info
// record are drawn alongside the outlines, so their count matches the outline count before any
// mangling.
void fuzzFonts(MovieBuilder& movie, Input& in) {
    Font2 font;
    font.id = 1;
    font.flags = in.byte();
    font.language = in.byte() % 7;
    font.name = in.byte() & 1 ? "_sans" : "Blocks";
    font.wideOffsets = in.byte() & 1;
    font.wideCodes = in.byte() & 1;
    for (int i = in.byte() % 12; i > 0; --i) {
        font.glyphs.push_back({fuzzGlyph(in), static_cast<uint16_t>(in.word() % 300), static_cast<int16_t>(in.word())});
    }
    movie.tag(kTagFont2Code, mangled(in, font2Body(font)));
    std::vector<std::vector<uint8_t>> outlines;
    std::vector<uint16_t> codes;
    for (int i = in.byte() % 6; i > 0; --i) {
        outlines.push_back(fuzzGlyph(in));
        codes.push_back(in.word());
    }
    movie.tag(kTagFontCode, mangled(in, font1Body(2, outlines)));
    const uint8_t infoFlags = in.byte();
    movie.tag(in.byte() & 1 ? kTagFontInfo2Code : kTagFontInfoCode,
              mangled(in, fontInfoBody(2, "Old", infoFlags, codes, in.byte())));
}

// Scales are int16 words times 8 and translations are bytes times 4 (0..1020). Glyph bits run
// 0..11, advance bits 0..19, and there are up to 5 records of up to 19 glyphs. Font ids 0..3 can
// name font 1, font 2 or no font at all. One body in four is cut to word % size bytes.
std::vector<uint8_t> fuzzText(Input& in) {
    StaticText text;
    text.bounds = Rect{-200, 1400, -200, 1000};
    text.matrix = Matrix{static_cast<Fixed>(static_cast<int16_t>(in.word()) * 8), 0, 0,
                         static_cast<Fixed>(static_cast<int16_t>(in.word()) * 8), in.byte() * 4, in.byte() * 4};
    text.glyphBits = in.byte() % 12;
    text.advanceBits = in.byte() % 20;
    text.rgba = in.byte() & 1;
    for (int r = in.byte() % 6; r > 0; --r) {
        TextRecord record;
        uint8_t has = in.byte();
        if (has & 1) record.fontId = static_cast<uint16_t>(in.byte() % 4);
        if (has & 2) record.color = packRGBA(in.byte(), in.byte(), in.byte(), in.byte());
        if (has & 4) record.x = static_cast<int16_t>(in.word());
        if (has & 8) record.y = static_cast<int16_t>(in.word());
        record.height = has & 16 ? in.word() : static_cast<uint16_t>(in.byte() * 4);
        for (int g = in.byte() % 20; g > 0; --g) record.glyphs.emplace_back(in.byte(), static_cast<int16_t>(in.word()));
        text.records.push_back(record);
    }
    std::vector<uint8_t> body = textBody(text);
    if (in.byte() % 4 == 0 && !body.empty()) body.resize(in.word() % body.size());
    return body;
}

// Field id 11 is the character placed at depth 3 by the entry point. Bounds, height, margins,
// indent and leading are raw words, so the bounds may be inverted and sizes may be huge.
std::vector<uint8_t> fuzzEditText(Input& in) {
    EditTextDef field;
    field.id = 11;
    field.bounds = Rect{static_cast<int16_t>(in.word()), static_cast<int16_t>(in.word()),
                        static_cast<int16_t>(in.word()), static_cast<int16_t>(in.word())};
    field.flags = in.word() & 0x7F7A;  // the has-part bits come from the parts below
    const uint8_t has = in.byte();
    if (has & 1) field.fontId = static_cast<uint16_t>(in.byte() % 4);
    field.height = in.word();
    if (has & 2) field.color = packRGBA(in.byte(), in.byte(), in.byte(), in.byte());
    if (has & 4) field.maxLength = in.word();
    field.layout = has & 8;
    field.align = in.byte() % 5;
    field.leftMargin = in.word();
    field.rightMargin = in.word();
    field.indent = in.word();
    field.leading = static_cast<int16_t>(in.word());
    if (has & 16) field.variable = "v";
    if (has & 32) {
        std::string text;
        const char pieces[] = "A a-$5%\n\r\t\xef\xbc\x88\xe3\x80\x82 ";
        // sizeof(pieces) - 1 leaves out the terminating NUL. Because pieces are picked a byte at a
        // time, the multi-byte sequences in the table can end up split, so the text may not be
        // valid UTF-8.
        for (int i = in.byte() % 40; i > 0; --i) text += pieces[in.byte() % (sizeof(pieces) - 1)];
        field.text = text;
    }
    std::vector<uint8_t> body = editTextBody(field);
    if (in.byte() % 4 == 0 && !body.empty()) body.resize(in.word() % body.size());
    return body;
}

}  // namespace

// data[0] picks a stage quality level of 0..2, and the rest of the input feeds every fuzzed choice
// in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t level = data[0] % 3;
    Input in{data + 1, size - 1};
    MovieBuilder movie(5 + in.byte() % 4);
    movie.frameSize(48, 32).backgroundColor(255, 255, 255);
    fuzzFonts(movie, in);
    movie.tag(in.byte() & 1 ? kTagText2Code : kTagTextCode, fuzzText(in));
    Place2 placement{.depth = 1, .id = 10};
    // Besides a fuzzed scale, this matrix can add rotation or shear terms of twice a word each.
    if (in.byte() & 1) placement.matrix = Matrix{in.word() * 4, in.word() * 2, in.word() * 2, in.word() * 4, 0, 0};
    if (in.byte() & 1) {
        ColorTransform cx;
        cx.flags = kCxformHasMultiply | kCxformHasAdd;
        cx.aMul = static_cast<int16_t>(in.word());
        cx.rAdd = static_cast<int16_t>(in.word());
        placement.colorTransform = cx;
    }
    // Clip depth 2 masks no other placement, since only depths 1 and 3 are placed.
    if (in.byte() & 1) placement.clipDepth = 2;
    place2(movie, placement);
    movie.tag(kTagEditTextCode, fuzzEditText(in));
    place2(movie, {.depth = 3, .id = 11});
    movie.showFrame();
    std::vector<uint8_t> bytes = movie.build();

    HeadlessHost host;
    host.rootMovie().pushBytes(bytes.data(), bytes.size());
    TargetBitmap bitmap;
    bitmap.create(kPixelFormat32, 48, 32);
    composition::StageView view(host.displayList);
    bindTarget(view, bitmap.target(), host.rootMovie().frameRect);
    composition::layoutStage(view, host.rootMovie().frameRect, Rect{0, 48, 0, 32}, level, 0);
    // The same fuzzed scroll is used for both ticks, with horizontal scroll seven times larger, so
    // a negative word scrolls both ways backwards.
    const int32_t scroll = static_cast<int16_t>(in.word());
    for (int tick = 0; tick < 2; ++tick) {
        host.tick();
        drawDirty(view);
        // The field scrolls both ways between the frames.
        for (DisplayObject* level = host.displayList.root.firstChild; level; level = level->next) {
            for (DisplayObject* node = level->firstChild; node; node = node->next) {
                if (EditText* field = editTextOf(*node)) {
                    field->scroll = scroll;
                    field->hscroll = scroll * 7;
                    field->layoutValid = false;
                    node->dirty = 1;
                }
            }
        }
    }
    // Both fonts are read straight from the dictionary, whatever their mangling. At most 64 glyph
    // shapes are built, 'A' is looked up, and glyph 0 is measured at size 1000.
    for (uint16_t id : {1, 2}) {
        const CharacterDef* def = findCharacter(host.rootMovie(), id);
        FontView font;
        if (def && readFont(*def, font)) {
            for (int32_t i = 0; i < font.glyphCount && i < 64; ++i) glyphShape(font, i);
            glyphForCode(font, 'A');
            glyphAdvance(font, 0, 1000);
        }
    }
    // Extraction runs only if character 10 parsed as static text, which a cut or broken text tag
    // can prevent.
    if (const CharacterDef* text = findCharacter(host.rootMovie(), 10); text && text->kind == kindStaticText) {
        extractStaticText(*text, in.byte() - 4, in.byte(), u"\n");
    }
    return 0;
}
