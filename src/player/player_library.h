// The start-up of a Player's script side, run once by its constructor before any movie:
// the native classes, the globals that exist before the library, then the built-in
// library movie inflated into the hidden library level and its action block run to its
// end, and at last every global hidden from enumeration. The Player's buildingLibrary
// flag is set throughout.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vexa {

class MovieStream;
class Player;
struct ScriptEngine;

// What the start-up builds the library from.
struct LibraryStart {
    // A zlib stream of the library movie; when it does not inflate to a whole movie, the
    // engine runs with the globals that exist before the library only.
    std::span<const uint8_t> compressedMovie;
    // Native classes registered after the engine's own, before the library runs (stand-ins
    // of a test); null for none.
    void (*registerClasses)(ScriptEngine& engine) = nullptr;
};

// The library embedded in the program, with the engine's native classes.
LibraryStart embeddedLibrary();

// The version the player reports to movies ($version on every level's root object).
constexpr std::string_view kPlayerVersionText = "WIN 7,0,63,0";

// Runs the start-up sequence; gives the library level it made (owned by the caller), null
// when memory ran out.
MovieStream* startLibrary(Player& player, const LibraryStart& start);

}  // namespace vexa
