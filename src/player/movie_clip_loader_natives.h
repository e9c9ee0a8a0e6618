// The MovieClipLoader natives (class 112): the constructor (0) gives the new loader its
// own listener list holding the loader itself; loadClip (100), getProgress (101) and
// unloadClip (102) take a target that is a clip, a level number or a target path.
#pragma once

#include <cstdint>

namespace vexa {

struct NativeCall;

constexpr int32_t kMovieClipLoaderClass = 112;

void movieClipLoaderClass(NativeCall& call);

}  // namespace vexa
