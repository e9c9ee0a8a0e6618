// Edit text fields bound to variables: the initial text written to a variable with no
// value, values pulled into the field and edits pushed back, paths through clips, and
// values whose toString throws or removes the field.
#include <gtest/gtest.h>

#include <string>

#include "player/focus.h"
#include "player/player_fixture.h"
#include "support/edit_text_writer.h"
#include "text/edit_text.h"
#include "text/edit_text_record.h"

namespace vexa::test {
namespace {

constexpr uint16_t kFieldId = 20;

MovieBuilder& fieldTag(MovieBuilder& movie, const std::string& variable, const std::string& text) {
    EditTextDef field;
    field.id = kFieldId;
    field.variable = variable;
    field.text = text;
    movie.tag(kTagEditTextCode, editTextBody(field));
    return movie;
}

class FieldVariables : public PlayerTest {
protected:
    // The field at depth 1 of the root.
    EditText* field() {
        for (DisplayObject* node = player.rootMovie().clip->firstChild; node; node = node->next) {
            if (node->depth == 1) return editTextOf(*node);
        }
        return nullptr;
    }
    std::string fieldText() { return field() ? textFromUnits(field()->units, 6) : "(none)"; }
};

TEST_F(FieldVariables, TheVariableAndTheFieldFollowEachOther) {
    MovieBuilder movie(6);
    fieldTag(movie, "score", "start");
    place2(movie, {.depth = 1, .id = kFieldId});
    doAction(movie, "push \"score\" getVariable typeof trace");
    movie.showFrame();
    doAction(movie, "push \"score\" getVariable trace push \"score\", 42 setVariable");
    movie.showFrame();
    doAction(movie, "push \"score\" getVariable trace");
    movie.showFrame();
    doAction(movie, "push \"score\" getVariable trace stop");
    movie.showFrame();
    // No value yet: the field's text becomes the variable's.
    EXPECT_EQ(start(movie), "undefined");
    EXPECT_EQ(fieldText(), "start");
    // A value set by a script comes into the field.
    EXPECT_EQ(tick(), "start");
    EXPECT_EQ(fieldText(), "42");
    // An edit of the field goes to the variable.
    setText(*field(), unitsFromText("typed", 6));
    EXPECT_EQ(tick(), "42");
    EXPECT_EQ(tick(), "typed");
}

TEST_F(FieldVariables, PathsNameVariablesOfOtherObjects) {
    MovieBuilder movie(6);
    fieldTag(movie, "_root.o.v", "");
    place2(movie, {.depth = 1, .id = kFieldId});
    doAction(movie, "push \"o\", 0, \"Object\" newObject setVariable "
                    "push \"o\" getVariable push \"v\", \"inside\" setMember stop");
    movie.showFrame();
    start(movie);
    EXPECT_EQ(fieldText(), "inside");
    // A path that names nothing leaves the field alone.
    field()->variable = "_root.missing.v";
    setText(*field(), unitsFromText("kept", 6));
    tick();
    EXPECT_EQ(fieldText(), "kept");
}

TEST_F(FieldVariables, ValuesWhoseToStringThrowsOrRemovesTheField) {
    MovieBuilder movie(6);
    fieldTag(movie, "score", "");
    place2(movie, {.depth = 1, .id = kFieldId});
    doAction(movie, R"(
        push "o", 0, "Object" newObject setVariable
        push "o" getVariable push "toString" defineFunction "" () { push "boom" throw } setMember
        push "score" push "o" getVariable setVariable
        push "p", 0, "Object" newObject setVariable
        push "p" getVariable push "toString"
        defineFunction "" () { push 2, 1, "_root" getVariable push "gotoAndStop" callMethod pop push "gone" }
        setMember
        stop
    )");
    movie.showFrame();
    doAction(movie, "push \"frame 2\" trace");
    remove2(movie, 1);
    movie.showFrame();
    start(movie);
    ASSERT_NE(field(), nullptr);
    // A toString that throws gives no string: the field shows what the conversion
    // answers then, and the frame goes on.
    EXPECT_EQ(fieldText(), "[type Object]");
    // A toString that removes the field while its value is read.
    std::vector<uint8_t> code = actionBlock("push \"score\" push \"p\" getVariable setVariable");
    player.scripts().runNow(code.data(), static_cast<uint32_t>(code.size()), player.scripts().actionMovie(player.rootMovie()),
                            rootClip());
    player.runActions();
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(player.rootMovie().clip->thread->currentFrame, 1);
}

TEST_F(FieldVariables, AWriteOfTheVariableReachesTheFieldAtOnce) {
    MovieBuilder movie(6);
    fieldTag(movie, "score", "");
    place2(movie, {.depth = 1, .id = kFieldId, .name = "f"});
    movie.showFrame();
    doAction(movie, R"(
        push "score", 7 setVariable push "f" getVariable push "text" getMember trace
        push "_root" getVariable push "score", "eight" setMember push "f" getVariable push "text" getMember trace
        stop
    )");
    movie.showFrame();
    start(movie);
    EXPECT_EQ(tick(), "7\neight");
    EXPECT_EQ(fieldText(), "eight");
}

// A multiline field bound to v, removed in frame 2; in frame 3 a field bound to
// variable takes its place.
MovieBuilder fieldMadeAgain(const std::string& variable) {
    MovieBuilder movie(6);
    EditTextDef def;
    def.id = kFieldId;
    def.bounds = Rect{0, 2000, 0, 300};
    def.flags = kEditMultiline;
    def.variable = "v";
    def.text = "one\ntwo\nthree\nfour";
    movie.tag(kTagEditTextCode, editTextBody(def));
    def.id = kFieldId + 1;
    def.variable = variable;
    movie.tag(kTagEditTextCode, editTextBody(def));
    place2(movie, {.depth = 1, .id = kFieldId});
    movie.showFrame();
    remove2(movie, 1);
    movie.showFrame();
    place2(movie, {.depth = 1, .id = static_cast<uint16_t>(kFieldId + 1)});
    doAction(movie, "stop");
    movie.showFrame();
    return movie;
}

TEST_F(FieldVariables, AFocusedFieldMadeAgainKeepsItsSelectionScrollAndFocus) {
    start(fieldMadeAgain("v"));
    setFocus(player, player.rootMovie().clip->firstChild);
    field()->selectionAnchor = 5;
    field()->caret = 2;
    field()->scroll = 1;
    field()->hscroll = 40;
    tick();
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(player.focus.focusedTextField, nullptr);
    tick();
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->selectionAnchor, 5);
    EXPECT_EQ(field()->caret, 2);
    EXPECT_EQ(field()->scroll, 1);
    EXPECT_EQ(field()->hscroll, 40);
    EXPECT_EQ(player.focus.focusedTextField, player.rootMovie().clip->firstChild);
}

TEST_F(FieldVariables, AFieldOfAnotherVariableStartsAfresh) {
    start(fieldMadeAgain("w"));
    setFocus(player, player.rootMovie().clip->firstChild);
    field()->selectionAnchor = 5;
    field()->caret = 2;
    tick();
    tick();
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->selectionAnchor, 0);
    EXPECT_EQ(field()->caret, 0);
    EXPECT_EQ(player.focus.focusedTextField, nullptr);
}

}  // namespace
}  // namespace vexa::test
