// A 10,000-word multiline field with word wrap on a 550 x 400 stage, drawn by the player
// through the stage view at HIGH quality: laid out and drawn from scratch, and one
// keystroke in the middle of the text through the player's key entry points (the edit,
// the relayout and the redraw of the dirty region).
// Each runs with glyph outlines embedded in the movie and with a device font.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "player_stage.h"
#include "support/edit_text_writer.h"
#include "support/font_writer.h"
#include "support/timeline_tags.h"
#include "player/focus.h"
#include "player/key_input.h"
#include "text/edit_text.h"
#include "text/edit_text_editing.h"
#include "text/edit_text_layout.h"
#include "text/edit_text_record.h"

namespace vexa::bench {
namespace {

using namespace vexa::test;

// Letters as boxes of three widths, space empty.
std::vector<uint8_t> letterFont() {
    Font2 font;
    font.id = 1;
    font.name = "Letters";
    font.wideCodes = true;
    font.glyphs.push_back({emptyGlyph(), ' ', 300});
    for (char c = 'a'; c <= 'z'; ++c) {
        const int16_t width = static_cast<int16_t>(400 + (c % 3) * 150);
        font.glyphs.push_back({rectangleGlyph(40, -700, width - 40, 0), static_cast<uint16_t>(c), width});
    }
    return font2Body(font);
}

std::string tenThousandWords() {
    const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do"};
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += words[(i * 7) % 10];
        text += ' ';
    }
    return text;
}

std::vector<uint8_t> fieldMovie(bool embedded) {
    MovieBuilder movie(6);
    movie.frameSize(550, 400).backgroundColor(255, 255, 255);
    movie.tag(kTagFont2Code, letterFont());
    EditTextDef field;
    field.id = 2;
    field.bounds = Rect{200, 10800, 200, 7800};
    field.flags = kEditMultiline | kEditWordWrap | (embedded ? kEditUseOutlines : 0);
    field.fontId = 1;
    field.height = 240;
    field.text = tenThousandWords();
    movie.tag(kTagEditTextCode, editTextBody(field));
    place2(movie, {.depth = 1, .id = 2});
    movie.showFrame();
    return movie.build();
}

DisplayObject& fieldNode(PlayerStage& stage) { return *stage.player.displayList.root.firstChild->firstChild; }

void LayoutAndDraw(benchmark::State& state) {
    PlayerStage stage(fieldMovie(state.range(0) != 0));
    DisplayObject& node = fieldNode(stage);
    EditText* field = editTextOf(node);
    for (auto _ : state) {
        field->layoutValid = false;
        node.dirty = 1;
        composition::drawDirty(*stage.view);
    }
    state.counters["lines"] = static_cast<double>(field->lines.size());
}

// The field has the focus with the caret in the middle; each keystroke goes through the
// player's key entry points: "x" typed, then Backspace.
void Keystroke(benchmark::State& state) {
    PlayerStage stage(fieldMovie(state.range(0) != 0));
    DisplayObject& node = fieldNode(stage);
    EditText* field = editTextOf(node);
    const int32_t middle = static_cast<int32_t>(field->units.size() / 2);
    setFocus(stage.player, &node);
    setSelection(*field, middle, middle);
    KeyMessage backspace;
    backspace.virtualKey = 8;
    bool inserted = false;
    for (auto _ : state) {
        if (inserted) {
            keyDown(stage.player, backspace);
            keyUp(stage.player, backspace);
        } else {
            characterInput(stage.player, 'x');
        }
        inserted = !inserted;
        composition::drawDirty(*stage.view);
    }
    if (field->caret != middle + (inserted ? 1 : 0)) state.SkipWithError("the keystrokes did not reach the field");
}

BENCHMARK(LayoutAndDraw)->Arg(1)->Arg(0)->ArgName("embedded")->Unit(benchmark::kMillisecond);
BENCHMARK(Keystroke)->Arg(1)->Arg(0)->ArgName("embedded")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::bench

BENCHMARK_MAIN();
