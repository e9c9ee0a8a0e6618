// Replays input with `vexa run --events` on movies built here: buttons through their
// states (pixels and condition actions), track-as-menu, a dragged clip inside its
// constraint, the event file's errors, and bad input that must not crash the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "buttons/button_fixture.h"
#include "e2e_input/replay_run.h"
#include "support/png_picture.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::runCommand;
using test::TempDir;

// Colours are 0xRRGGBB values, compared with what the pixel helper reads from the saved frames.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

TEST(InputReplay, AButtonGoesThroughItsStates) {
    TempDir dir;
    // Each event line is a frame, a kind and coordinates. The pointer enters on frame 2, presses
    // on 3, leaves while pressed on 4 and releases outside on 5. The comment line and the blank
    // line are skipped. The pixel at 25,25 reads red, green, blue, green and red over frames 1 to
    // 5.
    CommandResult run = runWithEvents(dir, test::twoButtonMovie(false, "", 6),
                                      "# over, down, dragged off, released outside\n"
                                      "2 move 25 25\n"
                                      "3 down 25 25\n"
                                      "\n"
                                      "4 move 80 25\n"
                                      "5 up 80 25\n",
                                      {"--frames", "5", "--png-dir", dir.file("frames")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a rollOver\na press\na dragOut\na releaseOutside\n");
    const uint32_t expected[] = {kRed, kGreen, kBlue, kGreen, kRed};
    for (int frame = 1; frame <= 5; ++frame) EXPECT_EQ(pixel(dir, frame, 25, 25), expected[frame - 1]) << frame;
    // 125,25 lies on the second button, still up, and 75,25 between the buttons shows the white
    // stage.
    EXPECT_EQ(pixel(dir, 5, 125, 25), kRed);
    EXPECT_EQ(pixel(dir, 5, 75, 25), kWhite);
}

TEST(InputReplay, TransitionsOfOneMoveAndOfAMenu) {
    struct Case {
        bool menu;
        const char* events;
        const char* trace;
    };
    // One frame with two moves gives a's rollOut and b's rollOver together. As a menu, pressing a
    // and moving to b gives menuDragOut on a and menuDragOver on b, and the release lands on b.
    for (const Case& c : {
             Case{false, "2 move 25 25\n2 move 125 25\n", "a rollOver\na rollOut\nb rollOver\n"},
             Case{true, "2 move 25 25\n2 down 25 25\n3 move 125 25\n3 up 125 25\n",
                  "a rollOver\na press\na menuDragOut\nb menuDragOver\nb release\n"},
             // Scaled twice: client pixels go through the stage layout.
             Case{false, "2 move 250 50\n", "b rollOver\n"},
         }) {
        TempDir dir;
        std::vector<std::string> extra{"--frames", "3"};
        // Only the third case has 250 in its events. It runs at twice the size, so the client
        // point 250,50 is the stage point 125,25, where the first case found b.
        if (std::string(c.events).find("250") != std::string::npos) extra = {"--frames", "3", "--size", "400x200"};
        CommandResult run = runWithEvents(dir, test::twoButtonMovie(c.menu, "", 4), c.events, extra);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.trace) << c.events;
    }
}

// A clip dragged with its centre locked, held inside 10,0 .. 100,50 pixels.
MovieBuilder dragMovie() {
    MovieBuilder movie(6);
    movie.frameSize(200, 100).backgroundColor(255, 255, 255);
    // The rectangle spans -100..100 twips on both axes, a 10-pixel square centred on the clip's
    // origin. So the pixel under the locked centre is red and one 20 pixels away is white.
    test::defineRectangle(movie, 1, Rect{-100, 100, -100, 100}, packRGBA(255, 0, 0));
    test::TagList sprite;
    test::place2(sprite, {.depth = 1, .id = 1});
    sprite.showFrame();
    movie.sprite(20, sprite);
    test::place2(movie, {.depth = 1, .id = 20, .name = "c"});
    // Locks the clip's centre to the pointer and bounds it to x 10..100 and y 0..50. The move to
    // 40,30 stays inside, 150,80 clamps to 100,50, and 5,20 clamps x to 10, which gives the trace
    // 40 30 100 50 10 20.
    test::doAction(movie, test::run(test::call("c", "startDrag", {"push true\n", test::num(10), test::num(0),
                                                                   test::num(100), test::num(50)})));
    movie.showFrame();
    // Five tracing frames follow, but the test stops after frame 4, so only frames 2 to 4 print.
    for (int k = 0; k < 5; ++k) {
        test::doAction(movie, test::show(test::var("c._x")) + test::show(test::var("c._y")));
        movie.showFrame();
    }
    return movie;
}

TEST(InputReplay, ADraggedClipFollowsThePointerInsideItsConstraint) {
    TempDir dir;
    CommandResult run = runWithEvents(dir, dragMovie(),
                                      "2 move 40 30\n"
                                      "3 move 150 80\n"
                                      "4 move 5 20\n",
                                      {"--frames", "4", "--png-dir", dir.file("frames")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "40\n30\n100\n50\n10\n20\n");
    EXPECT_EQ(pixel(dir, 2, 40, 30), kRed);
    EXPECT_EQ(pixel(dir, 2, 60, 30), kWhite);
    EXPECT_EQ(pixel(dir, 3, 100, 50), kRed);
    EXPECT_EQ(pixel(dir, 3, 150, 80), kWhite);
}

// A Key listener traces the code and character of every key press.
MovieBuilder keyMovie() {
    MovieBuilder movie(6);
    movie.frameSize(100, 100);
    // Only onKeyDown is handled, so key releases print nothing.
    test::doAction(movie, R"(
        push "l", 0 initObject setVariable
        push "l" getVariable push "onKeyDown"
        defineFunction "" () {
            push 0, "Key" getVariable push "getCode" callMethod push " " add2
            push 0, "Key" getVariable push "getAscii" callMethod add2 trace
        }
        setMember
        push "l" getVariable push 1, "Key" getVariable push "addListener" callMethod pop
    )");
    for (int k = 0; k < 4; ++k) movie.showFrame();
    return movie;
}

TEST(InputReplay, KeysReachTheKeyListenersWithTheCharactersTheyType) {
    TempDir dir;
    CommandResult run = runWithEvents(dir, keyMovie(),
                                      "2 keydown A\n2 keyup A\n"
                                      "3 keydown Shift\n3 keydown 1\n3 keyup 1\n3 keyup Shift\n"
                                      "4 type a?\n4 keydown 13\n",
                                      {"--frames", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A alone gives code 65 and character 97, and Shift prints 16 0. 1 with Shift held gives 49
    // 33. type sends each character as a press: a gives 65 97 and ? gives 191 63. keydown 13,
    // given by number, gives 13 13.
    EXPECT_EQ(run.out, "65 97\n16 0\n49 33\n65 97\n191 63\n13 13\n");
}

// The two buttons with tabIndex b before a; every frame traces the focus and whether Tab
// is held.
MovieBuilder tabMovie() {
    MovieBuilder movie(6);
    movie.frameSize(200, 100).backgroundColor(255, 255, 255);
    test::defineStateShapes(movie);
    test::defineButton2(movie, 10, test::stateRecords(), test::tracingConditions("a"));
    test::defineButton2(movie, 11, test::stateRecords(), test::tracingConditions("b"));
    test::place2(movie, {.depth = 1, .id = 10, .name = "a"});
    test::place2(movie, {.depth = 2, .id = 11, .matrix = test::translate(2000, 0), .name = "b"});
    // tabIndex 1 on b and 2 on a make Tab visit b before a.
    test::doAction(movie, "push \"a\" getVariable push \"tabIndex\", 2 setMember\n"
                          "push \"b\" getVariable push \"tabIndex\", 1 setMember");
    for (int k = 0; k < 5; ++k) {
        // Key.isDown with 9 reports whether Tab is held in that frame.
        test::doAction(movie, test::show(test::call("Selection", "getFocus")) +
                                  test::show(test::call("Key", "isDown", {test::num(9)})));
        movie.showFrame();
    }
    return movie;
}

TEST(InputReplay, TabCyclesTheFocusInTabIndexOrderWithItsRectangle) {
    TempDir dir;
    CommandResult run = runWithEvents(dir, tabMovie(),
                                      "2 keydown Tab\n"
                                      "3 keyup Tab\n3 keydown Tab\n3 keyup Tab\n"
                                      "4 keydown Shift\n4 keydown Tab\n4 keyup Tab\n4 keyup Shift\n"
                                      "5 keydown Enter\n5 keyup Enter\n",
                                      {"--frames", "5", "--png-dir", dir.file("frames")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Frame 2 focuses b with Tab still held. The second Tab on frame 3 moves to a, and Tab is up
    // again by the trace. Shift with Tab on frame 4 returns to b. Enter on frame 5 presses and
    // releases the focused b.
    EXPECT_EQ(run.out,
              "null\nfalse\n"
              "_level0.b\ntrue\n"
              "_level0.a\nfalse\n"
              "_level0.b\nfalse\n"
              "b press\nb release\n_level0.b\nfalse\n");
    constexpr uint32_t kYellow = 0xFFFF00;
    // The rectangle lines the inside of the focused button's bounds.
    EXPECT_EQ(pixel(dir, 1, 101, 25), kRed);
    EXPECT_EQ(pixel(dir, 2, 101, 25), kYellow);
    EXPECT_EQ(pixel(dir, 2, 125, 25), kRed);
    EXPECT_EQ(pixel(dir, 2, 1, 25), kRed);
    EXPECT_EQ(pixel(dir, 3, 1, 25), kYellow);
    EXPECT_EQ(pixel(dir, 3, 148, 25), kRed);
    EXPECT_EQ(pixel(dir, 4, 148, 25), kYellow);
}

TEST(InputReplay, AMalformedLineStopsTheRunNamingIt) {
    // Six bad files: a missing coordinate, frame 0, an unknown event word, a frame that is not a
    // number, an unknown key name, and an extra value. Each stops the run with status 1 and names
    // the line.
    for (const char* events : {"2 move 10\n", "# fine\n0 move 1 1\n", "2 jump 1 1\n", "x move 1 1\n",
                               "2 keydown NoSuchKey\n", "2 move 1 1 1\n"}) {
        TempDir dir;
        CommandResult run = runWithEvents(dir, test::twoButtonMovie(false), events, {});
        EXPECT_EQ(run.status, 1) << events;
        const std::string line = std::string(events).rfind("# fine", 0) == 0 ? "line 2" : "line 1";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    }
}

// Each of these must end the run normally.
TEST(InputReplay, BadInputNeverCrashes) {
    struct Case {
        const char* name;
        MovieBuilder movie;
        const char* events;
    };
    std::vector<Case> cases;
    {
        // Buttons without records, without a hit state, and with records at one depth.
        MovieBuilder movie(6);
        movie.frameSize(200, 100);
        test::defineStateShapes(movie);
        test::defineButton2(movie, 10, {});
        // Button 11's only record lacks the hit state, and button 12 puts several records on layer
        // 1.
        test::defineButton2(movie, 11, {{.states = test::kUp | test::kOver | test::kDown, .id = 1}});
        test::defineButton2(movie, 12, {{.states = test::kUp | test::kHit, .id = 1, .layer = 1},
                                        {.states = test::kOver | test::kHit, .id = 2, .layer = 1},
                                        {.states = test::kDown | test::kOver, .id = 3, .layer = 1},
                                        {.states = test::kDown, .id = 99, .layer = 2}});
        test::place2(movie, {.depth = 1, .id = 10});
        test::place2(movie, {.depth = 2, .id = 11});
        test::place2(movie, {.depth = 3, .id = 12});
        movie.showFrame().showFrame().showFrame();
        cases.push_back({"odd buttons", movie,
                         "2 move 25 25\n2 down 25 25\n2 move 26 25\n2 up 26 25\n3 down 25 25\n3 move 30 30\n3 up 1 1\n"});
    }
    // Coordinates at the int extremes, a wheel delta of 2147483647, an event on frame 9999 beyond
    // the nine frames run, key code 255, and non-ASCII typed text.
    cases.push_back({"far outside and past the run", test::twoButtonMovie(false, "", 3),
                     "2 move -2147483648 2147483647\n2 down 2147483647 -2147483648\n2 wheel 99999999 -5 2147483647\n"
                     "2 up -1 -1\n9999 down 1 1\n2 keydown 255\n2 type \xc3\xa9 x\n2 keyup 255\n"});
    {
        // A clip that removes itself (its timeline goes to a frame without it) in its own press.
        MovieBuilder movie(6);
        movie.frameSize(200, 100);
        test::defineStateShapes(movie);
        test::TagList sprite;
        test::place2(sprite, {.depth = 1, .id = 1});
        sprite.showFrame();
        movie.sprite(20, sprite);
        test::place2(movie, {.depth = 1,
                             .id = 20,
                             .name = "c",
                             .clipActions = test::clipActions(
                                 {{0x400, test::run(test::call("_parent", "gotoAndStop", {test::num(2)}))}})});
        // stop holds the root on frame 1, so only the clip's handler moves it to frame 2, where
        // depth 1 is removed while that handler runs.
        test::doAction(movie, "stop");
        movie.showFrame();
        test::remove2(movie, 1);
        movie.showFrame();
        cases.push_back({"clip removed in its own press", movie, "2 move 25 25\n2 down 25 25\n2 up 25 25\n3 move 5 5\n"});
    }
    {
        // The dragged clip goes while it is dragged.
        MovieBuilder movie = dragMovie();
        // dragMovie has six frames, so this removal is frame 7, the frame of the late move; the
        // press on frame 8 comes after it.
        test::remove2(movie, 1);
        movie.showFrame();
        cases.push_back({"drag target removed", movie, "2 move 40 30\n7 move 50 40\n8 down 50 40\n8 up 50 40\n"});
    }
    // Every case runs for nine frames, and exit status 0 is the only check.
    for (Case& c : cases) {
        TempDir dir;
        CommandResult run = runWithEvents(dir, c.movie, c.events, {"--frames", "9", "--png", dir.file("last.png")});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    }
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// The bundled demo is something to play with: its button lights up and darkens, its square
// follows a drag, its kite follows the arrow keys and the line under its text box repeats
// what is typed there.
TEST(InputReplay, TheBundledDemoReactsToTheMouseAndKeys) {
    // The demo is looked up under examples in the directory that holds the vexa binary.
    const std::string demo = (std::filesystem::path(kVexa).parent_path() / "examples" / "demo.vxb").string();
    TempDir dir;
    const std::string eventsPath = dir.file("events.txt");
    const std::string events =
        "2 move 470 365\n"
        "3 down 470 365\n3 type Hi\n"
        "4 up 470 365\n4 move 380 365\n4 down 380 365\n4 move 300 300\n"
        "5 up 300 300\n5 keydown Right\n"
        "7 keyup Right\n";
    ASSERT_TRUE(test::writeFile(eventsPath, std::vector<uint8_t>(events.begin(), events.end())));
    CommandResult run = runCommand(
        {kVexa, "run", demo, "--events", eventsPath, "--frames", "7", "--png-dir", dir.file("frames")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pixel(dir, 1, 470, 365), 0xC87828u);  // up
    EXPECT_EQ(pixel(dir, 2, 470, 365), 0xFFBE5Au);  // over
    EXPECT_EQ(pixel(dir, 3, 470, 365), 0x96321Eu);  // down
    EXPECT_EQ(pixel(dir, 3, 380, 365), 0x78E6A0u);  // the square before the drag
    EXPECT_EQ(pixel(dir, 4, 300, 300), 0x78E6A0u);  // and after it
    EXPECT_NE(pixel(dir, 4, 380, 365), 0x78E6A0u);
    // The kite starts at (240, 120) and moves 8 pixels a frame while Right is held.
    EXPECT_EQ(pixel(dir, 4, 240, 120), 0xF0F0FFu);
    // 256 is 16 pixels right of the kite's start. 228, covered on frame 4, is no longer covered on
    // frame 7, so the kite moved right while Right was held.
    EXPECT_EQ(pixel(dir, 7, 256, 120), 0xF0F0FFu);
    EXPECT_NE(pixel(dir, 7, 228, 120), 0xF0F0FFu);
    EXPECT_EQ(pixel(dir, 4, 228, 120), 0xF0F0FFu);
    // The echo line (300, 195 to 530, 220 on the sky) shows the typed text from frame 3 on.
    auto echoInked = [&](const char* frame) {
        test::PngPicture picture;
        EXPECT_TRUE(picture.read(dir.file(frame))) << frame;
        for (int y = 195; y < 220; ++y) {
            for (int x = 300; x < 340; ++x) {
                if (picture.at(x, y) != 0x3C5096u) return true;
            }
        }
        return false;
    };
    // Hi is typed on frame 3, so frame 2 is still blank there and frame 3 shows ink.
    EXPECT_FALSE(echoInked("frames/frame-0002.png"));
    EXPECT_TRUE(echoInked("frames/frame-0003.png"));
}

}  // namespace
}  // namespace vexa
