/*
 * Encodes 16-bit PCM with libavcodec to make compressed test sound, and provides helpers to make
 * and compare signals. encode opens the codec with its first offered sample format. It then feeds
 * the samples in frames of the encoder's frame size, padding the last frame with silence, and
 * collects each packet along with its start offset. A null frame at the end flushes the packets
 * the encoder still holds. When no encoder is found or it fails to open, an empty EncodedSound
 * comes back.
 */
#include "support/codec_encoders.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace vexa::test {

namespace {

EncodedSound encode(const AVCodec* codec, const std::vector<int16_t>& samples, int32_t rate, int32_t channels,
                    int32_t bitRate) {
    EncodedSound out;
    if (!codec) return out;
    // Quiets libavcodec's logging for the whole process, not just this call.
    av_log_set_level(AV_LOG_QUIET);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->bit_rate = bitRate;
    // Take the first format the encoder offers; samples are written to suit it.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return out;
    }
    // initial_padding is the encoder's priming delay, which tests can use to line decoded output
    // up with the input.
    out.delay = context->initial_padding;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // When the context reports no frame size, 1152 samples per frame are used.
    const int32_t frameSize = context->frame_size > 0 ? context->frame_size : 1152;
    // Samples are interleaved, so the per-channel count is the sample count divided by channels.
    const int32_t total = static_cast<int32_t>(samples.size()) / channels;
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            // Each packet's start in data is recorded before its bytes are appended.
            out.frameOffsets.push_back(static_cast<int32_t>(out.data.size()));
            out.data.insert(out.data.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (int32_t start = 0; start < total; start += frameSize) {
        frame->nb_samples = frameSize;
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        frame->sample_rate = rate;
        av_frame_get_buffer(frame, 0);
        for (int32_t i = 0; i < frameSize; ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t at = start + i;
                // Positions past the input are zero, so the last frame is padded with silence.
                const int16_t s = at < total ? samples[size_t(at) * channels + c] : 0;
                switch (context->sample_fmt) {
                case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*>(frame->data[0])[i * channels + c] = s; break;
                case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(frame->data[c])[i] = s; break;
                // 32-bit planar samples keep the 16-bit value in the high half.
                case AV_SAMPLE_FMT_S32P: reinterpret_cast<int32_t*>(frame->data[c])[i] = s << 16; break;
                // Float formats divide by 32768 to land in about -1 to 1; any other format leaves
                // the frame buffer unwritten.
                case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->data[0])[i * channels + c] = s / 32768.0f; break;
                case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(frame->data[c])[i] = s / 32768.0f; break;
                default: break;
                }
            }
        }
        avcodec_send_frame(context, frame);
        av_frame_unref(frame);
        // Packets are taken after every frame so they do not pile up inside the encoder.
        drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

}  // namespace

EncodedSound encodeMp3(const std::vector<int16_t>& samples, int32_t rate, int32_t channels, int32_t bitRate) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    // LAME is looked up by name first; otherwise any registered MP3 encoder is used.
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    return encode(codec, samples, rate, channels, bitRate);
}

EncodedSound encodeNellymoser(const std::vector<int16_t>& samples, int32_t rate) {
    return encode(avcodec_find_encoder(AV_CODEC_ID_NELLYMOSER), samples, rate, 1, 0);
}

std::vector<int16_t> twoTones(int32_t count, int32_t rate, int32_t channels) {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        for (int32_t c = 0; c < channels; ++c) {
            // Every channel carries 440 Hz at amplitude 7000; the second tone, at amplitude 5000,
            // is 660 Hz on channel 0 and 880 Hz on channel 1, so stereo channels differ.
            const double v = 7000 * std::sin(2 * M_PI * 440 * t) + 5000 * std::sin(2 * M_PI * (660 + 220 * c) * t);
            out.push_back(static_cast<int16_t>(std::lround(v)));
        }
    }
    return out;
}

double relativeError(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    double error = 0;
    double signal = 0;
    for (size_t i = 0; i < n; ++i) {
        error += double(a[i] - b[i]) * (a[i] - b[i]);
        signal += double(b[i]) * b[i];
    }
    // A silent reference gives 1 for any error and 0 for none, which avoids dividing by zero; for
    // b = {100} and a = {90} the result is 0.1.
    return signal > 0 ? std::sqrt(error / signal) : (error > 0 ? 1.0 : 0.0);
}

}  // namespace vexa::test
