// Export names and imports between movies: an import waits until its source movie has
// arrived, then defines aliases for the names the source exports.
#include <algorithm>

#include "movie/character_dictionary.h"
#include "movie/display_list.h"
#include "movie/movie_stream.h"
#include "movie/levels.h"
#include "movie/tag_codes.h"
#include "movie/tag_dispatch.h"
#include "movie/tag_handlers.h"

namespace vexa {

namespace {

// Imports may chain through several movies, in circles too: each movie is searched once.
CharacterDef* findExportedWithin(const MovieStream& stream, std::string_view name,
                                 std::vector<const MovieStream*>& searched) {
    // searched holds every movie already visited; returning null on a revisit ends chains that
    // loop, such as A importing from B importing from A.
    if (std::find(searched.begin(), searched.end(), &stream) != searched.end()) return nullptr;
    searched.push_back(&stream);
    if (CharacterDef* found = stream.dictionary.findExport(name, stream.version >= 7)) return found;
    // Only movies of version 6 and later search the movies they imported from; older ones go
    // straight on to the enclosing movie.
    if (stream.version >= 6) {
        for (const MovieStream* source : stream.dictionary.importedFrom) {
            if (CharacterDef* found = findExportedWithin(*source, name, searched)) return found;
        }
    }
    // The movie that contains the clip this movie plays in.
    const DisplayObject* clip = stream.clip;
    const DisplayObject* parent = clip ? clip->parent : nullptr;
    // The enclosing timeline is the parent's own thread when the parent is a clip, otherwise its
    // clipHolder.
    const TimelineThread* holder = parent ? (parent->isClip() ? parent->thread : parent->clipHolder) : nullptr;
    if (holder && holder->stream) return findExportedWithin(*holder->stream, name, searched);
    return nullptr;
}

// Queues every init-action block of the source movie's main tag list.
void queueSourceInitActions(MovieStream& importer, MovieStream& source) {
    // Walks the source's tags from its first tag up to what has been received, stopping at an
    // unreadable header or the end tag; nothing happens before the source's header is parsed.
    if (!importer.displayList || !source.headerParsed) return;
    TagReader walk = source.readerAt(source.firstTagPos);
    walk.limit = source.totalLength;
    for (;;) {
        int32_t code = walk.nextTagHeader(source.received);
        if (code < 0 || code == tagEnd) return;
        if (code == tagInitAction) {
            WorkItem item;
            item.movie = &source;
            // A tag shorter than the two-byte id gives codePos beyond codeEnd and is not queued.
            item.codePos = walk.pos + 2;  // after the sprite id
            item.codeEnd = walk.tagEnd;
            item.target = importer.clip;
            item.domain = source.domain;
            // The code and domain are the source's, but the target is the importing clip, and the
            // item is never held back.
            if (item.codePos <= item.codeEnd) importer.displayList->queues.add(QueueKind::Init, item, false);
        }
        walk.pos = walk.tagEnd;
    }
}

// A version 6 or later importer asks Levels whether the two domains may share; an older importer
// binds only to a source whose domain is version 5 or lower. A missing domain or missing Levels
// refuses.
bool bindingAllowed(const MovieStream& importer, const MovieStream& source) {
    const SecurityDomain* mine = importer.domain;
    const SecurityDomain* theirs = source.domain;
    if (!mine || !theirs || !importer.levels) return false;
    if (mine->version >= 6) return importer.levels->domainsMayShare(*mine, *theirs);
    return theirs->version <= 5;
}

void bindImports(MovieStream& importer, MovieStream& source) {
    if (!bindingAllowed(importer, source)) return;
    TagReader body = importer.readerAt(importer.importWait.tagBodyPos);
    // Rereads the import tag saved by handleImportAssets, with size, limit and tagEnd all set to
    // the saved end.
    body.size = body.limit = body.tagEnd = importer.importWait.tagEnd;
    body.stringInPlaceLimited();  // the source URL
    int32_t count = body.readU16();
    if (importer.version >= 6) {
        std::vector<MovieStream*>& sources = importer.dictionary.importedFrom;
        // A source is recorded once, so its init actions are queued only on the first binding.
        if (std::find(sources.begin(), sources.end(), &source) == sources.end()) {
            sources.push_back(&source);
            queueSourceInitActions(importer, source);
        }
    }
    for (int32_t i = 0; i < count && body.pos < body.tagEnd; ++i) {
        uint16_t id = body.readU16();
        std::optional<std::string_view> name = body.stringInPlaceLimited();
        // The loop stops when the body runs out before count entries. An unreadable name is
        // skipped, and an id this movie already defines keeps its own character.
        if (!name || importer.dictionary.findOwn(id)) continue;
        CharacterDef* target = resolveAlias(findExported(source, *name));
        if (!target) continue;
        CharacterDef* alias = defineCharacter(importer, id);
        if (!alias) continue;
        alias->kind = kindImportAlias;
        alias->aliasTarget = CharacterRef::retain(target);
        // The alias is exported under the same name, so movies importing from this one can find it
        // in turn.
        importer.dictionary.setExport(*name, alias, importer.version >= 7);
    }
}

}  // namespace

CharacterDef* findExported(const MovieStream& stream, std::string_view name) {
    std::vector<const MovieStream*> searched;
    return findExportedWithin(stream, name, searched);
}

void handleExportAssets(MovieStream& stream, TagReader& body) {
    int32_t count = body.readU16();
    // Only characters this movie already defines get a name; other ids are skipped.
    for (int32_t i = 0; i < count && body.pos < body.tagEnd; ++i) {
        uint16_t id = body.readU16();
        std::optional<std::string_view> name = body.stringInPlaceLimited();
        CharacterDef* entry = stream.dictionary.findOwn(id);
        if (name && entry) stream.dictionary.setExport(*name, entry, stream.version >= 7);
    }
}

void handleImportAssets(TimelineThread& thread, TagReader& body) {
    MovieStream& stream = *thread.stream;
    Levels* levels = stream.levels;
    if (!levels) return;
    // The start is saved before the URL is read, because bindImports rereads the body from here,
    // URL included.
    int32_t bodyStart = body.pos;
    std::optional<std::string_view> url = body.stringInPlaceLimited();
    if (!url || !levels->mayImport(stream, *url)) return;
    ImportWait& wait = stream.importWait;
    wait.tagBodyPos = bodyStart;
    wait.tagEnd = body.tagEnd;
    // A movie already loaded from the URL is used by its level or library number. Otherwise a
    // library load is requested, and library is set so the number is looked up among libraries.
    if (MovieStream* source = levels->findLoadedMovie(*url)) {
        wait.number = source->levelNumber;
        wait.library = source->definitionsOnly;
    } else {
        wait.number = levels->startLibraryLoad(*url, stream.domain, stream.url);
        wait.library = true;
    }
    // What this movie has queued waits with it.
    if (stream.displayList) stream.displayList->queues.holdBack(&stream);
    // Binding is tried at once; it only succeeds when the source is already complete.
    bindWaitingImport(stream);
}

bool bindWaitingImport(MovieStream& stream) {
    ImportWait& wait = stream.importWait;
    if (!wait.waiting()) return true;
    Levels* levels = stream.levels;
    if (!levels || wait.binding) return false;
    MovieStream* source = wait.library ? levels->libraryNumbered(wait.number) : levels->findLevel(wait.number);
    if (!source || !source->complete()) return false;
    wait.binding = true;
    bool ready = true;
    if (source->definitionsOnly) {
        // A library's definitions must all be in before names are looked up.
        dispatchDefinitions(*source);
        // A library that did not reach its end keeps the import waiting; the queued actions stay
        // held back.
        ready = source->atEnd;
    }
    if (ready) bindImports(stream, *source);
    wait.binding = false;
    if (!ready) return false;
    // The number is set to -1 before the held-back queue items of this movie are released.
    wait.number = -1;
    if (stream.displayList) stream.displayList->queues.release(&stream);
    return true;
}

}  // namespace vexa
