/*
 * Decodes ADPCM data read most significant bit first. A 2-bit header gives the code size. Each
 * packet of 4096 samples per channel then opens with a raw value and a step index per channel, and
 * every later code moves each channel's value by a step that adapts through the two tables. read
 * drives decodeOne sample by sample; with a null destination it first lets skipPackets jump whole
 * packets by their bit length. reset, which always restarts at byte 0, must come before read.
 */
#include "sound/adpcm_decoder.h"

#include <algorithm>

namespace vexa {

namespace {

constexpr int32_t kPacketSamples = 4096;

constexpr int32_t kStepTable[] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
static_assert(sizeof kStepTable / sizeof kStepTable[0] == 89);

constexpr int32_t kIndexTable2[] = {-1, 2};
constexpr int32_t kIndexTable3[] = {-1, -1, 2, 4};
constexpr int32_t kIndexTable4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int32_t kIndexTable5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Indexed by code size minus 2; each table has one entry per magnitude, the code without its sign
// bit.
constexpr const int32_t* kIndexTables[] = {kIndexTable2, kIndexTable3, kIndexTable4, kIndexTable5};

}  // namespace

void AdpcmDecoder::reset(const SoundDef& sound, bool) {
    sound_ = sound;
    channels_ = soundChannelCount(sound.format);
    position_ = 0;
    accumulator_ = 0;
    bitCount_ = 0;
    codeBits_ = 0;
    sample_ = 0;
    value_[0] = value_[1] = 0;
    index_[0] = index_[1] = 0;
}

bool AdpcmDecoder::haveBits(int64_t n) {
    return bitCount_ + int64_t{sound_.length - position_} * 8 >= n;
}

// Most significant bit first; n is at most 24.
uint32_t AdpcmDecoder::readBits(int32_t n) {
    // A byte is added only while it fits below the bits held, so at most 32 bits are held; past
    // the data's end the missing bits read as zero.
    while (bitCount_ <= 24 && position_ < sound_.length) {
        accumulator_ |= uint32_t{sound_.data[position_++]} << (24 - bitCount_);
        bitCount_ += 8;
    }
    const uint32_t value = accumulator_ >> (32 - n);
    accumulator_ <<= n;
    bitCount_ = std::max(0, bitCount_ - n);
    return value;
}

bool AdpcmDecoder::decodeOne(int16_t* out) {
    if (codeBits_ == 0) {
        if (!haveBits(2)) return false;
        // The stream's first two bits give the code size, 2 to 5 bits, once for the whole sound.
        codeBits_ = static_cast<int32_t>(readBits(2)) + 2;
    }
    // A sample whose bits are not all there is not decoded.
    const bool packetStart = sample_ % kPacketSamples == 0;
    // A packet start takes 16 value bits and 6 index bits per channel, 22 in all.
    if (!haveBits((packetStart ? 22 : codeBits_) * channels_)) return false;
    if (packetStart) {
        for (int32_t c = 0; c < channels_; ++c) {
            value_[c] = static_cast<int16_t>(readBits(16));
            index_[c] = static_cast<int32_t>(readBits(6));
        }
    } else {
        const uint32_t sign = 1u << (codeBits_ - 1);
        const int32_t* indexTable = kIndexTables[codeBits_ - 2];
        for (int32_t c = 0; c < channels_; ++c) {
            const uint32_t code = readBits(codeBits_);
            int32_t step = kStepTable[index_[c]];
            int32_t diff = 0;
            // Each magnitude bit adds the step, halved after every bit, and the halved step left
            // over is added at the end: a 4-bit code 5 with step 16 gives 16 + 4 + 2 = 22, and the
            // index moves by kIndexTable4[5] = 4.
            for (uint32_t mask = sign >> 1; mask > 0; mask >>= 1) {
                if (code & mask) diff += step;
                step >>= 1;
            }
            diff += step;
            value_[c] = std::clamp((code & sign) ? value_[c] - diff : value_[c] + diff, -32768, 32767);
            index_[c] = std::clamp(index_[c] + indexTable[code & (sign - 1)], 0, 88);
        }
    }
    if (out) {
        for (int32_t c = 0; c < channels_; ++c) out[c] = static_cast<int16_t>(value_[c]);
    }
    ++sample_;
    return true;
}

int64_t AdpcmDecoder::skipPackets(int64_t count) {
    if (codeBits_ == 0) {
        if (!haveBits(2)) return 0;
        codeBits_ = static_cast<int32_t>(readBits(2)) + 2;
    }
    int64_t skipped = 0;
    // One whole packet: 22 header bits plus 4095 codes per channel, so 4-bit mono gives 4 × 4095 +
    // 22 = 16402 bits.
    const int64_t packetBits = int64_t{codeBits_ * (kPacketSamples - 1) + 22} * channels_;
    // Only whole packets from a packet boundary are skipped; value_ and index_ need no update
    // because the next packet start reads them afresh.
    while (sample_ % kPacketSamples == 0 && count - skipped >= kPacketSamples) {
        // Bits still in the accumulator first, then whole bytes, then the rest.
        int64_t left = packetBits;
        if (!haveBits(left)) break;
        const int32_t fromAccumulator = static_cast<int32_t>(std::min<int64_t>(left, bitCount_));
        // The accumulator can hold 32 bits, and shifting a 32-bit value by 32 is undefined, so it
        // is cleared instead.
        accumulator_ = fromAccumulator >= 32 ? 0 : accumulator_ << fromAccumulator;
        bitCount_ -= fromAccumulator;
        left -= fromAccumulator;
        position_ += static_cast<int32_t>(left / 8);
        if (left % 8) readBits(static_cast<int32_t>(left % 8));
        sample_ += kPacketSamples;
        skipped += kPacketSamples;
    }
    return skipped;
}

int32_t AdpcmDecoder::read(int16_t* destination, int32_t count) {
    int32_t produced = 0;
    // A null destination skips: whole packets by bit length first, then the remaining samples
    // decoded without being written.
    if (!destination) produced = static_cast<int32_t>(skipPackets(count));
    for (; produced < count; ++produced) {
        if (!decodeOne(destination ? destination + produced * channels_ : nullptr)) break;
    }
    return produced;
}

}  // namespace vexa
