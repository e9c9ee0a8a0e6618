// Load requests from scripts (getURL and its kin): host commands go to the host, a
// request with an empty URL unloads the level it names, web pages go to the host for a
// browser window, and movies, variables and the import libraries movies wait for are
// read from local files as URL streams that the player feeds between frames, oldest
// first. LoadVars objects get their text and Sound objects their MP3 files the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "player/loader_events.h"
#include "player/network_loads.h"
#include "player/url_stream.h"
#include "script/interpreter/script_bridges.h"

namespace vexa {

class Player;
class MovieStream;

// The level number a target names ("_level" and decimal digits, any case), or -1.
int32_t levelOfTarget(std::string_view target);

// Sets the name=value pairs of URL-encoded text as string members of the object (loaded
// variables and LoadVars.decode). utf8: the text is UTF-8, not code-page text.
void decodeVariablesInto(ScriptEngine& engine, ScriptObject* object, std::string_view text, bool utf8);

// getURL flags: the low two bits are the method (1 GET, 2 POST).
constexpr uint8_t kLoadMethodMask = 0x03;
constexpr uint8_t kLoadIntoTarget = 0x40;  // the target is a clip path, not a window name
constexpr uint8_t kLoadVariables = 0x80;

// Streams waiting at most; a movie that asks for more each frame loses the newest asks.
constexpr size_t kMaxPendingLoads = 256;
// Variable text or a sound file longer than this fails the load.
constexpr int64_t kMaxVariableText = 64 << 20;

class LoadRequests final : public LoadBridge {
public:
    explicit LoadRequests(Player& player) : player_(player), loaderEvents_(player) {}

    void getURL(ScriptEngine& engine, ScriptObject* clip, std::string_view url, std::string_view target,
                uint8_t flags) override;

    // Text for a LoadVars object from url, resolved against the root movie's URL: the
    // object's onData method hears it, or undefined when it cannot be read. False when
    // the request is refused.
    bool loadData(ScriptObject* object, std::string_view url, const RequestBody& body = {});
    // An MP3 file for a Sound object from url, resolved like loadData: the object hears
    // its progress and its arrival. False when the request is refused.
    bool loadSound(ScriptObject* object, std::string_view url);
    // Sends body to a web URL and drops the reply; false when refused.
    bool postOnly(std::string_view url, const RequestBody& body);
    // A web page for a browser window, resolved against the URL of the clip's movie (the
    // root movie's without a clip); false when refused.
    bool openPage(ScriptObject* clip, std::string_view url, std::string_view window);

    // A movie for a movie clip loader into the level or clip the target names (as getURL
    // takes it, from level 0): the loader hears how it arrives. False when refused.
    bool loadClip(ScriptObject* loader, std::string_view url, std::string_view target);
    // After a frame: loaders hear what waited for a level's first frame, and onLoadInit
    // when their movies have run it.
    void tellLoadersAfterFrame() { loaderEvents_.afterFrame(); }

    // Feeds every stream, oldest first: at most byteBudget bytes each (0: all there
    // is), then completes the streams that have reached their end. The data events it
    // raises run with the frame's actions; LoadVars and Sound objects hear of their streams at
    // its end.
    void pump(size_t byteBudget);
    bool idle() const { return streams_.empty(); }

    // Web and FTP requests on worker threads.
    NetworkLoads network;
    // Moves what the workers posted into their streams; the next pump feeds it.
    void takeNetworkPieces() { network.drain(streams_); }

private:
    // The clip a load target names from the clip `from` (level 0 without one), with its
    // level number when it is a level root, else its dot-form path; null when none.
    ScriptObject* targetClip(ScriptObject* from, std::string_view target, int32_t& level, std::string& clipPath);
    bool loadInto(ScriptObject* object, std::string_view url, LoadConsumer consumer, const RequestBody& body);
    // Starts a web or FTP stream; false when the URL is no such one or it cannot start.
    bool startNetwork(UrlStream& stream, const RequestBody& body);
    void begin(UrlStream& stream);
    // Puts a new movie in place of the stream's clip; false when the clip is gone.
    bool placeClipMovie(UrlStream& stream);
    // The movie the stream feeds into its clip, while the clip still shows it.
    MovieStream* clipMovieOf(const UrlStream& stream);
    // The level, library or clip movie the stream feeds, while it is there.
    MovieStream* fedMovie(const UrlStream& stream);
    void feed(UrlStream& stream, size_t byteBudget);
    void complete(UrlStream& stream);
    void deliverVariables(UrlStream& stream);
    // The LoadVars object's _bytesLoaded and _bytesTotal, or the Sound object's counts.
    void reportProgress(UrlStream& stream);
    // onData of a LoadVars object with the text, or undefined when the stream failed; a
    // Sound object gets its file.
    void deliverData(UrlStream& stream);
    // Loads of the level that have not finished go: the level is replaced or unloaded.
    void abortLevelLoads(int32_t level, const UrlStream* except);

    Player& player_;
    std::deque<std::unique_ptr<UrlStream>> streams_;
    LoaderEvents loaderEvents_;
};

}  // namespace vexa
