// Runs the player in a window on the X display the tests are given (a virtual one under
// xvfb-run): window size, the first frame as the headless run draws it, an animating
// movie, full screen by the keyboard, exit, a projector, and a button clicked with the
// mouse. Skipped when there is no
// display or no xdotool and xwd.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "support/action_blocks.h"
#include "support/button_tags.h"
#include "support/edit_text_writer.h"
#include "keyboard/keyboard_fixture.h"
#include "support/movie_builder.h"
#include "support/sound_tags.h"
#include "support/temp_dir.h"
#include "support/timeline_tags.h"
#include "text/edit_text_record.h"

extern char** environ;

namespace vexa {
namespace {

using test::CommandResult;
using test::defineShape;
using test::MovieBuilder;
using test::place2;
using test::translate;
using test::runCommand;
using test::TempDir;
using test::writeFile;

const std::string kVexa = VEXA_BINARY;
const char kTitle[] = "Quorvane Vexa Player 7";
constexpr uint32_t kBackground = 0x1E90FF;  // the movies' background color

std::string toolPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

// The window's pixels as 0xRRGGBB.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t bigEndian(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Reads an XWD image of a true-color window.
std::optional<Screenshot> parseWindowDump(const std::string& dump) {
    if (dump.size() < 100) return std::nullopt;
    uint32_t header[25];
    for (int i = 0; i < 25; ++i) header[i] = bigEndian(dump, i * 4);
    uint32_t headerSize = header[0], width = header[4], height = header[5], byteOrder = header[7];
    uint32_t bitsPerPixel = header[11], bytesPerLine = header[12];
    uint32_t masks[3] = {header[14], header[15], header[16]};
    uint32_t colors = header[19];
    if (bitsPerPixel != 32 && bitsPerPixel != 24) return std::nullopt;
    size_t start = headerSize + static_cast<size_t>(colors) * 12, pixelBytes = bitsPerPixel / 8;
    if (dump.size() < start + static_cast<size_t>(bytesPerLine) * height) return std::nullopt;
    Screenshot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const char* p = dump.data() + start + y * bytesPerLine + x * pixelBytes;
            uint32_t value = 0;
            for (size_t i = 0; i < pixelBytes; ++i) {
                uint32_t byte = static_cast<uint8_t>(p[byteOrder == 0 ? i : pixelBytes - 1 - i]);
                value |= byte << (8 * i);
            }
            uint32_t rgb = 0;
            for (uint32_t mask : masks) {
                int shift = 0;
                while (mask && !((mask >> shift) & 1)) shift++;
                rgb = (rgb << 8) | ((value & mask) >> shift);
            }
            shot.pixels.push_back(rgb);
        }
    }
    return shot;
}

// A PNG written by `vexa run` as 0xRRGGBB pixels (the stage is opaque).
std::optional<Screenshot> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
    Screenshot picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture.pixels.push_back((uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2]);
    }
    return picture;
}

// The bottom width x height pixels of a window dump: the stage below the menu bar.
std::optional<Screenshot> stageOf(const std::optional<Screenshot>& shot, int width, int height) {
    if (!shot || shot->width != width || shot->height < height) return std::nullopt;
    Screenshot stage;
    stage.width = width;
    stage.height = height;
    auto first = shot->pixels.begin() + static_cast<ptrdiff_t>(shot->height - height) * width;
    stage.pixels.assign(first, shot->pixels.end());
    return stage;
}

std::vector<uint8_t> movieOfSize(int width, int height) {
    MovieBuilder movie(6);
    movie.frameSize(width, height).frameRate(12 << 8);
    movie.backgroundColor(kBackground >> 16, (kBackground >> 8) & 0xFF, kBackground & 0xFF);
    movie.showFrame().showFrame();
    return movie.build();
}

// Two red squares over the background, one at a fraction of a pixel so its edges are
// antialiased and one scaled; the later frames change nothing.
std::vector<uint8_t> stillPicture() {
    MovieBuilder movie(6);
    movie.frameSize(320, 240).frameRate(12 << 8);
    movie.backgroundColor(kBackground >> 16, (kBackground >> 8) & 0xFF, kBackground & 0xFF);
    defineShape(movie, 1, Rect{0, 800, 0, 600});
    place2(movie, {.depth = 1, .id = 1, .matrix = translate(1013, 707)});
    Matrix scaled{0x18000, 0, 0x4000, 0x10000, 3000, 2500};
    place2(movie, {.depth = 2, .id = 1, .matrix = scaled});
    movie.showFrame().showFrame().showFrame();
    return movie.build();
}

// One player process with its own home folder, so nothing outside the test changes.
class RunningPlayer {
public:
    RunningPlayer(const std::string& program, const std::vector<std::string>& arguments, const TempDir& home) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_DATA_HOME=", 0) == 0) continue;
            environment.push_back(text);
        }
        environment.push_back("HOME=" + home.path());
        environment.push_back("XDG_DATA_HOME=" + home.file("data"));
        std::vector<char*> envp, argv;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~RunningPlayer() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The exit status once the process has ended within a few seconds.
    std::optional<int> waitForExit() {
        std::optional<int> result;
        eventually([&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            exited_ = true;
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        });
        return result;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

class DesktopWindow : public testing::Test {
protected:
    void SetUp() override {
        xdotool = toolPath("xdotool");
        xwd = toolPath("xwd");
        timeoutTool = toolPath("timeout");
        if (!std::getenv("DISPLAY") || xdotool.empty() || xwd.empty() || timeoutTool.empty()) {
            GTEST_SKIP() << "needs an X display, xdotool and xwd";
        }
    }

    std::string windowOf(const RunningPlayer& player) {
        CommandResult found = runCommand({timeoutTool, "10", xdotool, "search", "--sync", "--onlyvisible", "--pid",
                                          std::to_string(player.pid()), "--name", kTitle});
        std::string id = found.out.substr(0, found.out.find('\n'));
        return id;
    }
    std::optional<std::string> windowNamed(const std::string& name) {
        CommandResult found = runCommand({xdotool, "search", "--onlyvisible", "--name", name});
        if (found.out.empty()) return std::nullopt;
        return found.out.substr(0, found.out.find('\n'));
    }
    Geometry geometry(const std::string& window) {
        CommandResult result = runCommand({xdotool, "getwindowgeometry", "--shell", window});
        Geometry g;
        std::stringstream lines(result.out);
        std::string line;
        while (std::getline(lines, line)) {
            size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            std::string key = line.substr(0, equals);
            int value = std::atoi(line.c_str() + equals + 1);
            if (key == "X") g.x = value;
            if (key == "Y") g.y = value;
            if (key == "WIDTH") g.width = value;
            if (key == "HEIGHT") g.height = value;
        }
        return g;
    }
    Geometry screen() {
        CommandResult result = runCommand({xdotool, "getdisplaygeometry"});
        Geometry g;
        std::stringstream(result.out) >> g.width >> g.height;
        return g;
    }
    std::optional<Screenshot> screenshot(const std::string& window) {
        return parseWindowDump(runCommand({xwd, "-silent", "-id", window}).out);
    }
    // A pixel of the 320 x 240 stage in the window; opaque black when there is none.
    uint32_t stagePixel(const std::string& window, int x, int y) {
        std::optional<Screenshot> stage = stageOf(screenshot(window), 320, 240);
        return stage ? stage->at(x, y) : 0xFF000000u;
    }
    void keys(const std::string& window, const std::string& combination) {
        runCommand({xdotool, "windowfocus", "--sync", window});
        runCommand({xdotool, "key", combination});
    }
    // The window shows the stage color in its bottom width × height pixels.
    bool showsStage(const std::string& window, int width, int height) {
        std::optional<Screenshot> shot = screenshot(window);
        if (!shot || shot->width != width || shot->height < height) return false;
        int top = shot->height - height;
        for (int y : {top, top + height / 2, shot->height - 1}) {
            for (int x : {0, width / 2, width - 1}) {
                if (shot->at(x, y) != kBackground) return false;
            }
        }
        return true;
    }

    std::string xdotool, xwd, timeoutTool;
    TempDir dir;
};

TEST_F(DesktopWindow, OpensAtTheMovieSizeShowingItsFirstFrameAndFullScreenComesAndGoes) {
    std::string movie = dir.file("movie.vxb");
    ASSERT_TRUE(writeFile(movie, movieOfSize(320, 240)));
    RunningPlayer player(kVexa, {movie}, dir);
    ASSERT_GT(player.pid(), 0);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());

    // The client area is the movie's size, below the menu bar, and shows the first frame.
    ASSERT_TRUE(eventually([&] { return geometry(window).width == 320 && geometry(window).height > 240; }))
        << geometry(window).width << "x" << geometry(window).height;
    ASSERT_TRUE(eventually([&] { return showsStage(window, 320, 240); }));
    Geometry windowed = geometry(window);
    std::optional<Screenshot> shot = screenshot(window);
    ASSERT_TRUE(shot);
    EXPECT_NE(shot->at(2, 2), kBackground);  // the menu bar

    // Ctrl+F: the stage covers the screen and the menu bar is gone.
    Geometry whole = screen();
    keys(window, "ctrl+f");
    ASSERT_TRUE(eventually([&] { return geometry(window) == whole; }))
        << geometry(window).width << "x" << geometry(window).height;
    EXPECT_TRUE(eventually([&] { return showsStage(window, whole.width, whole.height); }));

    // Esc: back to the same window with its menu bar.
    keys(window, "Escape");
    ASSERT_TRUE(eventually([&] { return geometry(window) == windowed; }));
    EXPECT_TRUE(eventually([&] { return showsStage(window, 320, 240) && screenshot(window)->at(2, 2) != kBackground; }));

    // The file types were associated in the player's own data folder.
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/applications/KorrinVexa.KorrinVexa.desktop")));

    // Ctrl+Q ends the program.
    keys(window, "ctrl+q");
    EXPECT_EQ(player.waitForExit(), std::optional<int>(0));
}

TEST_F(DesktopWindow, ShowsTheFirstFrameExactlyAsTheHeadlessRunDrawsIt) {
    std::string movie = dir.file("still.vxb"), reference = dir.file("still.png");
    ASSERT_TRUE(writeFile(movie, stillPicture()));
    CommandResult run = runCommand({kVexa, "run", movie, "--frames", "1", "--png", reference});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<Screenshot> expected = readPng(reference);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->width, 320);
    ASSERT_NE(expected->at(60, 45), kBackground);  // a square is in the picture

    RunningPlayer player(kVexa, {movie}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    std::optional<Screenshot> stage;
    EXPECT_TRUE(eventually([&] {
        stage = stageOf(screenshot(window), 320, 240);
        return stage && stage->pixels == expected->pixels;
    }));
    if (stage && stage->pixels != expected->pixels) {
        size_t differing = 0;
        for (size_t i = 0; i < stage->pixels.size(); ++i) differing += stage->pixels[i] != expected->pixels[i];
        ADD_FAILURE() << differing << " pixels differ";
    }
}

// Every picture the window shows of the demo is one of the frames the headless run draws,
// and the pictures change while it plays.
TEST_F(DesktopWindow, TheDemoAnimatesThroughTheFramesOfTheHeadlessRun) {
    std::string demo = std::filesystem::path(kVexa).parent_path() / "examples" / "demo.vxb";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    const int frames = 48, width = 550, height = 400;
    CommandResult run = runCommand({kVexa, "run", demo, "--frames", std::to_string(frames), "--png-dir", dir.file("frames")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<uint32_t>> drawn;
    for (int i = 1; i <= frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame-%04d.png", i);
        std::optional<Screenshot> frame = readPng(dir.file(name));
        ASSERT_TRUE(frame && frame->width == width && frame->height == height) << name;
        drawn.push_back(frame->pixels);
    }

    RunningPlayer player(kVexa, {demo}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    auto frameShown = [&]() -> int {
        std::optional<Screenshot> stage = stageOf(screenshot(window), width, height);
        if (!stage) return -1;
        for (int i = 0; i < frames; ++i) {
            if (stage->pixels == drawn[i]) return i;
        }
        return -2;
    };
    std::vector<int> seen;
    ASSERT_TRUE(eventually([&] { return frameShown() >= 0; })) << "the window never showed a frame of the movie";
    for (int shot = 0; shot < 6; ++shot) {
        std::this_thread::sleep_for(std::chrono::milliseconds(130));
        seen.push_back(frameShown());
        EXPECT_GE(seen.back(), 0) << "picture " << shot << " is no frame of the movie";
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 3) << "the picture hardly changes";
}

TEST_F(DesktopWindow, CtrlOAsksForALocation) {
    RunningPlayer player(kVexa, {}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    // An empty window opens at the default stage size.
    EXPECT_TRUE(eventually([&] { return geometry(window).width == 550; }));
    keys(window, "ctrl+o");
    EXPECT_TRUE(eventually([&] { return windowNamed("^Open$").has_value(); }));
}

TEST_F(DesktopWindow, AProjectorStartsItsMovieWithoutArgumentsAndOffersNoOpen) {
    std::string movie = dir.file("movie.vxb"), projector = dir.file("show");
    ASSERT_TRUE(writeFile(movie, movieOfSize(256, 192)));
    CommandResult made = runCommand({kVexa, "projector", movie, "-o", projector});
    ASSERT_EQ(made.status, 0) << made.err;

    RunningPlayer player(projector, {}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(eventually([&] { return showsStage(window, 256, 192); }));

    // Open is grayed: its accelerator does nothing.
    keys(window, "ctrl+o");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(windowNamed("^Open$").has_value());
    // A projector leaves the file associations alone.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/applications")));
    // Close acts as Exit.
    keys(window, "ctrl+w");
    EXPECT_EQ(player.waitForExit(), std::optional<int>(0));
}

// A button in the middle of the stage: red up, green over, blue down.
std::vector<uint8_t> buttonMovie() {
    MovieBuilder movie(6);
    movie.frameSize(320, 240).frameRate(12 << 8);
    movie.backgroundColor(kBackground >> 16, (kBackground >> 8) & 0xFF, kBackground & 0xFF);
    const Rect box{0, 2000, 0, 1600};
    test::defineRectangle(movie, 1, box, packRGBA(255, 0, 0));
    test::defineRectangle(movie, 2, box, packRGBA(0, 255, 0));
    test::defineRectangle(movie, 3, box, packRGBA(0, 0, 255));
    test::defineButton2(movie, 10, {{.states = test::kUp | test::kHit, .id = 1}, {.states = test::kOver, .id = 2},
                                    {.states = test::kDown, .id = 3}});
    place2(movie, {.depth = 1, .id = 10, .matrix = translate(2000, 1600)});
    movie.showFrame().showFrame();
    return movie.build();
}

// Moves the pointer over the button and presses it in the real window: the stage shows
// the over state, then the down state while the button is held, then over again.
// The name of the pointer's cursor image on the display (through the XFixes extension,
// with Python's ctypes, so the test links no X library); empty when it cannot be read.
const char kCursorNameScript[] = R"(import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
image = xfixes.XFixesGetCursorImage(display) if display else None
if not image:
    sys.exit(1)
sys.stdout.write((image.contents.name or b"").decode())
)";

std::string cursorName(TempDir& dir) {
    const std::string script = dir.file("cursor_name.py");
    if (!std::filesystem::exists(script) &&
        !writeFile(script, std::vector<uint8_t>(kCursorNameScript, kCursorNameScript + sizeof kCursorNameScript - 1))) {
        return "";
    }
    CommandResult result = runCommand({toolPath("python3"), script});
    return result.status == 0 ? result.out : "";
}

TEST_F(DesktopWindow, ClickingAButtonShowsItsStates) {
    std::string movie = dir.file("button.vxb");
    ASSERT_TRUE(writeFile(movie, buttonMovie()));
    RunningPlayer player(kVexa, {movie}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    auto stageAt = [&](int x, int y) { return stagePixel(window, x, y); };
    ASSERT_TRUE(eventually([&] { return geometry(window).height > 240 && stageAt(5, 5) == kBackground; }));
    const int top = geometry(window).height - 240;
    runCommand({xdotool, "mousemove", "--window", window, "10", std::to_string(top + 10)});
    EXPECT_TRUE(eventually([&] { return stageAt(150, 120) == 0xFF0000u; })) << std::hex << stageAt(150, 120);
    EXPECT_TRUE(eventually([&] { return cursorName(dir) == "default"; })) << cursorName(dir);
    runCommand({xdotool, "mousemove", "--window", window, "150", std::to_string(top + 120)});
    EXPECT_TRUE(eventually([&] { return stageAt(150, 120) == 0x00FF00u; })) << std::hex << stageAt(150, 120);
    // The hand over an active button.
    EXPECT_TRUE(eventually([&] { return cursorName(dir) == "pointer"; })) << cursorName(dir);
    runCommand({xdotool, "mousedown", "1"});
    EXPECT_TRUE(eventually([&] { return stageAt(150, 120) == 0x0000FFu; })) << std::hex << stageAt(150, 120);
    runCommand({xdotool, "mouseup", "1"});
    EXPECT_TRUE(eventually([&] { return stageAt(150, 120) == 0x00FF00u; })) << std::hex << stageAt(150, 120);
    // Away from the button it is up again.
    runCommand({xdotool, "mousemove", "--window", window, "10", std::to_string(top + 10)});
    EXPECT_TRUE(eventually([&] { return stageAt(150, 120) == 0xFF0000u; })) << std::hex << stageAt(150, 120);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// A movie whose timeline follows a streaming sound plays at its frame rate in the window,
// on the null sound device when the display has no sound (Xvfb): a square three pixels
// further right in each frame tells the frame's number.
TEST_F(DesktopWindow, AMovieWithStreamingSoundKeepsItsFrameRate) {
    const int frames = 48, width = 160, height = 120;
    MovieBuilder movie(6);
    movie.frameSize(width, height);
    movie.backgroundColor(0, 0, 100);
    defineShape(movie, 1);
    test::streamHead(movie, test::soundFormat(3, 3, true, false), 3675);
    std::vector<int16_t> samples(3675);
    for (int i = 0; i < 3675; ++i) samples[i] = static_cast<int16_t>((i % 100) * 50);
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == 0) place2(movie, {.depth = 1, .id = 1});
        else place2(movie, {.depth = 1, .matrix = translate(frame * 60, 0), .move = true});
        test::streamBlock(movie, test::littleEndianSamples(samples));
        movie.showFrame();
    }
    const std::string path = dir.file("stream.vxb");
    ASSERT_TRUE(writeFile(path, movie.build()));
    RunningPlayer player(kVexa, {path}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    // The frame shown now and when, by the steady clock.
    auto frameShown = [&](std::chrono::steady_clock::time_point& when) -> int {
        when = std::chrono::steady_clock::now();
        std::optional<Screenshot> stage = stageOf(screenshot(window), width, height);
        if (!stage) return -1;
        for (int x = 0; x < width; ++x) {
            if (stage->at(x, 5) != 0x000064) return x / 3;
        }
        return -1;
    };
    std::chrono::steady_clock::time_point start, end;
    int first = -1;
    ASSERT_TRUE(eventually([&] { return (first = frameShown(start)) >= 0; })) << "the movie never showed";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int last = frameShown(end);
    ASSERT_GE(last, 0);
    const double seconds = std::chrono::duration<double>(end - start).count();
    const int advanced = (last - first + frames) % frames;
    // 12 frames a second, give or take for the time the screenshots take.
    EXPECT_NEAR(advanced, 12 * seconds, 12 * seconds * 0.35) << first << " to " << last << " in " << seconds << " s";
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// A selectable text field across the bottom of the stage, and a red square that a Key
// listener moves to the x of the character typed.
std::vector<uint8_t> fieldAndKeyMovie() {
    MovieBuilder movie(6);
    movie.frameSize(320, 240).frameRate(12 << 8);
    movie.backgroundColor(kBackground >> 16, (kBackground >> 8) & 0xFF, kBackground & 0xFF);
    test::defineRectangle(movie, 1, Rect{0, 200, 0, 200}, packRGBA(255, 0, 0));
    test::TagList square;
    place2(square, {.depth = 1, .id = 1});
    square.showFrame();
    movie.sprite(2, square);
    test::EditTextDef field;
    field.id = 3;
    field.bounds = Rect{0, 6000, 4000, 4600};
    field.text = "text";
    movie.tag(test::kTagEditTextCode, test::editTextBody(field));
    place2(movie, {.depth = 1, .id = 2, .matrix = translate(0, 2000), .name = "s"});
    place2(movie, {.depth = 2, .id = 3});
    test::doAction(movie, R"(
        push "l", 0 initObject setVariable
        push "l" getVariable push "onKeyDown"
        defineFunction "" () {
            push "s" getVariable push "_x" push 0, "Key" getVariable push "getAscii" callMethod setMember
        }
        setMember
        push "l" getVariable push 1, "Key" getVariable push "addListener" callMethod pop
        stop
    )");
    movie.showFrame();
    return movie.build();
}

// Typing with the input method in between: a plain key still reaches the movie with its
// character; over the field the pointer is the text beam.
TEST_F(DesktopWindow, TypedKeysPassTheInputMethodAndTheBeamShowsOverAField) {
    std::string movie = dir.file("field.vxb");
    ASSERT_TRUE(writeFile(movie, fieldAndKeyMovie()));
    RunningPlayer player(kVexa, {movie}, dir);
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    auto stageAt = [&](int x, int y) { return stagePixel(window, x, y); };
    ASSERT_TRUE(eventually([&] { return geometry(window).height > 240 && stageAt(5, 105) == 0xFF0000u; }));
    const int top = geometry(window).height - 240;
    keys(window, "a");
    EXPECT_TRUE(eventually([&] { return stageAt(102, 105) == 0xFF0000u; })) << std::hex << stageAt(102, 105);
    EXPECT_EQ(stageAt(5, 105), kBackground);
    runCommand({xdotool, "mousemove", "--window", window, "50", std::to_string(top + 215)});
    EXPECT_TRUE(eventually([&] { return cursorName(dir) == "xterm" || cursorName(dir) == "text"; }))
        << cursorName(dir);
    runCommand({xdotool, "mousemove", "--window", window, "50", std::to_string(top + 50)});
    EXPECT_TRUE(eventually([&] { return cursorName(dir) == "default"; })) << cursorName(dir);
}

// An input field bound to v over the stage, focused by the first frame; its onChanged
// traces v.
std::vector<uint8_t> typingMovie() {
    MovieBuilder movie(6);
    movie.frameSize(320, 240).frameRate(12 << 8);
    movie.backgroundColor(kBackground >> 16, (kBackground >> 8) & 0xFF, kBackground & 0xFF);
    test::EditTextDef field;
    field.id = 1;
    field.bounds = Rect{0, 4000, 0, 600};
    field.flags = kEditBorder;
    field.variable = "v";
    movie.tag(test::kTagEditTextCode, test::editTextBody(field));
    place2(movie, {.depth = 1, .id = 1, .matrix = translate(1000, 1000), .name = "f"});
    test::doAction(movie, test::method(test::var("f"), "onChanged", "", test::show(test::var("v"))) +
                              test::run(test::call("Selection", "setFocus", {test::var("f")})) + "stop\n");
    movie.showFrame().showFrame();
    return movie.build();
}

// Typing in the real window edits the focused field; its variable reaches the trace file.
TEST_F(DesktopWindow, TypingGoesToTheFocusedFieldAndItsVariable) {
    const std::string movie = dir.file("typing.vxb"), trace = dir.file("trace.txt");
    ASSERT_TRUE(writeFile(movie, typingMovie()));
    setenv("VEXA_TRACE_FILE", trace.c_str(), 1);
    RunningPlayer player(kVexa, {movie}, dir);
    unsetenv("VEXA_TRACE_FILE");
    std::string window = windowOf(player);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(eventually([&] { return geometry(window).height > 240; }));
    auto lastTraced = [&] {
        std::vector<uint8_t> bytes = test::readFile(trace);
        std::string text(bytes.begin(), bytes.end());
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    };
    runCommand({xdotool, "windowfocus", "--sync", window});
    runCommand({xdotool, "type", "--delay", "50", "Hi there"});
    EXPECT_TRUE(eventually([&] { return lastTraced() == "Hi there"; })) << lastTraced();
    keys(window, "BackSpace");
    EXPECT_TRUE(eventually([&] { return lastTraced() == "Hi ther"; })) << lastTraced();
}

}  // namespace
}  // namespace vexa
