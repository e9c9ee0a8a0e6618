// The character dictionary of one movie: definitions recorded by reference into the
// movie buffer, 128 buckets by id (newest first in each), first definition of an id
// wins. Besides the entries it keeps the export names and, for movies of version 6 and
// later, the movies this one has imported from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/counted_ref.h"
#include "base/geometry_types.h"
#include "base/tag_reader.h"

namespace vexa {

class MovieStream;

enum CharacterKind : uint8_t {
    kindShape = 0,
    kindBitmap = 1,
    kindButton = 2,
    kindFont = 3,
    kindStaticText = 4,
    kindSound = 5,
    kindSprite = 6,
    kindMorphShape = 7,
    kindEditText = 9,
    kindVideoStream = 10,
    kindImportAlias = 96,
    kindMovieInClip = 97,
    kindLevelRoot = 98,
};

// Kinds with a timeline of their own: sprites and movies loaded into clips.
inline bool isSpriteKind(uint8_t kind) { return kind == kindSprite || kind == kindMovieInClip; }

// Pseudo-character ids.
constexpr uint16_t kLevelRootId = 0xFFFE;
constexpr uint16_t kMovieInClipId = 0xFFFD;

// A stretch of the owner's movie buffer, as offsets (the buffer of a data stream may
// move while it grows). Empty when length is 0.
struct MovieBytes {
    int32_t pos = 0;
    int32_t length = 0;
    bool present() const { return length > 0; }
};

// The rest of the tag from the cursor on.
inline MovieBytes restOf(const TagReader& body) {
    MovieBytes bytes;
    bytes.pos = body.pos;
    bytes.length = body.pos < body.tagEnd ? body.tagEnd - body.pos : 0;
    return bytes;
}

struct SpriteData {
    uint16_t frameCount = 0;
    int32_t tagListLength = 0;
    bool initActionsDone = false;
};

struct ButtonData {
    MovieBytes sounds;          // body of the first tagButtonSound, after the id
    MovieBytes colorTransform;  // body of the first tagButtonCxform, after the id
    bool soundsSet = false;
    bool colorTransformSet = false;
    uint8_t trackAsMenu = 0;
};

struct FontData {
    MovieBytes info;            // body of the first tagFontInfo / tagFontInfo2
    uint8_t infoTagCode = 0;
    bool infoSet = false;
    uint8_t fontFlags = 0;
    uint8_t languageCode = 0;
    // The glyph count and offset table are read by the font code.
};

struct SoundData {
    uint8_t format = 0;         // the sound format byte
    uint32_t sampleCount = 0;
    int32_t seekSamples = 0;    // MP3 only
    // The sound data is the entry's data.
};

struct VideoData {
    uint16_t frameCount = 0;
    int32_t width = 0;          // twips (pixels x 20)
    int32_t height = 0;
    uint8_t videoFlags = 0;
    uint8_t codec = 0;
    MovieBytes* frames = nullptr;  // frameCount entries, owned
    int32_t currentFrame = -1;     // the frame decoded last, -1 for none
};

struct CharacterDef;
// Holders of an entry besides its dictionary (instances showing it, caches drawing it,
// import aliases naming it). A removed entry is destroyed when its last holder lets go.
void holdCharacter(CharacterDef* entry);
void releaseCharacter(CharacterDef* entry);
using CharacterRef = CountedRef<CharacterDef, holdCharacter, releaseCharacter>;

struct CharacterDef {
    CharacterDef* next = nullptr;      // next entry of the same bucket
    MovieStream* owner = nullptr;
    uint16_t id = 0;
    uint8_t flags = 0;
    uint8_t kind = 0;
    uint8_t tagCode = 0;               // low byte of the defining tag's code
    MovieBytes data;                   // the body after the fields read eagerly, to the tag's end
    // Import alias: the definition it stands for, always a real (non-alias) entry.
    CharacterRef aliasTarget;
    Rect bounds;
    std::string exportName;
    bool exported = false;             // named in the export table (the name may be empty)
    // Holders besides the dictionary: instances showing it and import aliases naming it.
    // A removed entry is unlinked at once but destroyed only when it has no holders.
    int32_t holders = 0;
    bool removed = false;

    // Kind-specific data; only the member of the entry's kind is used.
    SpriteData sprite;
    ButtonData button;
    FontData font;
    SoundData sound;
    Rect morphEndBounds;
    VideoData video;
    void* bitmapCache = nullptr;       // the bitmap code's decoded form

    // The definition bytes in the owner's buffer; null when there are none.
    const uint8_t* bytes() const;
};

// Entries live as long as their dictionary; clear() destroys them all.
class CharacterDictionary {
public:
    static constexpr int32_t kBucketCount = 128;

    CharacterDictionary() = default;
    ~CharacterDictionary() { clear(); }
    CharacterDictionary(const CharacterDictionary&) = delete;
    CharacterDictionary& operator=(const CharacterDictionary&) = delete;

    // A new cleared entry linked at the head of its bucket; null when the id is already
    // defined here or memory runs out.
    CharacterDef* define(MovieStream* owner, uint16_t id);
    // The entry with the id, without following import aliases.
    CharacterDef* findOwn(uint16_t id) const;
    // Unlinks every entry with the id; each is destroyed once nothing holds it.
    void remove(uint16_t id);
    // Destroys every entry (held or not) and forgets the export names and import
    // sources. Whoever held entries must have let go first.
    void clear();

    // Calls visit for every entry (any order).
    template <typename Visit>
    void forEach(Visit visit) const {
        for (CharacterDef* head : buckets_) {
            for (CharacterDef* entry = head; entry; entry = entry->next) visit(entry);
        }
    }
    // Unlinks every entry for which doomed returns true (as remove does).
    template <typename Doomed>
    void removeIf(Doomed doomed) {
        for (CharacterDef*& head : buckets_) {
            CharacterDef** link = &head;
            while (*link) {
                CharacterDef* entry = *link;
                if (doomed(entry)) {
                    *link = entry->next;
                    retire(entry);
                } else {
                    link = &entry->next;
                }
            }
        }
    }

    // Export names. Names compare exactly in movies of version 7 and later, otherwise
    // without regard to ASCII case; a later export of a name replaces the earlier one.
    void setExport(std::string_view name, CharacterDef* entry, bool caseSensitive);
    CharacterDef* findExport(std::string_view name, bool caseSensitive) const;

    // Movies already imported from (version 6 and later).
    std::vector<MovieStream*> importedFrom;

private:
    friend void releaseCharacter(CharacterDef* entry);

    void retire(CharacterDef* entry);
    static void destroy(CharacterDef* entry);
    void forgetExport(const CharacterDef* entry);
    static std::string exportKey(std::string_view name, bool caseSensitive);

    CharacterDef* buckets_[kBucketCount] = {};
    std::vector<CharacterDef*> removed_;  // unlinked entries still held
    std::unordered_map<std::string, CharacterDef*> exports_;
};

// The entry that holds the definition: the alias target for an import alias.
CharacterDef* resolveAlias(CharacterDef* entry);

// The dictionary operations on a movie.
CharacterDef* defineCharacter(MovieStream& stream, uint16_t id);
// Follows import aliases; null when the id is not defined.
CharacterDef* findCharacter(const MovieStream& stream, uint16_t id);
void removeCharacter(MovieStream& stream, uint16_t id);

}  // namespace vexa
