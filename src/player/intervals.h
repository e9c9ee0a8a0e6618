// Interval timers made by setInterval: which object to call (a function, or an object
// and a method name), how often, with which arguments, and when each last fired. Ids
// count up from 1 and are never reused within a player.
#pragma once

#include <cstdint>

#include "base/pool_containers.h"
#include "script/native_call.h"
#include "script/values/name_atom.h"
#include "script/values/script_value.h"

namespace vexa {

class Player;
struct ScriptEngine;

struct IntervalRecord {
    uint32_t id = 0;
    ScriptValue target;  // the function or object; a clip's object is held by its handle
    AtomRef methodName;  // null: the target itself is called
    double period = 0;   // milliseconds
    PoolVector<ScriptValue> arguments;
    uint32_t lastFired = 0;  // host milliseconds when it last fired or was made
    bool cleared = false;
};

// How the frame pump runs them: once per frame the intervals no slower than a frame, on
// the host's timer every other interval whose period has passed.
enum class IntervalMode { PerFrame, Timer };

class Intervals {
public:
    // setInterval (function, period, arguments...) or (object, method name, period,
    // arguments...), made at host time `now`: the new id as a number, or undefined when
    // nothing was made.
    ScriptValue set(NativeCall& call, uint32_t now);
    // clearInterval (id).
    void clear(ScriptEngine& engine, const ScriptValue& id);

    // Fires the due intervals of the mode in id order on the player's clock, redrawing
    // after a call that asked for it with updateAfterEvent. Intervals made while this runs
    // wait for the next run; cleared ones are dropped at the end.
    void run(Player& player, IntervalMode mode);

    // The host time at which the next interval slower than a frame falls due; false when
    // there is none.
    bool nextTimerDue(int32_t frameInterval, uint32_t& due) const;
    // Every interval goes (the player lets its movies go).
    void clearAll();
    bool empty() const { return records_.empty(); }

private:
    static bool firesPerFrame(const IntervalRecord& record, int32_t frameInterval) {
        return record.period <= frameInterval;
    }
    static bool due(const IntervalRecord& record, IntervalMode mode, int32_t frameInterval, uint32_t now);
    // Calls the record's function or method; a target that is gone clears the record.
    void fire(ScriptEngine& engine, size_t index);
    void sweep();

    PoolVector<IntervalRecord> records_;  // in id order
    uint32_t nextId_ = 1;
    bool running_ = false;
};

}  // namespace vexa
