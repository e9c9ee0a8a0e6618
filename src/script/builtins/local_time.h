// Local time for Date: local = UTC + zone offset + daylight offset, with the offsets from
// the machine's zone rules (platform/local_zone.h). The offsets of the UTC days used
// lately are kept, one day per slot; the rules are read again and the days forgotten
// whenever the host's clock shows another date or hour than at the last reading.
#pragma once

#include <cstdint>

namespace vexa {

// The zone through one UTC day: until `transition` (seconds into the day; 86400 when the
// zone does not change that day) the offsets `before`, from then on `after`, in seconds.
// The standard offset is the zone offset without summer time.
struct ZoneDay {
    int64_t number = INT64_MIN;  // days since 1970-01-01; INT64_MIN: an empty slot
    int32_t transition = 86400;
    int32_t offsetBefore = 0;
    int32_t standardBefore = 0;
    int32_t offsetAfter = 0;
    int32_t standardAfter = 0;
};

struct LocalTimeZone {
    static constexpr int kDays = 512;
    ZoneDay days[kDays];
    int64_t readAtHour = INT64_MIN;  // the host clock's hour at the last reading of the rules
};

// Reads the zone rules again and forgets the days kept when the host's clock (`now`, a
// time value) is in another hour than at the last reading. zone may be null (nothing kept).
void refreshLocalTime(LocalTimeZone* zone, double now);

// Local time minus UTC, in milliseconds, at a finite UTC time value.
double localOffset(LocalTimeZone* zone, double t);

// The UTC time value of a finite local time value: the zone offset is subtracted, then the
// daylight offset in force at the resulting instant.
double utcFromLocal(LocalTimeZone* zone, double local);

}  // namespace vexa
