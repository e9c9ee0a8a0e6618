/*
 * Keeps one movie's character definitions in 128 singly linked buckets keyed by id & 127, with an
 * export-name map and a list of unlinked entries that are still held. Entries come from define and
 * are found with findOwn, or with findCharacter, which follows import aliases. Entries leave
 * through removeIf and then retire. retire destroys an entry at once or, while holders remain,
 * parks it in removed_ until releaseCharacter drops the last holder. clear destroys everything
 * whatever the holders.
 */
#include "movie/character_dictionary.h"

#include <algorithm>

#include "base/case_compare.h"
#include "base/pool_objects.h"
#include "movie/movie_stream.h"
#include "render/bitmaps/bitmap.h"

namespace vexa {

const uint8_t* CharacterDef::bytes() const {
    if (!owner || !data.present()) return nullptr;
    const uint8_t* buffer = owner->buffer();
    // Resolved on each call from offsets, because the buffer may move. The result is null when the
    // stretch would run past the buffer's capacity.
    if (!buffer || data.pos < 0 || int64_t{data.pos} + data.length > owner->capacity()) return nullptr;
    return buffer + data.pos;
}

CharacterDef* resolveAlias(CharacterDef* entry) {
    // One step is enough, since an alias target is never itself an alias.
    if (entry && entry->kind == kindImportAlias) return entry->aliasTarget;
    return entry;
}

CharacterDef* CharacterDictionary::define(MovieStream* owner, uint16_t id) {
    if (findOwn(id)) return nullptr;  // the first definition of an id wins
    auto* entry = engineNew<CharacterDef>();
    if (!entry) return nullptr;
    entry->owner = owner;
    entry->id = id;
    // Id 300 lands in bucket 300 & 127 = 44, where it becomes the new head.
    CharacterDef*& head = buckets_[id & (kBucketCount - 1)];
    entry->next = head;
    head = entry;
    return entry;
}

CharacterDef* CharacterDictionary::findOwn(uint16_t id) const {
    for (CharacterDef* entry = buckets_[id & (kBucketCount - 1)]; entry; entry = entry->next) {
        if (entry->id == id) return entry;
    }
    return nullptr;
}

void CharacterDictionary::remove(uint16_t id) {
    removeIf([id](const CharacterDef* entry) { return entry->id == id; });
}

void CharacterDictionary::retire(CharacterDef* entry) {
    // The export names go first, so findExport cannot return a retired entry.
    forgetExport(entry);
    entry->next = nullptr;
    // A held entry is only flagged and listed; the last releaseCharacter destroys it.
    if (entry->holders > 0) {
        entry->removed = true;
        removed_.push_back(entry);
        return;
    }
    destroy(entry);
}

void holdCharacter(CharacterDef* entry) {
    if (entry) entry->holders++;
}

void releaseCharacter(CharacterDef* entry) {
    // The count drops for every release. Destruction follows only when it reaches 0 on an entry
    // already marked removed.
    if (!entry || --entry->holders > 0 || !entry->removed) return;
    if (entry->owner) {
        // Taken out of removed_ first, so that a later clear() does not destroy it a second time.
        std::vector<CharacterDef*>& list = entry->owner->dictionary.removed_;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    }
    CharacterDictionary::destroy(entry);
}

// An import alias lets go of its target as it goes.
void CharacterDictionary::destroy(CharacterDef* entry) {
    // The font cache hangs off the entry once its code exists and is freed with it here.
    freeBitmapCharacter(static_cast<BitmapCharacter*>(entry->bitmapCache));
    engineDeleteArray(entry->video.frames);
    engineDelete(entry);
}

void CharacterDictionary::clear() {
    // Aliases first: they may hold entries of this same dictionary.
    removeIf([](const CharacterDef* entry) { return entry->kind == kindImportAlias; });
    // These entries are destroyed directly, without retire, so holder counts are ignored here. The
    // export map is emptied wholesale below.
    for (CharacterDef*& head : buckets_) {
        while (head) {
            CharacterDef* entry = head;
            head = entry->next;
            destroy(entry);
        }
    }
    for (CharacterDef* entry : removed_) destroy(entry);
    removed_.clear();
    exports_.clear();
    importedFrom.clear();
}

std::string CharacterDictionary::exportKey(std::string_view name, bool caseSensitive) {
    std::string key(name);
    if (!caseSensitive) {
        // Without case sensitivity "Logo" and "logo" both become the key "LOGO".
        for (char& c : key) c = static_cast<char>(asciiUpper(static_cast<unsigned char>(c)));
    }
    return key;
}

void CharacterDictionary::setExport(std::string_view name, CharacterDef* entry, bool caseSensitive) {
    if (!entry) return;
    entry->exportName.assign(name);
    entry->exported = true;
    // A later export of the same key overwrites the mapping. The earlier entry keeps its exported
    // flag and name.
    exports_[exportKey(name, caseSensitive)] = entry;
}

CharacterDef* CharacterDictionary::findExport(std::string_view name, bool caseSensitive) const {
    auto found = exports_.find(exportKey(name, caseSensitive));
    return found == exports_.end() ? nullptr : found->second;
}

void CharacterDictionary::forgetExport(const CharacterDef* entry) {
    if (!entry->exported) return;
    // The whole map is scanned, since one entry may be exported under several names.
    for (auto it = exports_.begin(); it != exports_.end();) {
        if (it->second == entry) it = exports_.erase(it);
        else ++it;
    }
}

CharacterDef* defineCharacter(MovieStream& stream, uint16_t id) { return stream.dictionary.define(&stream, id); }

CharacterDef* findCharacter(const MovieStream& stream, uint16_t id) {
    return resolveAlias(stream.dictionary.findOwn(id));
}

void removeCharacter(MovieStream& stream, uint16_t id) { stream.dictionary.remove(id); }

}  // namespace vexa
