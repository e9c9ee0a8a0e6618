/*
 * Keeps interned names: each text has one reference-counted atom, found through a chained table
 * keyed by an FNV-1a hash of its bytes, and texts that are canonical 32-bit integers are also
 * chained in a second table keyed by their value. internText and internIndex hand out retained
 * atoms, and freeAtom unlinks an atom from both chains before its memory goes to a per-thread free
 * list or back to malloc. An atom may point to a lowercase twin that makeFoldedAtom interns on
 * demand for case-insensitive comparison; it also records which clip event handler name it spells.
 */
#include "script/values/name_atom.h"

#include <cstdlib>
#include <cstring>

#include "base/case_compare.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

// Must be a power of two, since each mask is the bucket count minus one.
constexpr uint32_t kInitialBuckets = 256;

// Clip event handler names by event number; 17 has no handler name.
constexpr const char* kHandlerNames[] = {
    "onLoad",      "onEnterFrame", "onUnload",   "onMouseMove", "onMouseDown",      "onMouseUp",
    "onKeyDown",   "onKeyUp",      "onData",     "onInitialize", "onPress",         "onRelease",
    "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver", "onDragOut",       nullptr,
    "onConstruct",
};

// Atoms of short names come and go often (array indexes above all); their memory waits
// on a per-thread list for reuse instead of going back to malloc each time.
constexpr size_t kShortAtomText = 24;  // text bytes, the zero included
// Every short atom gets a block of this one size, so any block on the free list fits any short
// text.
constexpr size_t kShortAtomSize = sizeof(NameAtom) + kShortAtomText;
// The list keeps at most 131072 blocks; past that freed atoms go straight back to free.
constexpr uint32_t kKeptFreeAtoms = 1u << 17;
// A singly linked stack threaded through the first pointer-sized bytes of each freed block; at
// thread exit its destructor frees whatever is left.
struct FreeAtoms {
    void* head = nullptr;
    uint32_t count = 0;
    ~FreeAtoms() {
        while (void* atom = head) {
            head = *static_cast<void**>(atom);
            std::free(atom);
        }
    }
};
thread_local FreeAtoms freeAtoms;

void* takeAtomMemory(size_t textSize) {
    // A text needing more than 24 bytes with its zero gets a block of exactly its size; for
    // example "12345" needs 6 and takes the short path.
    if (textSize + 1 > kShortAtomText) return std::malloc(sizeof(NameAtom) + textSize + 1);
    FreeAtoms& list = freeAtoms;
    if (void* atom = list.head) {
        list.head = *static_cast<void**>(atom);
        --list.count;
        return atom;
    }
    return std::malloc(kShortAtomSize);
}

void giveAtomMemory(NameAtom* atom) {
    FreeAtoms& list = freeAtoms;
    // Uses the same size test as takeAtomMemory, so only blocks of kShortAtomSize ever join the
    // list.
    if (atom->length + 1 > kShortAtomText || list.count >= kKeptFreeAtoms) {
        std::free(atom);
        return;
    }
    *reinterpret_cast<void**>(atom) = list.head;
    list.head = atom;
    ++list.count;
}

// Folds ASCII letters only; bytes of 0x80 and above stay as they are.
char foldByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

NameAtom** newBuckets(uint32_t count) {
    return static_cast<NameAtom**>(std::calloc(count, sizeof(NameAtom*)));
}

// A canonical decimal integer: optional '-', digits, no leading zero ("0" alone is one),
// whose value fits in 32 signed bits.
bool canonicalInteger(std::string_view text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // More than ten digits cannot fit; "2147483648" has ten and passes here but fails the range
    // check below.
    if (i == text.size() || text.size() - i > 10) return false;
    // Rejects "-0", "007" and "-05", so each integer value has a single text.
    if (text[i] == '0' && (text.size() - i != 1 || negative)) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Doubles a chained table; slotOf gives an atom's bucket for a mask, next is its chain link.
template <typename SlotOf>
void grow(NameAtom**& buckets, uint32_t& mask, NameAtom* NameAtom::*next, SlotOf slotOf) {
    // The new count stays a power of two, so count - 1 is a valid mask.
    uint32_t count = (mask + 1) * 2;
    NameAtom** grown = newBuckets(count);
    if (!grown) return;  // keep the fuller table when memory runs out
    for (uint32_t b = 0; b <= mask; ++b) {
        NameAtom* atom = buckets[b];
        while (atom) {
            NameAtom* following = atom->*next;
            // Each atom is moved to the head of its new chain, which reverses the order within a
            // chain but keeps every atom reachable.
            uint32_t slot = slotOf(atom) & (count - 1);
            atom->*next = grown[slot];
            grown[slot] = atom;
            atom = following;
        }
    }
    std::free(buckets);
    buckets = grown;
    mask = count - 1;
}

void growText(AtomTable& table) {
    grow(table.textBuckets, table.textMask, &NameAtom::nextByText, [](NameAtom* a) { return a->hash; });
}

void growIndex(AtomTable& table) {
    grow(table.indexBuckets, table.indexMask, &NameAtom::nextByIndex,
         [](NameAtom* a) { return static_cast<uint32_t>(a->index); });
}

void unlinkFromTables(NameAtom* atom) {
    AtomTable* table = atom->table;
    // A null table means the atom was already unlinked, so there is nothing to walk.
    if (!table) return;
    // Walks the chain by the address of each link so the atom can be cut out in place, whether it
    // sits at the head or in the middle.
    NameAtom** link = &table->textBuckets[atom->hash & table->textMask];
    while (*link && *link != atom) link = &(*link)->nextByText;
    if (*link) {
        *link = atom->nextByText;
        --table->textCount;
    }
    // Only atoms marked as array indexes were chained by index, so others skip the second table.
    if (atom->isArrayIndex()) {
        link = &table->indexBuckets[static_cast<uint32_t>(atom->index) & table->indexMask];
        while (*link && *link != atom) link = &(*link)->nextByIndex;
        if (*link) {
            *link = atom->nextByIndex;
            --table->indexCount;
        }
    }
    atom->table = nullptr;
}

}  // namespace

// Matches handler names without regard to case; "onLoad" is the shortest, so texts under six bytes
// or not starting with "on" in any case fail at once. For "ONLOAD" the result is 0 with exact
// false; for "onLoad" exact is true.
int clipHandlerEvent(std::string_view name, bool& exact) {
    exact = false;
    if (name.size() < 6 || (name[0] != 'o' && name[0] != 'O') || (name[1] != 'n' && name[1] != 'N')) return -1;
    for (int event = 0; event < static_cast<int>(sizeof kHandlerNames / sizeof kHandlerNames[0]); ++event) {
        const char* handler = kHandlerNames[event];
        if (handler && asciiEqualNoCase(name, handler)) {
            exact = name == handler;
            return event;
        }
    }
    return -1;
}

const char* clipEventName(int event) {
    // Events 19 to 25 are not clip events but share the numbering.
    static const char* const kLaterNames[] = {"onChanged",      "onScroller",    "onLoadStart", "onLoadComplete",
                                              "onLoadError",    "onLoadProgress", "onLoadInit"};
    constexpr int kClipEvents = static_cast<int>(sizeof kHandlerNames / sizeof kHandlerNames[0]);
    // kHandlerNames has 19 entries, so 0 to 18 name clip events (17 gives null) and 19 to 25 index
    // kLaterNames from 0.
    if (event >= 0 && event < kClipEvents) return kHandlerNames[event];
    if (event >= kClipEvents && event < kClipEvents + 7) return kLaterNames[event - kClipEvents];
    return nullptr;
}

// When calloc fails the mask stays 0 and internText then returns null for every text.
AtomTable::AtomTable() {
    textBuckets = newBuckets(kInitialBuckets);
    indexBuckets = newBuckets(kInitialBuckets);
    textMask = textBuckets ? kInitialBuckets - 1 : 0;
    indexMask = indexBuckets ? kInitialBuckets - 1 : 0;
}

// Walking only the text chains reaches every atom once, since each atom is on a text chain and the
// index chains link the same atoms.
AtomTable::~AtomTable() {
    // Atoms still referenced from outside lose their table and are freed here.
    if (textBuckets) {
        for (uint32_t b = 0; b <= textMask; ++b) {
            NameAtom* atom = textBuckets[b];
            while (atom) {
                NameAtom* next = atom->nextByText;
                giveAtomMemory(atom);
                atom = next;
            }
        }
    }
    std::free(textBuckets);
    std::free(indexBuckets);
}

// Both hashes are computed in one pass: hash over the bytes as written and foldedHash over their
// ASCII-lowercased form. A match must agree on hash, length and bytes, and is returned with one
// more reference. A new atom stores its text right after the struct with a trailing zero.
NameAtom* internText(AtomTable& table, std::string_view text) {
    if (!table.textBuckets || !table.indexBuckets) return nullptr;
    uint32_t hash = 2166136261u;
    uint32_t foldedHash = 2166136261u;
    bool hasUpper = false;
    bool hasSeparator = false;
    for (char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char f = foldByte(c);
        hasUpper |= f != c;
        hasSeparator |= c == ':' || c == '.' || c == '/';
        foldedHash = (foldedHash ^ static_cast<unsigned char>(f)) * 16777619u;
    }
    for (NameAtom* atom = table.textBuckets[hash & table.textMask]; atom; atom = atom->nextByText) {
        if (atom->hash == hash && atom->length == text.size() &&
            (text.empty() || std::memcmp(atom->text(), text.data(), text.size()) == 0)) {
            retainAtom(atom);
            return atom;
        }
    }
    auto* atom = static_cast<NameAtom*>(takeAtomMemory(text.size()));
    if (!atom) return nullptr;
    char* chars = reinterpret_cast<char*>(atom + 1);
    if (!text.empty()) std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = 0;
    // The low bit of refCountAndFlag is left clear here; it is set only for canonical integers
    // below.
    atom->refCountAndFlag = 2;
    atom->index = 0;
    atom->hash = hash;
    atom->foldedHash = foldedHash;
    atom->length = static_cast<uint32_t>(text.size());
    bool exact = false;
    atom->handlerEvent = static_cast<int8_t>(clipHandlerEvent(text, exact));
    atom->handlerExact = exact ? 1 : 0;
    atom->hasUpper = hasUpper ? 1 : 0;
    atom->hasPathSeparator = hasSeparator ? 1 : 0;
    atom->clipProperty = -1;
    // Null means the lowercase twin is not made yet; a text without capitals is its own twin and
    // holds no extra reference.
    atom->folded = hasUpper ? nullptr : atom;
    atom->nextByIndex = nullptr;
    atom->table = &table;
    uint32_t slot = hash & table.textMask;
    atom->nextByText = table.textBuckets[slot];
    table.textBuckets[slot] = atom;
    ++table.textCount;
    int32_t index = 0;
    if (canonicalInteger(text, index)) {
        atom->refCountAndFlag |= 1u;
        atom->index = index;
        uint32_t indexSlot = static_cast<uint32_t>(index) & table.indexMask;
        atom->nextByIndex = table.indexBuckets[indexSlot];
        table.indexBuckets[indexSlot] = atom;
        ++table.indexCount;
        // Both tables grow once the count passes the mask, so with 256 buckets the 256th atom
        // doubles the table to 512; if growth fails the fuller table keeps working.
        if (table.indexCount > table.indexMask) growIndex(table);
    }
    if (table.textCount > table.textMask) growText(table);
    return atom;
}

// A hit in the index table costs no formatting; on a miss the value is formatted as decimal, so 42
// becomes "42", and internText both finds an existing text atom and links a new one into the index
// table.
NameAtom* internIndex(AtomTable& table, int32_t index) {
    if (!table.indexBuckets) return nullptr;
    for (NameAtom* atom = table.indexBuckets[static_cast<uint32_t>(index) & table.indexMask]; atom; atom = atom->nextByIndex) {
        if (atom->index == index) {
            retainAtom(atom);
            return atom;
        }
    }
    char digits[kNumberTextCapacity];
    size_t n = formatNumberTo(static_cast<double>(index), digits);
    return internText(table, std::string_view(digits, n));
}

void freeAtom(NameAtom* atom) {
    // Unlinking comes first so that no lookup can return the freed memory.
    unlinkFromTables(atom);
    NameAtom* folded = atom->folded;
    giveAtomMemory(atom);
    // The twin is released only after this atom's memory is returned; an atom that is its own twin
    // holds no reference to drop.
    if (folded && folded != atom) releaseAtom(folded);
}

NameAtom* makeFoldedAtom(NameAtom* atom) {
    if (atom->folded) return atom->folded;
    // An unlinked atom has no table to intern its twin in, so it compares as written.
    if (!atom->table) return atom;
    char small[64];
    // Texts of 64 bytes or more are folded in a heap buffer.
    char* text = atom->length < sizeof small ? small : static_cast<char*>(std::malloc(atom->length));
    if (!text) return atom;
    for (uint32_t i = 0; i < atom->length; ++i) text[i] = foldByte(atom->text()[i]);
    NameAtom* folded = internText(*atom->table, std::string_view(text, atom->length));
    if (text != small) std::free(text);
    if (!folded) return atom;  // out of memory: compare as written
    atom->folded = folded;     // keeps the reference from internText
    return folded;
}

}  // namespace vexa
