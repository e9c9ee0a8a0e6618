/*
 * Writes a 44-byte header with zero sizes on open, appends interleaved samples as little-endian
 * 16-bit values, then on finish seeks back and rewrites the header with the counted data size.
 * failed_ collects every write, seek and close failure until finish reports it. open finishes any
 * file already open first, and the destructor finishes too, so a file is never left without its
 * sizes written.
 */
#include "platform/wav_writer.h"

#include <vector>

namespace vexa {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The 44-byte header of a PCM file with dataBytes of samples.
std::vector<uint8_t> header(int32_t sampleRate, int32_t channels, uint32_t dataBytes) {
    std::vector<uint8_t> out;
    // Two bytes per sample; for stereo at 44100 Hz, blockAlign is 4 and the byte rate written
    // below is 176400.
    const uint32_t blockAlign = channels * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, sampleRate);
    put32(out, sampleRate * blockAlign);
    put16(out, blockAlign);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    return out;
}

}  // namespace

bool WavWriter::open(const std::string& path, int32_t sampleRate, int32_t channels) {
    finish();
    file_ = std::fopen(path.c_str(), "wbe");
    if (!file_) return false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    failed_ = false;
    std::vector<uint8_t> start = header(sampleRate, channels, 0);
    failed_ = std::fwrite(start.data(), 1, start.size(), file_) != start.size();
    return true;
}

void WavWriter::write(const int16_t* samples, int64_t count) {
    if (!file_ || count <= 0) return;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(count) * channels_ * 2);
    // count is per channel, so count * channels_ values are read from samples.
    for (int64_t i = 0; i < count * channels_; ++i) put16(bytes, static_cast<uint16_t>(samples[i]));
    failed_ |= std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
    dataBytes_ += int64_t(bytes.size());
}

bool WavWriter::finish() {
    if (!file_) return !failed_;
    // Sizes above the 32-bit fields are cut to what they can hold.
    const uint32_t dataBytes = dataBytes_ > 0xFFFFFFD0 ? 0xFFFFFFD0 : static_cast<uint32_t>(dataBytes_);
    std::vector<uint8_t> start = header(sampleRate_, channels_, dataBytes);
    failed_ |= std::fseek(file_, 0, SEEK_SET) != 0;
    failed_ |= std::fwrite(start.data(), 1, start.size(), file_) != start.size();
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}

}  // namespace vexa
