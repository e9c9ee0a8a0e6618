/*
 * Turns the replay file's text into events and feeds them to a headless host. parseEvents splits
 * the text into lines, skips blank and # lines, and has parseLine read each one into a
 * ReplayEvent; keyNamed turns key words into virtual-key codes. EventReplay sorts the events by
 * tick, and beforeTick applies each due event once, in order, through the host's mouse and key
 * entry points. Between events it keeps the Shift, Control and Alt state, so later key presses
 * carry the modifiers still held.
 */
#include "cli/event_replay.h"

#include <algorithm>
#include <charconv>

#include "cli/headless_host.h"
#include "host/key_press.h"
#include "platform/virtual_keys.h"
#include "player/key_input.h"
#include "player/mouse_input.h"

namespace vexa {

namespace {

// One row of kKeyNames: a spelled-out key name and its virtual-key code; several names can share a
// code, as Enter and Return do.
struct NamedKey {
    const char* name;
    int32_t virtualKey;
};

const NamedKey kKeyNames[] = {
    {"Backspace", 8}, {"Tab", 9},        {"Enter", 13},     {"Return", 13},  {"Shift", 16},   {"Control", 17},
    {"Ctrl", 17},     {"Alt", 18},       {"Pause", 19},     {"CapsLock", 20}, {"Escape", 27}, {"Esc", 27},
    {"Space", 32},    {"PageUp", 33},    {"PageDown", 34},  {"End", 35},     {"Home", 36},    {"Left", 37},
    {"Up", 38},       {"Right", 39},     {"Down", 40},      {"Insert", 45},  {"Delete", 46},
};

// Client points farther out than this are taken at this distance.
constexpr int32_t kFarthestPoint = 1 << 20;

// Compares ignoring ASCII letter case by setting bit 0x20 on every byte of both sides; the lengths
// must match first.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    }
    return true;
}

// Succeeds only when the whole text is one decimal integer within low..high; an empty text,
// trailing characters as in "12a", or a value out of range leave value untouched.
bool parseInteger(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    int64_t parsed = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size()) return false;
    if (parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// The next word of rest (spaces and tabs between words); empty at the end.
std::string_view nextWord(std::string_view& rest) {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    size_t end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    // rest keeps the separator that ended the word, so after the kind of "5 type hi" it is left as
    // " hi".
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

// One code point of UTF-8 text at pos, moving pos; a malformed byte stands for itself.
uint32_t nextCharacter(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    const uint8_t lead = byte(pos);
    // The lead byte gives the count of continuation bytes: 0xC3 announces one, so C3 A9 decodes as
    // (0xC3 & 0x1F) << 6 | 0x29 = 0xE9.
    int32_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A sequence that would run past the end of the text is not decoded: the lead byte is returned
    // and pos moves by one.
    if (lead < 0x80 || pos + extra >= text.size()) {
        pos++;
        return lead;
    }
    uint32_t code = lead & (0x3F >> extra);
    for (int32_t k = 1; k <= extra; ++k) {
        // A byte not of the form 10xxxxxx stops decoding; the lead byte alone is returned and the
        // next call starts at the byte after it.
        if ((byte(pos + k) & 0xC0) != 0x80) {
            pos++;
            return lead;
        }
        code = (code << 6) | (byte(pos + k) & 0x3F);
    }
    pos += extra + 1;
    return code;
}

// Coordinates are clamped to ±1048576 first; with the plain 20-twips-per-pixel conversion the
// result then stays within ±20971520.
Point stagePoint(HeadlessHost& host, int32_t x, int32_t y) {
    return host.clientToMovie(Point{std::clamp(x, -kFarthestPoint, kFarthestPoint),
                                    std::clamp(y, -kFarthestPoint, kFarthestPoint)});
}

// The host's key delivery for the shared key-press sequence.
struct EngineKeys {
    // Gives deliverKeyPress a keyDown and a characterInput that forward to the player's key entry
    // points.
    Player& player;
    void keyDown(const KeyMessage& key) { vexa::keyDown(player, key); }
    void characterInput(uint32_t character) { vexa::characterInput(player, character); }
};

bool parseLine(std::string_view line, ReplayEvent& event, std::string& problem) {
    std::string_view rest = line;
    int64_t tick = 0;
    std::string_view tickWord = nextWord(rest);
    // The tick is the first word and must be at least 1: "0 move 1 2" is rejected.
    if (!parseInteger(tickWord, 1, INT64_MAX, tick)) {
        problem = "the tick must be a whole number from 1";
        return false;
    }
    event.tick = tick;
    std::string_view kind = nextWord(rest);
    // Each coordinate is the next word read as a signed 32-bit integer; a missing word fails as an
    // empty text.
    auto coordinate = [&](int32_t& out) {
        int64_t value = 0;
        if (!parseInteger(nextWord(rest), INT32_MIN, INT32_MAX, value)) return false;
        out = static_cast<int32_t>(value);
        return true;
    };
    if (kind == "move" || kind == "down" || kind == "up" || kind == "wheel") {
        event.kind = kind == "move" ? ReplayKind::move : kind == "down" ? ReplayKind::down
                   : kind == "up"   ? ReplayKind::up   : ReplayKind::wheel;
        // wheel reads a third value, LINES, after X and Y; the other mouse kinds stop after Y.
        if (!coordinate(event.x) || !coordinate(event.y) || (event.kind == ReplayKind::wheel && !coordinate(event.lines))) {
            problem = kind == "wheel" ? "wheel takes X Y LINES" : std::string(kind) + " takes X Y";
            return false;
        }
    } else if (kind == "keydown" || kind == "keyup") {
        event.kind = kind == "keydown" ? ReplayKind::keyDown : ReplayKind::keyUp;
        // keyNamed gives 0 for an unknown name and for a missing word, and both are reported here.
        event.virtualKey = keyNamed(nextWord(rest));
        if (event.virtualKey == 0) {
            problem = std::string(kind) + " takes a key name or a virtual-key code from 1 to 255";
            return false;
        }
    } else if (kind == "type") {
        event.kind = ReplayKind::type;
        // The rest of the line after the one separating space.
        if (!rest.empty()) rest.remove_prefix(1);
        event.text.assign(rest);
        return true;
    } else {
        problem = kind.empty() ? "an event kind is missing" : "unknown event kind " + std::string(kind);
        return false;
    }
    // A word left over after the expected values is an error, as in "3 move 1 2 3".
    if (!nextWord(rest).empty()) {
        problem = "too many values";
        return false;
    }
    return true;
}

}  // namespace

int32_t keyNamed(std::string_view name) {
    if (name.empty()) return 0;
    int64_t code = 0;
    // Names of two or more characters are tried as a number first, so "13" gives 13, while a
    // single digit such as "7" goes through the keysym lookup as a character.
    if (name.size() > 1 && parseInteger(name, 1, 255, code)) return static_cast<int32_t>(code);
    if (name.size() == 1) return virtualKeyFromKeysym(static_cast<uint8_t>(name[0]));
    for (const NamedKey& key : kKeyNames) {
        if (sameName(name, key.name)) return key.virtualKey;
    }
    // F1 to F24 map to 112 to 135 by 111 + n; "F0", "F25" and "Fx" give 0.
    if ((name[0] | 0x20) == 'f' && parseInteger(name.substr(1), 1, 24, code)) return static_cast<int32_t>(111 + code);
    return 0;
}

bool parseEvents(std::string_view text, std::vector<ReplayEvent>& events, std::string& error) {
    int64_t lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Line numbers count every line, blank and comment lines included, so a message points at
        // the file's own line.
        ++lineNumber;
        // A trailing carriage return is dropped, so CRLF files parse the same as LF files.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        // Comment lines may be indented: the first non-blank character decides.
        if (first == std::string_view::npos || line[first] == '#') continue;
        ReplayEvent event;
        std::string problem;
        // Parsing stops at the first bad line; events already appended stay in the vector.
        if (!parseLine(line, event, problem)) {
            error = "line " + std::to_string(lineNumber) + ": " + problem + ": " + std::string(line);
            return false;
        }
        events.push_back(std::move(event));
    }
    return true;
}

EventReplay::EventReplay(std::vector<ReplayEvent> events) : events_(std::move(events)) {
    // stable_sort orders by tick and keeps file order among events of the same tick.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.tick < b.tick; });
}

// Applies every event whose tick is at most the given one and moves next_ past it, so each event
// is applied once; events due at ticks that were never passed in are applied now rather than
// dropped.
void EventReplay::beforeTick(HeadlessHost& host, int64_t tick) {
    while (next_ < events_.size() && events_[next_].tick <= tick) apply(host, events_[next_++]);
}

void EventReplay::press(HeadlessHost& host, int32_t virtualKey, uint32_t character, bool shift) {
    KeyMessage key;
    key.virtualKey = virtualKey;
    key.character = character;
    key.shift = shift;
    // Control and Alt come from the held state, while shift is passed in because typed text
    // chooses it per character.
    key.control = control_;
    key.alt = alt_;
    EngineKeys keys{host};
    deliverKeyPress(keys, key);
}

void EventReplay::apply(HeadlessHost& host, const ReplayEvent& event) {
    switch (event.kind) {
    case ReplayKind::move: mouseMove(host, stagePoint(host, event.x, event.y)); break;
    case ReplayKind::down: mouseDown(host, stagePoint(host, event.x, event.y)); break;
    case ReplayKind::up: mouseUp(host, stagePoint(host, event.x, event.y)); break;
    case ReplayKind::wheel: mouseWheel(host, event.lines, stagePoint(host, event.x, event.y)); break;
    case ReplayKind::keyDown:
        // The modifier flag is set before the press, so a Shift keydown is itself delivered with
        // shift true.
        if (event.virtualKey == kVirtualKeyShift) shift_ = true;
        if (event.virtualKey == kVirtualKeyControl) control_ = true;
        if (event.virtualKey == kVirtualKeyAlt) alt_ = true;
        press(host, event.virtualKey, usLayoutCharacter(event.virtualKey, shift_), shift_);
        break;
    case ReplayKind::keyUp: {
        // Modifiers are cleared before the release is sent, so releasing Shift is delivered with
        // shift false.
        if (event.virtualKey == kVirtualKeyShift) shift_ = false;
        if (event.virtualKey == kVirtualKeyControl) control_ = false;
        if (event.virtualKey == kVirtualKeyAlt) alt_ = false;
        KeyMessage key;
        key.virtualKey = event.virtualKey;
        key.shift = shift_;
        key.control = control_;
        key.alt = alt_;
        keyUp(host, key);
        break;
    }
    case ReplayKind::type:
        for (size_t pos = 0; pos < event.text.size();) {
            const uint32_t character = nextCharacter(event.text, pos);
            // Only ASCII code points get a virtual key from virtualKeyFromKeysym; any other
            // character is pressed with virtual key 0 and its character alone.
            const int32_t virtualKey = character < 0x80 ? virtualKeyFromKeysym(character) : 0;
            // Shift for typed text follows each character, not the held shift_, and typing leaves
            // shift_ as it was.
            const bool shift = usLayoutNeedsShift(character);
            press(host, virtualKey, character, shift);
            KeyMessage key;
            key.virtualKey = virtualKey;
            key.shift = shift;
            // Each typed character gets its own release right after its press, carrying only
            // virtualKey and shift as set here.
            keyUp(host, key);
        }
        break;
    }
}

}  // namespace vexa
