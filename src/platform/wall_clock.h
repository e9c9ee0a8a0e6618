// The machine's wall clock: milliseconds since 1970-01-01 00:00:00 UTC, whole ones. It
// may jump when the system time is set; what a desktop host calls "now".
#pragma once

namespace vexa {

double wallClockMilliseconds();

}  // namespace vexa
