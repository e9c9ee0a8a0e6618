// The only place libjpeg's long jump lands: every call into the library is made from a
// function that sets the jump point first and holds no object with a destructor.
#include "render/bitmaps/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "base/memory_pools.h"

namespace vexa {

namespace {

constexpr int32_t kSourceChunk = 512;
// The two bytes fed to libjpeg once the input is used up.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The manager must be the first member, because fillInput and skipInput cast info->src back to
// Source.
struct Source {
    jpeg_source_mgr manager;
    const uint8_t* data;
    int32_t remaining;
    JOCTET buffer[kSourceChunk];
};

// The manager is the first member, so errorExit can cast info->err back to ErrorExit.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

}  // namespace

// started records whether jpeg_start_decompress finished for the current image; jpegReadRow
// refuses rows without it.
struct JpegDecoder {
    jpeg_decompress_struct info;
    ErrorExit error;
    Source source;
    bool started;
};

namespace {

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// The next piece of the input, or an end-of-image marker once it is used up.
boolean fillInput(j_decompress_ptr info) {
    Source& s = *reinterpret_cast<Source*>(info->src);
    if (s.remaining <= 0) {
        // Never suspends: an empty input feeds the end-of-image marker on every call, so libjpeg
        // always gets bytes.
        std::memcpy(s.buffer, kEndOfImage, sizeof(kEndOfImage));
        s.manager.next_input_byte = s.buffer;
        s.manager.bytes_in_buffer = sizeof(kEndOfImage);
        return TRUE;
    }
    int32_t n = s.remaining < kSourceChunk ? s.remaining : kSourceChunk;
    std::memcpy(s.buffer, s.data, static_cast<size_t>(n));
    s.data += n;
    s.remaining -= n;
    s.manager.next_input_byte = s.buffer;
    s.manager.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

// Skipping moves through the buffer, then through the data; skipping past the end
// leaves the end-of-image marker to be read.
void skipInput(j_decompress_ptr info, long count) {
    Source& s = *reinterpret_cast<Source*>(info->src);
    if (count <= 0) return;
    if (static_cast<size_t>(count) <= s.manager.bytes_in_buffer) {
        s.manager.next_input_byte += count;
        s.manager.bytes_in_buffer -= static_cast<size_t>(count);
        return;
    }
    // For example, with 100 bytes buffered, a skip of 300 and 150 bytes of data left: rest is 200
    // and n is 150, the data is used up, and fillInput supplies the end marker.
    long rest = count - static_cast<long>(s.manager.bytes_in_buffer);
    s.manager.bytes_in_buffer = 0;
    long n = rest < s.remaining ? rest : s.remaining;
    s.data += n;
    s.remaining -= static_cast<int32_t>(n);
    if (rest > n) fillInput(info);
}

[[noreturn]] void errorExit(j_common_ptr info) {
    ErrorExit* e = reinterpret_cast<ErrorExit*>(info->err);
    // Jumps to the point set by whichever wrapper is calling libjpeg at the time.
    std::longjmp(e->jump, 1);
}

// libjpeg's warnings and messages are discarded.
void outputMessage(j_common_ptr) {}

}  // namespace

JpegDecoder* createJpegDecoder(int64_t memoryLimit) {
    auto* d = static_cast<JpegDecoder*>(engineAlloc(sizeof(JpegDecoder)));
    if (!d) return nullptr;
    // The memory is zeroed raw memory. The error manager is installed before
    // jpeg_create_decompress, so a failure there jumps back into this function.
    std::memset(d, 0, sizeof(JpegDecoder));
    d->info.err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = errorExit;
    d->error.manager.output_message = outputMessage;
    if (setjmp(d->error.jump)) {
        jpeg_destroy_decompress(&d->info);
        engineFree(d);
        return nullptr;
    }
    jpeg_create_decompress(&d->info);
    // Caps the memory libjpeg's memory manager may use.
    d->info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
    Source& s = d->source;
    s.manager.init_source = initSource;
    s.manager.fill_input_buffer = fillInput;
    s.manager.skip_input_data = skipInput;
    s.manager.resync_to_restart = jpeg_resync_to_restart;
    s.manager.term_source = termSource;
    d->info.src = &s.manager;
    return d;
}

void destroyJpegDecoder(JpegDecoder* d) {
    if (!d) return;
    jpeg_destroy_decompress(&d->info);
    engineFree(d);
}

void jpegSetInput(JpegDecoder* d, const uint8_t* data, int32_t length) {
    d->source.data = data;
    // Null or non-positive input counts as empty. An empty buffer makes the first read call
    // fillInput.
    d->source.remaining = data && length > 0 ? length : 0;
    d->source.manager.next_input_byte = d->source.buffer;
    d->source.manager.bytes_in_buffer = 0;
}

bool jpegReadTables(JpegDecoder* d) {
    // Each entry point sets its own jump point, because a longjmp target must still be live when
    // libjpeg fails.
    if (setjmp(d->error.jump)) {
        jpeg_abort_decompress(&d->info);
        return false;
    }
    // Passing FALSE accepts a tables-only stream. Aborting afterwards resets the decoder's state
    // while keeping the tables it read.
    int result = jpeg_read_header(&d->info, FALSE);
    jpeg_abort_decompress(&d->info);
    return result == JPEG_HEADER_TABLES_ONLY || result == JPEG_HEADER_OK;
}

bool jpegReadHeader(JpegDecoder* d, JpegImageInfo& info) {
    // started is cleared before reading so a row read after a failed header is refused.
    d->started = false;
    if (setjmp(d->error.jump)) {
        jpeg_abort_decompress(&d->info);
        return false;
    }
    // TRUE requires an image; a tables-only stream counts as failure.
    if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&d->info);
        return false;
    }
    info.width = static_cast<int32_t>(d->info.image_width);
    info.height = static_cast<int32_t>(d->info.image_height);
    info.components = d->info.num_components;
    return true;
}

bool jpegStartImage(JpegDecoder* d, JpegImageInfo& info) {
    if (setjmp(d->error.jump)) {
        jpeg_abort_decompress(&d->info);
        return false;
    }
    jpeg_start_decompress(&d->info);
    // started is set only after jpeg_start_decompress has returned.
    d->started = true;
    info.width = static_cast<int32_t>(d->info.output_width);
    info.height = static_cast<int32_t>(d->info.output_height);
    info.components = d->info.output_components;
    return true;
}

bool jpegReadRow(JpegDecoder* d, uint8_t* row) {
    if (setjmp(d->error.jump)) {
        jpeg_abort_decompress(&d->info);
        d->started = false;
        return false;
    }
    // Returns false before the image is started and once every output row has been read.
    if (!d->started || d->info.output_scanline >= d->info.output_height) return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&d->info, rows, 1) == 1;
}

void jpegEndImage(JpegDecoder* d) {
    // Abort is used for finished and unfinished images alike; the decoder keeps its tables.
    jpeg_abort_decompress(&d->info);
    d->started = false;
}

}  // namespace vexa
