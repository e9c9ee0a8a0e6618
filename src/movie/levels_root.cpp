/*
 * Owns the root movie, the lists of levels and libraries, the list of timeline threads and the
 * security domains. The constructor puts the root movie in the thread list and makes the model the
 * sound mixer's transform source. While scripts run, movie buffers are queued for release instead
 * of freed, and shutDown frees that queue last. When a movie goes, forgetMovie removes its
 * instances, the aliases other movies hold to it and its queued items.
 */
#include "movie/levels.h"

#include <algorithm>

#include "base/case_compare.h"
#include "movie/tag_dispatch.h"

namespace vexa {

Levels::Levels() : displayList(this), rootMovie_(this) {
    rootMovie_.levelNumber = 0;
    addThread(rootMovie_);
    soundMixer.transforms = this;
}

SoundTransform Levels::transformFor(const void* owner) const {
    SoundTransform combined;
    // Folds transforms from the owner up through each parent, so each ancestor wraps what lies
    // below it; the model's own transform is applied last as the outermost. A null owner yields
    // only the model transform.
    for (auto* clip = static_cast<const DisplayObject*>(owner); clip; clip = clip->parent) {
        combined = combineTransforms(clip->soundTransform, combined);
    }
    return combineTransforms(soundTransform, combined);
}

Levels::~Levels() { shutDown(); }

void Levels::shutDown() {
    // Runs once: the destructor calls it again after an explicit shutdown.
    if (shutDown_) return;
    shutDown_ = true;
    displayList.tearDown();
    displayList.queues.clear();
    // The next link is read before destroyStream frees the stream.
    while (MovieStream* level = levels_) {
        levels_ = level->nextInList;
        destroyStream(level);
    }
    while (MovieStream* library = libraries_) {
        libraries_ = library->nextInList;
        destroyStream(library);
    }
    // The root movie is a member, so it is reset rather than destroyed; clearing levels stops its
    // destructor from calling back into the model.
    rootMovie_.reset();
    removeThread(rootMovie_);
    rootMovie_.levels = nullptr;
    // Buffers queued by earlier script runs go here; releases made during shutdown were already
    // immediate because shutDown_ is set.
    releaseDeferredBuffers();
}

void Levels::releaseMovieBuffer(SharedMovieBuffer* buffer) {
    if (!buffer) return;
    // Running code may still read the bytes, so the buffer joins a list linked through
    // nextDeferred.
    if (!scriptsRunning() || shutDown_) {
        sharedBufferRelease(buffer);
        return;
    }
    buffer->nextDeferred = deferredBuffers_;
    deferredBuffers_ = buffer;
}

void Levels::releaseDeferredBuffers() {
    while (SharedMovieBuffer* buffer = deferredBuffers_) {
        deferredBuffers_ = buffer->nextDeferred;
        buffer->nextDeferred = nullptr;
        sharedBufferRelease(buffer);
    }
}

void Levels::advanceAll(const TimelineThread* leader) {
    // skipNextAdvance covers the pass it was set in only.
    for (TimelineThread* thread = threads_; thread; thread = thread->nextThread) thread->skipNextAdvance = false;
    visitThreads([leader](TimelineThread& thread) {
        if (&thread != leader) {
            const int32_t played = thread.streamSound.playPosition();
            // A thread other than the leader waits while its stream sound lags its frame, e.g.
            // position 3 at frame 5; a negative position means no sync and it advances.
            if (played >= 0 && played < thread.currentFrame) return;
        }
        advance(thread);
    });
}

void Levels::addThread(TimelineThread& thread) {
    if (thread.inThreadList) return;
    thread.previousThread = nullptr;
    thread.nextThread = threads_;
    if (threads_) threads_->previousThread = &thread;
    threads_ = &thread;
    thread.inThreadList = true;
}

void Levels::removeThread(TimelineThread& thread) {
    if (!thread.inThreadList) return;
    // Keeps cursor_ on a live thread when the thread it points at leaves the list.
    if (cursor_ == &thread) cursor_ = thread.nextThread;
    if (thread.previousThread) thread.previousThread->nextThread = thread.nextThread;
    else threads_ = thread.nextThread;
    if (thread.nextThread) thread.nextThread->previousThread = thread.previousThread;
    thread.nextThread = thread.previousThread = nullptr;
    thread.inThreadList = false;
}

SecurityDomain* Levels::findDomain(std::string_view url) {
    for (const std::unique_ptr<SecurityDomain>& domain : domains_) {
        // ASCII case is ignored, so URLs that differ only in case share a domain.
        if (asciiEqualNoCase(domain->url, url)) return domain.get();
    }
    return nullptr;
}

SecurityDomain* Levels::registerDomain(std::string_view url, int32_t version) {
    SecurityDomain* domain = findDomain(url);
    if (!domain) {
        domains_.push_back(std::make_unique<SecurityDomain>());
        domain = domains_.back().get();
        domain->url.assign(url);
        securityDomainAdded(domains_.size());
    }
    // An existing domain also takes the newer version.
    domain->version = version;
    return domain;
}

void Levels::resolveImports() {
    // Each bind can complete a library that others wait for; a few rounds settle it.
    for (int round = 0; round < 64; ++round) {
        bool progress = false;
        auto settle = [&progress](MovieStream& stream) {
            if (!stream.importWait.waiting() || !bindWaitingImport(stream)) return;
            progress = true;
            // A definitions-only library runs its definitions once its import binds.
            if (stream.definitionsOnly) dispatchDefinitions(stream);
        };
        settle(rootMovie_);
        for (MovieStream* level = levels_; level; level = level->nextInList) settle(*level);
        for (MovieStream* library = libraries_; library; library = library->nextInList) settle(*library);
        // Stops as soon as a round binds nothing; at most 64 rounds.
        if (!progress) return;
    }
}

namespace {

// Removes (without events) every instance in the subtree that shows a character of the
// movie or plays a timeline from its buffer.
void removeInstancesOf(DisplayList& list, DisplayObject& parent, const MovieStream& stream) {
    DisplayObject* child = parent.firstChild;
    while (child) {
        // Taken before removal, which may unlink child.
        DisplayObject* next = child->next;
        bool fromStream = (child->character && child->character->owner == &stream) ||
                          (child->thread && child->thread->stream == &stream);
        // A matching child goes with its whole subtree; only non-matching children are searched
        // deeper.
        if (fromStream) removeObject(list, child, true);
        else removeInstancesOf(list, *child, stream);
        child = next;
    }
}

void forgetAliases(MovieStream& other, const MovieStream& stream) {
    if (&other == &stream) return;
    other.dictionary.removeIf([&stream](const CharacterDef* entry) {
        return entry->kind == kindImportAlias && entry->aliasTarget && entry->aliasTarget->owner == &stream;
    });
    std::vector<MovieStream*>& sources = other.dictionary.importedFrom;
    sources.erase(std::remove(sources.begin(), sources.end(), &stream), sources.end());
}

}  // namespace

void Levels::forgetMovie(MovieStream& stream) {
    bool was = displayList.tearingDown;
    displayList.tearingDown = true;
    removeInstancesOf(displayList, displayList.root, stream);
    // Restores the earlier flag, so a teardown already in progress keeps it set.
    displayList.tearingDown = was;
    forgetAliases(rootMovie_, stream);
    for (MovieStream* level = levels_; level; level = level->nextInList) forgetAliases(*level, stream);
    for (MovieStream* library = libraries_; library; library = library->nextInList) forgetAliases(*library, stream);
    displayList.queues.forgetMovie(&stream);
    movieForgotten(stream);
}

}  // namespace vexa
