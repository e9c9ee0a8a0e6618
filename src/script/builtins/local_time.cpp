#include "script/builtins/local_time.h"

#include <cmath>
#include <initializer_list>

#include "platform/local_zone.h"
#include "script/builtins/date_calendar.h"

namespace vexa {
namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kMsPerHour = 3600000;

bool sameZone(const ZoneOffset& a, const ZoneOffset& b) { return a.seconds == b.seconds && a.daylight == b.daylight; }

// The zone offset without summer time at an instant: the offset itself outside summer
// time; in summer time that of the nearest instant a season away that is outside it, or
// one hour less when the zone stays in summer time all year.
int32_t standardOffset(const ZoneOffset& zone, int64_t second) {
    if (!zone.daylight) return zone.seconds;
    for (int64_t days : {182, -182, 91, -91, 273, -273}) {
        ZoneOffset other = localZoneAt(second + days * kSecondsPerDay);
        if (!other.daylight) return other.seconds;
    }
    return zone.seconds - 3600;
}

ZoneDay readDay(int64_t number) {
    ZoneDay day;
    day.number = number;
    const int64_t start = number * kSecondsPerDay;
    const ZoneOffset first = localZoneAt(start);
    ZoneOffset last = localZoneAt(start + kSecondsPerDay);
    day.offsetBefore = first.seconds;
    day.standardBefore = standardOffset(first, start);
    if (sameZone(first, last)) {
        day.offsetAfter = day.offsetBefore;
        day.standardAfter = day.standardBefore;
        return day;
    }
    // The first second of the new offset; one change a day at most is assumed.
    int32_t low = 0, high = kSecondsPerDay;
    while (high - low > 1) {
        int32_t middle = low + (high - low) / 2;
        ZoneOffset zone = localZoneAt(start + middle);
        if (sameZone(zone, first)) {
            low = middle;
        } else {
            high = middle;
            last = zone;
        }
    }
    day.transition = high;
    day.offsetAfter = last.seconds;
    day.standardAfter = standardOffset(last, start + high);
    return day;
}

// The zone of the UTC day that holds t: kept, or read and kept.
ZoneDay zoneDay(LocalTimeZone* zone, int64_t number) {
    if (!zone) return readDay(number);
    ZoneDay& slot = zone->days[static_cast<uint64_t>(number) % LocalTimeZone::kDays];
    if (slot.number != number) slot = readDay(number);
    return slot;
}

struct Offsets {
    double offset;    // ms, local minus UTC
    double standard;  // ms, the same without summer time
};

Offsets offsetsAt(LocalTimeZone* zone, double t) {
    const double dayNumber = std::floor(t / kMsPerDay);
    const ZoneDay day = zoneDay(zone, static_cast<int64_t>(dayNumber));
    const bool after = t - dayNumber * kMsPerDay >= day.transition * 1000.0;
    return after ? Offsets{day.offsetAfter * 1000.0, day.standardAfter * 1000.0}
                 : Offsets{day.offsetBefore * 1000.0, day.standardBefore * 1000.0};
}

}  // namespace

void refreshLocalTime(LocalTimeZone* zone, double now) {
    const double hour = std::floor(now / kMsPerHour);
    if (!zone) {
        reloadLocalZone();
        return;
    }
    if (!(std::fabs(hour) < 1e15) || static_cast<int64_t>(hour) == zone->readAtHour) return;
    reloadLocalZone();
    zone->readAtHour = static_cast<int64_t>(hour);
    for (ZoneDay& day : zone->days) day.number = INT64_MIN;
}

double localOffset(LocalTimeZone* zone, double t) { return offsetsAt(zone, t).offset; }

double utcFromLocal(LocalTimeZone* zone, double local) {
    // The zone offset of an instant near the local time, then the daylight offset in force
    // at the instant the zone offset alone gives.
    const double zoneOffset = offsetsAt(zone, local - offsetsAt(zone, local).offset).standard;
    const Offsets atInstant = offsetsAt(zone, local - zoneOffset);
    return local - zoneOffset - (atInstant.offset - atInstant.standard);
}

}  // namespace vexa
