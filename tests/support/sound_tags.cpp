/*
 * Builds sound tag bodies and appends them to a TagList: a sound character, a start-sound tag
 * whose start parameters carry only the fields their flags announce, and a stream head with its
 * blocks. soundFormat packs the format byte that defineSound, streamHead and soundOver take, and
 * littleEndianSamples makes the sample bytes those calls can carry.
 */
#include "support/sound_tags.h"

#include "support/bit_writer.h"

namespace vexa::test {

namespace {
constexpr int kTagSoundCode = 14;
constexpr int kTagStartSoundCode = 15;
constexpr int kTagStreamHeadCode = 18;
constexpr int kTagStreamBlockCode = 19;
constexpr int kTagStreamHead2Code = 45;
}  // namespace

// Compression fills the high nibble, the rate index bits 2..3, then 16-bit and stereo:
// soundFormat(1, 3, true, true) gives 0x10 | 0x0C | 0x02 | 0x01 = 0x1F. Nothing is masked, so a
// rate index above 3 spills into the compression bits.
uint8_t soundFormat(int compression, int rateIndex, bool sixteenBit, bool stereo) {
    return static_cast<uint8_t>((compression << 4) | (rateIndex << 2) | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0));
}

TagList& defineSound(TagList& tags, uint16_t id, uint8_t format, uint32_t sampleCount,
                     const std::vector<uint8_t>& data) {
    BitWriter body;
    body.u16(id).u8(format).u32(sampleCount).bytes(data);
    // Always the long header form, whatever the body length.
    return tags.tag(kTagSoundCode, body, TagForm::Long);
}

std::vector<uint8_t> soundInfoBytes(const SoundInfo& info) {
    BitWriter out;
    out.u8(info.flags);
    if (info.flags & kSoundInfoHasInPoint) out.u32(info.inPoint);
    if (info.flags & kSoundInfoHasOutPoint) out.u32(info.outPoint);
    if (info.flags & kSoundInfoHasLoops) out.u16(info.loopCount);
    if (info.flags & kSoundInfoHasEnvelope) {
        out.u8(info.envelopeCount);
        for (int i = 0; i < info.envelopeCount; ++i) {
            out.u32(info.envelope[i].position).u16(info.envelope[i].leftLevel).u16(info.envelope[i].rightLevel);
        }
    }
    return out.data();
}

TagList& startSound(TagList& tags, uint16_t id, const SoundInfo& info) {
    BitWriter body;
    body.u16(id).bytes(soundInfoBytes(info));
    return tags.tag(kTagStartSoundCode, body);
}

TagList& streamHead(TagList& tags, uint8_t format, uint16_t samplesPerFrame, int16_t seek, bool head2) {
    BitWriter body;
    // The first byte keeps only the low nibble (rate, 16-bit, stereo) with compression cleared,
    // the second the full format: 0x1F gives 0x0F then 0x1F.
    body.u8(format & 0x0F).u8(format).u16(samplesPerFrame);
    // The cast keeps the two's-complement bits, so a seek of -1 is written as 0xFFFF.
    if (soundCompression(format) == kCompressionMp3) body.u16(static_cast<uint16_t>(seek));
    return tags.tag(head2 ? kTagStreamHead2Code : kTagStreamHeadCode, body);
}

TagList& streamBlock(TagList& tags, const std::vector<uint8_t>& data) {
    return tags.tag(kTagStreamBlockCode, data, TagForm::Long);
}

SoundDef soundOver(uint8_t format, const std::vector<uint8_t>& data, uint32_t sampleCount) {
    SoundDef sound;
    sound.format = format;
    // Points into the vector's buffer without copying, so the SoundDef holds only while data lives
    // and is not resized.
    sound.data = data.data();
    sound.length = static_cast<int32_t>(data.size());
    sound.sampleCount = sampleCount;
    return sound;
}

std::vector<uint8_t> littleEndianSamples(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t sample : samples) {
        out.push_back(static_cast<uint8_t>(sample & 0xFF));
        // Cast to unsigned before shifting so negatives split right: -2 (0xFFFE) gives 0xFE then
        // 0xFF.
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(sample) >> 8) & 0xFF));
    }
    return out;
}

}  // namespace vexa::test
