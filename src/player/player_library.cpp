#include "player/player_library.h"

#include "base/pool_objects.h"
#include "base/tag_reader.h"
#include "movie/levels.h"
#include "movie/movie_stream.h"
#include "movie/tag_codes.h"
#include "player/player.h"
#include "player/player_natives.h"
#include "player/player_scripts.h"
#include "render/bitmaps/bitmap_inflate.h"
#include "script/builtins/core_globals.h"
#include "script/builtins/core_natives.h"
#include "script/builtins/native_binding.h"
#include "script/library/library_movie.h"

namespace vexa {
namespace {

// Inflates the library movie into the level piece by piece; true when the whole movie
// arrived from a stream that ended well.
bool loadLibrary(MovieStream& level, std::span<const uint8_t> compressed) {
    if (compressed.empty() || compressed.size() > INT32_MAX) return false;
    InflateStream inflater;
    beginInflate(inflater, compressed.data(), static_cast<int32_t>(compressed.size()));
    uint8_t piece[4096];
    while (!inflater.done && level.status == kMovieOk) {
        int64_t produced = inflateInto(inflater, piece, sizeof piece);
        level.pushBytes(piece, static_cast<size_t>(produced));
    }
    bool ended = inflater.ended;
    endInflate(inflater);
    return ended && level.status == kMovieOk && level.headerParsed && level.complete();
}

// The action block of the movie's first frame.
bool firstFrameBlock(const MovieStream& level, const uint8_t*& code, uint32_t& length) {
    TagReader reader = level.readerAt(level.firstTagPos);
    reader.limit = level.totalLength;
    for (;;) {
        int32_t tag = reader.nextTagHeader(level.received);
        if (tag < 0 || tag == tagShowFrame || tag == tagEnd) return false;
        if (tag == tagDoAction) {
            code = level.buffer() + reader.pos;
            length = static_cast<uint32_t>(reader.tagEnd - reader.pos);
            return true;
        }
        reader.pos = reader.tagEnd;
    }
}

}  // namespace

LibraryStart embeddedLibrary() { return LibraryStart{compressedLibraryMovie()}; }

MovieStream* startLibrary(Player& player, const LibraryStart& start) {
    player.buildingLibrary = true;
    PlayerScripts& scripts = player.scripts();
    ScriptEngine& engine = scripts.engine;
    // The native classes: the binding's, the core library's, the player's own.
    registerBindingClasses(engine);
    registerCoreNatives(engine);
    registerPlayerNatives(engine);
    if (start.registerClasses) start.registerClasses(engine);

    // The names: the engine interned the player-wide atoms when it was made.
    // Later: the clip property names are interned here, with the clip property table.

    // The hidden library level and its timeline. It stays outside the level list: it is
    // never placed on the stage, never advances, and outlives the unloading of every level.
    auto* level = engineNew<MovieStream>(&player);
    if (level) level->levelNumber = kBootstrapLevel;
    // The global object (made with the interpreter) gets the globals that exist before
    // the library.
    defineCoreGlobals(engine);
    // Later: the capability values (class 11) are published here.

    // The library's code runs on the global object as its clip, so that the names it sets
    // without a path are globals; then every global is hidden from enumeration. A library
    // that cannot be had leaves the globals above, enumerable.
    const uint8_t* code = nullptr;
    uint32_t length = 0;
    ActionMovie* movie = nullptr;
    if (level && loadLibrary(*level, start.compressedMovie) && firstFrameBlock(*level, code, length) &&
        (movie = scripts.actionMovie(*level))) {
        scripts.runNow(code, length, movie, engine.core.global);
        hideGlobals(engine);
    }
    player.buildingLibrary = false;
    return level;
}

}  // namespace vexa
