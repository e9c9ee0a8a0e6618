#include "player/clip_creation.h"

#include "base/pool_objects.h"
#include "movie/display_list.h"
#include "movie/levels.h"
#include "movie/movie_stream.h"
#include "movie/tag_dispatch.h"
#include "movie/timeline_thread.h"
#include "player/clip_construction.h"
#include "player/player_scripts.h"
#include "render/drawn_shape.h"
#include "render/geometry.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

MovieStream* movieOf(const DisplayObject& clip) { return clip.character ? clip.character->owner : nullptr; }

// The empty sprite definition of the movie, made on first use: no frames, its
// initialisation done.
CharacterDef* emptyClipDefinition(MovieStream& movie) {
    CharacterDef* def = movie.dictionary.findOwn(kEmptyClipId);
    if (!def) {
        def = defineCharacter(movie, kEmptyClipId);
        if (!def) return nullptr;
        def->kind = kindSprite;
        def->sprite.initActionsDone = true;
    }
    return def->kind == kindSprite ? def : nullptr;
}

// The edit text definition of the movie that script-made fields show, made on first use:
// no record, so each field starts from the default format.
CharacterDef* fieldDefinition(MovieStream& movie) {
    CharacterDef* def = movie.dictionary.findOwn(kScriptFieldId);
    if (!def) {
        def = defineCharacter(movie, kScriptFieldId);
        if (!def) return nullptr;
        def->kind = kindEditText;
    }
    return def->kind == kindEditText ? def : nullptr;
}

// The command that places a script-made instance of the character.
PlaceInfo scriptPlacement(CharacterDef* character, std::string_view name, int32_t depth, ScriptObject* initObject,
                          int32_t codeVersion) {
    PlaceInfo info;
    info.character = character;
    info.depth = depth;
    info.name = name;
    info.initObject = initObject;
    info.version = codeVersion;
    return info;
}

// Places the instance the command describes as made by script, then gives it the init
// object and (while a script runs) constructs it. copyOf: a clip whose drawing the new
// one gets. movie: the loaded movie the instance plays (kind 97), which goes when the
// instance cannot be placed.
ObjectPin placeScriptClip(PlayerScripts& scripts, DisplayObject& parent, PlaceInfo& info,
                          const DisplayObject* copyOf, MovieStream* movie = nullptr) {
    DisplayList* list = parent.displayList;
    DisplayObject* node = nullptr;
    if (list && info.character && list->scriptMadeInstances < kMostScriptMadeInstances) {
        info.flags |= kPlaceHasCharacter | kPlaceHasName;
        info.hasName = true;
        info.ratio = kScriptCreatedRatio;
        info.thread = movie ? movie : parent.thread;
        node = placeObject(*list, parent, info);
    }
    if (movie && (!node || !list->levels)) {
        engineDelete(movie);
        return ObjectPin();
    }
    if (!node) return ObjectPin();
    if (movie) list->levels->attachMovieInClip(*node, *movie, info.clipActions, info.clipActionsLength);
    const CharacterDef* def = info.character;
    if (copyOf && copyOf->drawing) node->drawing = engineNew<DrawnShape>(*copyOf->drawing);
    ObjectPin object = ObjectPin::retain(scripts.clipObject(node));
    if (!object) return object;
    // Clips of movies of version 6 and later are constructed; code up to version 6 gives
    // them the init object's properties at once, later code when they are constructed.
    const bool constructed = def->owner && def->owner->version >= 6;
    holdInitObject(scripts, *node, info.initObject);
    if (info.version <= 6 || !constructed) applyInitObject(scripts, *node);
    // Setters the properties met may have removed the clip.
    if (object->clip && constructed && scripts.running()) constructClip(scripts, *object->clip);
    return object->clip ? std::move(object) : ObjectPin();
}

}  // namespace

int32_t displayDepthOf(double scriptDepth) { return wrapAdd(toInt32(scriptDepth), kScriptDepthOffset); }

bool scriptMayPlaceAt(int32_t displayDepth, int32_t codeVersion) {
    if (displayDepth >= kFirstReservedDepth) return false;
    return displayDepth >= 0 || codeVersion < 6;
}

ObjectPin attachClip(PlayerScripts& scripts, DisplayObject& parent, std::string_view symbol, std::string_view name,
                     int32_t depth, ScriptObject* initObject, int32_t codeVersion) {
    MovieStream* movie = movieOf(parent);
    CharacterDef* def = movie ? findExported(*movie, symbol) : nullptr;
    if (def && def->kind == kindImportAlias) def = movie->version >= 6 ? resolveAlias(def) : nullptr;
    if (!def || def->kind != kindSprite || !parent.displayList) return ObjectPin();
    removeAtDepth(*parent.displayList, parent, depth);
    PlaceInfo info = scriptPlacement(def, name, depth, initObject, codeVersion);
    return placeScriptClip(scripts, parent, info, nullptr);
}

ObjectPin duplicateClip(PlayerScripts& scripts, DisplayObject& source, std::string_view name, int32_t depth,
                        ScriptObject* initObject, int32_t codeVersion) {
    DisplayObject* parent = source.parent;
    // Level roots have no sibling to become.
    if (!parent || !parent->parent || !isSpriteKind(source.kind()) || !source.thread) return ObjectPin();
    // A loaded movie is copied once it has fully arrived: a new stream shares its bytes
    // and plays it from the start.
    CharacterDef* def = source.character;
    MovieStream* movie = nullptr;
    if (source.kind() == kindMovieInClip) {
        Levels* levels = parent->displayList ? parent->displayList->levels : nullptr;
        const MovieStream* loaded = source.thread->stream;
        movie = levels && loaded ? levels->newMovieInClip(*source.character, loaded, def) : nullptr;
        if (!movie) return ObjectPin();
    }
    PlaceInfo info = scriptPlacement(def, name, depth, initObject, codeVersion);
    info.matrix = source.matrix;
    info.colorTransform = source.colorTransform;
    info.flags = kPlaceHasMatrix | kPlaceHasColorTransform | kPlaceDuplicate;
    if (source.thread->clipActions) {
        info.flags |= kPlaceHasClipActions;
        info.clipActions = source.thread->clipActions;
        info.clipActionsLength = source.thread->clipActionsLength;
    }
    ObjectPin copy = placeScriptClip(scripts, *parent, info, &source, movie);
    // The copy's first frame is announced as a loaded movie's is.
    if (movie && copy && copy->clip && copy->clip->thread == movie) movie->processArrived();
    return copy;
}

ObjectPin createEmptyClip(PlayerScripts& scripts, DisplayObject& parent, std::string_view name, int32_t depth,
                          int32_t codeVersion) {
    MovieStream* movie = movieOf(parent);
    PlaceInfo info = scriptPlacement(movie ? emptyClipDefinition(*movie) : nullptr, name, depth, nullptr, codeVersion);
    return placeScriptClip(scripts, parent, info, nullptr);
}

ObjectPin createFieldInstance(PlayerScripts& scripts, DisplayObject& parent, std::string_view name, int32_t depth,
                              int32_t codeVersion) {
    MovieStream* movie = movieOf(parent);
    CharacterDef* def = movie ? fieldDefinition(*movie) : nullptr;
    if (!def || !parent.displayList) return ObjectPin();
    removeAtDepth(*parent.displayList, parent, depth);
    PlaceInfo info = scriptPlacement(def, name, depth, nullptr, codeVersion);
    return placeScriptClip(scripts, parent, info, nullptr);
}

bool removeScriptClip(DisplayObject& clip) {
    if (clip.depth < kScriptDepthOffset || clip.depth > kLastRemovableDepth || clip.underConstruction) return false;
    if (!clip.displayList || !clip.parent) return false;
    removeObject(*clip.displayList, &clip);
    return true;
}

}  // namespace vexa
