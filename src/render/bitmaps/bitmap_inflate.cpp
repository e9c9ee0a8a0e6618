/*
 * Wraps zlib inflation of one input buffer. beginInflate starts the stream, inflateInto can be
 * called repeatedly to fill one output buffer after another, and endInflate releases zlib's state.
 * The open, done and ended flags carry over between these calls, so a stream that failed to start
 * or has stopped yields zero bytes from then on.
 */
#include "render/bitmaps/bitmap_inflate.h"

namespace vexa {

bool beginInflate(InflateStream& s, const uint8_t* data, int32_t length) {
    s.z = z_stream{};
    s.z.next_in = const_cast<Bytef*>(data);
    s.z.avail_in = data && length > 0 ? static_cast<uInt>(length) : 0;
    s.open = inflateInit(&s.z) == Z_OK;
    s.done = !s.open;
    s.ended = false;
    return s.open;
}

int64_t inflateInto(InflateStream& s, uint8_t* out, int64_t size) {
    int64_t produced = 0;
    while (!s.done && produced < size) {
        int64_t want = size - produced;
        // Each piece is capped at 2^30 bytes so the count fits zlib's uInt; a 3 GiB request takes
        // three inflate calls.
        uInt piece = want > (int64_t(1) << 30) ? (1u << 30) : static_cast<uInt>(want);
        s.z.next_out = out + produced;
        s.z.avail_out = piece;
        int result = inflate(&s.z, Z_NO_FLUSH);
        produced += piece - s.z.avail_out;
        // Z_OK always makes progress; anything else ends the stream here.
        if (result != Z_OK) s.done = true;
        if (result == Z_STREAM_END) s.ended = true;
    }
    return produced;
}

void endInflate(InflateStream& s) {
    if (s.open) inflateEnd(&s.z);
    s.open = false;
    s.done = true;
}

}  // namespace vexa
