// Builds a movie from the fuzz bytes (a small tag program: definitions, sprites, place,
// modify and remove commands with clip-action records, labels, action blocks that run,
// exports and imports, buttons, raw and broken tags), streams it into a Player a few bytes per tick, plays it with gotoFrame jumps
// on the main timeline and on sprites, depth swaps, a second level and a library, and
// moves and presses of the mouse, and tears it all down. Checks the display tree's invariants after every step, and composes
// the stage after every tick.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "movie/tag_dispatch.h"
#include "player/composition/stage_view.h"
#include "player/key_input.h"
#include "player/mouse_input.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "render/target_bitmap.h"

namespace {

using vexa::DisplayObject;
using vexa::MovieStream;
using vexa::Player;
using vexa::TimelineThread;

void check(bool condition) {
    if (!condition) std::abort();
}

using Input = vexa::test::FuzzInput;

struct Tags {
    std::vector<uint8_t> bytes;
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void string(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        u8(0);
    }
    void tag(int code, const std::vector<uint8_t>& body) {
        if (body.size() < 63) {
            u16((static_cast<uint32_t>(code) << 6) | static_cast<uint32_t>(body.size()));
        } else {
            u16((static_cast<uint32_t>(code) << 6) | 0x3F);
            u16(static_cast<uint32_t>(body.size()));
            u16(static_cast<uint32_t>(body.size() >> 16));
        }
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
};

const char* const kNames[] = {"a", "B", "clip", "box", ""};
const char* const kUrls[] = {"lib.vxb", "fuzz.vxb", "LIB.VXB", "missing.vxb"};

// A MATRIX record: no scale, no rotation, 8-bit translations.
void matrix(Tags& out, Input& in) {
    // HasScale 0, HasRotate 0, NTrans = 8, then two SB[8]: 1 + 1 + 5 + 16 = 23 bits.
    uint32_t x = in.byte(), y = in.byte();
    uint32_t bits = (0u << 31) | (0u << 30) | (8u << 25) | (x << 17) | (y << 9);
    out.u8(bits >> 24);
    out.u8(bits >> 16);
    out.u8(bits >> 8);
}

// A few action records: timeline control, variables, trace, calls of frames and loops
// (the fuzz clock stops those at once), or raw bytes; then the end code.
void actionBlock(Tags& out, Input& in) {
    int count = 1 + in.byte() % 6;
    for (int i = 0; i < count; ++i) {
        switch (in.byte() % 12) {
        case 0: out.u8(0x04 + in.byte() % 4); break;  // nextFrame, prevFrame, play, stop
        case 1: out.u8(0x81); out.u16(2); out.u16(in.byte() % 8); break;  // gotoFrame
        case 2: out.u8(0x8c); out.u16(2); out.u8('L'); out.u8(0); break;  // goToLabel "L"
        case 3: out.u8(0x96); out.u16(5); out.u8(7); out.u16(in.byte() % 6); out.u16(0); break;  // push n
        case 4: out.u8(0x96); out.u16(3); out.u8(0); out.u8(kNames[in.byte() % 5][0]); out.u8(0); break;
        case 5: out.u8(0x9f); out.u16(1); out.u8(in.byte() % 2); break;  // gotoFrame2
        case 6: out.u8(0x9e); break;  // call
        case 7: out.u8(0x99); out.u16(2); out.u16(static_cast<uint16_t>(-5 - static_cast<int>(in.byte() % 8))); break;
        case 8: out.u8(0x1d); break;  // setVariable
        case 9: out.u8(0x1c); break;  // getVariable
        case 10: out.u8(0x26); break;  // trace
        default: out.u8(in.byte()); break;
        }
    }
    out.u8(0);
}

// A little-endian mask of the width the movie's version gives.
void mask(Tags& out, uint32_t value, uint8_t version) {
    out.u16(value);
    if (version >= 6) out.u16(value >> 16);
}

// Clip-action records for a placement: a zero word, the union of the masks, records of
// load and enterFrame (or a key press) each with a block, then the zero mask; sometimes a
// broken size.
void clipActionRecords(Tags& out, Input& in, uint8_t version) {
    int count = in.byte() % 3;
    Tags records;
    uint32_t allMasks = 0;
    for (int i = 0; i < count; ++i) {
        Tags block;
        actionBlock(block, in);
        uint8_t pick = in.byte();
        uint32_t recordMask = pick % 4 == 3 && version >= 6 ? 0x20000u | pick : 1u + pick % 3;
        allMasks |= recordMask;
        mask(records, recordMask, version);
        uint32_t size = static_cast<uint32_t>(block.bytes.size()) + ((recordMask & 0x20000) ? 1 : 0);
        if (pick == 0xFF) size = 0xFFFF;
        records.u16(size);
        records.u16(size >> 16);
        if (recordMask & 0x20000) records.u8(in.byte());
        records.bytes.insert(records.bytes.end(), block.bytes.begin(), block.bytes.end());
    }
    out.u16(0);
    mask(out, allMasks, version);
    out.bytes.insert(out.bytes.end(), records.bytes.begin(), records.bytes.end());
    mask(out, 0, version);
}

// A tagButton or tagButton2: records with fuzzed states, characters and layers, then a
// release block or condition records whose sizes are sometimes broken; sometimes its
// sound or color transform tag with raw bytes.
void buttonTag(Tags& out, Input& in, uint16_t id) {
    Tags body, records;
    body.u16(id);
    const bool second = in.byte() & 1;
    for (int i = in.byte() % 4; i > 0; --i) {
        records.u8(1 + in.byte() % 15);
        records.u16(1 + in.byte() % 25);
        records.u16(in.byte() % 3);
        matrix(records, in);
        if (second) records.u8(0);  // a color transform without terms
    }
    records.u8(0);
    if (second) {
        body.u8(in.byte());
        const uint8_t pick = in.byte();
        body.u16(pick % 4 == 0 ? pick : static_cast<uint32_t>(records.bytes.size() + 2));
    }
    body.bytes.insert(body.bytes.end(), records.bytes.begin(), records.bytes.end());
    if (!second) {
        actionBlock(body, in);
    } else {
        for (int i = 1 + in.byte() % 2; i > 0; --i) {
            Tags block;
            actionBlock(block, in);
            const uint8_t pick = in.byte();
            body.u16(i == 1 ? 0 : pick % 4 == 0 ? pick : static_cast<uint32_t>(block.bytes.size() + 4));
            body.u16(in.byte() | (in.byte() << 8));
            body.bytes.insert(body.bytes.end(), block.bytes.begin(), block.bytes.end());
        }
    }
    out.tag(second ? 34 : 7, body.bytes);
    if (in.byte() % 3 == 0) {
        Tags extra;
        extra.u16(id);
        for (int i = in.byte() % 10; i > 0; --i) extra.u8(in.byte());
        out.tag(in.byte() & 1 ? 17 : 23, extra.bytes);
    }
}

void program(Tags& out, Input& in, int nesting, uint8_t version) {
    int steps = 0;
    while (in.more() && steps++ < 400) {
        uint8_t op = in.byte();
        Tags body;
        switch (op % 16) {
        case 0: {  // shape: id, RECT of 0 bits, one empty style array, end record
            body.u16(1 + in.byte() % 8);
            body.u8(0);
            body.u8(0);
            body.u8(0);
            body.u8(0);
            out.tag(2, body.bytes);
            break;
        }
        case 1:
            if (nesting < 2) {
                Tags inner;
                size_t length = in.byte() % 48;
                Input part{in.data + in.at, std::min(in.size - in.at, length)};
                program(inner, part, nesting + 1, version);
                in.at += part.at;
                body.u16(20 + in.byte() % 4);
                body.u16(in.byte() % 6);
                body.bytes.insert(body.bytes.end(), inner.bytes.begin(), inner.bytes.end());
                if (in.byte() & 1) body.u16(0);
                out.tag(39, body.bytes);
            }
            break;
        case 2:
        case 3: {  // tagPlace2 with fuzzed flags
            uint8_t flags = in.byte();
            body.u8(flags);
            body.u16(in.byte() % 12);
            if (flags & 0x02) body.u16(in.byte() % 26);
            if (flags & 0x04) matrix(body, in);
            if (flags & 0x08) body.u8(0);
            if (flags & 0x10) body.u16(in.byte());
            if (flags & 0x20) body.string(kNames[in.byte() % 5]);
            if (flags & 0x40) body.u16(in.byte() % 12);
            if (flags & 0x80) clipActionRecords(body, in, version);
            out.tag(26, body.bytes);
            break;
        }
        case 4:  // tagPlace
            body.u16(in.byte() % 26);
            body.u16(in.byte() % 12);
            matrix(body, in);
            out.tag(4, body.bytes);
            break;
        case 5:
            body.u16(in.byte() % 12);
            out.tag(28, body.bytes);
            break;
        case 6:
        case 7:
            out.tag(1, {});
            break;
        case 8:
            body.bytes.assign(in.byte() % 4, 'L');
            if (in.byte() & 1) body.u8(0);
            out.tag(43, body.bytes);
            break;
        case 9:
            if (in.byte() & 1) {
                actionBlock(body, in);
                out.tag(12, body.bytes);
            } else {
                body.u16(20 + in.byte() % 4);
                actionBlock(body, in);
                out.tag(59, body.bytes);
            }
            break;
        case 10: {  // export or import
            bool import = in.byte() & 1;
            if (import) body.string(kUrls[in.byte() % 4]);
            int count = in.byte() % 3;
            body.u16(count);
            for (int i = 0; i < count; ++i) {
                body.u16(1 + in.byte() % 25);
                body.string(kNames[in.byte() % 5]);
            }
            out.tag(import ? 57 : 56, body.bytes);
            break;
        }
        case 11:
            body.u16(1 + in.byte() % 25);
            out.tag(3, body.bytes);
            break;
        case 12: {  // any code with a raw body
            int code = in.byte() % 70;
            body.bytes.resize(in.byte() % 12);
            for (uint8_t& b : body.bytes) b = in.byte();
            out.tag(code, body.bytes);
            break;
        }
        case 13:  // raw bytes: broken headers and lengths
            for (int i = in.byte() % 7; i > 0; --i) out.u8(in.byte());
            break;
        case 14: {  // button, edit text, video stream and frame, tab index, limits
            int kind = in.byte() % 6;
            body.u16(1 + in.byte() % 25);
            if (kind == 0) buttonTag(out, in, static_cast<uint16_t>(body.bytes[0] | (body.bytes[1] << 8)));
            if (kind == 1) out.tag(37, {body.bytes[0], body.bytes[1], 0, in.byte(), in.byte(), 0});
            if (kind == 2) out.tag(60, {body.bytes[0], body.bytes[1], in.byte(), 0, 8, 0, 8, 0, 0, 2});
            if (kind == 3) out.tag(61, {body.bytes[0], body.bytes[1], in.byte(), in.byte(), 1, 2});
            if (kind == 4) out.tag(66, {in.byte(), 0, in.byte(), 0});
            if (kind == 5) out.tag(65, {in.byte(), 0, in.byte(), 0});
            break;
        }
        default:
            if (in.byte() % 8 == 0) out.tag(0, {});
            else out.tag(9, {in.byte(), in.byte(), in.byte()});
            break;
        }
    }
}

std::vector<uint8_t> movieFrom(Input& in, uint8_t version, uint16_t frameCount) {
    Tags tags;
    program(tags, in, 0, version);
    // Header: signature, version, length; RECT of 0 bits, rate 12, frame count.
    std::vector<uint8_t> file = {'K', 'V', 'X', version, 0, 0, 0, 0, 0x00, 0x00, 12,
                                 static_cast<uint8_t>(frameCount), static_cast<uint8_t>(frameCount >> 8)};
    file.insert(file.end(), tags.bytes.begin(), tags.bytes.end());
    file.push_back(0);
    file.push_back(0);
    uint32_t total = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    return file;
}

void checkTree(const DisplayObject& parent, int nesting) {
    check(nesting < 200);
    const DisplayObject* previous = nullptr;
    for (const DisplayObject* node = parent.firstChild; node; node = node->next) {
        check(node->parent == &parent);
        check(node->character != nullptr);
        if (previous) check(previous->depth <= node->depth);
        if (node->thread && node->thread->status == vexa::kThreadPlays) check(node->thread->clip == node);
        checkTree(*node, nesting + 1);
        previous = node;
    }
}

bool inTree(const DisplayObject& parent, const DisplayObject* node) {
    for (const DisplayObject* child = parent.firstChild; child; child = child->next) {
        if (child == node || inTree(*child, node)) return true;
    }
    return false;
}

void checkPlayer(Player& player) {
    checkTree(player.displayList.root, 0);
    // The focus never points at an instance that left the stage.
    if (const DisplayObject* focused = player.focus.focusedObject) check(inTree(player.displayList.root, focused));
    int threads = 0;
    for (TimelineThread* thread = player.firstThread(); thread; thread = thread->nextThread) {
        check(thread->inThreadList);
        check(++threads < 100000);
        if (thread->nextThread) check(thread->nextThread->previousThread == thread);
    }
}

// Some thread of the list, picked by n.
TimelineThread* pickThread(Player& player, uint8_t n) {
    TimelineThread* thread = player.firstThread();
    for (int i = 0; thread && i < n % 8 && thread->nextThread; ++i) thread = thread->nextThread;
    return thread;
}

class LeapingClock final : public vexa::ScriptHost {
public:
    uint32_t watchdogMilliseconds() override { return now += 1u << 24; }
    uint32_t now = 0;
};

}  // namespace

extern "C" size_t vexaFuzzSeed(std::vector<uint8_t>& out, unsigned index) {
    // Header bytes, then programs: shapes, a sprite with places, places, frames, a jump.
    out = {static_cast<uint8_t>(6 + index % 2), static_cast<uint8_t>(index * 7), 4,
           // shape 1, shape 2
           0, 0, 0, 1,
           // a sprite whose program places shape 1 and shows two frames
           1, 12, 2, 0x06, 1, 0, 5, 7, 6, 3, 0x05, 1, 9, 9, 7, 0, 20, 3,
           // places of the shapes and the sprite, frames, a label, an action, a remove
           2, 0x06, 1, 1, 3, 4, 2, 0x26, 2, 20, 8, 8, 2, 6, 9, 1, 5, 3, 0x05, 1, 50, 60, 7,
           5, 2, 7, 10, 0, 2, 1, 3, 20, 2, 7, 10, 1, 0, 1, 1, 3, 7};
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Input in{data + 3, size - 3};
    uint8_t version = static_cast<uint8_t>(4 + data[0] % 4);
    uint8_t pattern = data[1];
    std::vector<uint8_t> file = movieFrom(in, version, static_cast<uint16_t>(data[2] % 16));

    // Scripts run under a clock that leaps ahead, so that every time-out passes within
    // a few tests, and whose answer is always abort.
    LeapingClock clock;
    Player player;
    player.scripts().interpreter.setHost(&clock);
    player.scripts().interpreter.limits.checkInterval = 64;
    vexa::TargetBitmap bitmap;
    bitmap.create(vexa::kPixelFormat32, 1 + data[2] % 48, 1 + data[0] % 32);
    vexa::composition::StageView view(player.displayList);
    view.quality.level = pattern % 3;
    vexa::composition::bindTarget(view, bitmap.target(), vexa::Rect{0, 1000, 0, 800});
    MovieStream& root = player.rootMovie();
    root.url = "fuzz.vxb";
    MovieStream* library = player.newLibrary(0);
    library->url = library->sourceUrl = "lib.vxb";
    library->pushBytes(file.data(), file.size());
    library->processArrived();

    size_t perTick = pattern & 0x80 ? file.size() : 1 + pattern % 64;
    size_t sent = 0;
    Input actions{data + 3, size - 3};
    for (int tick = 0; tick < 40; ++tick) {
        size_t piece = std::min(perTick, file.size() - sent);
        root.pushBytes(file.data() + sent, piece);
        sent += piece;
        root.processArrived();
        player.frameStep();
        checkPlayer(player);
        vexa::composition::drawDirty(view);
        uint8_t what = actions.byte();
        switch (what % 8) {
        case 0:
            vexa::gotoFrame(root, actions.byte() % 12);
            break;
        case 1:
            if (TimelineThread* thread = pickThread(player, actions.byte())) vexa::gotoFrame(*thread, actions.byte() % 6);
            break;
        case 2:
            vexa::play(root, true);
            vexa::findLabel(root, "l", actions.byte() % 4);
            break;
        case 3:
            if (root.clip && root.clip->firstChild) {
                DisplayObject* node = root.clip->firstChild;
                vexa::swapDepths(*root.clip, node, node->depth, actions.byte() % 14);
            }
            break;
        case 4:
            if (MovieStream* level = player.getLevel(1 + actions.byte() % 2)) {
                level->pushBytes(file.data(), file.size());
                level->processArrived();
            }
            break;
        case 5:
            player.unloadLevel(1 + actions.byte() % 2);
            break;
        case 6: {
            // The focus put on some clip, or a key pressed: Tab, an arrow, Enter, Space or A.
            constexpr int32_t kKeys[] = {9, 37, 38, 39, 40, 13, 32, 'A'};
            const uint8_t choice = actions.byte();
            if (choice & 0x80) {
                if (TimelineThread* thread = pickThread(player, choice)) vexa::setFocus(player, thread->clip);
                break;
            }
            vexa::KeyMessage key;
            key.virtualKey = kKeys[choice % 8];
            key.shift = (choice & 0x08) != 0;
            vexa::keyDown(player, key);
            vexa::characterInput(player, 'a');
            vexa::keyUp(player, key);
            break;
        }
        case 7: {
            // The pointer moves and presses over the stage (and past it).
            const vexa::Point at{(actions.byte() - 32) * 20, (actions.byte() - 32) * 20};
            const uint8_t how = actions.byte();
            if (how & 1) vexa::mouseMove(player, at);
            if (how & 2) vexa::mouseDown(player, at);
            if (how & 4) vexa::mouseUp(player, at);
            if (how == 0xFF) vexa::mouseLeft(player, false);
            break;
        }
        default:
            break;
        }
        checkPlayer(player);
        if (tick == 30 && (pattern & 0x40)) player.unloadAll();
    }
    return 0;
}
