/*
 * Keeps the setInterval timers in id order and fires them from the player's frame pump. set
 * appends a record with the next id and the creation time as lastFired. clear and clearAll only
 * mark records cleared, and sweep erases them once no run is in progress, so the indices run walks
 * stay valid. run fires each due record through fire, which works on copies, then stamps
 * lastFired. nextTimerDue tells the host when the earliest timer-mode record falls due.
 */
#include "player/intervals.h"

#include <cmath>

#include "movie/movie_stream.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"

namespace vexa {

ScriptValue Intervals::set(NativeCall& call, uint32_t now) {
    // Fewer than two arguments, or an undefined second one, makes no interval.
    if (call.argCount < 2 || call.arg(1).isUndefined()) return ScriptValue();
    ScriptEngine& engine = call.engine;
    ScriptObject* target = toObject(engine, call.arg(0));
    if (!target) return ScriptValue();
    ScriptValue held = objectValue(engine, target);  // keeps a wrapper made just now alive
    IntervalRecord record;
    uint32_t firstArgument;
    if (target->isCallable()) {
        // The function form truncates its period, so 33.7 becomes 33; the object form at the
        // period below keeps the fraction.
        record.period = std::trunc(toNumber(engine, call.arg(1)));
        firstArgument = 2;
    } else {
        if (call.argCount < 3) return ScriptValue();
        record.methodName = nameArgument(call, 1);
        if (!record.methodName) return ScriptValue();
        record.period = toNumber(engine, call.arg(2));
        firstArgument = 3;
    }
    const uint32_t id = nextId_;
    // Records are appended, so the table stays in id order only while each new id is above the
    // last one.
    if (!records_.empty() && records_.back().id >= id) return ScriptValue();  // ids wrapped around
    // nextId_ advances only when the append succeeds, so a failed attempt leaves its id for the
    // next call.
    const bool made = whileMemoryLasts([&] {
        record.target = held;
        for (uint32_t i = firstArgument; i < call.argCount; ++i) record.arguments.push_back(call.args[i]);
        record.id = id;
        // Stamping the creation time makes the first timer firing come one period after set.
        record.lastFired = now;
        records_.push_back(std::move(record));
    });
    if (!made) return ScriptValue();
    ++nextId_;
    return ScriptValue::number(id);
}

void Intervals::clear(ScriptEngine& engine, const ScriptValue& idValue) {
    const int32_t id = toInt32(toNumber(engine, idValue));
    for (IntervalRecord& record : records_) {
        if (static_cast<int64_t>(record.id) == id) record.cleared = true;
    }
    // During run, erasing would shift the records run is indexing, so the sweep waits until run
    // ends.
    if (!running_) sweep();
}

bool Intervals::due(const IntervalRecord& record, IntervalMode mode, int32_t frameInterval, uint32_t now) {
    if (record.cleared) return false;
    // PerFrame mode ignores elapsed time; Timer mode takes only the records slower than a frame.
    if (mode == IntervalMode::PerFrame) return firesPerFrame(record, frameInterval);
    // Host time wraps around; the difference does not.
    const int32_t elapsed = static_cast<int32_t>(now - record.lastFired);
    // For example, lastFired 4294967290 and now 10 give an elapsed time of 16.
    return !firesPerFrame(record, frameInterval) && elapsed >= record.period;
}

void Intervals::run(Player& player, IntervalMode mode) {
    // The running_ guard makes a run started from inside a fired call return at once.
    if (running_ || records_.empty()) return;
    ScriptEngine& engine = player.scripts().engine;
    const int32_t frameInterval = player.rootMovie().frameInterval;
    running_ = true;
    // The count is fixed here, so records that calls append are not reached until the next run.
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!due(records_[i], mode, frameInterval, player.milliseconds())) continue;
        fire(engine, i);
        if (player.redrawAfterEvent) {
            player.redrawAfterEvent = false;
            player.redrawNow();
        }
        // The record is re-indexed because the call may have moved the table, and the period
        // counts from the end of this firing.
        records_[i].lastFired = player.milliseconds();
    }
    running_ = false;
    sweep();
}

void Intervals::fire(ScriptEngine& engine, size_t index) {
    // The call may add records (moving the table) or clear this one: work on copies.
    ScriptValue targetValue = records_[index].target;
    AtomRef methodName = records_[index].methodName;
    PoolVector<ScriptValue> arguments;
    // If the arguments cannot be copied, nothing is called and the record stays live.
    if (!whileMemoryLasts([&] { arguments = records_[index].arguments; })) return;
    ScriptObject* target = referencedObject(engine, targetValue);
    if (!target) {
        // The record is only marked here; run's sweep removes it.
        records_[index].cleared = true;
        return;
    }
    if (!engine.caller) return;
    const ScriptValue* args = arguments.data();
    const uint32_t argCount = static_cast<uint32_t>(arguments.size());
    if (methodName) {
        // The method is looked up again at every firing and called with the target as this.
        ScriptValue method = getMember(engine, target, methodName.get(), true);
        engine.caller->callFunction(engine, target, method, args, argCount);
    } else {
        engine.caller->callFunction(engine, nullptr, targetValue, args, argCount);
    }
}

bool Intervals::nextTimerDue(int32_t frameInterval, uint32_t& due) const {
    bool any = false;
    for (const IntervalRecord& record : records_) {
        // The negated comparison also skips a NaN period.
        if (record.cleared || firesPerFrame(record, frameInterval) || !(record.period < 4294967296.0)) continue;
        // The period is rounded up, so lastFired 1000 with period 33.2 gives 1034.
        const uint32_t at = record.lastFired + static_cast<uint32_t>(std::ceil(record.period));
        // The wrap-aware signed difference keeps the earliest time even across the host clock's
        // wraparound.
        if (!any || static_cast<int32_t>(at - due) < 0) due = at;
        any = true;
    }
    return any;
}

void Intervals::clearAll() {
    for (IntervalRecord& record : records_) record.cleared = true;
    if (!running_) sweep();
}

void Intervals::sweep() {
    std::erase_if(records_, [](const IntervalRecord& record) { return record.cleared; });
}

}  // namespace vexa
