/*
 * Resolves target paths to script objects and builds them for clips. walkPath cuts the path into
 * segments with nextSegment and moves the current object along: a level name first, then _root, ..
 * or _parent, _global, a named child, else a script member. resolveTarget walks from a given
 * object; findClipByPath starts from a level name or the library level. targetPath caches slash
 * and dot paths on each DisplayObject until dropTargetPaths clears them for a subtree. Names
 * compare exactly in version 7 code and case-insensitively otherwise.
 */
#include "player/target_paths.h"

#include "base/case_compare.h"
#include "movie/display_object.h"
#include "movie/levels.h"
#include "movie/timeline_thread.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

// Longer segments of a path are cut to this length.
constexpr size_t kLongestSegment = 127;

bool sameName(std::string_view a, std::string_view b, bool exact) {
    return exact ? a == b : asciiEqualNoCase(a, b);
}

int32_t movieVersion(const DisplayObject& node) {
    // 0 when the character or its owner is missing, which scriptRootOf counts as older than 7.
    return node.character && node.character->owner ? node.character->owner->version : 0;
}

// The next segment of a path from at: ".." whole, else up to the next separator ("/"
// always; ":" unless it is part of names or followed by "/"; "." while dots are on).
std::string_view nextSegment(std::string_view path, size_t at, size_t& end, bool dots, uint32_t flags) {
    // ".." is a parent segment only when a separator or the end follows it; "..x" is an ordinary
    // name.
    const bool parentSegment = path.compare(at, 2, "..") == 0 &&
                               (at + 2 == path.size() || path[at + 2] == '/' || path[at + 2] == ':' || path[at + 2] == '.');
    end = at;
    if (parentSegment) {
        end = at + 2;
    } else {
        while (end < path.size()) {
            const char c = path[end];
            if (c == '/' || (c == '.' && dots)) break;
            // "a:b" splits into "a" and "b", but in "a:/b" the colon stays in the segment "a:" and
            // the slash ends it.
            if (c == ':' && !(flags & kTargetColonInName) && !(end + 1 < path.size() && path[end + 1] == '/')) break;
            ++end;
        }
    }
    std::string_view segment = path.substr(at, end - at);
    // Longer names are cut to 127 characters rather than rejected.
    return segment.size() > kLongestSegment ? segment.substr(0, kLongestSegment) : segment;
}

ScriptObject* objectOf(Player& player, DisplayObject* clip) {
    return clip ? player.scripts().clipObject(clip) : nullptr;
}

ScriptObject* levelRootObject(Player& player, int32_t level) {
    MovieStream* stream = level >= 0 ? player.findLevel(level) : nullptr;
    return stream ? objectOf(player, stream->clip) : nullptr;
}

// Walks the path from current (which may be null only when the path starts with a level
// name). legacy: the rules of legacy numeric code (no dots, no _root or _parent).
ScriptObject* walkPath(Player& player, ScriptObject* current, std::string_view path, uint32_t flags, bool legacy) {
    ScriptEngine& engine = player.scripts().engine;
    const bool exact = engine.running.isCurrentMovieV7;
    if (path.empty()) return nullptr;
    bool dots = !legacy;
    size_t at = 0;
    // A leading slash starts at the current clip's script root and turns dots off, so "/a.b" reads
    // "a.b" as one name.
    if (path[0] == '/' && current && current->clip) {
        current = objectOf(player, scriptRootOf(player, current->clip));
        dots = false;
        at = 1;
    }
    // Holds the object reached, which a getter or __resolve on the way could let go.
    ScriptValue held = current ? ScriptValue::retainObject(current) : ScriptValue();
    bool first = true;
    while (at < path.size()) {
        size_t end;
        std::string_view segment = nextSegment(path, at, end, dots, flags);
        // After any slash, dots stop separating: "a/b.c" gives "a" then "b.c".
        if (end < path.size() && path[end] == '/') dots = false;
        // Skips the separator; for ".." this skips the character after it, and past the end the
        // loop stops.
        at = end + 1;
        // Doubled separators such as "a//b" produce an empty segment and fail the whole path.
        if (segment.empty()) return nullptr;
        const bool wasFirst = first;
        first = false;
        // Only the first segment may name a level; it works even with no start object.
        if (wasFirst) {
            int32_t level = levelOfName(segment, exact);
            if (level >= 0) {
                current = levelRootObject(player, level);
                if (!current) return nullptr;
                held = ScriptValue::retainObject(current);
                continue;
            }
        }
        // A path not opening with a level name needs a start object.
        if (!current) return nullptr;
        DisplayObject* clip = current->clip;
        ScriptObject* next = nullptr;
        if (clip && !legacy && sameName(segment, "_root", exact)) {
            next = objectOf(player, scriptRootOf(player, clip));
        } else if (segment == ".." || (clip && !legacy && sameName(segment, "_parent", exact))) {
            next = clip ? objectOf(player, parentClipOf(clip)) : nullptr;
            if (!next) return nullptr;
        } else if (engine.running.codeVersion >= 6 && sameName(segment, "_global", exact)) {
            next = engine.core.global;
        } else if (DisplayObject* child = clip ? childNamed(*clip, segment, exact) : nullptr) {
            next = objectOf(player, child);
        } else {
            AtomRef name = AtomRef::adopt(internText(engine.atoms, segment));
            // Reading a member may run a getter or __resolve, which is why held keeps the current
            // object retained.
            ScriptValue value = name ? getMember(engine, current, name, false) : ScriptValue();
            next = value.isObject() || value.isClip() ? referencedObject(engine, value) : nullptr;
            // With kTargetClipsOnly, a member that is an object but not a clip fails the path.
            if (next && !next->clip && (flags & kTargetClipsOnly)) return nullptr;
        }
        // A script abort during a member read stops the walk.
        if (!next || engine.abort) return nullptr;
        current = next;
        held = ScriptValue::retainObject(current);
    }
    return current && accessAdmitted(engine, current) ? current : nullptr;
}

}  // namespace

// "_level" with no digits is not a level, and "_level01" is level 1.
int32_t levelDigits(std::string_view digits) {
    if (digits.empty()) return -1;
    int64_t level = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        level = level * 10 + (c - '0');
        // Stops as soon as the value reaches kFirstReservedLevel, so long digit runs never
        // overflow.
        if (level >= kFirstReservedLevel) return -1;
    }
    return static_cast<int32_t>(level);
}

int32_t levelOfName(std::string_view name, bool exact) {
    for (std::string_view prefix : {std::string_view("_level"), std::string_view("_vexa")}) {
        // The name must be longer than the prefix, so at least one character follows it.
        if (name.size() > prefix.size() && sameName(name.substr(0, prefix.size()), prefix, exact)) {
            return levelDigits(name.substr(prefix.size()));
        }
    }
    return -1;
}

bool isLevelRoot(const DisplayObject& node) {
    return node.displayList && node.parent == &node.displayList->root;
}

int32_t levelNumberOf(const DisplayObject& node) {
    // -1 for anything but a main timeline sitting at a level root.
    if (!isLevelRoot(node) || !node.thread || !node.thread->isMainTimeline()) return -1;
    return node.thread->stream->levelNumber;
}

DisplayObject* levelRootOf(DisplayObject* clip) {
    while (clip && clip->parent && !isLevelRoot(*clip)) clip = clip->parent;
    return clip;
}

DisplayObject* scriptRootOf(Player& player, DisplayObject* clip) {
    while (clip && clip->parent && !isLevelRoot(*clip)) {
        DisplayObject* parent = clip->parent;
        const bool bothOlder = movieVersion(*clip) < 7 && movieVersion(*parent) < 7;
        // lockRoot is honoured unless both this clip and its parent come from movies older than 7.
        if (!bothOlder && clip->lockRoot) break;
        clip = parent;
    }
    return clip;
}

DisplayObject* parentClipOf(DisplayObject* clip) {
    return clip && clip->parent && !isLevelRoot(*clip) ? clip->parent : nullptr;
}

bool reachableByName(const DisplayObject& child) { return child.thread && !child.thread->unloaded; }

DisplayObject* childNamed(DisplayObject& parent, std::string_view name, bool exact, bool reachableOnly) {
    for (DisplayObject* child = parent.firstChild; child; child = child->next) {
        // With reachableOnly, children without a thread or already unloaded are skipped.
        if ((!reachableOnly || reachableByName(*child)) && sameName(child->name, name, exact)) return child;
    }
    return nullptr;
}

bool inLibraryLevel(DisplayObject* clip) {
    DisplayObject* root = levelRootOf(clip);
    return root && levelNumberOf(*root) == kBootstrapLevel;
}

const std::string& targetPath(DisplayObject& clip, char separator) {
    // Each separator has its own cache, filled on first use.
    std::string& path = separator == '/' ? clip.slashPath : clip.dotPath;
    if (!path.empty()) return path;
    if (isLevelRoot(clip) || !clip.parent) {
        const int32_t level = levelNumberOf(clip);
        if (level == kBootstrapLevel) path = "_global";
        else if (level == 0 && separator == '/') path = "/";
        else path = "_level" + std::to_string(level < 0 ? 0 : level);
        return path;
    }
    path = targetPath(*clip.parent, separator);
    // Avoids "//": under "/" a child reads "/a", under "_level0" it reads "_level0.a".
    if (path != "/") path += separator;
    path += clip.name.empty() ? std::string_view("?") : std::string_view(clip.name);
    return path;
}

void dropTargetPaths(DisplayObject& clip) {
    clip.slashPath.clear();
    clip.dotPath.clear();
    // Children are cleared too, since their cached paths contain this clip's.
    for (DisplayObject* child = clip.firstChild; child; child = child->next) dropTargetPaths(*child);
}

ScriptObject* resolveTarget(Player& player, ScriptObject* start, std::string_view path, uint32_t flags) {
    if (!start) return nullptr;
    return walkPath(player, start, path, flags, player.scripts().engine.running.legacyNumericMode);
}

ScriptObject* findClipByPath(Player& player, std::string_view dotPath) {
    constexpr std::string_view kLibrary = "_global";
    // "_global" alone or followed by a dot names the library level; "_globalX" does not.
    if (dotPath.substr(0, kLibrary.size()) == kLibrary &&
        (dotPath.size() == kLibrary.size() || dotPath[kLibrary.size()] == '.')) {
        ScriptObject* library = levelRootObject(player, kBootstrapLevel);
        if (dotPath.size() == kLibrary.size() || !library) return library;
        return walkPath(player, library, dotPath.substr(kLibrary.size() + 1), 0, false);
    }
    // No start object, so the path must open with a level name.
    return walkPath(player, nullptr, dotPath, 0, false);
}

}  // namespace vexa
