// The start parameters every sound start carries: stop and no-multiple flags, in and
// out points, loop count and the volume envelope.
#pragma once

#include <cstdint>

#include "base/tag_reader.h"

namespace vexa {

// One point of a volume envelope; 32768 is full volume.
struct EnvelopePoint {
    uint32_t position = 0;      // in 44.1 kHz samples
    uint16_t leftLevel = 32768;
    uint16_t rightLevel = 32768;
};

constexpr uint8_t kSoundInfoStop = 0x20;
constexpr uint8_t kSoundInfoNoMultiple = 0x10;
constexpr uint8_t kSoundInfoHasEnvelope = 0x08;
constexpr uint8_t kSoundInfoHasLoops = 0x04;
constexpr uint8_t kSoundInfoHasOutPoint = 0x02;
constexpr uint8_t kSoundInfoHasInPoint = 0x01;

constexpr int32_t kMaxEnvelopePoints = 8;
constexpr uint32_t kNoOutPoint = 0x7FFFFFFF;

struct SoundInfo {
    uint8_t flags = 0;
    uint32_t inPoint = 0;              // 44.1 kHz samples
    uint32_t outPoint = kNoOutPoint;
    uint16_t loopCount = 0;            // 0 and 1 both play once
    uint8_t envelopeCount = 0;         // points stored, at most 8
    EnvelopePoint envelope[kMaxEnvelopePoints];

    bool stop() const { return flags & kSoundInfoStop; }
    bool noMultiple() const { return flags & kSoundInfoNoMultiple; }
};

// Reads a SoundInfo at the reader; the reader ends after every envelope point, also
// those past the eighth, which are not kept.
SoundInfo readSoundInfo(TagReader& reader);

}  // namespace vexa
