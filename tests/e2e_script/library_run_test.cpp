// Runs `vexa run` on movies that use the parts of the built-in library written in bytecode
// (the error classes, KelBroadcaster), the binding natives with the player's own class,
// $version, String and Array by version with every sort flag, and checks that the hidden
// library level never reaches the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::TempDir;

// The path of the binary under test, taken from the VEXA_BINARY macro; every run puts it first in
// argv.
const std::string kVexa = VEXA_BINARY;

// Macros the test texts share: a method call with the code that pushes its object (and
// argument), and a construction with one push item as its argument.
const std::string kCalls = R"(
    macro callMethod0(object, name) { push 0 object push name callMethod }
    macro callMethod1(object, name, argument) { argument push 1 object push name callMethod }
    macro newObject1(name, argument) { push argument, 1, name newObject }
)";

// Each test gets its own TempDir, so two tests never share a movie file, while the traced calls
// inside one test overwrite the same movie.vxb before each run.
class LibraryRun : public ::testing::Test {
protected:
    // The output of one frame that runs the text in a movie of the version.
    std::string traced(int version, const std::string& text, std::vector<std::string> options = {}) {
        // The version chosen here sets what the script can see, so the same text can trace
        // differently under 5, 6 and 7, as the gate cases below show.
        MovieBuilder movie(version);
        movie.frameSize(20, 20);
        // kCalls goes first so that callMethod0, callMethod1 and newObject1 are defined before any
        // text uses them; a text that needs none of them is unaffected.
        test::doAction(movie, kCalls + text);
        movie.showFrame();
        std::string path = dir.file("movie.vxb");
        EXPECT_TRUE(test::writeFile(path, movie.build()));
        // One tick runs the single frame's script once, so the output is exactly what that script
        // traced; extra options such as --dump-tree come after the path.
        std::vector<std::string> argv{kVexa, "run", path, "--frames", "1"};
        argv.insert(argv.end(), options.begin(), options.end());
        CommandResult result = test::runCommand(argv);
        // EXPECT rather than ASSERT: a failing status is reported with the error text, yet the
        // output is still returned so the caller's comparison shows what was traced.
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    TempDir dir;
};

TEST_F(LibraryRun, TheCoreClassesAnswerThroughTheLibrary) {
    // The library's bindings and the natives together, as a movie of each version sees them.
    struct Case {
        int version;
        const char* text;
        const char* output;
    } cases[] = {
        {7, R"(callMethod1({push "Math" getVariable}, "floor", {push 7.5}) trace)", "7\n"},
        {7, R"(push "Math" getVariable push "min" getMember trace  push 0, "Math" getVariable push "min" callMethod trace)",
         "[type Function]\nInfinity\n"},
        {6, R"(push "0x1F", 1, "parseInt" callFunction trace  push "017", 1, "parseInt" callFunction trace)", "31\n15\n"},
        {6, R"(push " ", 1, "escape" callFunction trace  push "%41%4", 1, "unescape" callFunction trace)", "%20\nA\n"},
        {7, R"(push 16, 1, 255 push "toString" callMethod trace  push 2.5, 1, "Math" getVariable push "round" callMethod trace)",
         "ff\n3\n"},
        {7, R"(newObject1("Number", 5) push "n" stackSwap setVariable  callMethod0({push "n" getVariable}, "valueOf") trace
               push "n" getVariable typeof trace)", "5\nobject\n"},
        {7, R"(push 0, "Boolean" callFunction trace  push "x", 1, "Boolean" callFunction trace)", "undefined\ntrue\n"},
        {6, R"(push "o", 0, "Object" newObject setVariable  push "o" getVariable push "a", 1 setMember
               callMethod1({push "o" getVariable}, "hasOwnProperty", {push "a"}) trace
               callMethod0({push "o" getVariable}, "toString") trace)", "true\n[object Object]\n"},
        {7, R"(push "Number" getVariable push "MAX_VALUE" getMember push 1.7976931348623157e308 strictEquals trace
               push "Number" getVariable push "MIN_VALUE" getMember trace)",
         "true\n0\n"},
        {7, R"(push NaN, 1, "isNaN" callFunction trace  push 3, 1, "isFinite" callFunction trace)", "true\ntrue\n"},
        // Version gates: a version 5 movie sees neither Function nor watch.
        {5, R"(push "Function" getVariable typeof trace  push "Object" getVariable push "prototype" getMember push "watch" getMember typeof trace)",
         "undefined\nundefined\n"},
        {6, R"(push "Function" getVariable typeof trace  push "Object" getVariable push "prototype" getMember push "watch" getMember typeof trace)",
         "function\nfunction\n"},
    };
    // Streaming the text names the failing case, since several rows share a version.
    for (const Case& c : cases) EXPECT_EQ(traced(c.version, c.text), c.output) << c.text;
}

TEST_F(LibraryRun, ErrorClassesKeepTheirNameAndMessage) {
    for (const char* name : {"Error", "EvalError", "ReferenceError", "SyntaxError", "TypeError", "URIError"}) {
        SCOPED_TRACE(name);
        // Register 1 keeps the new error for every later line and the pop leaves the stack empty;
        // the class name is spliced in twice, once as the constructor and once as the instanceOf
        // operand.
        std::string text = std::string("newObject1(\"") + name + R"(", "went wrong") storeRegister 1 pop
            push r:1, "name" getMember trace
            push r:1, "message" getMember trace
            callMethod0(push r:1, "toString") trace
            push r:1, ")" + name + R"(" getVariable instanceOf trace
            push r:1, "Error" getVariable instanceOf trace
        )";
        // Name, message, toString giving the message, then true for both instanceOf checks, so
        // every subclass must also be an Error.
        std::string expected = std::string(name) + "\nwent wrong\nwent wrong\ntrue\ntrue\n";
        EXPECT_EQ(traced(6, text), expected);
        EXPECT_EQ(traced(7, text), expected);
    }
    // Without a message an Error shows its prototype's; the other classes keep what they got.
    EXPECT_EQ(traced(7, R"(
        push 0, "Error" newObject push "message" getMember trace
        push 0, "Error" newObject push "toString" callMethod trace
        push "Error" getVariable push "prototype" getMember push "name" getMember trace
        push 0, "TypeError" newObject push "message" getMember trace
        push "SyntaxError" getVariable push "prototype" getMember push "message" getMember trace
    )"),
              "Error\nError\nError\nundefined\nSyntaxError\n");
}

TEST_F(LibraryRun, TheBroadcasterKeepsEachListenerOnceAndRemovesItByEquality) {
    // The four addListener calls come before removeListener, and a is added twice, so the later
    // traces test both the duplicate rule and removal of a listener that is no longer there.
    const std::string text = R"(
        push "source", 0 initObject setVariable
        push "a", 0 initObject setVariable
        push "b", 0 initObject setVariable
        push "c", 0 initObject setVariable
        callMethod1(push "KelBroadcaster" getVariable, "initialize", {push "source" getVariable}) pop
        macro listen(verb, who) { callMethod1(push "source" getVariable, verb, {push who getVariable}) trace }
        listen("addListener", "a")
        listen("addListener", "b")
        listen("addListener", "a")
        listen("addListener", "c")
        push "source" getVariable push "_listeners" getMember push "length" getMember trace
        listen("removeListener", "b")
        listen("removeListener", "b")
        push "list" push "source" getVariable push "_listeners" getMember setVariable
        push "list" getVariable push "length" getMember trace
        push "list" getVariable push 0 getMember push "a" getVariable strictEquals trace
        push "list" getVariable push 1 getMember push "c" getVariable strictEquals trace
        push "list" getVariable push 2 getMember typeOf trace
    )";
    // The second addListener of a moves it to the end (b, a, c); removing b closes the gap.
    const std::string expected = "true\ntrue\ntrue\ntrue\n3\ntrue\nfalse\n2\ntrue\ntrue\nundefined\n";
    // Every addListener traces true, even a's second; the list length is 3; the first removal of b
    // traces true and the second false; the list ends a, c, with index 2 undefined.
    EXPECT_EQ(traced(6, text), expected);
    EXPECT_EQ(traced(7, text), expected);
    // The broadcaster's members are there for version 6 and up only.
    EXPECT_EQ(traced(5, text), "\n\n\n\n\n\n\n\nfalse\nfalse\nundefined\n");
}

TEST_F(LibraryRun, StringsByVersion) {
    const std::string text = R"(
        push "", 1, "abc" push "split" callMethod push "length" getMember trace
        push 16706, 1, "String" getVariable push "fromCharCode" callMethod trace
        push undefined, 1, "String" callFunction trace
        push "abc", 1, "String" newObject push "length" getMember trace
        push 2, -3, 2, "Hello" push "substr" callMethod trace
        push 0, "Hello" push "toUpperCase" callMethod trace
        push "l", 1, "Hello" push "lastIndexOf" callMethod trace
        push 4, 1, "Hello" push "charCodeAt" callMethod trace
        push "|", 1, ",", 1, "a,b,,c" push "split" callMethod push "join" callMethod trace
        push 8, 1, "ab" push "concat" callMethod trace
    )";
    // The seven traces that agree in every version: substr from -3 taking 2 gives "ll",
    // lastIndexOf("l") is 3, charCodeAt(4) is 111, split and join keep the empty element as
    // a|b||c, and concat(8) gives ab8.
    const std::string common = "3\nll\nHELLO\n3\n111\na|b||c\nab8\n";
    // Version 5 splits "abc" on the empty separator into one element and turns code 16706 into the
    // two characters AB.
    EXPECT_EQ(traced(5, text), "1\nAB\n\n" + common);
    // Version 6 splits into three single letters and gives code 16706 as one character, written
    // out as its three UTF-8 bytes.
    EXPECT_EQ(traced(6, text), "3\n\xE4\x85\x82\n\n" + common);
    // Only version 7 makes String(undefined) the text "undefined"; versions 5 and 6 give the empty
    // string.
    EXPECT_EQ(traced(7, text), "3\n\xE4\x85\x82\nundefined\n" + common);
}

// The script loops register 2 from 0 to 31, rebuilding the array each time because sort changes it
// in place.
TEST_F(LibraryRun, EverySortFlagAndCombination) {
    // For flags 0 to 31, sorts ["b", 10, "C", 9, "a"] (no two elements equal, even without
    // case) and traces the result and the array.
    const std::string text = R"(
        push 0 storeRegister 2 pop
      nextFlags:
        push "a", 9, "C", 10, "b", 5 initArray storeRegister 1 pop
        push r:2, 1, r:1, "sort" callMethod trace
        push r:1 trace
        push r:2 increment storeRegister 2 push 32 less2 if nextFlags
        push 20, 1, "2", 2, 2 initArray push "sort" callMethod trace
        push 5, 1, "B", "b", 2 initArray push "sort" callMethod trace
        push 4, 1, "B", "b", 2 initArray push "sort" callMethod trace
    )";
    // The orders of the elements and of their indexes by CASEINSENSITIVE (1) and NUMERIC (16).
    const std::vector<std::string> values[4] = {
        {"10", "9", "C", "a", "b"}, {"10", "9", "a", "b", "C"}, {"9", "10", "C", "a", "b"}, {"9", "10", "a", "b", "C"}};
    // Each entry is the original position of the value at the same place in values, e.g. "10" was
    // at 1 and "a" at 4.
    const std::vector<std::string> indexes[4] = {
        {"1", "3", "2", "4", "0"}, {"1", "3", "4", "0", "2"}, {"3", "1", "2", "4", "0"}, {"3", "1", "4", "0", "2"}};
    // Reverses for DESCENDING, then joins with commas and no trailing comma.
    auto joined = [](std::vector<std::string> list, bool reversed) {
        if (reversed) std::reverse(list.begin(), list.end());
        std::string out;
        for (const std::string& item : list) out += (out.empty() ? "" : ",") + item;
        return out;
    };
    std::string expected;
    for (int flags = 0; flags < 32; ++flags) {
        // Bit 0 (CASEINSENSITIVE) adds 1 and bit 4 (NUMERIC) adds 2 to pick a row; flags 17 pick
        // row 3, 9,10,a,b,C. Bit 2 (UNIQUESORT) changes nothing, as no two elements are equal.
        const int order = (flags & 1) | ((flags & 16) ? 2 : 0);
        const bool descending = flags & 2;
        const std::string sortedValues = joined(values[order], descending);
        // Bit 3 (RETURNINDEXEDARRAY) makes sort return the indexes and leave the array as built,
        // so the second line is the original order; otherwise sort's result and the array are both
        // the sorted list.
        if (flags & 8) expected += joined(indexes[order], descending) + "\nb,10,C,9,a\n";
        else expected += sortedValues + "\n" + sortedValues + "\n";
    }
    // UNIQUESORT meets equal elements: 2 and "2" compare as strings; b and B without case.
    expected += "0\n0\nB,b\n";
    // No flag behaves differently by version, so versions 5, 6 and 7 share one expected text.
    for (int version : {5, 6, 7}) EXPECT_EQ(traced(version, text), expected) << version;
}

TEST_F(LibraryRun, CompareFunctionsAndSortOn) {
    // The compare function returns b - a, so [1, 2, 3] sorts descending to 3,2,1; sortOn with
    // fields n then v and flag 16 orders the x objects by number (v 2, then 3) before the y object
    // (v 1).
    const std::string text = R"(
        push 3, 1, 2, 3 initArray storeRegister 1 pop
        defineFunction2 "" (1:"a", 2:"b") registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push r:2, r:1 subtract return
        }
        push 1, r:1, "sort" callMethod trace
        push "n", "x", "v", 2, 2 initObject
        push "n", "y", "v", 1, 2 initObject
        push "n", "x", "v", 3, 2 initObject
        push 3 initArray storeRegister 1 pop
        push 16, "v", "n", 2 initArray push 2, r:1, "sortOn" callMethod pop
        push r:1, 0 getMember push "v" getMember trace
        push r:1, 1 getMember push "v" getMember trace
        push r:1, 2 getMember push "v" getMember trace
    )";
    EXPECT_EQ(traced(6, text), "3,2,1\n2\n3\n1\n");
    EXPECT_EQ(traced(7, text), "3,2,1\n2\n3\n1\n");
}

// Only two arguments naming class 9 give a function, and calling it traces undefined; one
// argument, three arguments or class 1021 give undefined, and no global profile is left behind.
TEST_F(LibraryRun, KelnativeAndKelconstructorBindThePlayersClassOnly) {
    EXPECT_EQ(traced(7, R"(
        push 0, 9, 2, "Kelnative" callFunction storeRegister 1 typeOf trace
        push 0, r:1, undefined callMethod trace
        push 9, 1, "Kelnative" callFunction typeOf trace
        push 0, 9, 0, 3, "Kelnative" callFunction typeOf trace
        push 0, 1021, 2, "Kelnative" callFunction typeOf trace
        push "profile" getVariable typeOf trace
        push 0, 9, 2, "Kelconstructor" callFunction push "prototype" getMember typeOf trace
        push 0, 1021, 2, "Kelconstructor" callFunction typeOf trace
    )"),
              "function\nundefined\nundefined\nundefined\nundefined\nundefined\nobject\nundefined\n");
}

TEST_F(LibraryRun, LevelRootsHaveThePlayersVersion) {
    // $version is read both as a variable and as a member of the level root, and both must give
    // the same text.
    const std::string text = R"(push "$version" getVariable trace  push "this" getVariable push "$version" getMember trace)";
    // The text does not follow the movie's version: each of 5, 6 and 7 traces the same string.
    for (int version : {5, 6, 7}) EXPECT_EQ(traced(version, text), "WIN 7,0,63,0\nWIN 7,0,63,0\n") << version;
}

TEST_F(LibraryRun, TheLibraryLevelIsNotOnTheStage) {
    // An empty script still makes one frame, so one default run ends at frame 1 with nothing
    // placed.
    std::string out = traced(7, "", {"--dump-tree"});
    // Level 0's root alone: depth 0, the level root pseudo-character.
    EXPECT_EQ(out, "0 65534 98 - 65536 0 0 65536 0 0\nframe: 1\n");
}

}  // namespace
}  // namespace vexa
