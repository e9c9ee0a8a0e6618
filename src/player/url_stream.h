// One load in progress: the URL it reads, what its bytes feed (a movie in a level,
// variables into a level or clip, a LoadVars object or a Sound object), its progress, and
// the movie clip loader that hears of it.
#pragma once

#include <cstdint>
#include <string>

#include "movie/parsed_url.h"
#include "player/network_loads.h"
#include "platform/local_file_stream.h"
#include "script/values/script_value.h"

namespace vexa {

class MovieStream;
struct TimelineThread;

enum class LoadConsumer : uint8_t {
    movieIntoLevel,
    movieIntoClip,  // the clip named by clipPath; an empty URL leaves the clip empty
    library,  // a definitions-only movie an import waits for; level is its number
    variables,
    loadVars,  // text for the onData method of a LoadVars object
    sound,     // an MP3 file for a Sound object
};

struct UrlStream {
    ParsedUrl url;
    LoadConsumer consumer = LoadConsumer::movieIntoLevel;
    int32_t level = -1;      // the level fed, or -1 for a clip
    std::string clipPath;    // the dot-form target path of the clip fed
    std::string requestedUrl;  // a library's URL as the import named it
    ScriptValue dataObject;    // the LoadVars or Sound object fed, held until the stream goes
    ScriptValue loader;        // the MovieClipLoader that asked for the movie, told how it goes
    // The movie shown in the clip, and its timeline as the clip holds it: compared with
    // the clip's timeline before the movie is touched, since the clip may go meanwhile.
    MovieStream* clipMovie = nullptr;
    const TimelineThread* clipTimeline = nullptr;
    LocalFileStream file;
    NetworkPieces network;  // web and FTP streams
    int64_t bytesLoaded = 0;
    int64_t bytesTotal = -1;  // -1 while unknown
    std::string text;         // variable text or sound bytes arrived so far
    bool begun = false;
    bool finished = false;    // completed, failed or aborted: nothing more happens
    bool arrived = false;     // completed with all its bytes
};

}  // namespace vexa
