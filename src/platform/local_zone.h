// The machine's local time zone, from the C library's zone rules (the TZ variable, else
// the system zone): the offset of local time from UTC at an instant, and whether it is
// summer (daylight saving) time then.
#pragma once

#include <cstdint>

namespace vexa {

struct ZoneOffset {
    int32_t seconds = 0;    // local time minus UTC
    bool daylight = false;  // summer time is in force
};

// The zone at an instant given in seconds since 1970-01-01 00:00:00 UTC; UTC itself
// (offset 0, no summer time) when the C library cannot say.
ZoneOffset localZoneAt(int64_t utcSeconds);

// Reads the zone rules again: TZ or the system zone may have changed since they were read.
void reloadLocalZone();

}  // namespace vexa
