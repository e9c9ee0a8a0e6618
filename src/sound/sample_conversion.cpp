/*
 * Converts a decoded buffer in place to the mixer's output format and then scales it by a volume
 * envelope. convertSamples changes the rate first, then the sample size, then the channel count.
 * Each step works on the count the one before returned, so the buffer must hold the largest size
 * along the way. applyEnvelope cuts the buffer into runs that lie within one envelope segment or
 * outside all points. It scales each run, using LevelStepper for sloped segments and levelAt for
 * flat parts.
 */
#include "sound/sample_conversion.h"

#include <algorithm>

#include "sound/sound_format.h"

namespace vexa {

namespace {

// The shift rounds down, so average(-1, 0) is -1 and average(3, 4) is 3.
int16_t average(int32_t a, int32_t b) { return static_cast<int16_t>((a + b) >> 1); }

// Averages neighbouring pairs per channel.
int32_t halveRate(int16_t* samples, int32_t count, int32_t channels) {
    // With an odd count the last sample has no partner and is left out of the result.
    const int32_t half = count / 2;
    for (int32_t i = 0; i < half; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            // The write index never passes the indices still to be read, so a forward pass reads
            // each pair before anything overwrites it.
            samples[i * channels + c] = average(samples[2 * i * channels + c], samples[(2 * i + 1) * channels + c]);
        }
    }
    return half;
}

// Puts before each sample the average of it and the one before (the previous buffer's
// last for the first), working from the end backwards.
int32_t doubleRate(int16_t* samples, int32_t count, int32_t channels, const PreviousSample& previous) {
    // Working backwards keeps each source sample unread-over until it is used. Example, mono [10,
    // 20] with a valid previous 0: i = 1 writes 15, 20 at 2 and 3, and i = 0 writes 5, 10, giving
    // [5, 10, 15, 20].
    for (int32_t i = count - 1; i >= 0; --i) {
        for (int32_t c = 0; c < channels; ++c) {
            const int16_t sample = samples[i * channels + c];
            // Without a valid previous sample, the first midpoint repeats the first sample.
            const int16_t before = i > 0 ? samples[(i - 1) * channels + c] : previous.valid ? previous.value[c] : sample;
            samples[(2 * i + 1) * channels + c] = sample;
            samples[2 * i * channels + c] = average(before, sample);
        }
    }
    return count * 2;
}

// The level at position: the first point's before it, the last one's after it, linear
// between points.
int32_t levelAt(const Envelope& envelope, int64_t position, bool left) {
    auto level = [left](const EnvelopePoint& point) { return int32_t{left ? point.leftLevel : point.rightLevel}; };
    const EnvelopePoint* points = envelope.points;
    // Needs at least one point; applyEnvelope returns before calling this when there are none.
    if (position <= points[0].position) return level(points[0]);
    for (int32_t i = 1; i < envelope.count; ++i) {
        if (position < points[i].position) {
            const int64_t span = int64_t{points[i].position} - points[i - 1].position;
            const int64_t into = position - points[i - 1].position;
            // Example: points at 0 (level 0) and 100 (level 32768); position 25 gives 0 + 32768 ×
            // 25 / 100 = 8192.
            return level(points[i - 1]) + static_cast<int32_t>((level(points[i]) - level(points[i - 1])) * into / span);
        }
    }
    return level(points[envelope.count - 1]);
}

}  // namespace

int32_t convertSamples(int16_t* samples, int32_t count, uint8_t from, uint8_t to, const PreviousSample& previous) {
    const int32_t fromChannels = soundChannelCount(from);
    // Rate, by factors of two.
    for (int32_t shift = soundRateShift(from); shift > soundRateShift(to); --shift) {
        count = doubleRate(samples, count, fromChannels, previous);
    }
    for (int32_t shift = soundRateShift(from); shift < soundRateShift(to); ++shift) {
        count = halveRate(samples, count, fromChannels);
    }
    // Size.
    const int32_t values = count * fromChannels;
    // Unsigned 8-bit to signed 16-bit: 255 becomes 32512, 128 becomes 0 and 0 becomes -32768.
    if (!soundIs16Bit(from) && soundIs16Bit(to)) {
        for (int32_t i = 0; i < values; ++i) samples[i] = static_cast<int16_t>((samples[i] - 128) * 256);
    } else if (soundIs16Bit(from) && !soundIs16Bit(to)) {
        // 16-bit to unsigned 8-bit: 32767 becomes 255 and -32768 becomes 0.
        for (int32_t i = 0; i < values; ++i) samples[i] = static_cast<int16_t>((samples[i] >> 8) + 128);
    }
    // Channels.
    if (fromChannels == 1 && soundIsStereo(to)) {
        // Backwards, so each mono sample is read before its slot is reused for the stereo pair.
        for (int32_t i = count - 1; i >= 0; --i) samples[2 * i] = samples[2 * i + 1] = samples[i];
    } else if (fromChannels == 2 && !soundIsStereo(to)) {
        // Forwards, since output slot i never passes input slot 2i.
        for (int32_t i = 0; i < count; ++i) samples[i] = average(samples[2 * i], samples[2 * i + 1]);
    }
    return count;
}

Envelope envelopeOf(const SoundInfo& info) {
    Envelope envelope;
    // Points past kMaxEnvelopePoints are dropped.
    envelope.count = std::min<int32_t>(info.envelopeCount, kMaxEnvelopePoints);
    std::copy(info.envelope, info.envelope + envelope.count, envelope.points);
    // The stable sort keeps points with equal positions in their given order, so a jump at one
    // position stays in that order.
    std::stable_sort(envelope.points, envelope.points + envelope.count,
                     [](const EnvelopePoint& a, const EnvelopePoint& b) { return a.position < b.position; });
    return envelope;
}

// The level of one side along a run of samples: the exact value of levelAt at each
// position, stepped without a division per sample (the quotient and remainder of
// |change| × into ÷ span move on together).
struct LevelStepper {
    int32_t base = 0;
    int32_t sign = 1;
    int64_t quotient = 0, remainder = 0, span = 1, stepQuotient = 0, stepRemainder = 0;

    // Example: levels 0 to 32768 over span 100, into 25, step 4 give quotient 8192 with remainder
    // 0, and a step of 1310 with remainder 72. After one step: 9502 r 72, matching 32768 × 29 /
    // 100 = 9502.72. After two steps: 10812 r 144, carried to 10813 r 44.
    LevelStepper(int32_t from, int32_t to, int64_t into, int64_t spanLength, int32_t step) : base(from), span(spanLength) {
        const int64_t change = int64_t{to} - from;
        sign = change < 0 ? -1 : 1;
        const int64_t magnitude = change < 0 ? -change : change;
        quotient = magnitude * into / span;
        remainder = magnitude * into % span;
        stepQuotient = magnitude * step / span;
        stepRemainder = magnitude * step % span;
    }
    int32_t level() const { return base + sign * static_cast<int32_t>(quotient); }
    void next() {
        quotient += stepQuotient;
        remainder += stepRemainder;
        // stepRemainder is below span, so one carry per step keeps remainder below span.
        if (remainder >= span) remainder -= span, ++quotient;
    }
};

void applyEnvelope(int16_t* samples, int32_t count, uint8_t format, const Envelope& envelope, int64_t position) {
    if (envelope.count == 0) return;
    // One output sample covers 2^shift positions of the 44.1 kHz base, for example 4 positions at
    // 11025 Hz.
    const int32_t step = 1 << soundRateShift(format);
    const int32_t silence = soundSilence(format);
    const int32_t low = soundIs16Bit(format) ? -32768 : 0;
    const int32_t high = soundIs16Bit(format) ? 32767 : 255;
    const bool stereo = soundIsStereo(format);
    auto scale = [&](int16_t& sample, int32_t level) {
        // Level 32768 leaves a sample as it is. For 16-bit, 1000 at level 16384 gives 500. For
        // 8-bit, 200 at 16384 gives (72 × 16384) >> 15 = 36 above silence, so 164.
        const int64_t scaled = (int64_t{sample - silence} * level) >> 15;
        sample = static_cast<int16_t>(std::clamp<int64_t>(scaled + silence, low, high));
    };
    const EnvelopePoint* points = envelope.points;
    int32_t i = 0;
    while (i < count) {
        // The run of samples that share one segment (or the flat part outside the points).
        int32_t segment = 0;
        while (segment < envelope.count && position >= int64_t{points[segment].position}) ++segment;
        int32_t run = count - i;
        if (segment < envelope.count) {
            // Samples until the next point, rounded up and at least 1. Example: point at 100,
            // position 90, step 4 gives (10 + 3) / 4 = 3 samples, at 90, 94 and 98.
            const int64_t left = (int64_t{points[segment].position} - position + step - 1) / step;
            run = static_cast<int32_t>(std::min<int64_t>(run, std::max<int64_t>(left, 1)));
        }
        const bool flat = segment == 0 || segment == envelope.count;
        if (flat) {
            const int32_t leftLevel = levelAt(envelope, position, true);
            const int32_t rightLevel = levelAt(envelope, position, false);
            if (leftLevel == 32768 && rightLevel == 32768) {
                // Full level leaves the samples as they are.
            } else if (stereo) {
                for (int32_t k = i; k < i + run; ++k) scale(samples[2 * k], leftLevel), scale(samples[2 * k + 1], rightLevel);
            } else {
                // Mono output takes the mean of the left and right levels.
                for (int32_t k = i; k < i + run; ++k) scale(samples[k], (leftLevel + rightLevel) / 2);
            }
        } else {
            const EnvelopePoint& a = points[segment - 1];
            const EnvelopePoint& b = points[segment];
            const int64_t span = int64_t{b.position} - a.position;
            const int64_t into = position - a.position;
            LevelStepper left(a.leftLevel, b.leftLevel, into, span, step);
            LevelStepper right(a.rightLevel, b.rightLevel, into, span, step);
            for (int32_t k = i; k < i + run; ++k, left.next(), right.next()) {
                if (stereo) {
                    scale(samples[2 * k], left.level());
                    scale(samples[2 * k + 1], right.level());
                } else {
                    scale(samples[k], (left.level() + right.level()) / 2);
                }
            }
        }
        i += run;
        // position moves in the 44.1 kHz base, so each run advances it by run × step.
        position += int64_t{run} * step;
    }
}

}  // namespace vexa
