// Sound tags for test movies: sound characters, start-sound tags with their start
// parameters, and sample data in the formats the decoders read.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/sound_format.h"
#include "sound/sound_info.h"
#include "support/movie_builder.h"

namespace vexa::test {

// The format byte: compression, rate index (0..3), 16-bit, stereo.
uint8_t soundFormat(int compression, int rateIndex, bool sixteenBit, bool stereo);

// A tagSound with the data as given.
TagList& defineSound(TagList& tags, uint16_t id, uint8_t format, uint32_t sampleCount,
                     const std::vector<uint8_t>& data);
// The bytes of a SoundInfo: only the fields its flags announce are written.
std::vector<uint8_t> soundInfoBytes(const SoundInfo& info);
// A tagStartSound for the sound with the start parameters.
TagList& startSound(TagList& tags, uint16_t id, const SoundInfo& info = {});

// A tagStreamHead2 (a tagStreamHead when head2 is false); seek is written for MP3 only.
TagList& streamHead(TagList& tags, uint8_t format, uint16_t samplesPerFrame, int16_t seek = 0, bool head2 = true);
// A tagStreamBlock with the data as given (for MP3 the caller writes count and seek).
TagList& streamBlock(TagList& tags, const std::vector<uint8_t>& data);

// A sound over bytes the caller keeps.
SoundDef soundOver(uint8_t format, const std::vector<uint8_t>& data, uint32_t sampleCount = 0);

// Signed 16-bit samples as little-endian bytes.
std::vector<uint8_t> littleEndianSamples(const std::vector<int16_t>& samples);

}  // namespace vexa::test
