/*
 * Whole milliseconds from the system clock's epoch, truncated, then returned as a double.
 */
#include "platform/wall_clock.h"

#include <chrono>

namespace vexa {

double wallClockMilliseconds() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace vexa
