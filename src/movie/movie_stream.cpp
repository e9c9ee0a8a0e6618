#include "movie/movie_stream.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/memory_pools.h"
#include "base/pool_objects.h"
#include "movie/levels.h"
#include "movie/tag_codes.h"
#include "movie/tag_dispatch.h"
#include "movie/movie_bitmaps.h"

namespace vexa {

namespace {

// The header is parsed once more than this many bytes are present (enough for frame
// RECT fields of up to 16 bits) or the whole movie is there.
constexpr int32_t kHeaderParseThreshold = 20;
// Room a data buffer gets beyond what it needs when it grows.
constexpr int64_t kDataGrowthSlack = 2049;
// Largest piece handed to zlib in one call (its counters are 32-bit).
constexpr size_t kInflatePiece = size_t{1} << 30;

voidpf zlibAlloc(voidpf, uInt items, uInt size) {
    if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
    return engineAlloc(static_cast<size_t>(items) * size);
}

void zlibFree(voidpf, voidpf address) { engineFree(address); }

uint32_t littleU32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

}  // namespace

// zlib state of a compressed movie. Once finished, all later input is ignored.
struct Inflater {
    z_stream stream{};
    bool active = false;    // inflateInit succeeded and inflateEnd has not run
    bool finished = false;
};

// ---- shared buffers --------------------------------------------------------------
// The bytes come zero-filled straight from the system (calloc): a large declared
// length costs nothing until its bytes arrive.

SharedMovieBuffer* sharedBufferCreate(int64_t capacity) {
    if (capacity <= 0 || capacity > INT32_MAX) return nullptr;
    auto* buffer = engineNew<SharedMovieBuffer>();
    if (!buffer) return nullptr;
    buffer->bytes = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity), 1));
    if (!buffer->bytes) {
        engineDelete(buffer);
        return nullptr;
    }
    buffer->capacity = static_cast<int32_t>(capacity);
    buffer->holders = 1;
    return buffer;
}

void sharedBufferRetain(SharedMovieBuffer* buffer) {
    if (buffer) buffer->holders++;
}

void sharedBufferRelease(SharedMovieBuffer* buffer) {
    if (!buffer || --buffer->holders > 0) return;
    std::free(buffer->bytes);
    engineDelete(buffer);
}

bool sharedBufferGrow(SharedMovieBuffer* buffer, int64_t capacity) {
    if (!buffer || capacity > INT32_MAX) return false;
    if (capacity <= buffer->capacity) return true;
    auto* grown = static_cast<uint8_t*>(std::realloc(buffer->bytes, static_cast<size_t>(capacity)));
    if (!grown) return false;
    std::memset(grown + buffer->capacity, 0, static_cast<size_t>(capacity - buffer->capacity));
    buffer->bytes = grown;
    buffer->capacity = static_cast<int32_t>(capacity);
    return true;
}

// ---- the stream ------------------------------------------------------------------

MovieStream::MovieStream(Levels* owner) : levels(owner) {
    stream = this;
    playing = true;
    if (levels) displayList = &levels->displayList;
}

MovieStream::~MovieStream() {
    if (levels) levels->forgetMovie(*this);
    dictionary.clear();
    fontNames.clear();
    destroyMovieBitmaps(bitmaps);
    releaseInflater();
    releaseBuffer();
}

void MovieStream::releaseBuffer() {
    // Code of this movie may be running: the model frees the bytes once no script runs.
    if (levels) levels->releaseMovieBuffer(sharedBuffer.detach());
    else sharedBuffer = SharedBufferRef();
}

uint32_t MovieStream::declaredLength() const {
    return headerCount < kMovieHeaderSize ? 0 : littleU32(headerBytes + 4);
}

bool MovieStream::isRoot() const { return levels && levels->isRootMovie(*this); }

TagReader MovieStream::readerAt(int32_t position) const { return TagReader(buffer(), capacity(), version, position); }

int32_t MovieStream::widthPixels() const {
    if (!frameSizeKnown()) return 0;
    return static_cast<int32_t>((int64_t{frameRect.xmax} - frameRect.xmin) / 20);
}

int32_t MovieStream::heightPixels() const {
    if (!frameSizeKnown()) return 0;
    return static_cast<int32_t>((int64_t{frameRect.ymax} - frameRect.ymin) / 20);
}

void MovieStream::releaseInflater() {
    if (!inflater) return;
    if (inflater->active) inflateEnd(&inflater->stream);
    engineDelete(inflater);
    inflater = nullptr;
}

void MovieStream::resetTimeline() {
    reader = TagReader();
    firstTagPos = 0;
    length = 0;
    frameCount = 0;
    currentFrame = -1;
    atEnd = false;
    playing = true;
    loop = true;
    seeking = false;
    skipNextAdvance = false;
    unloaded = false;
    label = std::string_view();
    labelFrame = -1;
    clip = nullptr;
    streamSound.reset();
}

void MovieStream::reset() {
    // Instances of this movie's characters, aliases naming them and queued actions go
    // first: they point into the dictionary and the buffer.
    if (levels) levels->forgetMovie(*this);
    dictionary.clear();
    fontNames.clear();
    importWait = ImportWait();
    jpegTables = MovieBytes();
    destroyMovieBitmaps(bitmaps);
    domain = nullptr;
    loadEventFired = false;
    resetTimeline();
    releaseInflater();
    releaseBuffer();
    received = 0;
    totalLength = -1;
    headerCount = 0;
    status = kMovieOk;
    version = 0;
    caseSensitive = false;
    compressed = false;
    headerParsed = false;
    frameRect = Rect{};
    frameRate = 0;
    frameInterval = 0;
    scanPos = 0;
    lastLoadedFrame = -1;
    dataMode = false;
    dataIsMovie = false;
    expectedLength = 0;
}

bool MovieStream::shareMovieOf(const MovieStream& source) {
    if (&source == this || source.dataMode || source.status != kMovieOk || !source.sharedBuffer || !source.complete())
        return false;
    // Taken before reset, in case this stream already holds it.
    SharedBufferRef bytes = SharedBufferRef::retain(source.sharedBuffer);
    reset();
    sharedBuffer = std::move(bytes);
    received = source.received;
    totalLength = source.totalLength;
    std::memcpy(headerBytes, source.headerBytes, sizeof headerBytes);
    headerCount = source.headerCount;
    version = source.version;
    caseSensitive = source.caseSensitive;
    compressed = source.compressed;
    headerParsed = source.headerParsed;
    frameRect = source.frameRect;
    frameRate = source.frameRate;
    frameInterval = source.frameInterval;
    frameCount = source.frameCount;
    firstTagPos = source.firstTagPos;
    reader = readerAt(firstTagPos);
    reader.limit = totalLength;
    scanPos = source.scanPos;
    lastLoadedFrame = source.lastLoadedFrame;
    url = source.url;
    sourceUrl = source.sourceUrl;
    return true;
}

void MovieStream::beginData(bool isMovie, int32_t expected) {
    reset();
    dataMode = true;
    dataIsMovie = isMovie;
    expectedLength = expected > 0 ? expected : 0;
}

void MovieStream::pushBytes(const uint8_t* bytes, size_t count) {
    if (status != kMovieOk) return;
    if (count > 0 && !bytes) return;
    if (dataMode) {
        appendDataBytes(bytes, count);
    } else {
        if (totalLength < 0 && !collectHeader(bytes, count)) return;
        appendMovieBytes(bytes, count);
    }
    scanArrived();
}

// Collects the 8 header bytes across pieces; once they are all there, checks them and
// allocates the buffer. Consumes what it used from bytes/count. False while the header
// is incomplete or when it failed.
bool MovieStream::collectHeader(const uint8_t*& bytes, size_t& count) {
    while (count > 0 && headerCount < kMovieHeaderSize) {
        headerBytes[headerCount++] = *bytes++;
        count--;
    }
    if (headerCount < kMovieHeaderSize) return false;

    releaseInflater();
    if (headerBytes[1] != 'V' || headerBytes[2] != 'X' || (headerBytes[0] != 'K' && headerBytes[0] != 'Z')) {
        status = kMovieBadHeader;
        return false;
    }
    compressed = headerBytes[0] == 'Z';
    version = headerBytes[3];
    caseSensitive = version >= 7;
    // The URL's conversion between the legacy code page and UTF-8 for the new version
    // comes with the URL requests.
    if (levels && levelNumber != kBootstrapLevel) domain = levels->registerDomain(url, version);

    int32_t length = static_cast<int32_t>(declaredLength());
    if (length < kMovieHeaderSize) {
        status = kMovieBadHeader;
        return false;
    }
    if (compressed) {
        inflater = engineNew<Inflater>();
        if (!inflater) {
            status = kMovieOutOfMemory;
            return false;
        }
        inflater->stream.zalloc = zlibAlloc;
        inflater->stream.zfree = zlibFree;
        inflater->stream.opaque = Z_NULL;
        if (inflateInit(&inflater->stream) != Z_OK) {
            releaseInflater();
            status = kMovieOutOfMemory;
            return false;
        }
        inflater->active = true;
    }
    // Capacity totalLength + 1; a length of 0x7FFFFFFF leaves no room for that.
    sharedBuffer = SharedBufferRef::adopt(sharedBufferCreate(int64_t{length} + 1));
    if (!sharedBuffer) {
        releaseInflater();
        status = kMovieOutOfMemory;
        return false;
    }
    totalLength = length;
    std::memcpy(sharedBuffer->bytes, headerBytes, kMovieHeaderSize);
    // The buffer always holds a valid uncompressed image; inflation never writes byte 0.
    sharedBuffer->bytes[0] = 'K';
    received = kMovieHeaderSize;
    return true;
}

void MovieStream::appendMovieBytes(const uint8_t* bytes, size_t count) {
    uint8_t* out = buffer();
    if (!compressed) {
        size_t room = static_cast<size_t>(totalLength - received);
        size_t take = count < room ? count : room;  // anything beyond totalLength is dropped
        std::memcpy(out + received, bytes, take);
        received += static_cast<int32_t>(take);
        return;
    }
    if (!inflater || inflater->finished) return;
    z_stream& z = inflater->stream;
    while (count > 0 && !inflater->finished) {
        size_t piece = count < kInflatePiece ? count : kInflatePiece;
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(piece);
        z.next_out = out + received;
        z.avail_out = static_cast<uInt>(totalLength - received);
        int result = inflate(&z, Z_NO_FLUSH);
        received = kMovieHeaderSize + static_cast<int32_t>(z.total_out);
        // The end of the stream or an error: decompression stops, the movie keeps what
        // it has. Input left over because the output is full is excess and dropped.
        if (result != Z_OK) {
            inflater->finished = true;
            inflateEnd(&z);
            inflater->active = false;
        }
        bytes += piece;
        count -= piece;
    }
}

void MovieStream::appendDataBytes(const uint8_t* bytes, size_t count) {
    // One zero byte always follows the data.
    int64_t needed = int64_t{received} + static_cast<int64_t>(count) + 1;
    if (needed > INT32_MAX) {
        status = kMovieOutOfMemory;
        return;
    }
    if (!sharedBuffer) {
        int64_t first = expectedLength > 0 ? int64_t{expectedLength} + expectedLength / 5 + 1 : 0;
        if (first < needed) first = needed + kDataGrowthSlack;
        if (first > INT32_MAX) first = INT32_MAX;
        sharedBuffer = SharedBufferRef::adopt(sharedBufferCreate(first));
    } else if (needed > capacity()) {
        int64_t grown = needed + kDataGrowthSlack;
        if (!sharedBufferGrow(sharedBuffer, grown > INT32_MAX ? INT32_MAX : grown)) {
            status = kMovieOutOfMemory;
            return;
        }
    }
    if (!sharedBuffer) {
        status = kMovieOutOfMemory;
        return;
    }
    if (count > 0) std::memcpy(buffer() + received, bytes, count);
    received += static_cast<int32_t>(count);

    if (!dataIsMovie) return;
    const uint8_t* data = buffer();
    if (received >= 4) {
        version = data[3];
        caseSensitive = version >= 7;
    }
    if (totalLength < 0 && received >= kMovieHeaderSize) {
        int32_t length = static_cast<int32_t>(littleU32(data + 4));
        if (length >= kMovieHeaderSize) totalLength = length;
    }
}

// Reads the frame RECT, rate and count once they have all arrived.
bool MovieStream::parseHeader() {
    if (received <= kMovieHeaderSize) return false;
    int32_t rectBits = 5 + 4 * (buffer()[kMovieHeaderSize] >> 3);
    int32_t needed = kMovieHeaderSize + (rectBits + 7) / 8 + 4;
    if (received < needed || (received <= kHeaderParseThreshold && !complete())) return false;
    TagReader header = readerAt(kMovieHeaderSize);
    frameRect = header.readRect();
    uint16_t rate = header.readU16();
    frameRate = int32_t{rate} << 8;
    frameInterval = frameRate == 0 ? 1 : 65536000 / frameRate;
    frameCount = header.readU16();
    firstTagPos = scanPos = header.pos;
    headerParsed = true;
    // The main timeline starts before its first frame.
    reader = readerAt(firstTagPos);
    reader.limit = totalLength;
    currentFrame = -1;
    return true;
}

void MovieStream::scanArrived() {
    if (status != kMovieOk || totalLength < 0) return;
    if (!headerParsed) {
        if (!parseHeader()) return;
        if (isRoot()) levels->movieSizeKnown(widthPixels(), heightPixels());
    }
    if (received >= totalLength) {
        lastLoadedFrame = kAllFramesLoaded;
        return;
    }
    TagReader walk = readerAt(scanPos);
    walk.limit = totalLength;
    for (;;) {
        int32_t code = walk.nextTagHeader(received);
        if (code == kTagNotYet) return;
        if (code == kTagEnd) {
            // A tag that claims more than the movie holds, or a negative length.
            if (levels) levels->quitRequested = true;
            return;
        }
        scanPos = walk.tagEnd;
        walk.pos = walk.tagEnd;
        if (code == tagShowFrame) {
            lastLoadedFrame++;
            if (clip && displayList) raiseClipEvent(*displayList, *clip, kClipEventData);
        }
    }
}

void MovieStream::processArrived() {
    if (status != kMovieOk || !headerParsed || !levels) return;
    if (isRoot()) {
        if (!levels->started) startRootMovie();
    } else if (definitionsOnly) {
        dispatchDefinitions(*this);
    } else if (!loadEventFired && firstFrameArrived()) {
        loadEventFired = true;
        // A movie that plays inside a clip of its own size reports its size here once
        // movies load into clips.
        if (clip && displayList) raiseClipEvent(*displayList, *clip, kClipEventLoad);
    }
    // Movies waiting to import from this one can bind once it is complete.
    if (complete()) levels->resolveImports();
}

void MovieStream::startRootMovie() {
    // A compressed movie waits for its first complete frame; an uncompressed one builds
    // as much of frame 0 as is there.
    if (compressed && !firstFrameArrived()) {
        if (displayList) displayList->invalidateAll();
        return;
    }
    int32_t result = seekFrame(*this, 0, false);
    if (!compressed && result == kTimelineDataMissing && !complete()) {
        if (displayList) displayList->invalidateAll();
        return;
    }
    levels->started = true;
    // Automatic quality, the mouse position and the stage layout are the host's and the
    // composition's.
    if (displayList) displayList->invalidateAll();
    levels->runActions();
}

}  // namespace vexa
