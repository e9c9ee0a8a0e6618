// The root of the movie model: the display list, level 0 and the other levels, the
// import libraries, the list of timelines and the security domains. The player derives
// from it and answers the few questions the model asks upwards (the hooks below); on its
// own it is a movie model whose clips never react and whose actions never run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "sound/sound_mixer.h"

namespace vexa {

// The minimal record of a security domain; the sandbox extends it.
struct SoundInfo;

struct SecurityDomain {
    std::string url;
    int32_t version = 0;  // version of the movie registered last under the URL
};

// An import source the model wants loaded: the URL requests serve it into the library
// with this number, url resolved against the importing movie's URL.
struct LibraryRequest {
    std::string url;
    int32_t number = 0;
    std::string baseUrl;
};

// Level numbers from here on are reserved for the player itself.
constexpr int32_t kFirstReservedLevel = 0x7EFFFFFE;
// Level number of the movie that builds the built-in library.
constexpr int32_t kBootstrapLevel = 15999;

constexpr int32_t kDefaultMaxRecursion = 256;
constexpr int32_t kDefaultScriptTimeoutMs = 15000;

class Levels : public SoundTransformSource {
public:
    Levels();
    ~Levels() override;
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

    // Hooks answered by the layers above.
    // The root movie's header has been read: its frame size in whole pixels.
    virtual void movieSizeKnown(int32_t widthPixels, int32_t heightPixels) {}
    // The root movie has started: its queued actions run now.
    virtual void runActions() {}
    // True when the clip reacts to the event: a clip-action record with the event's
    // bit, or (movies of version 6 and later) a handler method of the event's name.
    virtual bool clipReactsTo(const DisplayObject& clip, uint32_t eventBit) { return false; }
    // An instance with a name was placed, destroyed or renamed: the names clips answer to
    // may differ now.
    virtual void childNamesChanged() {}
    // A timeline goes: its clip's script object is let go.
    virtual void forgetClipObject(TimelineThread& thread) {}
    // The movie goes or starts over: whatever the layers above keep of it goes too.
    virtual void movieForgotten(MovieStream& stream) {}
    // True while scripts run: code of a movie let go meanwhile may still be running.
    virtual bool scriptsRunning() const { return false; }
    // A security domain not known before was registered; domainCount are known now.
    virtual void securityDomainAdded(size_t domainCount) {}
    // getLevel made or reset the level, or unloadAll emptied level 0: its root object gets
    // the player's version.
    virtual void levelPrepared(MovieStream& level) {}
    // The instance leaves the stage (destroyed, or parked for its unload handlers): the
    // layers above let go of what they point at inside its subtree.
    virtual void instanceRemoved(DisplayObject& node) {}
    // A timeline reached a start-sound tag for a sound character.
    virtual void startSound(TimelineThread& thread, const CharacterDef& sound, const SoundInfo& info) {}

    // Event and streaming sounds of every movie; the host takes its output buffers.
    SoundMixer soundMixer;
    // The transform on every sound with an owner (a Sound object without a target).
    SoundTransform soundTransform;
    // The owner clip's transform inside those of its parents, then the movie's.
    SoundTransform transformFor(const void* owner) const override;
    // The sound buffer time in seconds (_soundbuftime): how far a main movie's stream
    // is loaded ahead before it plays.
    int32_t soundBufferTime = 5;

    // Level 0: embedded and never freed.
    MovieStream& rootMovie() { return rootMovie_; }
    const MovieStream& rootMovie() const { return rootMovie_; }
    bool isRootMovie(const MovieStream& stream) const { return &stream == &rootMovie_; }

    // Levels and libraries.
    MovieStream* getLevel(int32_t n, bool keepContent = false, bool allowReserved = false);
    MovieStream* findLevel(int32_t n);
    void unloadLevel(int32_t n);
    void unloadAll();
    MovieStream* newLibrary(int32_t number);
    // A new movie stream shown in place of the clip: an instance of its pseudo-character
    // at the clip's depth with the clip's matrix, color, ratio, name, clip depth and clip
    // actions, the clip itself removed. Null (nothing changed) when it cannot be placed.
    MovieStream* loadIntoClip(DisplayObject& clip);
    // A stream for a movie shown in a clip, with its pseudo-character (kind 97, the bounds
    // of like) in character; it shares the bytes of source when one is given, which must
    // have fully arrived. Null when it cannot be made.
    MovieStream* newMovieInClip(const CharacterDef& like, const MovieStream* source, CharacterDef*& character);
    // The placed instance of the stream's pseudo-character plays the stream, with the
    // clip actions of the clip it stands for.
    void attachMovieInClip(DisplayObject& node, MovieStream& stream, const uint8_t* clipActions,
                           int32_t clipActionsLength);
    // The instance showing a movie loaded into a clip has gone: the movie goes too.
    void movieInClipGone(MovieStream* stream);
    // Asks for url, as seen from the URL baseUrl of the importing movie, to be loaded as an
    // import library; the number it will appear under.
    int32_t startLibraryLoad(std::string_view url, SecurityDomain* domain, std::string_view baseUrl = {});
    MovieStream* findLibrary(std::string_view url);
    // The library with this number.
    MovieStream* libraryNumbered(int32_t number);
    // A level or library loaded from url (either of its URLs, without regard to case).
    MovieStream* findLoadedMovie(std::string_view url);
    MovieStream* firstExtraLevel() const { return levels_; }
    MovieStream* firstLibrary() const { return libraries_; }

    // The timeline list, newest first.
    TimelineThread* firstThread() const { return threads_; }
    void addThread(TimelineThread& thread);
    void removeThread(TimelineThread& thread);
    // Calls visit for every thread, newest first. A thread removed meanwhile is skipped
    // safely; one added meanwhile (at the head) is not visited.
    template <typename Visit>
    void visitThreads(Visit visit) {
        TimelineThread* saved = cursor_;
        for (TimelineThread* thread = threads_; thread; thread = cursor_) {
            cursor_ = thread->nextThread;
            visit(*thread);
        }
        cursor_ = saved;
    }
    // Every timeline advances one frame: the first step of a frame tick. A timeline with
    // its own stream, other than leader (the one whose stream sets the pace), waits
    // while its sound has not reached its current frame.
    void advanceAll(const TimelineThread* leader = nullptr);

    // Security domains.
    SecurityDomain* registerDomain(std::string_view url, int32_t version);
    SecurityDomain* findDomain(std::string_view url);
    // The sandbox decides these later; everything is allowed until then.
    bool mayImport(const MovieStream& importer, std::string_view url) const { return true; }
    bool domainsMayShare(const SecurityDomain& importer, const SecurityDomain& source) const { return true; }

    // Binds the imports of every movie waiting for a source that has now arrived.
    void resolveImports();
    // Lets go of everything that points into the movie (instances of its characters,
    // aliases naming them, queued actions) before its dictionary and buffer go.
    void forgetMovie(MovieStream& stream);
    // Lets go of a movie buffer; while scripts run the release waits for them to end.
    void releaseMovieBuffer(SharedMovieBuffer* buffer);
    // Releases the buffers that waited for the scripts; the player calls it when they end.
    void releaseDeferredBuffers();

    DisplayList displayList;

    // Set by a corrupt tag header and other fatal cases; the next frame tick quits.
    bool quitRequested = false;
    // The root movie's first frame has been built and playback has begun.
    bool started = false;
    bool unloading = false;
    // The switch that enables actions: while off, queued actions stay queued.
    bool actionsEnabled = true;
    int32_t maxRecursion = kDefaultMaxRecursion;
    int32_t scriptTimeoutMs = kDefaultScriptTimeoutMs;
    int32_t libraryCounter = 0;
    std::vector<LibraryRequest> libraryRequests;

protected:
    // Removes every instance and destroys every movie; the layers above call it from
    // their destructors while their hooks still answer. Safe to call twice.
    void shutDown();

private:
    void destroyStream(MovieStream* stream);

    MovieStream* levels_ = nullptr;      // after level 0, newest first
    MovieStream* libraries_ = nullptr;   // newest first
    TimelineThread* threads_ = nullptr;
    TimelineThread* cursor_ = nullptr;   // the next thread of a walk in progress
    std::vector<std::unique_ptr<SecurityDomain>> domains_;
    SharedMovieBuffer* deferredBuffers_ = nullptr;
    bool shutDown_ = false;
    MovieStream rootMovie_;
};

}  // namespace vexa
