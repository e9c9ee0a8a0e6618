/*
 * Feeds movie images to MovieStream through pushBytes, whole, byte by byte or in pieces, plain or
 * zlib-compressed, and checks the stream's state after each push. The state checked is the status,
 * the buffer of uncompressed bytes with one spare zero byte past totalLength, the parsed header
 * fields, and lastLoadedFrame as the arrival scan finds complete frames. The helpers build a
 * three-frame movie whose frame ends are summed from tag sizes, so the scan is checked against
 * numbers it did not produce itself. Further tests cover bad headers, reset, sharing a finished
 * buffer between holders, and data streams that grow without a header. The last group covers how
 * the root movie reports its size and starts its player.
 */
#include "movie/movie_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/player.h"
#include "support/bit_writer.h"
#include "support/movie_builder.h"
#include "support/record_writer.h"

namespace vexa {
namespace {

using test::MovieBuilder;
using test::TagForm;

// Pushes bytes in consecutive pieces of pieceSize, the last one shorter when the size does not
// divide evenly: 10 bytes in pieces of 3 go as 3, 3, 3 and 1.
void pushInPieces(MovieStream& stream, const std::vector<uint8_t>& bytes, size_t pieceSize) {
    for (size_t at = 0; at < bytes.size(); at += pieceSize)
        stream.pushBytes(bytes.data() + at, std::min(pieceSize, bytes.size() - at));
}

void pushAll(MovieStream& stream, const std::vector<uint8_t>& bytes) { stream.pushBytes(bytes.data(), bytes.size()); }

// Copies the first count bytes of the stream's buffer so they can be compared with an expected
// image; count must not exceed the capacity.
std::vector<uint8_t> bufferBytes(const MovieStream& stream, int32_t count) {
    return std::vector<uint8_t>(stream.buffer(), stream.buffer() + count);
}

// A movie of three frames with tags of several sizes, and the offsets at which each
// frame's show-frame tag ends (worked out from the tag sizes, not by scanning).
struct FramedMovie {
    // The uncompressed movie as MovieBuilder produced it, end tag included.
    std::vector<uint8_t> image;
    // Offset just past each show-frame tag, in frame order, so the entries rise strictly.
    std::vector<int32_t> frameEnds;

    // Index of the last frame whose show-frame tag lies wholly within the first received bytes, or
    // -1 if none does: with received equal to frameEnds[0] one end counts and the result is 0,
    // while one byte less gives -1.
    int32_t expectedLastFrame(int32_t received) const {
        return static_cast<int32_t>(std::count_if(frameEnds.begin(), frameEnds.end(),
                                                  [&](int32_t end) { return end <= received; })) - 1;
    }
};

FramedMovie framedMovie() {
    FramedMovie result;
    MovieBuilder movie(6);  // 550x400 twips need 15-bit fields: the first tag is at 21
    // Follows the header layout: 8 bytes of signature, version and length, then a RECT of 5 + 4 *
    // 15 = 65 bits rounded up to 9 bytes, then 2 bytes of frame rate and 2 of frame count, giving
    // 21.
    int32_t offset = 21;
    // Appends a tag and advances offset by its encoded size, header included, so each show-frame
    // tag (code 1) records the offset where it ends.
    auto add = [&](int code, const std::vector<uint8_t>& body, TagForm form = TagForm::Automatic) {
        movie.tag(code, body, form);
        offset += static_cast<int32_t>(test::tagBytes(code, body, form).size());
        if (code == 1) result.frameEnds.push_back(offset);
    };
    add(9, {255, 255, 255});
    add(2, std::vector<uint8_t>(300, 0x11));
    add(1, {});
    add(26, std::vector<uint8_t>(40, 2));
    add(1, {});
    // A 2000-byte tag with an unused code pushes the last frame's end far past the others, which
    // lets cut-short inputs still hold the first two frames.
    add(99, std::vector<uint8_t>(2000, 3));
    // The last show-frame uses the long tag header although its body is empty, so the size sum has
    // to follow the form chosen.
    add(1, {}, TagForm::Long);
    result.image = movie.build(false);
    EXPECT_EQ(result.image.size(), static_cast<size_t>(offset + 2));  // and the end tag
    return result;
}

// Player that counts movieSizeKnown calls and keeps the last size reported.
class RecordingPlayer : public Player {
public:
    void movieSizeKnown(int32_t widthPixels, int32_t heightPixels) override {
        reports++;
        width = widthPixels;
        height = heightPixels;
    }
    int reports = 0;
    int32_t width = 0, height = 0;
};

TEST(MovieStream, PiecesOfAnySizeGiveTheSameUncompressedImage) {
    FramedMovie movie = framedMovie();
    // Each piece size runs against both the plain and the compressed file; in both, totalLength
    // must equal the uncompressed image size.
    for (bool compressed : {false, true}) {
        std::vector<uint8_t> file = compressed ? test::compressMovie(movie.image) : movie.image;
        // Pieces of 8 end exactly at the 8-byte uncompressed header and pieces of 9 cross it, so
        // the split between header and inflated data is tried on both sides.
        for (size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{9}, size_t{1024}, file.size()}) {
            MovieStream stream;
            pushInPieces(stream, file, piece);
            SCOPED_TRACE(testing::Message() << "compressed " << compressed << " piece " << piece);
            EXPECT_EQ(stream.status, kMovieOk);
            EXPECT_EQ(stream.compressed, compressed);
            EXPECT_EQ(stream.totalLength, static_cast<int32_t>(movie.image.size()));
            EXPECT_EQ(stream.received, stream.totalLength);
            // The buffer holds totalLength bytes plus one spare byte.
            EXPECT_EQ(stream.capacity(), stream.totalLength + 1);
            EXPECT_EQ(bufferBytes(stream, stream.received), movie.image);  // 'K' rewritten for the compressed one
            // headerBytes keeps the signature as it arrived, while the buffer's copy reads 'K' for
            // both forms.
            EXPECT_EQ(stream.headerBytes[0], compressed ? 'Z' : 'K');
            EXPECT_EQ(stream.lastLoadedFrame, kAllFramesLoaded);
            EXPECT_TRUE(stream.headerParsed);
            EXPECT_EQ(stream.firstTagPos, 21);
            EXPECT_EQ(stream.frameCount, 3);
            EXPECT_EQ(stream.version, 6);
        }
    }
}

TEST(MovieStream, ArrivalScanCountsOnlyCompleteFrames) {
    FramedMovie movie = framedMovie();
    for (bool compressed : {false, true}) {
        std::vector<uint8_t> file = compressed ? test::compressMovie(movie.image) : movie.image;
        MovieStream stream;
        // One byte per push, so every intermediate received count is checked against the frame
        // ends.
        for (size_t at = 0; at < file.size(); ++at) {
            stream.pushBytes(&file[at], 1);
            SCOPED_TRACE(testing::Message() << "compressed " << compressed << " after byte " << at);
            if (stream.received < stream.totalLength) {
                // Before the header is parsed no frame can be counted, so lastLoadedFrame must
                // still be -1; after that it must match the count derived from the tag sizes.
                ASSERT_EQ(stream.lastLoadedFrame, stream.headerParsed ? movie.expectedLastFrame(stream.received) : -1);
                // The scan position never runs ahead of the bytes received.
                ASSERT_LE(stream.scanPos, stream.received);
            }
        }
        // Checked after the loop because on the last byte received equals totalLength and the
        // stream reports every frame loaded.
        EXPECT_EQ(stream.lastLoadedFrame, kAllFramesLoaded);
    }
}

TEST(MovieStream, EmptyPiecesChangeNothing) {
    FramedMovie movie = framedMovie();
    std::vector<uint8_t> file = test::compressMovie(movie.image);
    MovieStream stream;
    // A null pointer with a zero count is accepted and leaves the stream as it was.
    stream.pushBytes(nullptr, 0);
    stream.pushBytes(file.data(), 8);  // exactly the header: nothing left to inflate
    stream.pushBytes(file.data() + 8, 0);
    stream.pushBytes(nullptr, 0);
    // received counts the 8 header bytes, and none of the zero-length pushes adds anything.
    EXPECT_EQ(stream.received, 8);
    pushInPieces(stream, std::vector<uint8_t>(file.begin() + 8, file.end()), 100);
    stream.pushBytes(file.data(), 0);
    EXPECT_EQ(stream.received, stream.totalLength);
    EXPECT_EQ(bufferBytes(stream, stream.received), movie.image);
}

TEST(MovieStream, BadHeadersFailTheStreamAndLaterBytesAreIgnored) {
    // Each case breaks one header rule: an unknown first letter, wrong later letters, lowercase
    // letters, a length below the 8 header bytes, a zero length, or a compressed length with the
    // top bit set, which is negative as an int32_t.
    struct Case {
        const char* signature;
        uint32_t totalLength;
    } cases[] = {{"XVX", 100}, {"KVY", 100}, {"kvx", 100}, {"ZXV", 100}, {"KVX", 7}, {"KVX", 0}, {"ZVX", 0x80000000u}};
    for (const Case& c : cases) {
        MovieStream stream;
        std::vector<uint8_t> bytes = test::movieHeader(c.signature, 6, c.totalLength);
        // Padding to 40 bytes shows that bytes arriving after a failed header are dropped rather
        // than stored.
        bytes.resize(40, 0x55);
        pushInPieces(stream, bytes, 3);
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(stream.status, kMovieBadHeader);
        // A failed header leaves no buffer and nothing received, so no frame size can be derived.
        EXPECT_EQ(stream.buffer(), nullptr);
        EXPECT_EQ(stream.received, 0);
        EXPECT_FALSE(stream.headerParsed);
        EXPECT_FALSE(stream.frameSizeKnown());
        EXPECT_EQ(stream.widthPixels(), 0);
    }
}

TEST(MovieStream, LengthWithNoRoomForTheSpareByteIsOutOfMemory) {
    MovieStream stream;
    // 0x7FFFFFFF plus the spare byte does not fit in an int32_t capacity, so allocation is refused
    // before any byte is stored.
    pushAll(stream, test::movieHeader("KVX", 6, 0x7FFFFFFF));
    EXPECT_EQ(stream.status, kMovieOutOfMemory);
    EXPECT_EQ(stream.buffer(), nullptr);
}

TEST(MovieStream, BytesBeyondTheTotalLengthAreDropped) {
    FramedMovie movie = framedMovie();
    std::vector<uint8_t> longer = movie.image;
    // 500 bytes past the declared length are appended.
    longer.insert(longer.end(), 500, 0xEE);
    MovieStream plain;
    pushInPieces(plain, longer, 64);
    EXPECT_EQ(plain.received, plain.totalLength);
    // The spare byte past the end stays zero, so none of the extra bytes was written into it.
    EXPECT_EQ(plain.buffer()[plain.totalLength], 0);

    // Compressed: the inflated data is longer than the header's total length.
    std::vector<uint8_t> file = test::compressMovie(longer);
    uint32_t total = static_cast<uint32_t>(movie.image.size());
    // Rewrites header bytes 4 to 7 with the shorter image length, least significant byte first, so
    // inflation yields 500 bytes more than the header allows.
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    MovieStream inflated;
    pushInPieces(inflated, file, 64);
    EXPECT_EQ(inflated.status, kMovieOk);
    EXPECT_EQ(inflated.received, inflated.totalLength);
    // Inflated output stops at totalLength, and the frame scan still reaches the end.
    EXPECT_EQ(bufferBytes(inflated, inflated.received), movie.image);
    EXPECT_EQ(inflated.buffer()[inflated.totalLength], 0);
    EXPECT_EQ(inflated.lastLoadedFrame, kAllFramesLoaded);
}

TEST(MovieStream, ZlibStreamEndingEarlyKeepsTheCompleteFrames) {
    FramedMovie movie = framedMovie();
    std::vector<uint8_t> file = test::compressMovie(movie.image, 0);  // stored blocks: output follows input
    // With stored blocks adding little overhead, cutting 1200 bytes removes only part of the last
    // frame's 2000-byte tag, so the first two frames stay complete.
    file.resize(file.size() - 1200);
    MovieStream stream;
    pushInPieces(stream, file, 256);
    EXPECT_EQ(stream.status, kMovieOk);
    EXPECT_LT(stream.received, stream.totalLength);
    EXPECT_GE(stream.received, movie.frameEnds[1]);
    EXPECT_EQ(stream.lastLoadedFrame, 1);
    EXPECT_EQ(bufferBytes(stream, stream.received),
              std::vector<uint8_t>(movie.image.begin(), movie.image.begin() + stream.received));
    // Bytes that never arrived read as zero.
    TagReader reader = stream.readerAt(0);
    EXPECT_EQ(reader.size, stream.capacity());
    for (int32_t at = stream.received; at < stream.capacity(); ++at) ASSERT_EQ(stream.buffer()[at], 0) << at;
}

TEST(MovieStream, CorruptOrTrailingZlibDataStopsInflationQuietly) {
    FramedMovie movie = framedMovie();
    std::vector<uint8_t> good = test::compressMovie(movie.image);

    std::vector<uint8_t> garbage = good;
    // Every byte after the 8-byte header is overwritten with a pattern, so the zlib data is bad
    // from its start.
    for (size_t i = 8; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37);
    MovieStream broken;
    pushInPieces(broken, garbage, 100);
    EXPECT_EQ(broken.status, kMovieOk);
    // Nothing inflates, so received stays at the header and no frame is counted.
    EXPECT_EQ(broken.received, 8);
    EXPECT_EQ(broken.lastLoadedFrame, -1);
    pushAll(broken, good);  // ignored once the inflater has stopped
    EXPECT_EQ(broken.received, 8);

    std::vector<uint8_t> trailing = good;
    // Bytes after the end of the zlib stream are ignored and the image comes out whole.
    trailing.insert(trailing.end(), 300, 0x42);
    MovieStream complete;
    pushInPieces(complete, trailing, 100);
    EXPECT_EQ(bufferBytes(complete, complete.received), movie.image);
}

TEST(MovieStream, HeaderIsParsedOnlyFromBytesThatArrived) {
    MovieBuilder small;
    small.frameSize(100, 100).showFrame();  // 12-bit fields: the header ends at byte 19
    std::vector<uint8_t> smallBytes = small.build();
    MovieStream stream;
    // The small header is whole within 19 bytes, yet parsing waits until more than 20 bytes have
    // arrived; the 31-bit case below parses as soon as its 29th byte is in.
    stream.pushBytes(smallBytes.data(), 20);
    EXPECT_FALSE(stream.headerParsed);  // complete, but 20 bytes are not more than 20
    stream.pushBytes(smallBytes.data() + 20, 1);
    EXPECT_TRUE(stream.headerParsed);
    EXPECT_EQ(stream.firstTagPos, 19);

    // 31-bit RECT fields: the header ends at byte 29.
    MovieBuilder wide(7);
    // xmax - xmin is 0x3FFFFFFF + 0x40000000 = 2^31 - 1 twips; 5 + 4 * 31 = 129 bits round up to
    // 17 RECT bytes, so 8 + 17 + 4 = 29.
    Rect rect{-0x40000000, 0x3FFFFFFF, 5, 0x3FFFFFFF};
    wide.frameRect(rect, 31).frameRate(0x1DF8).frameCount(2);
    std::vector<uint8_t> bytes = wide.build();
    MovieStream wideStream;
    wideStream.pushBytes(bytes.data(), 28);
    EXPECT_FALSE(wideStream.headerParsed);
    wideStream.pushBytes(bytes.data() + 28, 1);
    ASSERT_TRUE(wideStream.headerParsed);
    EXPECT_EQ(wideStream.frameRect, rect);
    // The stored frame rate is the header's 16-bit value shifted left by 8: 0x1DF8 becomes
    // 0x1DF800.
    EXPECT_EQ(wideStream.frameRate, 0x1DF800);
    EXPECT_EQ(wideStream.frameCount, 2);
    EXPECT_EQ(wideStream.firstTagPos, 29);
    // This version 7 movie is case-sensitive.
    EXPECT_TRUE(wideStream.caseSensitive);
    EXPECT_EQ(wideStream.widthPixels(), 107374182);  // (2^31 - 1) / 20
}

TEST(MovieStream, SmallCompleteMoviesAreParsedAndTooShortOnesAreNot) {
    MovieBuilder tiny;
    tiny.frameRect(Rect{0, 1, 0, 1});  // 2-bit fields: tags start at 14
    std::vector<uint8_t> bytes = tiny.build();
    // 2 bits per field: 5 + 4 * 2 = 13 bits take 2 RECT bytes, so 8 + 2 + 4 = 14 header bytes plus
    // the 2-byte end tag give 16.
    ASSERT_EQ(bytes.size(), 16u);
    MovieStream stream;
    pushAll(stream, bytes);
    // A complete movie is parsed even with fewer than 20 bytes.
    EXPECT_TRUE(stream.headerParsed);
    EXPECT_EQ(stream.firstTagPos, 14);
    EXPECT_EQ(stream.lastLoadedFrame, kAllFramesLoaded);

    std::vector<uint8_t> cut = test::movieHeader("KVX", 6, 11);
    cut.insert(cut.end(), {0x78, 0x00, 0x05, 0x5F});  // a RECT needing 9 bytes in an 11-byte movie
    MovieStream shortStream;
    // The header claims 11 bytes, so only 11 of the 12 pushed are kept; the movie is complete but
    // the RECT cannot fit, so the header is never parsed and no frame is counted, yet the stream
    // does not fail.
    pushAll(shortStream, cut);
    EXPECT_EQ(shortStream.status, kMovieOk);
    EXPECT_TRUE(shortStream.complete());
    EXPECT_FALSE(shortStream.headerParsed);
    EXPECT_EQ(shortStream.lastLoadedFrame, -1);
}

TEST(MovieStream, FrameRateAndInterval) {
    // rate is read as 8.8 fixed point, 12 << 8 being 12 frames a second; frameRate is rate shifted
    // left by 8, and interval is milliseconds per frame, truncated: 1000 / 12 = 83, 0x0180 is 1.5
    // fps giving 666, 0xFFFF is just under 256 fps giving 3, and a zero rate gives 1.
    struct Case {
        uint16_t rate;
        int32_t frameRate;
        int32_t interval;
    } cases[] = {{12 << 8, 12 << 16, 83}, {0, 0, 1}, {0x0180, 0x18000, 666}, {0xFFFF, 0xFFFF00, 3}};
    for (const Case& c : cases) {
        MovieBuilder movie;
        movie.frameRate(c.rate);
        MovieStream stream;
        pushAll(stream, movie.build());
        EXPECT_EQ(stream.frameRate, c.frameRate) << c.rate;
        EXPECT_EQ(stream.frameInterval, c.interval) << c.rate;
    }
}

TEST(MovieStream, PixelSizeTruncatesTowardZero) {
    // Pixels are twips divided by 20, truncated toward zero: 11000 / 20 = 550, 60 / 20 = 3, 39 /
    // 20 = 1, and the reversed rect gives -39 / 20 = -1 and -10 / 20 = 0.
    struct Case {
        Rect rect;
        int32_t width, height;
    } cases[] = {{{0, 11000, 0, 8000}, 550, 400}, {{-30, 30, 0, 39}, 3, 1}, {{0, -39, 10, 0}, -1, 0}};
    for (const Case& c : cases) {
        MovieBuilder movie;
        movie.frameRect(c.rect);
        MovieStream stream;
        pushAll(stream, movie.build(true));
        EXPECT_TRUE(stream.frameSizeKnown());
        EXPECT_EQ(stream.widthPixels(), c.width);
        EXPECT_EQ(stream.heightPixels(), c.height);
    }
}

TEST(MovieStream, OnlyTheRootMovieReportsItsSize) {
    RecordingPlayer player;
    // Constructed with the player, but not as its root movie.
    MovieStream other(&player);
    MovieBuilder movie;
    movie.frameSize(320, 240);
    std::vector<uint8_t> bytes = movie.build(true);
    pushInPieces(other, bytes, 5);
    // A stream that is not the root never calls movieSizeKnown.
    EXPECT_EQ(player.reports, 0);
    pushInPieces(player.rootMovie(), bytes, 5);
    // The root reports once, in pixels, even across many small pushes.
    EXPECT_EQ(player.reports, 1);
    EXPECT_EQ(player.width, 320);
    EXPECT_EQ(player.height, 240);
    EXPECT_TRUE(player.rootMovie().isRoot());
    EXPECT_FALSE(other.isRoot());
}

TEST(MovieStream, CorruptTagHeaderWhileLoadingRequestsQuit) {
    // Each bad tag follows a complete first frame, and 50 zero bytes and a second show-frame
    // follow it.
    struct Case {
        const char* what;
        std::vector<uint8_t> badTag;
    } cases[] = {
        {"past the total length", {0x3F, 0x02, 0x00, 0x10, 0x00, 0x00}},  // tagShape of 4096 bytes
        {"negative long length", {0x3F, 0x02, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        MovieBuilder movie;
        movie.showFrame().raw(c.badTag).raw(std::vector<uint8_t>(50, 0)).showFrame();
        std::vector<uint8_t> bytes = movie.build();
        RecordingPlayer player;
        MovieStream& stream = player.rootMovie();
        // Withholding the last 10 bytes keeps the stream loading, so the arrival scan reaches the
        // bad tag, asks the player to quit, and keeps frame 0 as the last one loaded.
        stream.pushBytes(bytes.data(), bytes.size() - 10);
        EXPECT_TRUE(player.quitRequested) << c.what;
        EXPECT_EQ(stream.lastLoadedFrame, 0) << c.what;

        // Arriving whole, the movie is complete before any tag is scanned.
        RecordingPlayer whole;
        pushAll(whole.rootMovie(), bytes);
        EXPECT_FALSE(whole.quitRequested) << c.what;
    }
}

TEST(MovieStream, ProcessArrivedStartsTheRootMovieOnceItsFirstFrameIsThere) {
    FramedMovie movie = framedMovie();
    for (bool compressed : {false, true}) {
        // Level 0 compression keeps inflated output close behind the input, so frame 0 can become
        // loaded well before the file ends.
        std::vector<uint8_t> file = compressed ? test::compressMovie(movie.image, 0) : movie.image;
        RecordingPlayer player;
        MovieStream& stream = player.rootMovie();
        size_t at = 0;
        // Stops at the first push that completes frame 0; the player must start on exactly that
        // push and not before it.
        while (stream.lastLoadedFrame < 0 && at < file.size()) {
            stream.pushBytes(&file[at++], 1);
            stream.processArrived();
            EXPECT_EQ(player.started, stream.lastLoadedFrame >= 0) << at;
        }
        EXPECT_TRUE(player.started);
        EXPECT_LT(stream.received, stream.totalLength);

        RecordingPlayer other;
        // A stream that is not the root never starts the player, even with every frame loaded.
        MovieStream level(&other);
        pushAll(level, file);
        level.processArrived();
        EXPECT_FALSE(other.started);
    }
}

TEST(MovieStream, ResetEmptiesTheStreamForTheNextMovie) {
    MovieStream stream;
    pushAll(stream, test::movieHeader("QQQ", 6, 100));
    ASSERT_EQ(stream.status, kMovieBadHeader);
    // reset clears a failed status, so the same stream can take a new movie.
    stream.reset();
    EXPECT_EQ(stream.status, kMovieOk);

    FramedMovie movie = framedMovie();
    pushAll(stream, test::compressMovie(movie.image));
    // After a compressed load, reset frees the buffer and the inflater and returns each counter
    // checked below to its starting value.
    stream.reset();
    EXPECT_EQ(stream.buffer(), nullptr);
    EXPECT_EQ(stream.inflater, nullptr);
    EXPECT_EQ(stream.totalLength, -1);
    EXPECT_EQ(stream.lastLoadedFrame, -1);
    EXPECT_EQ(stream.headerCount, 0);
    EXPECT_EQ(stream.scanPos, 0);
    EXPECT_FALSE(stream.headerParsed);

    MovieBuilder next(5);
    next.frameSize(100, 50);
    // The next movie, version 5 and uncompressed, loads into the reset stream with nothing left
    // over from the compressed one.
    pushInPieces(stream, next.build(), 4);
    EXPECT_EQ(stream.version, 5);
    EXPECT_FALSE(stream.compressed);
    EXPECT_EQ(stream.widthPixels(), 100);
    EXPECT_EQ(stream.lastLoadedFrame, kAllFramesLoaded);
}

TEST(MovieStream, SharedBufferLivesUntilItsLastHolderResets) {
    FramedMovie movie = framedMovie();
    auto original = std::make_unique<MovieStream>();
    MovieStream duplicate;
    pushAll(*original, movie.image);
    // A stream cannot share with itself.
    EXPECT_FALSE(duplicate.shareMovieOf(duplicate));

    // Sharing a fully loaded movie gives both streams the same buffer, two holders, and the
    // original's header and frame fields.
    ASSERT_TRUE(duplicate.shareMovieOf(*original));
    EXPECT_EQ(duplicate.buffer(), original->buffer());
    EXPECT_EQ(duplicate.sharedBuffer->holders, 2);
    EXPECT_EQ(duplicate.frameCount, 3);
    EXPECT_EQ(duplicate.lastLoadedFrame, kAllFramesLoaded);
    EXPECT_TRUE(duplicate.shareMovieOf(*original));  // sharing again keeps the count right
    EXPECT_EQ(duplicate.sharedBuffer->holders, 2);

    original.reset();  // destroys the first holder
    EXPECT_EQ(duplicate.sharedBuffer->holders, 1);
    // The buffer outlives the stream that filled it while one holder remains.
    EXPECT_EQ(bufferBytes(duplicate, duplicate.received), movie.image);

    // A movie still loading cannot be shared.
    MovieStream loading, other;
    loading.pushBytes(movie.image.data(), 100);
    // Only a movie that has finished loading can be shared; 100 bytes is short of its total.
    EXPECT_FALSE(other.shareMovieOf(loading));
    EXPECT_EQ(other.buffer(), nullptr);
}

TEST(MovieStream, DataStreamsGrowWithoutHeaderCheck) {
    MovieStream stream;
    // beginData(false, 0) starts a stream with no header check and no expected size, so
    // totalLength stays -1.
    stream.beginData(false, 0);
    std::vector<uint8_t> text(5000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>('a' + i % 26);
    stream.pushBytes(text.data(), 10);
    EXPECT_EQ(stream.status, kMovieOk);
    // The first 10 bytes get room for themselves, the spare byte and 2049 more.
    EXPECT_EQ(stream.capacity(), 10 + 1 + 2049);
    pushInPieces(stream, std::vector<uint8_t>(text.begin() + 10, text.end()), 700);
    EXPECT_EQ(stream.received, 5000);
    // Growth leaves room beyond the received bytes, with a zero in the spare byte after them.
    EXPECT_GT(stream.capacity(), stream.received);
    EXPECT_EQ(bufferBytes(stream, 5000), text);
    EXPECT_EQ(stream.buffer()[5000], 0);
    EXPECT_EQ(stream.totalLength, -1);

    MovieStream expected;
    // With an expected size of 1000 the first push allocates 1201; the next 1300 bytes overflow
    // that, and the capacity becomes the 1301 received plus the spare byte plus 2049, the rule
    // seen above.
    expected.beginData(false, 1000);
    expected.pushBytes(text.data(), 1);
    EXPECT_EQ(expected.capacity(), 1201);
    expected.pushBytes(text.data(), 1300);
    EXPECT_EQ(expected.capacity(), 1301 + 1 + 2049);
}

TEST(MovieStream, DataStreamMarkedAsMovieIsScanned) {
    FramedMovie movie = framedMovie();
    MovieStream stream;
    // beginData(true, 0) makes the data stream read the movie header, so version, totalLength and
    // the frame scan come from the bytes.
    stream.beginData(true, 0);
    // Five bytes past the end of frame 1 is still short of frame 2, so frame 1 is the last one
    // loaded.
    stream.pushBytes(movie.image.data(), movie.frameEnds[1] + 5);
    EXPECT_EQ(stream.version, 6);
    EXPECT_EQ(stream.totalLength, static_cast<int32_t>(movie.image.size()));
    EXPECT_TRUE(stream.headerParsed);
    EXPECT_EQ(stream.lastLoadedFrame, 1);
    stream.pushBytes(movie.image.data() + movie.frameEnds[1] + 5, movie.image.size() - movie.frameEnds[1] - 5);
    EXPECT_EQ(stream.lastLoadedFrame, kAllFramesLoaded);
}

}  // namespace
}  // namespace vexa
