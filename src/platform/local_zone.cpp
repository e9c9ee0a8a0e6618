/*
 * Gets the local zone's UTC offset and daylight flag at an instant through localtime_r;
 * reloadLocalZone re-reads the zone settings with tzset.
 */
#include "platform/local_zone.h"

#include <ctime>
#include <limits>

namespace vexa {

ZoneOffset localZoneAt(int64_t utcSeconds) {
    ZoneOffset zone;
    // Instants that time_t cannot hold return a default ZoneOffset.
    if (utcSeconds < std::numeric_limits<time_t>::min() || utcSeconds > std::numeric_limits<time_t>::max()) {
        return zone;
    }
    time_t instant = static_cast<time_t>(utcSeconds);
    struct tm fields;
    if (!localtime_r(&instant, &fields)) return zone;
    // tm_gmtoff is the offset east of UTC in seconds.
    zone.seconds = static_cast<int32_t>(fields.tm_gmtoff);
    zone.daylight = fields.tm_isdst > 0;
    return zone;
}

void reloadLocalZone() { tzset(); }

}  // namespace vexa
