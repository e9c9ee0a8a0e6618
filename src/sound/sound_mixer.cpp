/*
 * Mixes the playing sound channels into output buffers. start and startStream create channels with
 * their own decoders. fillBuffer decodes each active channel: decodeInto handles whole sounds with
 * in and out points and loops, and decodeStream handles streams fetched block by block. It then
 * converts each buffer to the output format, applies the envelope, fade-in and transform, and sums
 * all buffers with clamping. Stop calls only mark channels done; sweepDone removes them on the
 * next start or after a fill. For streams, each buffer's sample contribution moves into played
 * once outputPlayed shows that buffer has been heard, and streamPosition turns played into a frame
 * number.
 */
#include "sound/sound_mixer.h"

#include <algorithm>

namespace vexa {

// Completions past this many are dropped until takeCompletions empties the list.
constexpr size_t kMaxCompletions = 16;

// A stream's first buffer rises from silence to full level over at most a quarter of a
// second.
Envelope SoundMixer::fadeIn() const {
    Envelope envelope;
    envelope.count = 2;
    envelope.points[0] = EnvelopePoint{0, 0, 0};
    // The fade runs over positions 0 to min(samplesPerBuffer, 11025) in the 44.1 kHz base, from
    // level 0 to full.
    envelope.points[1] = EnvelopePoint{uint32_t(std::min(samplesPerBuffer(), 11025)), 32768, 32768};
    return envelope;
}

// Only the low nibble (rate, size, channels) is kept. outputSamples_ is the number of
// multi-channel samples that fit in kOutputBufferBytes.
SoundMixer::SoundMixer(uint8_t outputFormat)
    : outputFormat_(outputFormat & 0x0F),
      outputSamples_(kOutputBufferBytes / ((soundIs16Bit(outputFormat) ? 2 : 1) * soundChannelCount(outputFormat))) {}

int32_t SoundMixer::activeChannels() const {
    // Done channels stay in the list until swept, so they are left out of the count here.
    return static_cast<int32_t>(std::count_if(channels_.begin(), channels_.end(), [](auto& c) { return !c->done; }));
}

bool SoundMixer::start(const SoundDef& sound, const SoundInfo& info, const void* owner, const void* source,
                       int32_t completion) {
    // Sweeping first removes done channels before the channel limit is checked.
    sweepDone();
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(sound.format));
    if (!decoder) return false;
    // A stop start stops every channel playing the same sound and starts nothing. It comes after
    // the decoder check, so an unsupported compression returns false without stopping anything.
    if (info.stop()) {
        stopSound(sound);
        return false;
    }
    if (activeChannels() >= kMaxSoundChannels) return false;
    // With no-multiple set, the start is refused while the same sound is already playing.
    if (info.noMultiple()) {
        for (auto& channel : channels_) {
            if (!channel->done && channel->sound.sameSound(sound)) return false;
        }
    }
    const int32_t shift = soundRateShift(sound.format);
    auto channel = std::make_unique<SoundChannel>();
    // In and out points go from the 44.1 kHz base to the sound's rate: at 22050 Hz (shift 1) an in
    // point of 44100 becomes 22050. The out point is capped at the sound's sample count, which
    // also covers kNoOutPoint.
    channel->startSample = info.inPoint >> shift;
    channel->endSample = std::min<int64_t>(info.outPoint >> shift, sound.sampleCount);
    if (channel->startSample >= channel->endSample) return false;
    channel->sound = sound;
    channel->owner = owner;
    channel->source = source;
    channel->completion = completion;
    channel->loopsLeft = info.loopCount;
    channel->envelope = envelopeOf(info);
    channel->decoder = std::move(decoder);
    channel->decoder->reset(sound, true);
    // Skips to the in point by reading into null; position records how many samples were actually
    // skipped.
    channel->position = channel->decoder->read(nullptr, static_cast<int32_t>(channel->startSample));
    // Data that ends before the in point leaves nothing to play.
    if (channel->position < channel->startSample) return false;
    channels_.push_back(std::move(channel));
    return true;
}

int32_t SoundMixer::startStream(const SoundDef& header, StreamSource& source, int32_t startFrame, const void* owner,
                                const void* movie, int32_t completion) {
    sweepDone();
    std::unique_ptr<SoundDecoder> decoder = makeSoundDecoder(soundCompression(header.format));
    // For a stream header, sampleCount is the samples per frame, so 0 is refused.
    if (!decoder || header.sampleCount == 0 || activeChannels() >= kMaxSoundChannels) return 0;
    auto channel = std::make_unique<SoundChannel>();
    channel->sound = header;
    channel->owner = owner;
    channel->source = movie;
    channel->completion = completion;
    channel->decoder = std::move(decoder);
    channel->stream = &source;
    channel->id = nextStreamId_++;
    channel->samplesPerFrame = static_cast<int32_t>(header.sampleCount);
    // Starting mid-stream counts the earlier frames as played in the 44.1 kHz base. Example: frame
    // 10 at 1470 samples per frame and 22050 Hz (shift 1) gives 10 × 2940 = 29400.
    channel->played = int64_t{std::max(startFrame, 0)} * (int64_t{channel->samplesPerFrame} << soundRateShift(header.format));
    const int32_t id = channel->id;
    channels_.push_back(std::move(channel));
    return id;
}

void SoundMixer::stopStream(int32_t id) {
    // Only stream channels carry ids, so sound channels never match.
    for (auto& channel : channels_) channel->done |= channel->stream && channel->id == id;
}

const SoundChannel* SoundMixer::findStream(int32_t id) const {
    for (auto& channel : channels_) {
        if (channel->stream && channel->id == id && !channel->done) return channel.get();
    }
    return nullptr;
}

int32_t SoundMixer::streamFrame(int32_t id) const {
    const SoundChannel* channel = findStream(id);
    // -1 also while the stream is waiting for data.
    return channel && !channel->starving ? streamPosition(id) : -1;
}

int64_t SoundMixer::streamPlayedSamples(int32_t id) const {
    const SoundChannel* channel = findStream(id);
    if (!channel) return -1;
    int64_t played = channel->played;
    // The front entry is the oldest buffer not yet fully played. The part of it the output has
    // passed counts too. Example: buffer 5, 2048 samples per buffer, output at 10500 adds 10500 -
    // 10240 = 260, capped at its samples.
    if (!channel->contributions.empty()) {
        const auto& current = channel->contributions.front();
        const int64_t into = outputPlayed_ - current.buffer * samplesPerBuffer();
        if (into > 0) played += std::min<int64_t>(into, current.samples);
    }
    return played;
}

int32_t SoundMixer::streamPosition(int32_t id) const {
    const SoundChannel* channel = findStream(id);
    if (!channel) return -1;
    const int64_t perFrame = int64_t{channel->samplesPerFrame} << soundRateShift(channel->sound.format);
    // Adding half a frame rounds to the nearest frame.
    return static_cast<int32_t>((streamPlayedSamples(id) + perFrame / 2) / perFrame);
}

void SoundMixer::outputPlayed(int64_t samples) {
    outputPlayed_ = samples;
    for (auto& channel : channels_) {
        auto& list = channel->contributions;
        // Buffer b is fully played once the output reaches (b + 1) × samplesPerBuffer; its samples
        // then move into played.
        while (!list.empty() && (list.front().buffer + 1) * samplesPerBuffer() <= samples) {
            channel->played += list.front().samples;
            list.pop_front();
        }
    }
}

void SoundMixer::forgetOwner(const void* owner) {
    for (auto& channel : channels_) {
        // The channel keeps playing; only owner-based lookups (transform, stopOwner) no longer
        // find it.
        if (channel->owner == owner) channel->owner = nullptr;
    }
}

void SoundMixer::stopOwnerSound(const void* owner, const SoundDef& sound) {
    for (auto& channel : channels_) channel->done |= channel->owner == owner && channel->sound.sameSound(sound);
}

int64_t SoundMixer::completionPosition(int32_t completion) const {
    for (auto it = channels_.rbegin(); it != channels_.rend(); ++it) {
        // Searching from the back finds the most recently started channel; completion 0 never
        // matches.
        if (!(*it)->done && (*it)->completion == completion && completion != 0) return (*it)->position;
    }
    return -1;
}

std::vector<int32_t> SoundMixer::takeCompletions() {
    std::vector<int32_t> taken;
    // The swap hands the list to the caller and leaves it empty for new completions.
    taken.swap(completions_);
    return taken;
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

void SoundMixer::queueCompletion(const SoundChannel& channel) {
    if (channel.completion != 0 && completions_.size() < kMaxCompletions) completions_.push_back(channel.completion);
}

void SoundMixer::sweepDone() {
    // Erasing a done channel destroys its decoder.
    std::erase_if(channels_, [](auto& channel) { return channel->done; });
}

int32_t SoundMixer::decodeInto(SoundChannel& channel, int16_t* scratch) {
    const int32_t channels = soundChannelCount(channel.sound.format);
    // Samples at the sound's rate per output buffer: with 2048 per buffer at 11025 Hz (shift 2),
    // that is 512.
    const int32_t count = samplesPerBuffer() >> soundRateShift(channel.sound.format);
    int32_t got = 0;
    while (got < count) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(count - got, channel.endSample - channel.position));
        const int32_t read = want > 0 ? channel.decoder->read(scratch + got * channels, want) : 0;
        got += read;
        channel.position += read;
        // Keeps going while the data gave all it was asked for and the out point is not yet
        // reached.
        if (read == want && channel.position < channel.endSample) continue;
        // The end: loop again while loops remain, unless the data itself ran out.
        if (read == want && channel.loopsLeft > 1) {
            channel.loopsLeft--;
            channel.decoder->reset(channel.sound, true);
            channel.position = channel.decoder->read(nullptr, static_cast<int32_t>(channel.startSample));
            if (channel.position == channel.startSample) continue;
        }
        // The end: the completion is queued, the rest is filled with the decoded format's silence,
        // and the full count is still returned so every buffer has the same length.
        queueCompletion(channel);
        std::fill(scratch + got * channels, scratch + count * channels, soundSilence(soundDecodedFormat(channel.sound.format)));
        channel.done = true;
        break;
    }
    return count;
}

int32_t SoundMixer::decodeStream(SoundChannel& channel, int16_t* scratch, int32_t& counted) {
    const uint8_t format = channel.sound.format;
    const int32_t channels = soundChannelCount(format);
    const int32_t count = samplesPerBuffer() >> soundRateShift(format);
    const int16_t silence = soundSilence(soundDecodedFormat(format));
    const bool mp3 = soundCompression(format) == kCompressionMp3;
    int32_t got = 0;
    counted = 0;
    while (got < count) {
        // blockLeft counts the samples of the current block still to play; with silence set they
        // are zeros and the decoder is not called.
        if (channel.blockLeft > 0) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - got, channel.blockLeft));
            const int32_t read = channel.silence ? 0 : channel.decoder->read(scratch + got * channels, n);
            // A block whose data ends early plays silence for the rest of its samples.
            std::fill(scratch + (got + read) * channels, scratch + (got + n) * channels, silence);
            got += n;
            counted += n;
            channel.blockLeft -= n;
            continue;
        }
        StreamBlock block;
        const StreamFetch fetched = channel.stream->fetchBlock(block);
        // starving holds only while the source is waiting; any other fetch result clears it.
        channel.starving = fetched == StreamFetch::Waiting;
        // Waiting and Finished both fill the rest of the buffer with silence, but only Finished
        // ends the channel.
        if (fetched == StreamFetch::Waiting || fetched == StreamFetch::Finished) {
            std::fill(scratch + got * channels, scratch + count * channels, silence);
            if (fetched == StreamFetch::Finished) {
                channel.done = true;
                queueCompletion(channel);
            }
            break;
        }
        // Silence stays on until a block with data resets the decoder; an Empty fetch plays one
        // frame of silence.
        channel.silence = true;
        if (fetched == StreamFetch::Empty) {
            channel.blockLeft = channel.samplesPerFrame;
            continue;
        }
        SoundDef sound = block.sound;
        sound.seekSamples = 0;
        int64_t samples = std::max(block.sampleCount, 0);
        if (mp3 && samples == 0) {
            // An empty MP3 block with a negative seek stands for that much silence.
            channel.blockLeft = block.seek < 0 ? -int64_t{block.seek} : 0;
            continue;
        }
        // Only the first MP3 block after a seek request that carries a non-negative seek is
        // applied: the decoder skips seekSamples, and the block's count shrinks by the same
        // amount. Example: 1152 samples with seek 576 leave 576.
        if (mp3 && channel.seekPending && block.seek >= 0) {
            sound.seekSamples = block.seek;
            samples = std::max<int64_t>(0, samples - block.seek);
            channel.seekPending = false;
        }
        // The decoder starts over only for the stream's first block; later blocks keep its state
        // across block boundaries.
        channel.decoder->reset(sound, channel.firstBlock);
        channel.firstBlock = false;
        channel.silence = false;
        channel.blockLeft = samples;
    }
    // A starving buffer credits no samples to played, so the stream position does not move on
    // silence.
    if (channel.starving) counted = 0;
    return count;
}

bool SoundMixer::fillBuffer(int16_t* out) {
    const int32_t outputChannels = soundChannelCount(outputFormat_);
    const int32_t values = outputSamples_ * outputChannels;
    int32_t used = 0;
    for (auto& channel : channels_) {
        // Past kMaxSoundChannels scratch buffers, further channels are neither decoded nor
        // advanced in this buffer.
        if (channel->done || used == kMaxSoundChannels) continue;
        std::vector<int16_t>& scratch = scratch_[used++];
        scratch.resize(size_t(samplesPerBuffer()) * 2);
        const uint8_t format = soundDecodedFormat(channel->sound.format);
        int32_t counted = 0;
        const int32_t count =
            channel->stream ? decodeStream(*channel, scratch.data(), counted) : decodeInto(*channel, scratch.data());
        // The last sample is taken before conversion, in the decoded format, for the next buffer's
        // rate doubling.
        PreviousSample last;
        last.valid = true;
        for (int32_t c = 0; c < soundChannelCount(format); ++c) {
            last.value[c] = scratch[(count - 1) * soundChannelCount(format) + c];
        }
        convertSamples(scratch.data(), count, format, outputFormat_, channel->previous);
        channel->previous = last;
        // Each channel's envelope position advances by samplesPerBuffer every buffer. Stream
        // channels have an empty envelope, so this returns at once for them.
        applyEnvelope(scratch.data(), outputSamples_, outputFormat_, channel->envelope, channel->mixedSamples);
        channel->mixedSamples += samplesPerBuffer();
        if (channel->stream) {
            if (channel->firstBuffer) applyEnvelope(scratch.data(), outputSamples_, outputFormat_, fadeIn(), 0);
            channel->firstBuffer = false;
            // Played samples are counted in the 44.1 kHz base, so the count at the sound's rate is
            // shifted up.
            const int32_t samples = counted << soundRateShift(format);
            // Tags the samples with this buffer's number so outputPlayed can credit them once the
            // buffer is heard.
            if (samples > 0) channel->contributions.push_back({buffersFilled_, samples});
        }
        // Transforms are applied only with 16-bit output and to channels that still have an owner.
        if (channel->owner && transforms && soundIs16Bit(outputFormat_)) {
            applyTransform(scratch.data(), outputSamples_, soundIsStereo(outputFormat_), transforms->transformFor(channel->owner));
        }
    }
    const int32_t silence = soundSilence(outputFormat_);
    const int32_t low = soundIs16Bit(outputFormat_) ? -32768 : 0;
    const int32_t high = soundIs16Bit(outputFormat_) ? 32767 : 255;
    for (int32_t i = 0; i < values; ++i) {
        // Each channel adds its offset from silence and the sum is clamped. Example 16-bit: 30000
        // + 10000 gives 32767. Example 8-bit: 200 + 200 gives 128 + 72 + 72 = 272, clamped to 255.
        int32_t sum = silence;
        for (int32_t s = 0; s < used; ++s) sum += scratch_[s][i] - silence;
        out[i] = static_cast<int16_t>(std::clamp(sum, low, high));
    }
    // Counts buffers in a row that had no channel to mix; any used channel resets it.
    emptyFills = used == 0 ? emptyFills + 1 : 0;
    ++buffersFilled_;
    // Removes the channels that ended during this fill.
    sweepDone();
    return used > 0;
}

}  // namespace vexa
