#include "sound/codec_decoders.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>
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

// The kit's functions. The kit and the hundred libraries it pulls in cost more to load
// than the rest of the player's start, and most runs decode no MP3 or Nellymoser sound:
// it is opened on the first decoder, not at start.
struct CodecKit {
    decltype(&av_log_set_level) logSetLevel = nullptr;
    decltype(&avcodec_find_decoder_by_name) findDecoderByName = nullptr;
    decltype(&avcodec_find_decoder) findDecoder = nullptr;
    decltype(&avcodec_alloc_context3) allocContext = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_channel_layout_default) channelLayoutDefault = nullptr;
    decltype(&avcodec_open2) open = nullptr;
    decltype(&avcodec_flush_buffers) flushBuffers = nullptr;
    decltype(&avcodec_send_packet) sendPacket = nullptr;
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&av_frame_unref) frameUnref = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&avcodec_free_context) freeContext = nullptr;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& out) {
    out = library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    return out != nullptr;
}

// Opens the kit of the major versions the player was built with; null when it is not
// there (sounds that need it then stay silent). The libraries stay open for the process.
const CodecKit* codecKit() {
    static const CodecKit* kit = [] () -> const CodecKit* {
        static CodecKit functions;
        const std::string utilName = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
        const std::string codecName = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
        void* util = dlopen(utilName.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* codec = util ? dlopen(codecName.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        const bool ok = resolve(util, "av_log_set_level", functions.logSetLevel) &&
                        resolve(codec, "avcodec_find_decoder_by_name", functions.findDecoderByName) &&
                        resolve(codec, "avcodec_find_decoder", functions.findDecoder) &&
                        resolve(codec, "avcodec_alloc_context3", functions.allocContext) &&
                        resolve(codec, "av_packet_alloc", functions.packetAlloc) &&
                        resolve(util, "av_frame_alloc", functions.frameAlloc) &&
                        resolve(util, "av_channel_layout_default", functions.channelLayoutDefault) &&
                        resolve(codec, "avcodec_open2", functions.open) &&
                        resolve(codec, "avcodec_flush_buffers", functions.flushBuffers) &&
                        resolve(codec, "avcodec_send_packet", functions.sendPacket) &&
                        resolve(codec, "avcodec_receive_frame", functions.receiveFrame) &&
                        resolve(util, "av_frame_unref", functions.frameUnref) &&
                        resolve(util, "av_frame_free", functions.frameFree) &&
                        resolve(codec, "av_packet_free", functions.packetFree) &&
                        resolve(codec, "avcodec_free_context", functions.freeContext);
        if (ok) functions.logSetLevel(AV_LOG_QUIET);
        return ok ? &functions : nullptr;
    }();
    return kit;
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
        kit_ = codecKit();
        if (!kit_) return false;
        const AVCodec* codec = kit_->findDecoderByName(name);
        if (!codec) codec = kit_->findDecoder(id);
        if (!codec) return false;
        context_ = kit_->allocContext(codec);
        packet_ = kit_->packetAlloc();
        frame_ = kit_->frameAlloc();
        if (!context_ || !packet_ || !frame_) return close();
        context_->sample_rate = rate;
        kit_->channelLayoutDefault(&context_->ch_layout, 1);
        if (kit_->open(context_, codec, nullptr) < 0) return close();
        return true;
    }
    bool isOpen() const { return context_ != nullptr; }
    void flush() {
        if (context_) kit_->flushBuffers(context_);
    }
    // Decodes one packet and appends its samples to out, interleaved, with `channels`
    // channels (mono output duplicated, stereo averaged as needed).
    void decode(const uint8_t* data, int32_t length, int32_t channels, std::vector<int16_t>& out) {
        if (!context_) return;
        packet_->data = const_cast<uint8_t*>(data);
        packet_->size = length;
        if (kit_->sendPacket(context_, packet_) < 0) return;
        while (kit_->receiveFrame(context_, frame_) == 0) {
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
            kit_->frameUnref(frame_);
        }
    }

private:
    bool close() {
        if (!kit_) return false;
        kit_->frameFree(&frame_);
        kit_->packetFree(&packet_);
        kit_->freeContext(&context_);
        return false;
    }

    const CodecKit* kit_ = nullptr;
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
