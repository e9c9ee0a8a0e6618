// The level and library tables: movies in numbered levels, and the
// definitions-only movies loaded as import sources.
#include "base/case_compare.h"
#include "base/pool_objects.h"
#include "movie/levels.h"

namespace vexa {

namespace {

// A stream holds data once it has read a header, knows its total length or is in data mode;
// getLevel uses this to decide on unloading and resets.
bool holdsData(const MovieStream& stream) { return stream.headerCount > 0 || stream.totalLength >= 0 || stream.dataMode; }

}  // namespace

void Levels::destroyStream(MovieStream* stream) {
    // The stream leaves the timeline list before it is freed, so no walk of the threads reaches it
    // afterwards.
    removeThread(*stream);
    engineDelete(stream);
}

MovieStream* Levels::findLevel(int32_t n) {
    // Level 0 is the embedded root movie and never sits in the list; other numbers take a linear
    // walk, and null means not loaded.
    if (n == 0) return &rootMovie_;
    for (MovieStream* level = levels_; level; level = level->nextInList) {
        if (level->levelNumber == n) return level;
    }
    return nullptr;
}

MovieStream* Levels::getLevel(int32_t n, bool keepContent, bool allowReserved) {
    // Negative numbers give null, as do reserved ones without allowReserved. Asking for a level 0
    // that holds data, without keepContent, first unloads every level and library.
    if (n < 0 || (n >= kFirstReservedLevel && !allowReserved)) return nullptr;
    if (n == 0 && holdsData(rootMovie_) && !keepContent) unloadAll();
    MovieStream* level = findLevel(n);
    if (!level) {
        // A missing level is created, put at the head of levels_ and registered as a timeline.
        level = engineNew<MovieStream>(this);
        if (!level) return nullptr;
        level->levelNumber = n;
        level->nextInList = levels_;  // directly after level 0
        levels_ = level;
        addThread(*level);
    } else if ((holdsData(*level) || n != 0) && !keepContent) {
        // Its instances go with the reset; its sounds stop once sound playback exists.
        level->reset();
    }
    // levelPrepared runs for new, reset and kept levels alike.
    levelPrepared(*level);
    // Later: the level's root object gets the asking script's security domain here.
    return level;
}

void Levels::unloadLevel(int32_t n) {
    if (n == 0) {
        unloadAll();
        return;
    }
    // link points at the pointer that holds the current entry, so unlinking the head and a later
    // entry work the same; an unknown number does nothing.
    for (MovieStream** link = &levels_; *link; link = &(*link)->nextInList) {
        if ((*link)->levelNumber == n) {
            MovieStream* level = *link;
            *link = level->nextInList;
            destroyStream(level);
            return;
        }
    }
}

void Levels::unloadAll() {
    // The flag is saved and restored rather than cleared, so a nested call leaves an outer
    // unload's flag set.
    bool was = unloading;
    unloading = true;
    // Sounds, connection managers and the local-connection channel close here once
    // they exist.
    displayList.tearDown();
    // The display list is torn down before any stream is destroyed.
    while (MovieStream* level = levels_) {
        levels_ = level->nextInList;
        destroyStream(level);
    }
    rootMovie_.reset();
    while (MovieStream* library = libraries_) {
        libraries_ = library->nextInList;
        destroyStream(library);
    }
    // Queued actions are cleared only after every level and library is gone.
    displayList.queues.clear();
    // The next movie in level 0 starts afresh.
    started = false;
    displayList.resetBackground();
    displayList.invalidateAll();
    levelPrepared(rootMovie_);
    unloading = was;
}

MovieStream* Levels::newLibrary(int32_t number) {
    auto* library = engineNew<MovieStream>(this);
    if (!library) return nullptr;
    library->definitionsOnly = true;
    // levelNumber holds the library number that libraryNumbered and bindWaitingImport look up.
    library->levelNumber = number;
    library->nextInList = libraries_;
    libraries_ = library;
    return library;
}

MovieStream* Levels::loadIntoClip(DisplayObject& clip) {
    DisplayObject* parent = clip.parent;
    if (!parent || !clip.character || !isSpriteKind(clip.kind())) return nullptr;
    CharacterDef* character = nullptr;
    MovieStream* stream = newMovieInClip(*clip.character, nullptr, character);
    if (!stream) return nullptr;
    const MovieStream* owner = clip.character->owner;
    // What the placement keeps of the clip, copied before the clip goes.
    const std::string name = clip.name;
    PlaceInfo info;
    info.flags = kPlaceHasCharacter | kPlaceHasMatrix | kPlaceHasColorTransform | kPlaceHasRatio;
    info.character = character;
    info.thread = stream;
    info.depth = clip.depth;
    info.matrix = clip.matrix;
    info.colorTransform = clip.colorTransform;
    info.ratio = clip.ratio;
    info.version = owner ? owner->version : 0;
    if (!name.empty()) {
        info.flags |= kPlaceHasName;
        info.name = name;
        info.hasName = true;
    }
    if (clip.clipDepth != 0) {
        info.flags |= kPlaceHasClipDepth;
        info.clipDepth = clip.clipDepth;
    }
    // The clip actions are taken as a pointer and length from the clip's timeline, not copied.
    const uint8_t* clipActions = clip.thread ? clip.thread->clipActions : nullptr;
    const int32_t clipActionsLength = clip.thread ? clip.thread->clipActionsLength : 0;
    removeObject(displayList, &clip);
    // When another instance holds the depth once the clip is removed, nothing is placed, and the
    // new stream is deleted with null returned.
    DisplayObject* node = findAtDepth(*parent, info.depth) ? nullptr : placeObject(displayList, *parent, info);
    if (!node) {
        engineDelete(stream);
        return nullptr;
    }
    // Links node and stream both ways and registers the stream as a timeline.
    attachMovieInClip(*node, *stream, clipActions, clipActionsLength);
    return stream;
}

MovieStream* Levels::newMovieInClip(const CharacterDef& like, const MovieStream* source, CharacterDef*& character) {
    auto* stream = engineNew<MovieStream>(this);
    if (!stream) return nullptr;
    // getLevel never makes a level numbered -1, since it rejects negatives.
    stream->levelNumber = -1;
    // Sharing resets the stream, so it comes before the pseudo-character.
    if (source && !stream->shareMovieOf(*source)) {
        engineDelete(stream);
        return nullptr;
    }
    // The pseudo-character takes the fixed id kMovieInClipId in the new stream's own dictionary,
    // with the bounds of like.
    character = defineCharacter(*stream, kMovieInClipId);
    if (!character) {
        engineDelete(stream);
        return nullptr;
    }
    character->kind = kindMovieInClip;
    character->bounds = like.bounds;
    return stream;
}

void Levels::attachMovieInClip(DisplayObject& node, MovieStream& stream, const uint8_t* clipActions,
                               int32_t clipActionsLength) {
    node.thread = &stream;
    stream.clip = &node;
    stream.displayList = &displayList;
    stream.clipActions = clipActions;
    stream.clipActionsLength = clipActionsLength;
    addThread(stream);
}

void Levels::movieInClipGone(MovieStream* stream) {
    if (stream) destroyStream(stream);
}

int32_t Levels::startLibraryLoad(std::string_view url, SecurityDomain* domain, std::string_view baseUrl) {
    // The counter only grows, so each request gets a fresh number, even a repeated URL. The domain
    // argument is not stored with the request.
    int32_t number = libraryCounter++;
    // The URL requests fetch it with the target "_level" + number and the library flag;
    // the asking domain goes with the request.
    libraryRequests.push_back(LibraryRequest{std::string(url), number, std::string(baseUrl)});
    return number;
}

MovieStream* Levels::findLibrary(std::string_view url) {
    for (MovieStream* library = libraries_; library; library = library->nextInList) {
        // Only the source URL is compared, ASCII letters without regard to case; the first match
        // among libraries, newest first, wins.
        if (asciiEqualNoCase(library->sourceUrl, url)) return library;
    }
    return nullptr;
}

MovieStream* Levels::libraryNumbered(int32_t number) {
    for (MovieStream* library = libraries_; library; library = library->nextInList) {
        if (library->levelNumber == number) return library;
    }
    return nullptr;
}

MovieStream* Levels::findLoadedMovie(std::string_view url) {
    auto matches = [url](const MovieStream& stream) {
        // An empty URL field never matches. The search order is level 0, then the other levels
        // newest first, then the libraries.
        return (!stream.url.empty() && asciiEqualNoCase(stream.url, url)) ||
               (!stream.sourceUrl.empty() && asciiEqualNoCase(stream.sourceUrl, url));
    };
    if (matches(rootMovie_)) return &rootMovie_;
    for (MovieStream* level = levels_; level; level = level->nextInList) {
        if (matches(*level)) return level;
    }
    for (MovieStream* library = libraries_; library; library = library->nextInList) {
        if (matches(*library)) return library;
    }
    return nullptr;
}

}  // namespace vexa
