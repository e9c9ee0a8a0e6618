// The bit writer of the test movie builder is the engine's own (base/bit_writer.h).
#pragma once

#include "base/bit_writer.h"

namespace vexa::test {

using vexa::BitWriter;
using vexa::signedBitsFor;
using vexa::unsignedBitsFor;

}  // namespace vexa::test
