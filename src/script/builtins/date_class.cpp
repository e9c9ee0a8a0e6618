// Date (class 103): a Date object (class kind 8) keeps its time value in `primitive`.
// Getters and setters work on the calendar fields in local time or, for their UTC twins
// (method numbers + 128), in universal time; "now" is the host's wall clock.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "base/byte_string.h"
#include "base/pool_objects.h"
#include "script/builtins/core_classes.h"
#include "script/builtins/date_calendar.h"
#include "script/builtins/local_time.h"
#include "script/builtins/native_helpers.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

enum DateMethod : uint32_t {
    kGetFullYear = 0,
    kGetYear = 1,
    kGetMonth = 2,
    kGetDate = 3,
    kGetDay = 4,
    kGetHours = 5,
    kGetMinutes = 6,
    kGetSeconds = 7,
    kGetMilliseconds = 8,
    kSetFullYear = 9,
    kSetMonth = 10,
    kSetDate = 11,
    kSetHours = 12,
    kSetMinutes = 13,
    kSetSeconds = 14,
    kSetMilliseconds = 15,
    kGetTime = 16,
    kSetTime = 17,
    kGetTimezoneOffset = 18,
    kToString = 19,
    kSetYear = 20,
    kConstructor = 256,
    kUTC = 257,
};
// Methods 128-143 are the UTC twins of 0-15.
constexpr uint32_t kUTCTwin = 128;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kDayNames = "SunMonTueWedThuFriSat";
constexpr std::string_view kMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";

// The calendar fields in the order the field arguments come: year, month, date, hours,
// minutes, seconds, milliseconds.
constexpr int kFieldCount = 7;
using Fields = double[kFieldCount];

// The host's wall clock.
double hostTime(ScriptEngine& engine) { return engine.caller ? engine.caller->currentTime() : kDefaultStartTime; }

// The engine's kept zone offsets, read again when the host's clock has moved to another
// hour; null (nothing kept) when memory runs out.
LocalTimeZone* localZone(ScriptEngine& engine) {
    if (!engine.localTime) engine.localTime = engineNew<LocalTimeZone>();
    refreshLocalTime(engine.localTime, hostTime(engine));
    return engine.localTime;
}

// A year from 0 to 99 means one of the 1900s.
double fullYear(double year) { return year >= 0 && year <= 99 ? year + 1900 : year; }

// A field argument as a whole number (NaN and the infinities stay).
double fieldArgument(NativeCall& call, uint32_t index) { return std::trunc(numberArgument(call, index)); }

// The fields of a time value in local time or UTC; all NaN for an invalid date.
void fieldsOf(ScriptEngine& engine, double t, bool utc, Fields out) {
    if (std::isnan(t)) {
        for (int i = 0; i < kFieldCount; ++i) out[i] = kNaN;
        return;
    }
    const DateFields f = dateFields(utc ? t : t + localOffset(localZone(engine), t));
    out[0] = static_cast<double>(f.year);
    out[1] = f.month;
    out[2] = f.date;
    out[3] = f.hours;
    out[4] = f.minutes;
    out[5] = f.seconds;
    out[6] = f.milliseconds;
}

// The time value of fields in local time or UTC; NaN when a field is NaN or the result lies
// beyond the time range.
double timeOfFields(ScriptEngine& engine, const Fields f, bool utc) {
    double t = makeDay(f[0], f[1], f[2]) * kMsPerDay + makeTime(f[3], f[4], f[5], f[6]);
    // Local times up to a day beyond the range may still come back into it.
    if (!(std::fabs(t) <= kMaxTimeValue + kMsPerDay)) return kNaN;
    if (!utc) t = utcFromLocal(localZone(engine), t);
    return clipTimeValue(t);
}

// The fields of the constructor and of Date.UTC: year (0-99 meaning 19xx), month, then
// date (1 when missing), hours, minutes, seconds and milliseconds (0 when missing).
double timeOfArguments(NativeCall& call, bool utc) {
    Fields f = {fullYear(fieldArgument(call, 0)), fieldArgument(call, 1), 1, 0, 0, 0, 0};
    for (uint32_t i = 2; i < kFieldCount && i < call.argCount; ++i) f[i] = fieldArgument(call, i);
    return timeOfFields(call.engine, f, utc);
}

// "Tue Mar 2 09:05:07 GMT+0100 2004" in local time, or "Invalid Date".
std::string dateText(ScriptEngine& engine, double t) {
    if (std::isnan(t)) return "Invalid Date";
    const double offset = localOffset(localZone(engine), t);
    const DateFields f = dateFields(t + offset);
    const int64_t minutes = static_cast<int64_t>(std::fabs(offset) / 60000);
    return formatText("%3 %3 %d %2:%2:%2 GMT%c%2%2 %d", kDayNames.substr(f.day * 3), kMonthNames.substr(f.month * 3),
                      f.date, f.hours, f.minutes, f.seconds, offset < 0 ? '-' : '+', minutes / 60, minutes % 60,
                      f.year);
}

double timeValueOf(const ScriptObject& date) {
    return date.primitive.isNumber() ? date.primitive.asNumber() : kNaN;
}

void setTimeValue(NativeCall& call, ScriptObject& date, double t) {
    date.primitive = ScriptValue::number(t);
    call.result = ScriptValue::number(t);
}

// The Date constructor: called as a function, the text of now; constructing, the new
// object becomes a Date of now, of a time value, or of local fields.
void construct(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    if (!call.constructing) {
        setStringResult(call, dateText(engine, clipTimeValue(std::floor(hostTime(engine)))));
        return;
    }
    ScriptObject* self = thisObject(call);
    if (!self) return;
    double t;
    if (call.argCount == 0) t = clipTimeValue(std::floor(hostTime(engine)));
    else if (call.argCount == 1) t = clipTimeValue(toNumber(engine, call.args[0]));
    else t = timeOfArguments(call, false);
    self->classKind = kClassDate;
    self->primitive = ScriptValue::number(t);
}

// setFullYear ... setMilliseconds and setYear: the given fields from the method's on
// replace the date's, up to the end of its group (year, month and date; or hours,
// minutes, seconds and milliseconds).
void setFields(NativeCall& call, ScriptObject& date, uint32_t method, bool utc) {
    if (call.argCount == 0) return;
    const int first = method == kSetYear ? 0 : static_cast<int>(method - kSetFullYear);
    const int end = first < 3 ? 3 : kFieldCount;
    Fields f;
    fieldsOf(call.engine, timeValueOf(date), utc, f);
    for (int i = first; i < end && static_cast<uint32_t>(i - first) < call.argCount; ++i) {
        f[i] = fieldArgument(call, static_cast<uint32_t>(i - first));
    }
    if (method == kSetYear) f[0] = fullYear(f[0]);
    setTimeValue(call, date, timeOfFields(call.engine, f, utc));
}

// getFullYear ... getMilliseconds.
double fieldValue(ScriptEngine& engine, double t, uint32_t method, bool utc) {
    if (std::isnan(t)) return kNaN;
    if (method == kGetDay) {
        return dateFields(utc ? t : t + localOffset(localZone(engine), t)).day;
    }
    Fields f;
    fieldsOf(engine, t, utc, f);
    switch (method) {
        case kGetFullYear: return f[0];
        case kGetYear: return f[0] - 1900;
        case kGetMonth: return f[1];
        case kGetDate: return f[2];
        case kGetHours: return f[3];
        case kGetMinutes: return f[4];
        case kGetSeconds: return f[5];
        default: return f[6];
    }
}

}  // namespace

void dateNatives(NativeCall& call) {
    if (call.method == kConstructor) return construct(call);
    if (call.method == kUTC) {
        if (call.argCount >= 2) call.result = ScriptValue::number(timeOfArguments(call, true));
        return;
    }
    ScriptObject* self = thisObject(call);
    if (!self || self->classKind != kClassDate) return;
    const bool utc = call.method >= kUTCTwin && call.method <= kUTCTwin + kSetMilliseconds;
    const uint32_t method = utc ? call.method - kUTCTwin : call.method;
    const double t = timeValueOf(*self);
    switch (method) {
        case kGetFullYear:
        case kGetYear:
        case kGetMonth:
        case kGetDate:
        case kGetDay:
        case kGetHours:
        case kGetMinutes:
        case kGetSeconds:
        case kGetMilliseconds: call.result = ScriptValue::number(fieldValue(call.engine, t, method, utc)); break;
        case kSetFullYear:
        case kSetMonth:
        case kSetDate:
        case kSetHours:
        case kSetMinutes:
        case kSetSeconds:
        case kSetMilliseconds:
        case kSetYear: setFields(call, *self, method, utc); break;
        case kGetTime: call.result = ScriptValue::number(t); break;
        case kSetTime:
            if (call.argCount > 0) setTimeValue(call, *self, clipTimeValue(toNumber(call.engine, call.args[0])));
            break;
        case kGetTimezoneOffset:
            call.result = ScriptValue::number(std::isnan(t) ? kNaN : -localOffset(localZone(call.engine), t) / 60000);
            break;
        case kToString: setStringResult(call, dateText(call.engine, t)); break;
        default: break;
    }
}

}  // namespace vexa
