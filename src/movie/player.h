// The engine root. It owns level 0's movie and the flags every subsystem reports to;
// a host derives from it and overrides the host operations.
#pragma once

#include <cstdint>

#include "movie/movie_stream.h"

namespace vexa {

class Player {
public:
    Player();
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Host operations.
    // The root movie's header has been read: its frame size in whole pixels.
    virtual void movieSizeKnown(int32_t widthPixels, int32_t heightPixels) {}

    // Level 0: embedded in the player and never freed.
    MovieStream& rootMovie() { return rootMovie_; }
    const MovieStream& rootMovie() const { return rootMovie_; }
    bool isRootMovie(const MovieStream& stream) const { return &stream == &rootMovie_; }

    // Set by a corrupt tag header and other fatal cases; the next frame tick quits.
    bool quitRequested = false;
    // The root movie's first frame has been built and playback has begun.
    bool started = false;

private:
    MovieStream rootMovie_;
};

}  // namespace vexa
