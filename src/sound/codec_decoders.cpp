#include "sound/codec_decoders.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "sound/mp3_frame.h"

namespace vexa {

namespace {

constexpr int32_t kNellymoserBlockBytes = 64;
constexpr int32_t kNellymoserBlockSamples = 256;
constexpr int32_t kRates[4] = {5512, 11025, 22050, 44100};

int16_t sampleFromFloat(float value) {
    return static_cast<int16_t>(std::lrintf(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

// One sample of channel c of frame at index i, as a signed 16-bit value.
int16_t frameSample(const AVFrame& frame, int32_t channels, int32_t c, int32_t i) {
    switch (frame.format) {
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(frame.data[0])[i * channels + c];
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t*>(frame.extended_data[c])[i];
    case AV_SAMPLE_FMT_FLT:
        return sampleFromFloat(reinterpret_cast<const float*>(frame.data[0])[i * channels + c]);
    case AV_SAMPLE_FMT_FLTP:
        return sampleFromFloat(reinterpret_cast<const float*>(frame.extended_data[c])[i]);
    default:
        return 0;
    }
}

// The kit's decoder for one codec, with its packet and frame; empty when the kit has
// no such decoder or it does not open.
class CodecSession {
public:
    CodecSession() = default;
    CodecSession(const CodecSession&) = delete;
    CodecSession& operator=(const CodecSession&) = delete;
    ~CodecSession() { close(); }

    // name: the kit's decoder preferred for the codec (the fixed-point MP3 decoder gives
    // the same samples on every machine).
    bool open(const char* name, AVCodecID id, int32_t rate) {
        close();
        av_log_set_level(AV_LOG_QUIET);
        const AVCodec* codec = avcodec_find_decoder_by_name(name);
        if (!codec) codec = avcodec_find_decoder(id);
        if (!codec) return false;
        context_ = avcodec_alloc_context3(codec);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!context_ || !packet_ || !frame_) return close();
        context_->sample_rate = rate;
        av_channel_layout_default(&context_->ch_layout, 1);
        if (avcodec_open2(context_, codec, nullptr) < 0) return close();
        return true;
    }
    bool isOpen() const { return context_ != nullptr; }
    void flush() {
        if (context_) avcodec_flush_buffers(context_);
    }
    // Decodes one packet and appends its samples to out, interleaved, with `channels`
    // channels (mono output duplicated, stereo averaged as needed).
    void decode(const uint8_t* data, int32_t length, int32_t channels, std::vector<int16_t>& out) {
        if (!context_) return;
        packet_->data = const_cast<uint8_t*>(data);
        packet_->size = length;
        if (avcodec_send_packet(context_, packet_) < 0) return;
        while (avcodec_receive_frame(context_, frame_) == 0) {
            const int32_t have = frame_->ch_layout.nb_channels;
            const int32_t count = have > 0 ? frame_->nb_samples : 0;
            const size_t at = out.size();
            out.resize(at + size_t(count) * channels);
            int16_t* to = out.data() + at;
            if (frame_->format == AV_SAMPLE_FMT_S16P && channels == 2 && have >= 2) {
                // The fixed-point MP3 decoder's usual output, copied without conversion.
                const auto* left = reinterpret_cast<const int16_t*>(frame_->extended_data[0]);
                const auto* right = reinterpret_cast<const int16_t*>(frame_->extended_data[1]);
                for (int32_t i = 0; i < count; ++i) to[2 * i] = left[i], to[2 * i + 1] = right[i];
            } else {
                for (int32_t i = 0; i < count; ++i) {
                    const int16_t left = frameSample(*frame_, have, 0, i);
                    const int16_t right = have > 1 ? frameSample(*frame_, have, 1, i) : left;
                    if (channels == 2) {
                        to[2 * i] = left;
                        to[2 * i + 1] = right;
                    } else {
                        to[i] = static_cast<int16_t>((left + right) >> 1);
                    }
                }
            }
            av_frame_unref(frame_);
        }
    }

private:
    bool close() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
        return false;
    }

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
};

// The part both decoders share: decoded samples waiting to be read, refilled a packet
// at a time by decodeMore.
class BufferedDecoder : public SoundDecoder {
public:
    int32_t read(int16_t* destination, int32_t count) override {
        int32_t produced = 0;
        while (produced < count) {
            const int32_t waiting = static_cast<int32_t>((decoded_.size() - used_) / channels_);
            if (waiting == 0) {
                decoded_.clear();
                used_ = 0;
                if (!destination) {
                    const int32_t skipped = skipWhole(count - produced);
                    produced += skipped;
                    if (skipped > 0) continue;
                }
                if (!decodeMore()) break;
                continue;
            }
            const int32_t n = std::min(waiting, count - produced);
            if (destination) {
                std::copy_n(decoded_.begin() + used_, size_t(n) * channels_, destination + size_t(produced) * channels_);
            }
            used_ += size_t(n) * channels_;
            produced += n;
        }
        return produced;
    }

protected:
    // Decodes the next packet into decoded_; false at the end of the data.
    virtual bool decodeMore() = 0;
    // Steps over up to count samples without decoding them; returns how many.
    virtual int32_t skipWhole(int32_t count) { return 0; }
    void clearDecoded() {
        decoded_.clear();
        used_ = 0;
    }

    int32_t channels_ = 1;
    std::vector<int16_t> decoded_;  // interleaved
    size_t used_ = 0;               // values of decoded_ already read
};

class Mp3Decoder : public BufferedDecoder {
public:
    void reset(const SoundDef& sound, bool fromStart) override {
        sound_ = sound;
        channels_ = soundChannelCount(sound.format);
        position_ = 0;
        if (fromStart || !session_.isOpen()) {
            clearDecoded();
            if (!session_.isOpen()) session_.open("mp3", AV_CODEC_ID_MP3, 44100);
            session_.flush();
        }
        // Samples the encoder put before the sound's first sample.
        discard_ += std::max(0, sound.seekSamples);
    }

private:
    // Whole frames are stepped over by their headers while more than three frames are
    // left to skip; the last ones are decoded so that the bit reservoir is full again.
    int32_t skipWhole(int32_t count) override {
        if (discard_ > 0 || !session_.isOpen()) return 0;
        int32_t skipped = 0;
        Mp3FrameHeader header;
        for (int32_t at = findMp3Frame(sound_.data, sound_.length, position_, header);
             at >= 0 && count - skipped > header.samples * 3;
             at = findMp3Frame(sound_.data, sound_.length, position_, header)) {
            skipped += header.samples;
            position_ = at + header.length;
        }
        if (skipped > 0) session_.flush();
        return skipped;
    }

    bool decodeMore() override {
        Mp3FrameHeader header;
        const int32_t at = findMp3Frame(sound_.data, sound_.length, position_, header);
        if (at < 0 || !session_.isOpen()) return false;
        position_ = at + header.length;
        const size_t before = decoded_.size();
        session_.decode(sound_.data + at, header.length, channels_, decoded_);
        // A frame the kit could not decode still lasts its samples.
        const size_t expected = before + size_t(header.samples) * channels_;
        if (decoded_.size() < expected && session_.isOpen()) decoded_.resize(expected, 0);
        const size_t drop = std::min(decoded_.size(), size_t(discard_) * channels_);
        decoded_.erase(decoded_.begin(), decoded_.begin() + drop);
        discard_ -= static_cast<int32_t>(drop / channels_);
        return true;
    }

    SoundDef sound_;
    CodecSession session_;
    int32_t position_ = 0;  // byte position in the data
    int32_t discard_ = 0;   // decoded samples still to throw away
};

class NellymoserDecoder : public BufferedDecoder {
public:
    explicit NellymoserDecoder(bool sixteenKilohertz) : sixteenKilohertz_(sixteenKilohertz) {}

    void reset(const SoundDef& sound, bool fromStart) override {
        sound_ = sound;
        channels_ = soundChannelCount(sound.format);
        position_ = 0;
        outputRate_ = kRates[soundRateIndex(sound.format)];
        if (fromStart || !session_.isOpen()) {
            clearDecoded();
            session_.open("nellymoser", AV_CODEC_ID_NELLYMOSER, sixteenKilohertz_ ? 16000 : outputRate_);
            phase_ = 0;
            block_.clear();
        }
    }

private:
    bool decodeMore() override {
        if (!session_.isOpen() || sound_.length - position_ < kNellymoserBlockBytes) return false;
        std::vector<int16_t>& target = sixteenKilohertz_ ? block_ : decoded_;
        const size_t before = target.size();
        session_.decode(sound_.data + position_, kNellymoserBlockBytes, channels_, target);
        target.resize(before + size_t(kNellymoserBlockSamples) * channels_, 0);
        position_ += kNellymoserBlockBytes;
        if (sixteenKilohertz_) resample();
        return true;
    }

    // Brings the 16 kHz samples in block_ to the output rate by linear interpolation,
    // keeping the last input sample for the next block.
    void resample() {
        const int64_t inputs = static_cast<int64_t>(block_.size() / channels_);
        // phase_ is the position of the next output sample in 16 kHz samples, 16.16.
        const int64_t step = (int64_t{16000} << 16) / outputRate_;
        while ((phase_ >> 16) + 1 < inputs) {
            const int64_t index = phase_ >> 16;
            const int64_t fraction = phase_ & 0xFFFF;
            for (int32_t c = 0; c < channels_; ++c) {
                const int64_t a = block_[size_t(index) * channels_ + c];
                const int64_t b = block_[size_t(index + 1) * channels_ + c];
                decoded_.push_back(static_cast<int16_t>(a + (((b - a) * fraction) >> 16)));
            }
            phase_ += step;
        }
        const int64_t keep = std::min(phase_ >> 16, inputs);
        block_.erase(block_.begin(), block_.begin() + size_t(keep) * channels_);
        phase_ -= keep << 16;
    }

    bool sixteenKilohertz_;
    SoundDef sound_;
    CodecSession session_;
    int32_t position_ = 0;
    int32_t outputRate_ = 44100;
    std::vector<int16_t> block_;  // 16 kHz samples not yet resampled
    int64_t phase_ = 0;
};

}  // namespace

std::unique_ptr<SoundDecoder> makeMp3Decoder() { return std::make_unique<Mp3Decoder>(); }

std::unique_ptr<SoundDecoder> makeNellymoserDecoder(bool sixteenKilohertz) {
    return std::make_unique<NellymoserDecoder>(sixteenKilohertz);
}

}  // namespace vexa
