#include "sound/sound_mixer.h"

#include <algorithm>

namespace vexa {

SoundMixer::SoundMixer(uint8_t outputFormat)
    : outputFormat_(outputFormat & 0x0F),
      outputSamples_(kOutputBufferBytes / ((soundIs16Bit(outputFormat) ? 2 : 1) * soundChannelCount(outputFormat))) {}

int32_t SoundMixer::activeChannels() const {
    return static_cast<int32_t>(std::count_if(channels_.begin(), channels_.end(), [](auto& c) { return !c->done; }));
}

bool SoundMixer::start(const SoundDef& sound, const SoundInfo& info, const void* owner, const void* source) {
    sweepDone();
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(sound.format));
    if (!decoder) return false;
    if (info.stop()) {
        stopSound(sound);
        return false;
    }
    if (activeChannels() >= kMaxSoundChannels) return false;
    if (info.noMultiple()) {
        for (auto& channel : channels_) {
            if (!channel->done && channel->sound.sameSound(sound)) return false;
        }
    }
    const int32_t shift = soundRateShift(sound.format);
    auto channel = std::make_unique<SoundChannel>();
    channel->startSample = info.inPoint >> shift;
    channel->endSample = std::min<int64_t>(info.outPoint >> shift, sound.sampleCount);
    if (channel->startSample >= channel->endSample) return false;
    channel->sound = sound;
    channel->owner = owner;
    channel->source = source;
    channel->loopsLeft = info.loopCount;
    channel->envelope = envelopeOf(info);
    channel->decoder = std::move(decoder);
    channel->decoder->reset(sound, true);
    channel->position = channel->decoder->read(nullptr, static_cast<int32_t>(channel->startSample));
    // Data that ends before the in point leaves nothing to play.
    if (channel->position < channel->startSample) return false;
    channels_.push_back(std::move(channel));
    // Later: open the audio device here when it is closed.
    return true;
}

void SoundMixer::stopAll() {
    for (auto& channel : channels_) channel->done = true;
}

void SoundMixer::stopOwner(const void* owner) {
    for (auto& channel : channels_) channel->done |= channel->owner == owner;
}

void SoundMixer::stopSource(const void* source) {
    for (auto& channel : channels_) channel->done |= channel->source == source;
}

void SoundMixer::stopSound(const SoundDef& sound) {
    for (auto& channel : channels_) channel->done |= channel->sound.sameSound(sound);
}

void SoundMixer::sweepDone() {
    std::erase_if(channels_, [](auto& channel) { return channel->done; });
}

int32_t SoundMixer::decodeInto(SoundChannel& channel, int16_t* scratch) {
    const int32_t channels = soundChannelCount(channel.sound.format);
    const int32_t count = samplesPerBuffer() >> soundRateShift(channel.sound.format);
    int32_t got = 0;
    while (got < count) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(count - got, channel.endSample - channel.position));
        const int32_t read = want > 0 ? channel.decoder->read(scratch + got * channels, want) : 0;
        got += read;
        channel.position += read;
        if (read == want && channel.position < channel.endSample) continue;
        // The end: loop again while loops remain, unless the data itself ran out.
        if (read == want && channel.loopsLeft > 1) {
            channel.loopsLeft--;
            channel.decoder->reset(channel.sound, true);
            channel.position = channel.decoder->read(nullptr, static_cast<int32_t>(channel.startSample));
            if (channel.position == channel.startSample) continue;
        }
        // Later: queue the completion for the Sound object that started the channel.
        std::fill(scratch + got * channels, scratch + count * channels, soundSilence(soundDecodedFormat(channel.sound.format)));
        channel.done = true;
        break;
    }
    return count;
}

bool SoundMixer::fillBuffer(int16_t* out) {
    const int32_t outputChannels = soundChannelCount(outputFormat_);
    const int32_t values = outputSamples_ * outputChannels;
    int32_t used = 0;
    for (auto& channel : channels_) {
        if (channel->done || used == kMaxSoundChannels) continue;
        std::vector<int16_t>& scratch = scratch_[used++];
        scratch.resize(size_t(samplesPerBuffer()) * 2);
        const uint8_t format = soundDecodedFormat(channel->sound.format);
        const int32_t count = decodeInto(*channel, scratch.data());
        PreviousSample last;
        last.valid = true;
        for (int32_t c = 0; c < soundChannelCount(format); ++c) {
            last.value[c] = scratch[(count - 1) * soundChannelCount(format) + c];
        }
        convertSamples(scratch.data(), count, format, outputFormat_, channel->previous);
        channel->previous = last;
        applyEnvelope(scratch.data(), outputSamples_, outputFormat_, channel->envelope, channel->mixedSamples);
        channel->mixedSamples += samplesPerBuffer();
        // Later: the sound transforms of the owner's clips and of the movie.
    }
    const int32_t silence = soundSilence(outputFormat_);
    const int32_t low = soundIs16Bit(outputFormat_) ? -32768 : 0;
    const int32_t high = soundIs16Bit(outputFormat_) ? 32767 : 255;
    for (int32_t i = 0; i < values; ++i) {
        int32_t sum = silence;
        for (int32_t s = 0; s < used; ++s) sum += scratch_[s][i] - silence;
        out[i] = static_cast<int16_t>(std::clamp(sum, low, high));
    }
    emptyFills = used == 0 ? emptyFills + 1 : 0;
    sweepDone();
    return used > 0;
}

}  // namespace vexa
