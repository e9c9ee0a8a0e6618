// The pointer over edit text fields in the player: the cursor it shows, fields covering
// buttons, and presses whose focus handlers take the field away.
#include <gtest/gtest.h>

#include <string>

#include "buttons/button_fixture.h"
#include "player/mouse_input.h"
#include "player/player_fixture.h"
#include "support/edit_text_writer.h"
#include "text/edit_text_record.h"

namespace vexa::test {
namespace {

// Field 20 (selectable, named f) covers 0..100 x 0..20 pixels, field 21 (not selectable)
// 0..100 x 40..60.
MovieBuilder& placeFields(MovieBuilder& movie, int firstDepth) {
    EditTextDef def;
    def.id = 20;
    def.bounds = Rect{0, 2000, 0, 400};
    def.text = "text";
    movie.tag(kTagEditTextCode, editTextBody(def));
    def.id = 21;
    def.bounds = Rect{0, 2000, 800, 1200};
    def.flags = kEditNotSelectable;
    movie.tag(kTagEditTextCode, editTextBody(def));
    place2(movie, {.depth = firstDepth, .id = 20, .name = "f"});
    place2(movie, {.depth = firstDepth + 1, .id = 21});
    return movie;
}

Point pixels(int x, int y) { return Point{x * 20, y * 20}; }

class FieldPointer : public PlayerTest {};

TEST_F(FieldPointer, TheCursorIsTheBeamOverSelectableText) {
    MovieBuilder movie(6);
    movie.frameSize(200, 100);
    placeFields(movie, 1);
    doAction(movie, "stop");
    movie.showFrame();
    start(movie);
    const struct {
        Point point;
        int32_t cursor;
    } cases[] = {
        {pixels(10, 10), kMouseCursorBeam},
        {pixels(10, 50), kMouseCursorArrow},  // not selectable
        {pixels(10, 30), kMouseCursorArrow},  // no field
        {pixels(150, 10), kMouseCursorArrow},
    };
    for (const auto& c : cases) {
        mouseMove(player, c.point);
        EXPECT_EQ(player.mouse.cursorKind, c.cursor) << c.point.x << "," << c.point.y;
    }
}

TEST_F(FieldPointer, AFieldOverAButtonTakesThePointerThere) {
    // Button a lies at 0..50 x 0..50 pixels; the fields are placed above it.
    MovieBuilder movie = twoButtonMovie(false, "", 0);
    placeFields(movie, 10);
    movie.showFrame();
    start(movie);
    mouseMove(player, pixels(25, 10));  // on field f
    EXPECT_EQ(traced(), "");
    EXPECT_EQ(player.mouse.cursorKind, kMouseCursorBeam);
    mouseMove(player, pixels(25, 30));  // between the fields: the button
    EXPECT_EQ(traced(), "a rollOver");
}

TEST_F(FieldPointer, APressWhoseFocusHandlerRemovesTheFieldSelectsNothing) {
    MovieBuilder movie(6);
    movie.frameSize(200, 100);
    placeFields(movie, 1);
    doAction(movie, R"(
        push "f" getVariable push "onSetFocus"
        defineFunction "" () { push "focus" trace push 2, 1, "_root" getVariable push "gotoAndStop" callMethod pop }
        setMember
        stop
    )");
    movie.showFrame();
    remove2(movie, 1);
    movie.showFrame();
    start(movie);
    mouseDown(player, pixels(10, 10));
    mouseMove(player, pixels(50, 10));
    mouseUp(player, pixels(50, 10));
    EXPECT_EQ(traced(), "focus");
    EXPECT_EQ(player.focus.focusedTextField, nullptr);
    EXPECT_EQ(player.mouse.selectingField, nullptr);
}

}  // namespace
}  // namespace vexa::test
