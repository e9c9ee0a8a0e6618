// Writes 16-bit PCM to a WAV file as it comes; the sizes in the header are set when the
// file is finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vexa {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { finish(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False when the file cannot be made.
    bool open(const std::string& path, int32_t sampleRate, int32_t channels);
    // count samples per channel, interleaved.
    void write(const int16_t* samples, int64_t count);
    // Sets the sizes and closes the file; false when any write failed.
    bool finish();

private:
    std::FILE* file_ = nullptr;
    int32_t sampleRate_ = 0;
    int32_t channels_ = 0;
    int64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace vexa
