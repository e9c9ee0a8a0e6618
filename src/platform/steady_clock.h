// The machine's steady clock in milliseconds (it never goes back; only differences
// mean anything).
#pragma once

#include <cstdint>

namespace vexa {

uint32_t steadyMilliseconds();

}  // namespace vexa
