/*
 * Drives ProjectorHost against a fake platform, window and engine, and checks what a desktop user
 * sees. The tests cover how a movie is found (from the command line, a dialog, a drop, or appended
 * to the program file), how the window is sized from the movie header, and the frame timer. They
 * also cover keys, accelerators, mouse, menus, full screen, zoom, quality and host commands from
 * the movie. Each test builds the host after its platform, calls createWindowAndFindMovie first,
 * and then reads the fake's recorded state after each call.
 */
#include "desktop/projector_host.h"

#include <gtest/gtest.h>

#include "desktop_fakes.h"
#include "host/projector_file.h"
#include "platform/virtual_keys.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::FakeEngine;
using test::FakePlatform;
using test::FakeWindow;
using test::MovieBuilder;
using test::TempDir;
using test::writeFile;

// Builds an in-memory movie that createWindowAndFindMovie can load. The rate is a fixed-point
// value with 8 fraction bits, so 12 << 8 is 12 frames per second. The background colour 10,120,230
// packs to 0x0A78E6, the value the paint checks expect. Every showFrame adds one frame, so the
// default gives a two-frame movie the tick can advance through.
std::vector<uint8_t> movieOfSize(int32_t width, int32_t height, int frames = 2, uint16_t rate = 12 << 8) {
    MovieBuilder movie(6);
    movie.frameSize(width, height).frameRate(rate);
    movie.backgroundColor(10, 120, 230);
    for (int i = 0; i < frames; ++i) movie.showFrame();
    return movie.build();
}

// The control and alt flags choose between plain keys, Ctrl accelerators and Alt menu keys in the
// key tests.
KeyMessage key(int32_t virtualKey, uint32_t character, bool control = false, bool alt = false) {
    KeyMessage message;
    message.virtualKey = virtualKey;
    message.character = character;
    message.control = control;
    message.alt = alt;
    return message;
}

// Drops the client origin so tests compare only the stage size, since the fake places the client
// below the menu.
WindowRect clientSize(const FakeWindow& window) {
    WindowRect client = window.clientRect();
    return WindowRect{0, 0, client.width, client.height};
}

// The temporary directory holds the movie files and the fake platform records what the host does
// to its window and dialogs. The platform must outlive each host built in a test body.
class ProjectorHostWithMovie : public testing::Test {
protected:
    std::string writeMovie(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir.file(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    TempDir dir;
    FakePlatform platform;
};

TEST_F(ProjectorHostWithMovie, TheMovieHeaderSizesTheStageAndItsFirstFrameIsShown) {
    std::string path = writeMovie("movie.vxb", movieOfSize(320, 240));
    // The program path names a file that is never written, so no appended movie can be found and
    // the argument decides.
    ProjectorHost host(platform, dir.file("vexa"));
    // The quotes around the path show that a quoted command-line argument is unwrapped before the
    // file is opened.
    ASSERT_TRUE(host.createWindowAndFindMovie("\"" + path + "\""));
    FakeWindow& window = *platform.window;
    EXPECT_EQ(platform.title, kProductTitle);
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(clientSize(window), (WindowRect{0, 0, 320, 240}));
    EXPECT_EQ(window.window.x, 100);
    EXPECT_FALSE(host.hasAppendedMovie());
    // 12 frames per second: 83 ms per frame.
    EXPECT_EQ(host.frameTimerInterval(), 83);

    // Rect fields run left, right, top, bottom, so this covers the whole 320 × 240 stage.
    host.paint(Rect{0, 320, 0, 240});
    ASSERT_NE(window.buffer, nullptr);
    EXPECT_EQ(window.buffer->width, 320);
    EXPECT_EQ(window.buffer->height, 240);
    EXPECT_EQ(window.stagePixel(0, 0), 0x0A78E6u);
    EXPECT_EQ(window.stagePixel(319, 239), 0x0A78E6u);
    // A tick advances the root timeline.
    EXPECT_EQ(host.facts().currentFrame, 0);
    host.frameTick();
    EXPECT_EQ(host.facts().currentFrame, 1);

    // Close: the movie goes and the stage turns white.
    host.keyDown(key('W', 'w', true));
    EXPECT_FALSE(host.facts().loaded);
    EXPECT_EQ(host.frameTimerInterval(), 0);
    host.paint(Rect{0, 320, 0, 240});
    EXPECT_EQ(window.stagePixel(10, 10), 0xFFFFFFu);
    EXPECT_FALSE(window.destroyedWindow);
}

TEST_F(ProjectorHostWithMovie, WithoutAMovieTheWindowOpensEmpty) {
    ProjectorHost host(platform, dir.file("no-such-program"));
    // An empty command line and a missing program file leave the stage at its default size with no
    // timer running.
    ASSERT_TRUE(host.createWindowAndFindMovie(""));
    EXPECT_EQ(clientSize(*platform.window), (WindowRect{0, 0, kDefaultStageWidth, kDefaultStageHeight}));
    EXPECT_FALSE(host.facts().loaded);
    EXPECT_EQ(host.frameTimerInterval(), 0);
    // Open asks for a location and plays what it names.
    platform.fakeDialogs.location = writeMovie("later.vxb", movieOfSize(200, 150));
    host.keyDown(key('O', 'o', true));
    EXPECT_EQ(platform.fakeDialogs.openLocationCalls, 1);
    EXPECT_EQ(clientSize(*platform.window), (WindowRect{0, 0, 200, 150}));
    EXPECT_EQ(host.frameTimerInterval(), 83);
    // A dropped file is opened too; the timer follows its frame rate.
    host.filesDropped({writeMovie("dropped.vxb", movieOfSize(300, 100, 2, 24 << 8)), dir.file("ignored.vxb")});
    EXPECT_EQ(clientSize(*platform.window), (WindowRect{0, 0, 300, 100}));
    EXPECT_EQ(host.frameTimerInterval(), 41);
    // Once nothing plays (a script unloaded level 0) the frame timer stops.
    host.unloadAll();
    host.frameTick();
    EXPECT_EQ(host.frameTimerInterval(), 0);
}

TEST_F(ProjectorHostWithMovie, AProjectorPlaysItsMovieGraysOpenAndCloseExits) {
    // A stand-in program file, the movie, then the trailer.
    std::vector<uint8_t> movie = movieOfSize(256, 128);
    std::vector<uint8_t> file;
    file.reserve(12 + movie.size() + 8);
    // Arbitrary leading program bytes that the host must skip; only the trailer at the end tells
    // it where the movie starts.
    const uint8_t program[] = {0x7F, 'E', 'L', 'F', 1, 2, 3, 4, 5, 6, 7, 8};
    for (uint8_t byte : program) file.push_back(byte);
    for (uint8_t byte : movie) file.push_back(byte);
    uint32_t length = static_cast<uint32_t>(movie.size());
    // The trailer is two 32-bit values, the magic then the movie length, each written low byte
    // first. Reading the last 8 bytes therefore gives the offset of the movie: file size minus 8
    // minus length.
    for (uint32_t value : {kProjectorMagic, length}) {
        for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(value >> shift));
    }
    std::string programPath = writeMovie("projector", file);

    ProjectorHost host(platform, programPath);
    ASSERT_TRUE(host.createWindowAndFindMovie(""));
    FakeWindow& window = *platform.window;
    EXPECT_TRUE(host.hasAppendedMovie());
    EXPECT_EQ(clientSize(window), (WindowRect{0, 0, 256, 128}));

    // Opening the menu applies a CommandState for each command to the fake window. The lambda
    // returns a default, disabled state for any command not applied.
    host.menuOpening();
    auto stateOf = [&](int32_t command) {
        for (const CommandState& state : window.appliedStates) {
            if (state.command == command) return state;
        }
        return CommandState{};
    };
    EXPECT_FALSE(stateOf(kCommandOpen).enabled);
    EXPECT_FALSE(stateOf(kCommandCreateProjector).enabled);
    EXPECT_TRUE(stateOf(kCommandPlay).enabled);

    // With an appended movie, Open is ignored both as an accelerator and as a drop, and the stage
    // keeps the appended movie's size.
    host.keyDown(key('O', 'o', true));
    EXPECT_EQ(platform.fakeDialogs.openLocationCalls, 0);
    host.filesDropped({writeMovie("other.vxb", movieOfSize(64, 64))});
    EXPECT_EQ(clientSize(window), (WindowRect{0, 0, 256, 128}));

    // Closing a projector's movie ends the program: the window is destroyed, quit is requested
    // once, and the host drops its window pointer.
    host.keyDown(key('W', 'w', true));
    EXPECT_TRUE(window.destroyedWindow);
    EXPECT_EQ(platform.quitCalls, 1);
    EXPECT_EQ(host.window(), nullptr);
}

TEST_F(ProjectorHostWithMovie, FullScreenInAndOutTwiceRestoresTheWindowAndMenu) {
    std::string path = writeMovie("movie.vxb", movieOfSize(320, 240));
    ProjectorHost host(platform, dir.file("vexa"));
    ASSERT_TRUE(host.createWindowAndFindMovie(path));
    FakeWindow& window = *platform.window;
    WindowRect before = window.windowRect();
    for (int round = 0; round < 2; ++round) {
        host.keyDown(key('F', 'f', true));
        EXPECT_TRUE(window.fullScreen);
        EXPECT_FALSE(window.menuShown);
        // The fake screen is 1280 × 1024, and full screen makes the client fill it with the menu
        // hidden.
        EXPECT_EQ(clientSize(window), (WindowRect{0, 0, 1280, 1024}));
        host.keyDown(key(kVirtualKeyEscape, 27));
        EXPECT_FALSE(window.fullScreen);
        EXPECT_TRUE(window.menuShown);
        // Leaving full screen restores the exact outer rectangle saved on entry, on both rounds,
        // so no frame or menu height creeps in.
        EXPECT_EQ(window.windowRect(), before);
    }
    // Esc outside full screen is still the accelerator: the movie does not see it.
    EXPECT_FALSE(window.fullScreen);

    // The movie hides the menu, then uses the host command in mixed case.
    EXPECT_TRUE(host.hostCommand("TWCommand:showmenu", "false"));
    EXPECT_FALSE(window.menuShown);
    EXPECT_TRUE(host.hostCommand("twcommand:FullScreen", "YES"));
    EXPECT_TRUE(window.fullScreen);
    EXPECT_TRUE(host.hostCommand("TWCommand:fullscreen", "0"));
    EXPECT_FALSE(window.fullScreen);
    // The menu stays hidden after leaving full screen because it was hidden when full screen was
    // entered.
    EXPECT_FALSE(window.menuShown);
    EXPECT_TRUE(host.hostCommand("TWCommand:fullscreen", "2"));
    EXPECT_TRUE(window.fullScreen);
    // Shown again while in full screen: only remembered until the way back.
    EXPECT_TRUE(host.hostCommand("TWCommand:showmenu", "true"));
    EXPECT_FALSE(window.menuShown);
    EXPECT_TRUE(host.hostCommand("TWCommand:fullscreen", "false"));
    EXPECT_TRUE(window.menuShown);

    // A new movie size arriving in full screen resizes the saved window.
    host.keyDown(key('F', 'f', true));
    // While in full screen the new size is applied only to the saved window, so the client stays
    // at the screen size until Esc.
    host.movieSizeKnown(200, 100);
    EXPECT_EQ(clientSize(window), (WindowRect{0, 0, 1280, 1024}));
    host.keyDown(key(kVirtualKeyEscape, 27));
    EXPECT_EQ(clientSize(window), (WindowRect{0, 0, 200, 100}));
}

TEST_F(ProjectorHostWithMovie, ZoomQualityAndScaleCommands) {
    std::string path = writeMovie("movie.vxb", movieOfSize(550, 400));
    ProjectorHost host(platform, dir.file("vexa"));
    ASSERT_TRUE(host.createWindowAndFindMovie(path));
    host.runCommand(kCommandZoomIn);
    // A 550 × 400 movie is 11000 × 8000 units. Zoom in halves each side around the middle, 5500 ±
    // 2750 and 4000 ± 2000.
    EXPECT_EQ(host.stageScale.zoomRect, (Rect{2750, 8250, 2000, 6000}));
    host.runCommand(kCommandShowAll);
    EXPECT_FALSE(isZoomed(host.stageScale));

    // The context menu's Zoom In centres on the point of the right click.
    host.rightButtonDown(100, 100);
    FakeWindow& window = *platform.window;
    EXPECT_EQ(window.popupAt, (Point{100, 100}));
    ASSERT_FALSE(window.popup.empty());
    EXPECT_EQ(window.popup[0].command, kCommandZoomInAtPoint);
    host.runCommand(kCommandZoomInAtPoint);
    EXPECT_EQ(host.stageScale.zoomRect, (Rect{0, 5500, 0, 4000}));
    host.runCommand(kCommandZoomOut);
    EXPECT_FALSE(isZoomed(host.stageScale));

    // Actual size switches to no-scale; allowscale true returns to show-all.
    host.runCommand(kCommandActualSize);
    EXPECT_EQ(host.stageScale.scaleMode, kScaleNoScale);
    EXPECT_TRUE(host.hostCommand("TWCommand:allowscale", "true"));
    EXPECT_EQ(host.stageScale.scaleMode, kScaleShowAll);

    host.runCommand(kCommandQualityLow);
    EXPECT_EQ(host.quality, 0);
    // Ctrl+H picks high quality (2) and turns automatic quality off.
    host.keyDown(key('H', 'h', true));
    EXPECT_EQ(host.quality, 2);
    EXPECT_FALSE(host.autoQuality);
}

class ProjectorHostKeys : public testing::Test {
protected:
    // The host is declared after platform and engine, so it is built after them and holds them
    // while they live. The constructor opens the window with no movie, and the engine stands in
    // for the real player.
    ProjectorHostKeys() : host(platform, "/opt/vexa/vexa", &engine) { host.createWindowAndFindMovie(""); }
    FakePlatform platform;
    FakeEngine engine;
    ProjectorHost host;
};

TEST_F(ProjectorHostKeys, KeysAndCharactersReachTheEngineButAcceleratorsDoNot) {
    // Plain keys and Ctrl keys that are not accelerators are handled and reach the engine. Return
    // and Ctrl+B arrive as key downs; a, and Ctrl+B as the control code 2 ('B' − 64), arrive as
    // characters.
    EXPECT_TRUE(host.keyDown(key('A', 'a')));
    EXPECT_TRUE(host.keyDown(key(kVirtualKeyReturn, 13)));
    EXPECT_TRUE(host.keyDown(key('B', 'b', true)));
    // Ctrl+C is not passed as a key down; the engine gets a single edit code instead.
    EXPECT_TRUE(host.keyDown(key('C', 'c', true)));  // Copy: an edit command
    EXPECT_TRUE(host.keyUp(key('A', 'a')));
    // Alt keys belong to the menu bar.
    EXPECT_FALSE(host.keyDown(key('F', 'f', false, true)));
    EXPECT_FALSE(host.keyUp(key(kVirtualKeyAlt, 0, false, true)));
    EXPECT_FALSE(host.keyDown(key(kVirtualKeyF10, 0)));
    EXPECT_EQ(engine.keyDowns, (std::vector<int32_t>{'A', kVirtualKeyReturn, 'B'}));
    EXPECT_EQ(engine.characters, (std::vector<uint32_t>{'a', 2}));
    EXPECT_EQ(engine.keyUps, (std::vector<int32_t>{'A'}));
    EXPECT_EQ(engine.textCodes, (std::vector<uint8_t>{9}));
    // Alt+? opens the about box.
    EXPECT_TRUE(host.keyDown(key(191, '?', false, true)));
    EXPECT_NE(platform.fakeDialogs.aboutText.find(kProductTitle), std::string::npos);
}

TEST_F(ProjectorHostKeys, ComposedTextIsTypedUnitByUnitAtTheCaret) {
    // e acute and an emoji beyond the 16-bit plane: three UTF-16 units.
    host.textComposed("\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(engine.characters, (std::vector<uint32_t>{0xE9, 0xD83D, 0xDE00}));
    FakeWindow& window = *platform.window;
    // Cleared so only the carets reported by the two draws below are compared.
    window.compositionCarets.clear();
    host.drawNow();
    engine.caret = Rect{30, 31, 40, 52};
    host.drawNow();
    // With no caret set the engine reports all -1, which the host passes on unchanged; after the
    // engine sets a caret, the next draw passes that rectangle.
    EXPECT_EQ(window.compositionCarets, (std::vector<Rect>{Rect{-1, -1, -1, -1}, Rect{30, 31, 40, 52}}));
    // The double-click time is the desktop's.
    window.clickTime = 321;
    EXPECT_EQ(host.doubleClickTime(), 321u);
}

TEST_F(ProjectorHostKeys, TrapAllKeysLetsCtrlQReachTheMovie) {
    // Trapping all keys makes Ctrl+Q an ordinary key for the movie: key down 'Q' and character 17
    // ('Q' − 64), with no quit.
    EXPECT_TRUE(host.hostCommand("TWCommand:trapallkeys", "true"));
    EXPECT_TRUE(host.keyDown(key('Q', 'q', true)));
    EXPECT_FALSE(platform.window->destroyedWindow);
    EXPECT_EQ(engine.keyDowns, (std::vector<int32_t>{'Q'}));
    EXPECT_EQ(engine.characters, (std::vector<uint32_t>{17}));

    EXPECT_TRUE(host.hostCommand("TWCommand:trapallkeys", "false"));
    // With trapping off, Ctrl+Q is the quit accelerator again and the engine sees no second key
    // down.
    host.keyDown(key('Q', 'q', true));
    EXPECT_TRUE(platform.window->destroyedWindow);
    EXPECT_EQ(platform.quitCalls, 1);
    EXPECT_EQ(engine.keyDowns.size(), 1u);
}

TEST_F(ProjectorHostKeys, HostCommandsFromTheMovie) {
    // Unknown host commands and plain URLs return false, so the caller can handle them.
    EXPECT_FALSE(host.hostCommand("TWCommand:launch", "x"));
    EXPECT_FALSE(host.hostCommand("http://example.test/", ""));
    // exec is handled even when it starts nothing.
    EXPECT_TRUE(host.hostCommand("TWCommand:exec", "../../bin/sh"));
    EXPECT_TRUE(host.hostCommand("TWCommand:quit", ""));
    EXPECT_TRUE(platform.window->destroyedWindow);
}

TEST_F(ProjectorHostKeys, MouseCaptureWheelAndLeaving) {
    FakeWindow& window = *platform.window;
    host.mouseMove(5, 6);
    // A press takes focus and captures the mouse. While captured, leaving the client is not
    // reported.
    host.mouseDown(5, 6);
    EXPECT_TRUE(window.focusTaken);
    EXPECT_TRUE(host.mouseCaptured);
    // While the mouse is captured the tick does not report it leaving.
    window.pointerInside = false;
    host.frameTick();
    EXPECT_EQ(engine.mouseLefts, 0);
    // Losing capture is passed to the engine only while captured, which is why the second
    // captureLost after mouseUp does not count.
    host.captureLost();
    EXPECT_EQ(engine.capturesLost, 1);
    EXPECT_FALSE(host.mouseCaptured);
    host.frameTick();
    EXPECT_EQ(engine.mouseLefts, 1);
    host.mouseUp(7, 8);
    host.captureLost();
    EXPECT_EQ(engine.capturesLost, 1);
    // A wheel delta of -2 reaches the engine as -6 lines; a zero delta sends nothing.
    host.wheel(-2, 1, 1);
    host.wheel(0, 1, 1);
    EXPECT_EQ(engine.wheelLines, (std::vector<int32_t>{-6}));
    EXPECT_EQ(engine.ups, (std::vector<Point>{Point{7, 8}}));
    EXPECT_EQ(engine.ticks, 2);

    // The host copies the engine's cursor to the window on mouse moves.
    engine.cursor = 0;
    host.mouseMove(1, 2);
    EXPECT_EQ(window.cursor, 0);
}

TEST_F(ProjectorHostKeys, ContextMenusAndTheirCommands) {
    engine.player.loaded = true;
    engine.player.frameCount = 5;
    // A link context menu has two items; copy puts the URL on the clipboard and open hands it back
    // to the engine.
    engine.contextMenu.kind = ContextMenuKind::link;
    engine.contextMenu.linkUrl = "http://example.test/page";
    host.rightButtonDown(3, 4);
    ASSERT_EQ(platform.window->popup.size(), 2u);
    host.runCommand(kCommandLinkCopy);
    EXPECT_EQ(platform.fakeClipboard.text(), "http://example.test/page");
    host.runCommand(kCommandLinkOpen);
    EXPECT_EQ(engine.linksOpened, 1);

    engine.contextMenu = ContextMenuRequest{};
    engine.contextMenu.customItems = {{"First", true, false}, {"Second", true, false}};
    host.rightButtonDown(3, 4);
    EXPECT_EQ(platform.window->popup[0].text, "First");
    // Custom items are numbered from kCommandCustomFirst, so this command selects item index 1.
    host.runCommand(kCommandCustomFirst + 1);
    EXPECT_EQ(engine.customItems, (std::vector<int32_t>{1}));

    host.runCommand(kCommandPlay);
    host.runCommand(kCommandLoop);
    host.runCommand(kCommandStepForward);
    // Rewind is grayed at frame 0, so running it makes no timeline call and the string ends after
    // forward.
    host.runCommand(kCommandRewind);  // grayed: frame 0
    EXPECT_EQ(engine.timelineCalls, "play loop forward ");
}

TEST_F(ProjectorHostKeys, CreateProjectorAsksWhereAndSlowScriptAsksWhether) {
    engine.player.loaded = true;
    engine.player.complete = true;
    // Create Projector asks the save dialog for an exe with the projector filter. An empty answer
    // means cancel and builds nothing.
    platform.fakeDialogs.savePath = "/tmp/out/show.exe";
    host.runCommand(kCommandCreateProjector);
    EXPECT_EQ(platform.fakeDialogs.saveFilter, kProjectorFileFilter);
    EXPECT_EQ(platform.fakeDialogs.saveExtension, "exe");
    EXPECT_EQ(engine.projectors, (std::vector<std::string>{"/tmp/out/show.exe"}));
    platform.fakeDialogs.savePath = "";
    host.runCommand(kCommandCreateProjector);
    EXPECT_EQ(engine.projectors.size(), 1u);

    host.paint(Rect{0, 10, 0, 10});
    platform.window->shownAreas.clear();
    // The script engine asks its Player.
    Player& player = host;
    EXPECT_TRUE(player.askAbortScript());
    EXPECT_EQ(platform.fakeDialogs.askedCaption, kSlowScriptCaption);
    EXPECT_EQ(platform.fakeDialogs.askedQuestion, kSlowScriptQuestion);
    ASSERT_EQ(platform.window->shownAreas.size(), 1u);
    EXPECT_EQ(platform.window->shownAreas[0], (Rect{0, kDefaultStageWidth, 0, kDefaultStageHeight}));
    platform.fakeDialogs.answer = false;
    // Ticks and paints that come while the question is up leave the engine alone.
    platform.fakeDialogs.whileAsking = [&] {
        host.frameTick();
        host.paint(Rect{0, 10, 0, 10});
    };
    int ticks = engine.ticks, draws = engine.draws;
    platform.window->shownAreas.clear();
    EXPECT_FALSE(player.askAbortScript());
    EXPECT_EQ(engine.ticks, ticks);
    EXPECT_EQ(engine.draws, draws);
    EXPECT_EQ(platform.window->shownAreas.size(), 1u);
}

TEST_F(ProjectorHostKeys, AutomaticQualityRaisesLowQualityWhenTicksAreFast) {
    engine.movie.frameIntervalMs = 1000;
    // Quality 0 with automatic quality on; the layout gets the new quality at once.
    host.setQuality(0, true, false);
    EXPECT_EQ(engine.layout.quality, 0);
    // Ticks far quicker than a second: after eleven of them the stage is drawn at high.
    for (int tick = 0; tick < 11; ++tick) host.frameTick();
    EXPECT_EQ(host.quality, 0);
    host.frameTick();
    EXPECT_EQ(host.quality, 2);
    EXPECT_EQ(engine.layout.quality, 2);
    EXPECT_TRUE(host.autoQuality);
}

TEST_F(ProjectorHostKeys, NoScaleResizesReachTheStageListeners) {
    host.hostCommand("TWCommand:allowscale", "false");
    int before = engine.resizes;
    // In no-scale mode the first paint at the new client size reports one resize to the engine; a
    // second paint at the same size reports none.
    host.clientSizeChanged(600, 450);
    platform.window->window.width = 600;
    platform.window->window.height = 450 + FakeWindow::kMenuHeight;
    host.paint(Rect{0, 600, 0, 450});
    EXPECT_EQ(engine.resizes, before + 1);
    host.paint(Rect{0, 600, 0, 450});
    EXPECT_EQ(engine.resizes, before + 1);
    EXPECT_EQ(engine.layout.clientWidth, 600);
    EXPECT_EQ(engine.layout.scaleMode, kScaleNoScale);
}

}  // namespace
}  // namespace vexa
