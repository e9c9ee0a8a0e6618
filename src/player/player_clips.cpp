#include "player/player_clips.h"

#include <cmath>

#include "movie/display_object.h"
#include "movie/levels.h"
#include "player/access_rule.h"
#include "player/clip_properties.h"
#include "player/field_variables.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"

namespace vexa {
namespace {

// The value of a clip reached by name; false when there is none or the access rule
// refuses it.
bool clipValue(Player& player, DisplayObject* clip, ScriptValue& out) {
    ScriptObject* object = clip ? player.scripts().clipObject(clip) : nullptr;
    if (!object || !accessAdmitted(player.scripts().engine, object)) return false;
    out = objectValue(player.scripts().engine, object);
    return true;
}

}  // namespace

bool PlayerClips::canAccess(ScriptEngine& engine, ScriptObject* object) {
    return !engine.severalDomains || vexa::canAccess(engine, object, kAccessLookup);
}

ScriptObject* PlayerClips::findClipByPath(ScriptEngine&, std::string_view dotPath) {
    return vexa::findClipByPath(player_, dotPath);
}

std::string PlayerClips::targetPath(ScriptEngine&, ScriptObject* clipObject) {
    return clipObject && clipObject->clip ? vexa::targetPath(*clipObject->clip, '.') : std::string();
}

bool PlayerClips::getClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name, ScriptValue& out) {
    // The common case in a few steps: _x or _y of a clip without children (a child could
    // have the name).
    DisplayObject* clip = clipObject->clip;
    if (clip && isPositionProperty(name->clipProperty) && !clip->firstChild) {
        out.setNumber(clipPosition(*clip, name->clipProperty));
        return true;
    }
    return anyClipMember(engine, clipObject, name, out);
}

bool PlayerClips::anyClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name, ScriptValue& out) {
    DisplayObject* clip = clipObject->clip;
    if (!clip) return false;
    const ClipNames& names = player_.scripts().clipNames();
    const RunningCode& running = engine.running;
    const bool exact = running.isCurrentMovieV7;
    // A property name is none of the special names (a child may still have it).
    const int index = names.propertyIndex(name, exact);
    if (index < 0 && name->length > 1 && name->text()[0] == '_') {
        if (running.codeVersion >= 6 && namesEqual(name, names.global, exact)) {
            out = ScriptValue::retainObject(engine.core.global);
            return true;
        }
        if (!running.legacyNumericMode && namesEqual(name, names.root, exact)) {
            return clipValue(player_, scriptRootOf(player_, clip), out);
        }
        if (!running.legacyNumericMode && namesEqual(name, names.parent, exact)) {
            return clipValue(player_, parentClipOf(clip), out);
        }
        const int32_t level = levelOfName(name->view(), exact);
        if (level >= 0) {
            MovieStream* stream = player_.findLevel(level);
            return stream && clipValue(player_, stream->clip, out);
        }
    }
    if (clip->firstChild && clipValue(player_, childNamed(*clip, name->view(), exact), out)) return true;
    if (index < 0) return false;
    out = getClipProperty(player_, clipObject, index);
    return true;
}

bool PlayerClips::mayAnswer(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name) {
    DisplayObject* clip = clipObject->clip;
    if (!clip) return false;
    if (name->length > 0 && name->text()[0] == '_') return true;
    // Any child of the name, reachable or not: reachability changes without the epoch.
    return clip->firstChild && childNamed(*clip, name->view(), engine.running.isCurrentMovieV7, false);
}

bool PlayerClips::setClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name,
                                const ScriptValue& value) {
    // The common case in a few steps: _x or _y of a clip set to a number.
    DisplayObject* clip = clipObject->clip;
    if (clip && isPositionProperty(name->clipProperty) && value.isNumber()) {
        if (!std::isnan(value.asNumber())) moveClip(*clip, name->clipProperty, value.asNumber());
        return true;
    }
    return setAnyClipMember(engine, clipObject, name, value);
}

bool PlayerClips::setAnyClipMember(ScriptEngine& engine, ScriptObject* clipObject, NameAtom* name,
                                   const ScriptValue& value) {
    const int index = player_.scripts().clipNames().propertyIndex(name, engine.running.isCurrentMovieV7);
    if (index < 0) {
        // An assignment meets the prototype's setters (tabIndex, _lockroot) as a lookup
        // meets its members.
        if (!namesEqual(name, engine.names.proto, false) && !nextPrototype(engine, clipObject)) {
            attachClipPrototype(engine, clipObject);
        }
        return false;
    }
    setClipProperty(player_, clipObject, index, value);
    return true;
}

void PlayerClips::variableChanged(ScriptEngine&, ScriptObject* clipObject, NameAtom* name) {
    boundVariableWritten(player_, clipObject, name);
}

bool PlayerClips::attachClipPrototype(ScriptEngine& engine, ScriptObject* clipObject) {
    const ClipNames& names = player_.scripts().clipNames();
    ScriptObject* global = engine.core.global;
    // Buttons take the Button prototype, text fields the TextField one, other clips the
    // MovieClip one.
    NameAtom* className = clipObject->classKind == kClassButton      ? names.button.get()
                          : clipObject->classKind == kClassTextField ? names.textField.get()
                                                                     : names.movieClip.get();
    if (!global || !className) return false;
    ScriptValue constructor = getMember(engine, global, className, false);
    ScriptObject* movieClip = constructor.isObject() ? constructor.asObject() : nullptr;
    ScriptValue prototype = movieClip ? getMember(engine, movieClip, engine.names.prototype, false) : ScriptValue();
    if (!prototype.isObject() || prototype.asObject() == clipObject) return false;
    setMember(engine, clipObject, engine.names.proto, prototype, kPropertyNotEnumerated);
    return true;
}

}  // namespace vexa
