// MovieClip methods from scripts: clips attached, duplicated, made empty, swapped and
// removed with the script depth rules; init objects and registered classes; the
// timeline methods; points, bounds and hit tests; drawn bounds; masks and dragging as
// the display list keeps them; the bytecode members; and bad input that changes nothing.
#include <string>

#include "movie/display_list.h"
#include "movie/levels.h"
#include "player/player_fixture.h"

namespace vexa::test {
namespace {

// Sprite 2, exported as "square": a 10 x 10 pixel square at its origin, whose frame 1
// runs squareScript. Sprite 3, exported as "reel": three empty frames, the second
// labelled "middle". The root's frame 1 places "placed" (a square at depth 1, at
// 10, 20) and "layer" (a reel at depth 2 masking depth 3) and runs the script.
MovieBuilder clipMovie(int version, const std::string& script, const std::string& squareScript = "",
                       const std::string& initScript = "") {
    // Shape bounds and place matrices are in twips, 20 to the pixel, so Rect{0, 200, 0, 200} is
    // the 10 pixel square and translate(200, 400) puts "placed" at (10, 20).
    MovieBuilder movie(version);
    defineShape(movie, 1, Rect{0, 200, 0, 200});
    TagList square;
    place2(square, {.depth = 1, .id = 1});
    // With no squareScript the sprite's tag list is only the place tag, a frame and the end, which
    // is what the 11 expected by the byte-count test assumes.
    if (!squareScript.empty()) doAction(square, squareScript);
    square.showFrame();
    movie.sprite(2, square);
    TagList reel;
    // The label is written after the first showFrame, so it names frame 2; gotoAndStop("middle")
    // therefore lands on 2.
    reel.showFrame();
    frameLabel(reel, "middle");
    reel.showFrame();
    reel.showFrame();
    movie.sprite(3, reel);
    // Export names are what attachMovie and registerClass look symbols up by, so without them
    // every attach in these tests would fail.
    exportAssets(movie, {{2, "square"}, {3, "reel"}});
    // Init actions for sprite 2 run before the root frame's actions, which lets a class registered
    // here reach the timeline's "placed" as it is built.
    if (!initScript.empty()) initAction(movie, 2, initScript);
    // Timeline depth 1 reads from scripts as 1 - 16384 = -16383, the negative depth the tests
    // expect from placed.getDepth().
    place2(movie, {.depth = 1, .id = 2, .matrix = translate(200, 400), .name = "placed"});
    // clipDepth makes "layer" a timeline mask, which is why setMask(layer) is refused in the
    // bad-input cases.
    place2(movie, {.depth = 2, .id = 3, .name = "layer", .clipDepth = 3});
    // The actions come after both place tags in the same frame, so "placed" and "layer" exist when
    // the script runs.
    doAction(movie, script);
    movie.showFrame();
    return movie;
}

// name feeds SCOPED_TRACE; expected is the whole trace of frame 1, one line per traced value
// joined by "\n".
struct Case {
    const char* name;
    std::string script;
    const char* expected;
};

// Each case gets a movie of its own, so a clip one case makes is never in the next case's movie.
void expectTraces(int version, const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(firstFrameTrace(clipMovie(version, c->script)), c->expected);
    }
}

class ClipMethods : public PlayerTest {};

// getNextHighestDepth counts only depths of 0 and up: with just the timeline's negative depths it
// gives 0, and after a clip at 5 it gives 5 + 1 = 6.
TEST_F(ClipMethods, ScriptsMakeArrangeAndRemoveClips) {
    // In the swap case a at 5 trades with placed at -16383, then moves alone to 9, so nothing is
    // left at -16383 and getInstanceAtDepth(-16383) is undefined.
    const Case cases[] = {
        {"attach returns the clip at the script depth",
         show(call("_root", "attachMovie", {str("square"), str("a"), num(5)})) + show(call("a", "getDepth")) +
             show(call("_root", "getNextHighestDepth")),
         "_level0.a\n5\n6"},
        {"a timeline depth reads negative; depth 0 makes the next 1",
         show(call("placed", "getDepth")) + show(call("_root", "getNextHighestDepth")) +
             run(call("_root", "attachMovie", {str("square"), str("a"), num(0)})) +
             show(call("_root", "getNextHighestDepth")),
         "-16383\n0\n1"},
        {"attach replaces what is at the depth",
         run(call("_root", "attachMovie", {str("square"), str("a"), num(5)})) +
             run(call("_root", "attachMovie", {str("square"), str("b"), num(5)})) + show(var("a")) + show(var("b")),
         "undefined\n_level0.b"},
        {"a duplicate copies the transform",
         let("placed._x", num(30)) + show(call("placed", "duplicateMovieClip", {str("d"), num(2)})) +
             show(var("d._x")) + show(var("d._y")) + show(call("d", "getDepth")),
         "_level0.d\n30\n20\n2"},
        {"only script-made clips are removed",
         run(call("_root", "attachMovie", {str("square"), str("a"), num(5)})) + run(call("a", "removeMovieClip")) +
             run(call("placed", "removeMovieClip")) + show(var("a")) + show(var("placed")),
         "undefined\n_level0.placed"},
        {"swapping with a clip and with a depth",
         run(call("_root", "attachMovie", {str("square"), str("a"), num(5)})) +
             run(call("a", "swapDepths", {var("placed")})) + show(call("a", "getDepth")) +
             show(call("placed", "getDepth")) + run(call("a", "swapDepths", {num(9)})) +
             show(call("a", "getDepth")) + show(call("_root", "getInstanceAtDepth", {num(9)})) +
             show(call("_root", "getInstanceAtDepth", {num(-16383)})),
         "-16383\n5\n9\n_level0.a\nundefined"},
        {"an empty clip", show(call("_root", "createEmptyMovieClip", {str("e"), num(3)})) + show(var("e._totalframes")) +
                              show(call("e", "getDepth")),
         "_level0.e\n0\n3"},
        {"a clip inside an attached one",
         run(call("_root", "createEmptyMovieClip", {str("e"), num(3)})) +
             show(call("e", "attachMovie", {str("reel"), str("r"), num(0)})) + show(var("e.r._totalframes")),
         "_level0.e.r\n3"},
    };
    // The version 5 check that follows expects attachMovie to give nothing back (typeOf traces
    // "undefined") while the clip still lands at depth -3.
    expectTraces(7, std::begin(cases), std::end(cases));
    // Before version 6 the methods return nothing, and negative depths are taken.
    EXPECT_EQ(firstFrameTrace(clipMovie(5, show(call("_root", "attachMovie", {str("square"), str("a"), num(-3)}) +
                                                   "typeOf\n") +
                                              show(call("a", "getDepth")))),
              "undefined\n-3");
}

// Root bytes loaded equal bytes total, so equals2 traces true; placed reports the 11 bytes of
// sprite 2's tag list.
TEST_F(ClipMethods, ByteCountsVersionsAndTheCloneOpcodes) {
    // The root's byte counts are the movie's; a clip's is the length of its sprite's tag
    // list (a place tag of 7 bytes, a frame and the end). Cloned by opcode, a clip takes
    // the depth as it is.
    const std::string script =
        show(call("_root", "getBytesTotal") + call("_root", "getBytesLoaded") + "equals2\n") +
        show(call("placed", "getBytesTotal")) + show(call("placed", "getVXBVersion")) +
        "push \"placed\", \"c\", 5 cloneSprite\n" + show(call("c", "getDepth")) + "push \"c\" removeSprite\n" +
        show(var("c")) + run(call("_root", "attachMovie", {str("square"), str("a"), num(3)})) +
        "push \"a\" removeSprite\n" + show(var("a") + "typeOf\n");
    // cloneSprite's depth 5 is taken as a timeline depth, 5 - 16384 = -16379; removeSprite then
    // leaves c in place as it does timeline clips, but removes a at script depth 3.
    EXPECT_EQ(firstFrameTrace(clipMovie(7, script)), "true\n11\n7\n-16379\n_level0.c\nundefined");
}

// attachMovie finds a symbol another movie exports through this movie's import from
// version 6 on.
TEST_F(ClipMethods, AttachFollowsImportsFromVersion6) {
    // The same two movies are built for each version; only the version decides whether the import
    // is followed.
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        // A player of its own keeps the library and main movie apart from the fixture's player.
        TracingPlayer fresh;
        MovieBuilder library(version);
        defineShape(library, 1, Rect{0, 200, 0, 200});
        TagList sprite;
        place2(sprite, {.depth = 1, .id = 1});
        sprite.showFrame();
        library.sprite(2, sprite);
        exportAssets(library, {{2, "clip"}});
        library.showFrame();
        MovieStream* source = fresh.newLibrary(0);
        // The URL here must match the one importAssets names, or main has nothing to import from.
        loadMovie(*source, library, "http://one.test/lib.vxb");
        MovieBuilder main(version);
        // The import binds local id 11 to the library's export "clip"; attachMovie below asks for
        // the export name, not the id.
        importAssets(main, "http://one.test/lib.vxb", {{11, "clip"}});
        doAction(main, run(call("_root", "attachMovie", {str("clip"), str("a"), num(1)})) + show(var("a") + "typeOf\n"));
        main.showFrame();
        loadMovie(fresh.rootMovie(), main, "http://one.test/main.vxb");
        // Version 5 finds no symbol, so a stays undefined; from 6 on the imported sprite is
        // attached.
        EXPECT_EQ(fresh.traced(), version >= 6 ? "movieclip" : "undefined");
    }
}

TEST_F(ClipMethods, InitObjectsAndRegisteredClasses) {
    // Ball says what it sees when it runs; its prototype has kick.
    const std::string ball = lines({
        "push \"Ball\"",
        "defineFunction2 \"\" () registers=2 flags=preloadThis|suppressArguments|suppressSuper {",
        "  register self = 1",
        "  push \"constructed \", r:self, \"_name\" getMember add2 push \" \" add2 push r:self, \"speed\" getMember add2 trace",
        "}",
        "setVariable",
        "push \"Ball\" getVariable push \"prototype\" getMember push \"kick\"",
        "defineFunction2 \"\" () registers=2 flags=preloadThis|suppressArguments|suppressSuper {",
        "  push \"kicked \", r:1, \"_name\" getMember add2 return",
        "}",
        "setMember",
    });
    // registerClass binds the export name "square" to Ball, so only clips of that symbol made
    // after this call get Ball's prototype.
    const std::string registerBall = run(call("Object", "registerClass", {str("square"), var("Ball")}));
    // Sprite 2's frame script traces its own _name, which shows when each square's first frame
    // runs relative to the root's actions.
    const std::string frameOfSquare = "push \"frame of \", \"_name\" getVariable add2 trace";
    // Two pairs, speed 3 and _x 40, so initObject takes the count 2; the constructor sees speed
    // already set, hence "constructed a 3".
    const std::string init = "push \"speed\", 3, \"_x\", 40, 2 initObject\n";
    // The expected order puts placed's frame first, then the constructor, the root's traces, and
    // a's own first frame last, after the root's actions finish.
    const std::string script = ball + registerBall + let("m", call("_root", "attachMovie", {str("square"), str("a"), num(5), init})) +
                               show(var("m._x")) + show(call("m", "kick")) + show(var("m") + var("Ball") + "instanceOf\n") +
                               show(var("placed") + var("Ball") + "instanceOf\n");
    // The constructor runs at once, after the init object and before the clip's first
    // frame; the clip placed by the timeline before the class was registered keeps the
    // plain prototype.
    for (int version : {6, 7}) {
        SCOPED_TRACE(version);
        // kick comes from Ball's prototype, so "kicked a" shows the prototype was swapped; placed
        // existed before registration and so is not an instance of Ball.
        EXPECT_EQ(firstFrameTrace(clipMovie(version, script, frameOfSquare)),
                  "frame of placed\nconstructed a 3\n40\nkicked a\ntrue\nfalse\nframe of a");
    }
    // Registered in the symbol's init actions, the timeline's clip is constructed before
    // the frame's actions run; version 7 compares the symbol name exactly.
    const std::string early = ball + run(call("Object", "registerClass", {str("SQUARE"), var("Ball")}));
    // Version 6 matches "SQUARE" to "square" without regard to case; placed is constructed with no
    // init object, so speed adds nothing after the space.
    EXPECT_EQ(firstFrameTrace(clipMovie(6, show(call("placed", "kick")), "", early)), "constructed placed \nkicked placed");
    // Version 7 compares names exactly, so "SQUARE" matches nothing and placed has no kick.
    EXPECT_EQ(firstFrameTrace(clipMovie(7, show(call("placed", "kick")), "", early)), "undefined");
    // Version 5 movies have no constructor step; their init objects are copied all the same.
    EXPECT_EQ(firstFrameTrace(clipMovie(5, ball + registerBall +
                                               run(call("_root", "attachMovie", {str("square"), str("a"), num(5), init})) +
                                               show(var("a.speed")) + show(var("a._x")))),
              "3\n40");
}

// Each frame read follows one call: "3" as text gives 3, 1 gives 1, "middle" 2, nextFrame 3,
// prevFrame 2, an unknown label leaves 2, and "_root.r:3" gives 3.
TEST_F(ClipMethods, TimelineMethodsTakeFrameNumbersTextsAndLabels) {
    const std::string frame = show(var("r._currentframe"));
    const std::string script = run(call("_root", "attachMovie", {str("reel"), str("r"), num(1)})) +
                               run(call("r", "gotoAndStop", {str("3")})) + frame +
                               run(call("r", "gotoAndStop", {num(1)})) + frame +
                               run(call("r", "gotoAndStop", {str("middle")})) + frame +
                               run(call("r", "nextFrame")) + frame + run(call("r", "prevFrame")) + frame +
                               run(call("r", "gotoAndStop", {str("nowhere")})) + frame +
                               run(call("r", "gotoAndPlay", {str("_root.r:3")})) + frame;
    EXPECT_EQ(start(clipMovie(6, script)), "3\n1\n2\n3\n2\n2\n3");
    // gotoAndPlay left it playing: it loops back to frame 1; stop holds it there.
    EXPECT_EQ(tick(), "");
    ScriptObject* reel = referencedObject(engine(), member(rootClip(), "r"));
    ASSERT_NE(reel, nullptr);
    // currentFrame counts from 0 here, so 0 is the frame scripts call 1.
    EXPECT_EQ(reel->clip->thread->currentFrame, 0);
}

TEST_F(ClipMethods, PointsBoundsAndHitTests) {
    // outer at (100, 50) scaled 200 % holds inner at (10, 10); tri is a drawn triangle
    // with corners (0, 0), (100, 0) and (0, 100).
    const std::string setUp =
        run(call("_root", "createEmptyMovieClip", {str("outer"), num(1)})) + let("outer._x", num(100)) +
        let("outer._y", num(50)) + let("outer._xscale", num(200)) + let("outer._yscale", num(200)) +
        run(call("outer", "createEmptyMovieClip", {str("inner"), num(1)})) + let("outer.inner._x", num(10)) +
        let("outer.inner._y", num(10)) + run(call("_root", "createEmptyMovieClip", {str("tri"), num(2)})) +
        run(call("tri", "beginFill", {num(0xFF0000)})) + run(call("tri", "lineTo", {num(100), num(0)})) +
        run(call("tri", "lineTo", {num(0), num(100)})) + run(call("tri", "endFill")) +
        let("p", "push \"x\", 1, \"y\", 2, 2 initObject\n");
    // localToGlobal and globalToLocal write into p itself, so reading p.x and p.y shows each
    // result.
    const std::string point = show(var("p.x")) + show(var("p.y"));
    // Appended after a getBounds call, this reads xMin of the object it returns.
    const std::string bounds = "push \"xMin\" getMember\n";
    // For the point case (1, 2): inner adds (10, 10) to give (11, 12), then outer doubles and adds
    // (100, 50) to give (122, 74); globalToLocal undoes both.
    const Case cases[] = {
        {"a point to the stage and back", run(call("outer.inner", "localToGlobal", {var("p")})) + point +
                                              run(call("outer.inner", "globalToLocal", {var("p")})) + point,
         "122\n74\n1\n2"},
        {"bounds in its own and in the root's coordinates",
         show(call("placed", "getBounds") + "push \"xMax\" getMember\n") +
             show(call("placed", "getBounds", {var("_root")}) + bounds) +
             show(call("placed", "getBounds", {var("_root")}) + "push \"yMax\" getMember\n"),
         "10\n10\n30"},
        {"an empty clip's bounds", show(call("outer.inner", "getBounds") + bounds), "6710886.35"},
        {"a point against bounds and against the shape",
         show(call("tri", "hitTest", {num(80), num(80)})) + show(call("tri", "hitTest", {num(80), num(80), "push true\n"})) +
             show(call("tri", "hitTest", {num(10), num(10), "push true\n"})) +
             show(call("tri", "hitTest", {num(101), num(10)})),
         "true\nfalse\ntrue\nfalse"},
        {"two clips' bounds", show(call("tri", "hitTest", {var("placed")})) + show(call("tri", "hitTest", {str("_root.outer")})) +
                                  show(call("outer", "hitTest", {var("placed")})),
         "true\nfalse\nfalse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setUp runs before every case, so each case sees the same outer, inner, tri and p.
        EXPECT_EQ(firstFrameTrace(clipMovie(6, setUp + c.script)), c.expected);
    }
}

// The expected sizes are in pixels and come from what the drawing calls add to the clip's bounds.
TEST_F(ClipMethods, DrawnShapesHaveTheirBounds) {
    const std::string setUp = run(call("_root", "createEmptyMovieClip", {str("d"), num(1)}));
    const std::string size = show(var("d._width")) + show(var("d._height"));
    // The line from (0, 0) to (100, 0) at thickness 4 grows by 2 on each side: 100 + 4 = 104 wide,
    // 0 + 4 = 4 high; the curve peaks at 0.25*0 + 0.5*100 + 0.25*0 = 50.
    const Case cases[] = {
        {"a line's bounds take half its thickness",
         run(call("d", "lineStyle", {num(4)})) + run(call("d", "lineTo", {num(100), num(0)})) + size, "104\n4"},
        {"a curve's bounds are its own, not its control point's",
         run(call("d", "beginFill", {})) + run(call("d", "curveTo", {num(50), num(100), num(100), num(0)})) + size,
         "100\n50"},
        {"moves alone draw nothing", run(call("d", "moveTo", {num(50), num(50)})) +
                                         run(call("d", "lineTo", {num(90), num(90)})) + size,
         "0\n0"},
        {"clear removes everything",
         run(call("d", "beginFill", {num(0)})) + run(call("d", "lineTo", {num(10), num(10)})) +
             run(call("d", "clear")) + size,
         "0\n0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFrameTrace(clipMovie(6, setUp + c.script)), c.expected);
    }
}

TEST_F(ClipMethods, MasksAndDragsAreKeptOnTheDisplayList) {
    // setMask with a clip traces true and with the number 3 false; startDrag's (1, 2, 3, 4) is
    // left, top, right, bottom in pixels.
    MovieBuilder movie = clipMovie(6, run(call("_root", "createEmptyMovieClip", {str("m"), num(1)})) +
                                          show(call("placed", "setMask", {var("m")})) +
                                          show(call("placed", "setMask", {num(3)})) +
                                          run(call("placed", "startDrag", {"push true\n", num(1), num(2), num(3), num(4)})));
    // Frame 2 clears the mask with null (which still traces false) and hides placed, which ends
    // the drag.
    doAction(movie, show(call("placed", "setMask", {"push null\n"})) + let("placed._visible", "push false\n"));
    movie.showFrame();
    // The opcodes drag and drop as the methods do.
    doAction(movie, "push 0, false, \"placed\" startDrag");
    movie.showFrame();
    doAction(movie, "endDrag");
    movie.showFrame();
    // start runs frame 1 only, so the drag and mask checks below see frame 1's state.
    EXPECT_EQ(start(movie), "true\nfalse");
    // placed is at the lowest depth, so it is the root's first child, and the script-made m is
    // last.
    DisplayObject* placed = player.rootMovie().clip->firstChild;
    DisplayObject* mask = placed;
    while (mask->next) mask = mask->next;  // m, the script-made clip
    // The mask link is held on both clips, so removing it must clear both fields.
    EXPECT_EQ(placed->scriptMask, mask);
    EXPECT_EQ(mask->maskedClip, placed);
    const DragState& drag = player.displayList.drag;
    EXPECT_EQ(drag.clip, placed);
    EXPECT_TRUE(drag.lockCenter);
    EXPECT_TRUE(drag.constrained);
    // Rect is xMin, xMax, yMin, yMax in twips: left 1 and right 3 become 20 and 60, top 2 and
    // bottom 4 become 40 and 80.
    EXPECT_EQ(drag.constraint, (Rect{20, 60, 40, 80}));
    // null removes the mask; hiding the dragged clip ends the drag.
    EXPECT_EQ(tick(), "false");
    EXPECT_EQ(placed->scriptMask, nullptr);
    EXPECT_EQ(mask->maskedClip, nullptr);
    EXPECT_EQ(drag.clip, nullptr);
    // The opcode drag of frame 3 takes placed again, even though placed is now hidden.
    tick();
    EXPECT_EQ(drag.clip, placed);
    EXPECT_FALSE(drag.constrained);
    // Frame 4's endDrag drops it.
    tick();
    EXPECT_EQ(drag.clip, nullptr);
}

TEST_F(ClipMethods, TheBytecodeMembers) {
    // meth maps "GET" to 1 and "Post" to 2 regardless of case, but anything else or nothing to 0;
    // tabIndex 3.7 reads 3 and null clears it to undefined.
    const std::string script =
        show(call("placed", "meth", {str("GET")})) + show(call("placed", "meth", {str("Post")})) +
        show(call("placed", "meth", {str("gets")})) + show(call("placed", "meth")) + show(var("placed.useHandCursor")) +
        show(var("placed.enabled")) + show(var("placed.tabIndex")) + let("placed.tabIndex", num(3.7)) +
        show(var("placed.tabIndex")) + let("placed.tabIndex", "push null\n") + show(var("placed.tabIndex")) +
        show(var("placed._lockroot")) + let("placed._lockroot", num(1)) + show(var("placed._lockroot")) +
        run(call("placed", "getURL", {str("TWCommand:trapallkeys"), str("true")}));
    MovieBuilder other(7);
    other.showFrame();
    // Loading a movie into level 1 first gives unloadMovie a level to remove in frame 2.
    loadMovie(*player.getLevel(1), other);
    MovieBuilder movie = clipMovie(7, script);
    doAction(movie, run(call("_level1", "unloadMovie")));
    movie.showFrame();
    // start runs only frame 1, so level 1 is still there until the next tick runs frame 2.
    EXPECT_EQ(start(movie), "1\n2\n0\n0\ntrue\ntrue\nundefined\n3\nundefined\nfalse\ntrue");
    // The clip reached here through the display list's root carries the lockRoot flag the script
    // set.
    EXPECT_TRUE(player.displayList.root.firstChild->firstChild->lockRoot);
    // The getURL command string sets a player flag rather than loading anything.
    EXPECT_TRUE(player.trapAllKeys);
    ASSERT_NE(player.findLevel(1), nullptr);
    EXPECT_EQ(tick(), "");
    // The check below expects createTextField to exist as a function while the other two names
    // read as undefined.
    EXPECT_EQ(player.findLevel(1), nullptr);
    // Names not built yet stay absent rather than pretend.
    EXPECT_EQ(firstFrameTrace(clipMovie(7, show(var("placed.attachAudio") + "typeOf\n") +
                                                show(var("placed.createTextField") + "typeOf\n") +
                                                show(var("placed.getTextSnapshot") + "typeOf\n"))),
              "undefined\nfunction\nundefined");
}

// Bad arguments change nothing and crash nothing.
TEST_F(ClipMethods, BadInputChangesNothing) {
    const std::string drawn = run(call("_root", "createEmptyMovieClip", {str("d"), num(1)}));
    const std::string size = show(var("d._width"));
    // Six name and value pairs, so initObject takes the count 6.
    const std::string box = "push \"matrixType\", \"box\", \"x\", 0, \"y\", 0, \"w\", 100, \"h\", 100, \"r\", 0, 6 initObject\n";
    // Two stops against the one of oneStop make the arrays unequal in length in the first gradient
    // call.
    const std::string twoStops = "push 255, 0, 2 initArray\n";
    const std::string oneStop = "push 100, 1 initArray\n";
    // With no line style set, these lines only add to the drawn size if a fill was accepted, so a
    // width of 0 shows each bad fill was dropped.
    const std::string triangle = run(call("d", "lineTo", {num(100), num(0)})) + run(call("d", "lineTo", {num(0), num(100)}));
    // The lowest script depth is -16384, so -16385 is refused, as are the large depths; swapDepths
    // to one leaves placed at -16383.
    const Case cases[] = {
        {"unknown symbols", show(call("_root", "attachMovie", {str("nothing"), str("a"), num(1)})) + show(var("a")),
         "undefined\nundefined"},
        {"too few arguments", show(call("_root", "attachMovie", {str("square"), str("a")})) +
                                  show(call("_root", "createEmptyMovieClip", {str("e")})) + show(var("e")),
         "undefined\nundefined\nundefined"},
        {"depths below the script range and in the player's",
         show(call("_root", "attachMovie", {str("square"), str("a"), num(-16385)})) +
             show(call("_root", "attachMovie", {str("square"), str("a"), num(2130690046)})) +
             show(call("_root", "createEmptyMovieClip", {str("e"), num(2147483647)})) +
             show(call("_root", "getInstanceAtDepth", {num(2130690046)})) +
             run(call("placed", "swapDepths", {num(2130690046)})) + show(call("placed", "getDepth")),
         "undefined\nundefined\nundefined\nundefined\n-16383"},
        {"level roots neither swap nor duplicate",
         run(call("_root", "swapDepths", {num(5)})) + show(call("_root", "duplicateMovieClip", {str("r"), num(2)})) +
             show(call("_root", "getDepth")),
         "undefined\n-16384"},
        {"coordinates that are no numbers", drawn + run(call("d", "beginFill", {num(0)})) +
                                                run(call("d", "lineTo", {str("x"), num(50)})) +
                                                run(call("d", "curveTo", {num(1), num(2), num(3)})) + size,
         "0"},
        {"huge coordinates are held", drawn + run(call("d", "lineStyle", {num(0)})) +
                                          run(call("d", "lineTo", {num(1e300), num(0)})) + size,
         "838860.8"},
        {"gradient arrays of unequal lengths, an unknown type",
         drawn + run(call("d", "beginGradientFill", {str("linear"), twoStops, oneStop, twoStops, box})) + triangle +
             run(call("d", "beginGradientFill", {str("conic"), twoStops, twoStops, twoStops, box})) + triangle + size,
         "0"},
        {"a clip that is its own mask, a timeline's layer mask",
         show(call("placed", "setMask", {var("placed")})) + show(call("placed", "setMask", {var("layer")})), "false\nfalse"},
    };
    // All cases run at version 7, where each bad call traces undefined or false and leaves the
    // clips as they were.
    expectTraces(7, std::begin(cases), std::end(cases));
}

// Script that runs while a method converts its arguments, or while a clip is
// constructed, may remove the clips the method works on: the method then does nothing
// more, and a clip under construction cannot be removed.
TEST_F(ClipMethods, ScriptsRunByAMethodMayRemoveItsClips) {
    // evil converts to "x" or 5, removing _root.e on the way.
    const std::string evil = lines({
        "push \"evil\", 0 initObject setVariable",
        "push \"evil\" getVariable push \"toString\"",
        "defineFunction2 \"\" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {",
        "  push 0, \"_root.e\" getVariable push \"removeMovieClip\" callMethod pop push \"x\" return",
        "}",
        "setMember",
        "push \"evil\" getVariable push \"valueOf\"",
        "defineFunction2 \"\" () registers=1 flags=suppressThis|suppressArguments|suppressSuper {",
        "  push 0, \"_root.e\" getVariable push \"removeMovieClip\" callMethod pop push 5 return",
        "}",
        "setMember",
    });
    // Constructors that remove the new clip's parent, or the new clip itself.
    auto constructorRemoving = [](const std::string& clip) {
        // r:1 holds this, since preloadThis loads it into register 1; the argument text picks
        // either that clip or its _parent.
        return lines({"push \"C\"",
                      "defineFunction2 \"\" () registers=2 flags=preloadThis|suppressArguments|suppressSuper {",
                      "  push 0 " + clip + " push \"removeMovieClip\" callMethod pop",
                      "}",
                      "setVariable"}) +
               run(call("Object", "registerClass", {str("square"), var("C")}));
    };
    // e is made after the class and evil are set up, so every case starts with a live e to remove.
    const std::string e = run(call("_root", "createEmptyMovieClip", {str("e"), num(1)}));
    // typeOf traces "undefined" once e has been removed.
    const std::string gone = show(var("e") + "typeOf\n");
    // In each case the conversion removes e mid-call; the method then stops, and the clip under
    // construction in the last case survives its constructor's removeMovieClip.
    const Case cases[] = {
        {"a name", evil + e + show(call("e", "attachMovie", {str("square"), var("evil"), num(1)}) + "typeOf\n") + gone,
         "undefined\nundefined"},
        {"a coordinate", evil + e + run(call("e", "lineTo", {var("evil"), num(5)})) + gone, "undefined"},
        {"a depth", evil + e + run(call("e", "swapDepths", {var("evil")})) + gone, "undefined"},
        {"a point", evil + e + "push \"p\", \"x\"\n" + var("evil") + "push \"y\", 1, 2 initObject setVariable\n" +
                        run(call("e", "localToGlobal", {var("p")})) + gone,
         "undefined"},
        {"the parent, by the constructor", constructorRemoving("push r:1, \"_parent\" getMember") + e +
                                               show(call("e", "attachMovie", {str("square"), str("a"), num(1)}) + "typeOf\n") +
                                               gone,
         "undefined\nundefined"},
        {"the clip itself, by its constructor", constructorRemoving("push r:1") + e +
                                                    show(call("e", "attachMovie", {str("square"), str("a"), num(1)})),
         "_level0.e.a"},
    };
    // All cases run at version 7.
    expectTraces(7, std::begin(cases), std::end(cases));
}

// A clip whose first frame duplicates itself: at the same depth the copy is refused; at
// ever deeper depths the copies stop at the most instances scripts may make at once.
TEST_F(ClipMethods, SelfDuplicationEnds) {
    // Arguments are pushed last first, so the call is duplicateMovieClip("copy", depth) on the
    // clip running the frame.
    auto selfCopy = [](const std::string& depth) {
        return run(depth + str("copy") + "push 2, \"this\" getVariable push \"duplicateMovieClip\" callMethod\n");
    };
    // placed makes a copy at 7; the copy's frame asks for depth 7 again, where it already is, so
    // it is refused and only one script-made instance exists.
    start(clipMovie(7, "", selfCopy(num(7))));
    EXPECT_EQ(player.displayList.scriptMadeInstances, 1);
    // A separate player keeps the runaway chain out of the fixture's display list.
    TracingPlayer runaway;
    loadMovie(runaway.rootMovie(),
              clipMovie(7, "", selfCopy(call("this", "getDepth") + "push 2 add2\n")));
    EXPECT_EQ(runaway.displayList.scriptMadeInstances, kMostScriptMadeInstances);
    // One more frame step with the list at the cap must run through.
    runaway.frameStep();
}

// Clips of a movie from another host are out of reach: their methods do nothing.
TEST_F(ClipMethods, ClipsOfAnotherDomainAreLeftAlone) {
    MovieBuilder main(7);
    // Frame 1 is empty, so the level 2 movie publishes theirs before main's actions in frame 2 use
    // it.
    main.showFrame();
    doAction(main, run(call("theirs", "attachMovie", {str("square"), str("a"), num(1)})) +
                       run(call("theirs", "createEmptyMovieClip", {str("e"), num(2)})) +
                       show(call("theirs", "getDepth")));
    main.showFrame();
    // main comes from one host and the level 2 movie from another below.
    loadMovie(player.rootMovie(), main, "http://one.test/main.vxb");
    // The level 2 script stores its placed clip in _global as theirs, the only way main can reach
    // it.
    loadMovie(*player.getLevel(2), clipMovie(7, "push \"_global\" getVariable push \"theirs\", \"placed\" getVariable setMember"),
              "http://two.test/other.vxb");
    // The first frame step runs frame 1 of both movies, so theirs is set before tick runs main's
    // frame 2.
    player.frameStep();
    // getDepth on the other host's clip gives undefined, and the attach and create calls made
    // before it add nothing.
    EXPECT_EQ(tick(), "undefined");
    EXPECT_EQ(player.findLevel(2)->clip->firstChild->firstChild->firstChild, nullptr);
}

}  // namespace
}  // namespace vexa::test
