// Input events replayed by the headless host (vexa run --events FILE): one event per
// line, "TICK KIND ARGS", applied before frame tick TICK (the first tick is 1) in file
// order. Kinds: move X Y, down X Y, up X Y, wheel X Y LINES (client pixels), keydown KEY,
// keyup KEY (a key name or a virtual-key code), type TEXT (each character a key press
// and release). Lines starting with # and blank lines are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class HeadlessHost;

enum class ReplayKind : uint8_t { move, down, up, wheel, keyDown, keyUp, type };

struct ReplayEvent {
    int64_t tick = 0;
    ReplayKind kind = ReplayKind::move;
    int32_t x = 0;
    int32_t y = 0;
    int32_t lines = 0;
    int32_t virtualKey = 0;
    std::string text;  // type: UTF-8
};

// The virtual-key code of a key name (A, 7, Enter, Space, Tab, Left, Shift, Escape, F1,
// ...) or of a number from 1 to 255; 0 when it names none.
int32_t keyNamed(std::string_view name);

// Parses the file's text into events in file order. A malformed line gives false and
// a message that names its line number.
bool parseEvents(std::string_view text, std::vector<ReplayEvent>& events, std::string& error);

// Applies the events due before a tick to the host, keeping the modifier keys held.
class EventReplay {
public:
    explicit EventReplay(std::vector<ReplayEvent> events);
    void beforeTick(HeadlessHost& host, int64_t tick);

private:
    void apply(HeadlessHost& host, const ReplayEvent& event);
    void press(HeadlessHost& host, int32_t virtualKey, uint32_t character, bool shift);

    std::vector<ReplayEvent> events_;  // by tick, file order within a tick
    size_t next_ = 0;
    bool shift_ = false;
    bool control_ = false;
    bool alt_ = false;
};

}  // namespace vexa
