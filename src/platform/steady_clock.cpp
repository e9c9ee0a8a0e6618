/*
 * Cut to 32 bits, the value wraps about every 49.7 days; differences taken as uint32_t stay right
 * across a wrap.
 */
#include "platform/steady_clock.h"

#include <chrono>

namespace vexa {

uint32_t steadyMilliseconds() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace vexa
