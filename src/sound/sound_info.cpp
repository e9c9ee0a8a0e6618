/*
 * Reads a SoundInfo record as a flags byte followed only by the fields whose flag bits are set, in
 * this order: in point, out point, loop count, envelope.
 */
#include "sound/sound_info.h"

namespace vexa {

SoundInfo readSoundInfo(TagReader& reader) {
    SoundInfo info;
    info.flags = reader.readU8();
    if (info.flags & kSoundInfoHasInPoint) info.inPoint = reader.readU32();
    if (info.flags & kSoundInfoHasOutPoint) info.outPoint = reader.readU32();
    if (info.flags & kSoundInfoHasLoops) info.loopCount = reader.readU16();
    if (info.flags & kSoundInfoHasEnvelope) {
        const int32_t count = reader.readU8();
        for (int32_t i = 0; i < count; ++i) {
            EnvelopePoint point;
            point.position = reader.readU32();
            point.leftLevel = reader.readU16();
            point.rightLevel = reader.readU16();
            // Every point is read so the reader ends after the record, but only the first
            // kMaxEnvelopePoints are stored.
            if (i < kMaxEnvelopePoints) info.envelope[info.envelopeCount++] = point;
        }
    }
    return info;
}

}  // namespace vexa
