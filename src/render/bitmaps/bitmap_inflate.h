// A zlib stream inflated in order into one buffer after another, stopping quietly at its
// end or at damaged data (what came out before stays).
#pragma once

#include <cstdint>

#include <zlib.h>

namespace vexa {

struct InflateStream {
    z_stream z{};
    bool open = false;
    bool done = false;  // the stream ended, failed or ran out of input
    bool ended = false;  // it reached its end with a good checksum
};

// False when zlib cannot start (then every read yields nothing).
bool beginInflate(InflateStream& stream, const uint8_t* data, int32_t length);
// Fills up to size bytes of out; returns how many were produced.
int64_t inflateInto(InflateStream& stream, uint8_t* out, int64_t size);
void endInflate(InflateStream& stream);

}  // namespace vexa
