// One loaded movie as its bytes arrive: header collection and signature check, zlib
// inflation straight into the movie buffer, header parsing and the arrival scan that
// counts the frames whose tags are complete. Also the plain growing buffer of data
// streams (variables, XML, sound data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/counted_ref.h"
#include "movie/character_dictionary.h"
#include "movie/font_name_table.h"
#include "base/tag_reader.h"
#include "movie/timeline_thread.h"
#include "base/geometry_types.h"

namespace vexa {

class Levels;
struct SecurityDomain;
struct MovieBitmaps;

// status values
constexpr int32_t kMovieOk = 0;
constexpr int32_t kMovieBadHeader = -1;
constexpr int32_t kMovieOutOfMemory = -2;

// lastLoadedFrame once the whole file is present.
constexpr int32_t kAllFramesLoaded = 16000;

constexpr int32_t kMovieHeaderSize = 8;

// The movie bytes, shared by every stream that shows the same movie. Zero-filled when
// made, so bytes that have not arrived read as 0.
struct SharedMovieBuffer {
    uint8_t* bytes = nullptr;
    int32_t capacity = 0;
    int32_t holders = 0;
    SharedMovieBuffer* nextDeferred = nullptr;  // the model's list of releases waiting for scripts
};

// A buffer of capacity bytes with one holder; null when it cannot be had.
SharedMovieBuffer* sharedBufferCreate(int64_t capacity);
void sharedBufferRetain(SharedMovieBuffer* buffer);
// Drops one holder; the last one frees the bytes and the record. Accepts null.
void sharedBufferRelease(SharedMovieBuffer* buffer);
// Enlarges a buffer that has a single holder; the new bytes are zero. False when
// memory runs out (the buffer is then unchanged).
bool sharedBufferGrow(SharedMovieBuffer* buffer, int64_t capacity);
// A stream's hold on its buffer.
using SharedBufferRef = CountedRef<SharedMovieBuffer, sharedBufferRetain, sharedBufferRelease>;

struct Inflater;

// An import tag the movie waits on: the source is the level or library with the
// number; the tag's body is kept for binding once the source has arrived.
struct ImportWait {
    int32_t number = -1;      // -1: not waiting
    bool library = false;
    int32_t tagBodyPos = 0;
    int32_t tagEnd = 0;
    bool binding = false;     // a bind attempt is running (imports may chain)
    bool waiting() const { return number >= 0; }
};

// A movie is also its own main timeline.
class MovieStream : public TimelineThread {
public:
    explicit MovieStream(Levels* owner = nullptr);
    ~MovieStream();
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    // The next piece of the file exactly as it came from the source (compressed or
    // not); pieces of any size, including 0.
    void pushBytes(const uint8_t* bytes, size_t count);
    // After one or more pushBytes: starts the root movie once its first frame is there.
    void processArrived();
    // Back to empty; a new movie can then be pushed into the same stream.
    void reset();

    // Makes this stream show the movie of source, sharing its bytes. Only a movie that
    // has fully arrived can be shared; false (and nothing changed) otherwise.
    bool shareMovieOf(const MovieStream& source);

    // Switches an empty stream to a plain growing buffer without header check. With
    // isMovie the version is taken from byte 3 and the arrival scan runs; an
    // expectedLength above 0 sizes the first allocation.
    void beginData(bool isMovie, int32_t expectedLength);

    // The frame size in pixels, when status is ok and the header has been parsed.
    bool frameSizeKnown() const { return status == kMovieOk && headerParsed; }
    int32_t widthPixels() const;
    int32_t heightPixels() const;

    // The total length field of the collected header bytes (0 until all 8 are there).
    uint32_t declaredLength() const;

    bool isRoot() const;
    bool complete() const { return totalLength >= 0 && received >= totalLength; }
    bool firstFrameArrived() const { return lastLoadedFrame >= 0 || complete(); }
    uint8_t* buffer() const { return sharedBuffer ? sharedBuffer->bytes : nullptr; }
    int32_t capacity() const { return sharedBuffer ? sharedBuffer->capacity : 0; }
    // A cursor over the whole buffer (size = capacity) at position.
    TagReader readerAt(int32_t position) const;
    // A movie pushed for a script object as plain data, with frame tags always run.
    bool rawLoad() const { return dataMode; }

    Levels* levels = nullptr;
    SharedBufferRef sharedBuffer;
    int32_t received = 0;          // bytes of the uncompressed image present
    int32_t totalLength = -1;      // from the header; -1 until it has been seen
    uint8_t headerBytes[kMovieHeaderSize] = {};
    int32_t headerCount = 0;
    Inflater* inflater = nullptr;  // only for compressed movies
    int32_t status = kMovieOk;
    int32_t version = 0;
    bool caseSensitive = false;
    bool compressed = false;       // the signature was the compressed one
    bool headerParsed = false;
    Rect frameRect;                // twips
    int32_t frameRate = 0;         // 16.16 frames per second
    int32_t frameInterval = 0;     // milliseconds per frame
    // frameCount and firstTagPos are the main timeline's.
    int32_t scanPos = 0;
    int32_t lastLoadedFrame = -1;
    std::string url;
    std::string sourceUrl;

    bool dataMode = false;
    bool dataIsMovie = false;
    int32_t expectedLength = 0;

    CharacterDictionary dictionary;
    FontNameTable fontNames;       // fonts by style and name, made at definition time
    int32_t levelNumber = 0;       // for a library: the number it was requested under
    bool definitionsOnly = false;  // an import library: main-timeline frame tags do not run
    MovieStream* nextInList = nullptr;  // next level or library of the model's lists
    SecurityDomain* domain = nullptr;
    ImportWait importWait;
    MovieBytes jpegTables;         // the first tagJpegTables body, for the bitmap code
    MovieBitmaps* bitmaps = nullptr;  // the bitmap code's state for this movie, made on first use
    bool loadEventFired = false;   // a non-root movie's first frame has been announced
    bool definitionsBusy = false;  // dispatchDefinitions is running

private:
    bool collectHeader(const uint8_t*& bytes, size_t& count);
    void appendMovieBytes(const uint8_t* bytes, size_t count);
    void appendDataBytes(const uint8_t* bytes, size_t count);
    void scanArrived();
    bool parseHeader();
    void releaseInflater();
    void releaseBuffer();
    void resetTimeline();
    void startRootMovie();
};

}  // namespace vexa
