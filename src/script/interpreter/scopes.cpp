// Variables: the scope list of a context, name splitting into a path and a variable, and
// reads, writes, declarations and deletions through the list. Paths through clips go to
// the target bridge; without it a path walks members of plain objects.
#include <cstring>

#include "script/interpreter/interpreter.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/clip_handle.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != suffix[i]) return false;
    }
    return true;
}

// Splits a variable name into its path and its variable: at the last ":", and in code of
// version 5 and up also at a last "." that is not part of a ".." segment; where neither
// is found there, at the last "/" ("../x" is x of the parent). Legacy code splits at
// "." only before scroll and maxscroll. False when there is no separator.
bool splitName(std::string_view name, bool legacy, std::string_view& path, std::string_view& variable) {
    size_t at = std::string_view::npos;
    if (legacy) {
        at = name.rfind(':');
        for (std::string_view field : {std::string_view(".scroll"), std::string_view(".maxscroll")}) {
            if (endsWithNoCase(name, field)) {
                size_t dot = name.size() - field.size();
                if (at == std::string_view::npos || dot > at) at = dot;
            }
        }
    } else {
        for (size_t i = name.size(); i-- > 0 && at == std::string_view::npos;) {
            const char c = name[i];
            const bool inParentSegment = c == '.' && ((i > 0 && name[i - 1] == '.') || (i + 1 < name.size() && name[i + 1] == '.'));
            if (c == ':' || (c == '.' && !inParentSegment)) at = i;
        }
        if (at == std::string_view::npos) at = name.rfind('/');
    }
    if (at == std::string_view::npos) return false;
    path = name.substr(0, at);
    variable = name.substr(at + 1);
    return true;
}

// Does the object own the variable, or inherit an accessor for it?
bool ownsVariable(ScriptEngine& engine, ScriptObject* object, NameAtom* name) {
    const int version = engine.running.codeVersion;
    PropertySlot* own = findOwnSlot(engine, object, name);
    if (own && visibleToVersion(own->flags, version)) return true;
    ScriptObject* proto = nextPrototype(engine, object);
    for (int step = 1; proto && step < kPrototypeWalkLimit; ++step) {
        PropertySlot* slot = findOwnSlot(engine, proto, name);
        if (slot && slot->accessor && visibleToVersion(slot->flags, version)) return true;
        proto = nextPrototype(engine, proto);
    }
    return false;
}

// The object a scope entry stands for on the quick path: an object, or a live clip's
// object (whose slots the access rule guards as the clip's value would); null when the
// general lookup decides (a clip that is gone is found again by its path there).
ScriptObject* quickScopeObject(const ScriptValue& entry) {
    if (entry.isObject()) return entry.asObject();
    return entry.isClip() ? entry.asClip()->object : nullptr;
}

// A clip answers its own names after its slots, and the general lookup asks it; a quick
// walk goes on to the clip's prototype (given it on demand, as the general lookup does)
// when the clip side says it could not answer the name. What it could answer changes
// only where the layout epoch moves, so what the fast calls cache past a clip stays right.
[[gnu::noinline]] bool walksPastClip(ScriptEngine& engine, ScriptObject* clip, NameAtom* name) {
    if (!engine.clips) return true;
    if (engine.clips->mayAnswer(engine, clip, name)) return false;
    if (!nextPrototype(engine, clip)) engine.clips->attachClipPrototype(engine, clip);
    return true;
}

}  // namespace

ScriptObject* ActionInterpreter::targetObject(ActionContext* context) {
    const ScriptValue& target = *context->target;
    if (target.isObject()) return target.asObject();
    return target.isUndefined() ? nullptr : referencedObject(engine_, target);
}

ScriptObject* ActionInterpreter::entryObject(ActionContext* context, uint32_t index) {
    uint32_t captured = context->captured ? static_cast<uint32_t>(context->captured->entries.size()) : 0;
    if (index < captured) return referencedObject(engine_, context->captured->entries[index]);
    const ScopeEntry& entry = context->scope[index - captured];
    if (entry.kind == kScopeActivation) return context->activation;
    return referencedObject(engine_, entry.object);
}

uint32_t ActionInterpreter::scopeList(ActionContext* context, ScriptObject** out) {
    if (context->legacyNumericMode) {
        ScriptObject* target = targetObject(context);
        out[0] = target;
        return target ? 1 : 0;
    }
    uint32_t total = context->chainLength();
    if (total == 0) {
        out[0] = targetObject(context);
        out[1] = engine_.core.global;
        return 2;
    }
    for (uint32_t p = 0; p < total; ++p) out[p] = entryObject(context, total - 1 - p);
    if (total >= 2) {
        // opSetTarget redirects unqualified names: the target stands in for the clip entry.
        ScriptObject* target = targetObject(context);
        ScriptObject* home = context->homeTarget->isUndefined() ? nullptr : referencedObject(engine_, *context->homeTarget);
        if (target && target != home && !(bridges.targets && bridges.targets->isLibraryClip(engine_, target))) {
            out[total - 2] = target;
        }
    }
    return total;
}

bool ActionInterpreter::lookupVariable(ActionContext* context, NameAtom* name, ScriptValue& out,
                                       ScriptObject** foundIn) {
    const uint32_t total = context->chainLength();
    // The common case, walked in place: a chain whose target has not been changed.
    const ScriptValue& target = *context->target;
    const ScriptValue& home = *context->homeTarget;
    const bool sameTarget = target.kind() == home.kind() && (target.isUndefined() || target.asObject() == home.asObject());
    if (context->legacyNumericMode || total < 2 || !sameTarget) {
        ScriptObject* list[kMaxScopeEntries + 2];
        uint32_t count = scopeList(context, list);
        for (uint32_t i = 0; i < count; ++i) {
            if (list[i] && findMember(engine_, list[i], name, true, out)) {
                if (foundIn) *foundIn = list[i];
                return true;
            }
        }
        return false;
    }
    const uint32_t captured = context->captured ? static_cast<uint32_t>(context->captured->entries.size()) : 0;
    for (uint32_t index = total; index-- > 0;) {
        ScriptObject* object;
        if (index < captured) {
            const ScriptValue& v = context->captured->entries[index];
            object = v.isObject() ? v.asObject() : referencedObject(engine_, v);
        } else {
            const ScopeEntry& entry = context->scope[index - captured];
            if (entry.kind == kScopeActivation) object = context->activation;
            else object = entry.object.isObject() ? entry.object.asObject() : referencedObject(engine_, entry.object);
        }
        // Activation objects are never script values: no prototype, accessors or watchers,
        // so a probe of their own slots decides.
        if (object && object->classKind == kClassActivation) {
            PropertySlot* slot = lookupOwnSlot(object, name, engine_.running.isCurrentMovieV7);
            if (!slot) continue;
            if (!slot->accessor && visibleToVersion(slot->flags, engine_.running.codeVersion)) {
                out = slot->value;
                if (foundIn) *foundIn = object;
                return true;
            }
        }
        if (object && findMember(engine_, object, name, true, out)) {
            if (foundIn) *foundIn = object;
            return true;
        }
    }
    return false;
}

const ScriptValue* ActionInterpreter::quickMember(ScriptObject* object, NameAtom* name, bool& decided) {
    decided = false;
    const int version = engine_.running.codeVersion;
    for (int step = 0; object && step < kPrototypeWalkLimit; ++step) {
        PropertySlot* slot = findOwnSlot(engine_, object, name);
        if (slot && visibleToVersion(slot->flags, version)) {
            if (slot->accessor) return nullptr;
            decided = true;
            return &slot->value;
        }
        if (object->clip || object->resolveSlot) {
            if (object->resolveSlot || !walksPastClip(engine_, object, name)) return nullptr;
        }
        object = nextPrototype(engine_, object);
    }
    decided = object == nullptr;  // not found anywhere (a longer walk is for the general way)
    return nullptr;
}

const ScriptValue* ActionInterpreter::stringMethod(NameAtom* name) {
    if (!engine_.stringNatives || !name) return nullptr;
    // The wrapper's own names.
    const bool exact = engine_.running.isCurrentMovieV7;
    if (namesEqual(name, engine_.names.length, exact) || namesEqual(name, engine_.names.proto, exact)) return nullptr;
    ScriptObject* proto = wrapperPrototype(engine_, ValueKind::String);
    bool decided;
    const ScriptValue* found = proto ? quickMember(proto, name, decided) : nullptr;
    if (!found || !found->isObject() || found->asObject()->nativeFunction != engine_.stringNatives) return nullptr;
    return found;
}

const ScriptValue* ActionInterpreter::quickVariable(ActionContext* context, NameAtom* name, ScriptObject*& foundIn) {
    const ScriptValue& target = *context->target;
    const ScriptValue& home = *context->homeTarget;
    if (context->legacyNumericMode || name->hasPathSeparator || target.kind() != home.kind() ||
        (!target.isUndefined() && target.asObject() != home.asObject())) {
        return nullptr;
    }
    const ScriptValue* captured = nullptr;
    uint32_t capturedCount = 0;
    if (context->captured) {
        captured = context->captured->entries.data();
        capturedCount = static_cast<uint32_t>(context->captured->entries.size());
    }
    if (capturedCount + context->scopeCount < 2) return nullptr;
    const bool exact = engine_.running.isCurrentMovieV7;
    const int version = engine_.running.codeVersion;
    // An activation's own slots decide: it is never a script value, so it has no
    // prototype, accessors or watchers. Null when the name is not there.
    auto inActivation = [&](ScriptObject* activation, bool& stop) -> const ScriptValue* {
        PropertySlot* slot = lookupOwnSlotInPlace(activation, name, exact);
        if (!slot || !visibleToVersion(slot->flags, version)) return nullptr;
        if (slot->accessor) {
            stop = true;
            return nullptr;
        }
        foundIn = activation;
        return &slot->value;
    };
    // The newest entries first: this context's own, then the ones its function captured.
    bool stop = false;
    for (uint32_t index = context->scopeCount; index-- > 0;) {
        const ScopeEntry& entry = context->scope[index];
        ScriptObject* object;
        if (entry.kind == kScopeActivation) {
            object = context->activation;
            if (!object) continue;
        } else {
            object = quickScopeObject(entry.object);
            if (!object) return nullptr;
        }
        if (object->classKind == kClassActivation) {
            if (const ScriptValue* value = inActivation(object, stop)) return value;
            if (stop) return nullptr;
            continue;
        }
        bool decided;
        if (const ScriptValue* value = quickMember(object, name, decided)) {
            foundIn = object;
            return value;
        }
        if (!decided) return nullptr;
    }
    for (uint32_t index = capturedCount; index-- > 0;) {
        ScriptObject* object = quickScopeObject(captured[index]);
        if (!object) return nullptr;
        if (object->classKind == kClassActivation) {  // a captured activation
            if (const ScriptValue* value = inActivation(object, stop)) return value;
            if (stop) return nullptr;
            continue;
        }
        bool decided;
        if (const ScriptValue* value = quickMember(object, name, decided)) {
            foundIn = object;
            return value;
        }
        if (!decided) return nullptr;
    }
    return nullptr;  // nowhere: the general lookup gives undefined (or asks __resolve)
}

ScriptObject* ActionInterpreter::resolvePath(ActionContext* context, ScriptObject* start, std::string_view path) {
    if (!start) return nullptr;
    if (path.empty()) return start;  // ":x" is x of the scope object itself
    if (bridges.targets) return bridges.targets->resolveTarget(engine_, start, path, 0);
    // Members of plain objects: segments between "/", ":" and (outside legacy code) ".".
    const bool dots = !context->legacyNumericMode;
    ScriptObject* current = start;
    size_t at = 0;
    if (path[0] == '/') return nullptr;  // a level root: there are no clips
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && path[end] != '/' && path[end] != ':' && !(dots && path[end] == '.')) ++end;
        if (dots && end == at && path.compare(at, 2, "..") == 0) return nullptr;  // a parent: there are no clips
        std::string_view segment = path.substr(at, end - at);
        at = end + 1;
        if (segment.empty()) continue;
        if (segment == "_global" && context->codeVersion >= 6) {
            current = engine_.core.global;
            continue;
        }
        AtomRef name = AtomRef::adopt(internText(engine_.atoms, segment));
        current = referencedObject(engine_, getMember(engine_, current, name, false));
        if (!current) return nullptr;
    }
    return current;
}

ScriptValue ActionInterpreter::getVariable(ActionContext* context, ScriptValue& nameValue, ScriptObject** foundIn) {
    ScriptValue out;
    NameAtom* name = memberName(nameValue);
    if (!name) return out;
    if (!name->hasPathSeparator) {
        lookupVariable(context, name, out, foundIn);
        return out;
    }
    std::string_view text = name->view();
    if (!context->legacyNumericMode && text.find('/') != std::string_view::npos && bridges.targets) {
        ScriptObject* start = targetObject(context);
        if (ScriptObject* clip = start ? bridges.targets->resolveTarget(engine_, start, text, 0) : nullptr) {
            return objectValue(engine_, clip);
        }
    }
    std::string_view path, variable;
    if (!splitName(text, context->legacyNumericMode, path, variable)) {
        lookupVariable(context, name, out, foundIn);
        return out;
    }
    AtomRef variableName = AtomRef::adopt(internText(engine_.atoms, variable));
    ScriptObject* list[kMaxScopeEntries + 2];
    uint32_t count = scopeList(context, list);
    for (uint32_t i = 0; i < count; ++i) {
        ScriptObject* base = resolvePath(context, list[i], path);
        if (base && findMember(engine_, base, variableName, true, out)) {
            if (foundIn) *foundIn = base;
            return out;
        }
    }
    return ScriptValue();
}

void ActionInterpreter::setVariable(ActionContext* context, ScriptValue& nameValue, const ScriptValue& value) {
    NameAtom* name = memberName(nameValue);
    if (!name) return;
    std::string_view text = name->view();
    if (!context->legacyNumericMode && !text.empty() && text[0] == '_' && bridges.targets) {
        int index = bridges.targets->findPropertyIndex(engine_, name);
        if (index >= 0) {
            if (ScriptObject* target = targetObject(context)) bridges.targets->setProperty(engine_, target, index, value);
            return;
        }
    }
    AtomRef variableName;
    NameAtom* variable = name;
    if (name->hasPathSeparator) {
        std::string_view path, part;
        if (splitName(text, context->legacyNumericMode, path, part)) {
            variableName = AtomRef::adopt(internText(engine_.atoms, part));
            ScriptObject* list[kMaxScopeEntries + 2];
            uint32_t count = scopeList(context, list);
            for (uint32_t i = 0; i < count; ++i) {
                if (ScriptObject* base = resolvePath(context, list[i], path)) {
                    setMember(engine_, base, variableName, value);
                    return;
                }
            }
            return;  // the path names nothing: the value is dropped
        }
    }
    ScriptObject* list[kMaxScopeEntries + 2];
    uint32_t count = scopeList(context, list);
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i] && ownsVariable(engine_, list[i], variable)) {
            setMember(engine_, list[i], variable, value);
            return;
        }
    }
    // A new variable goes to the object before the oldest: the target clip at block level.
    ScriptObject* home = count >= 2 ? list[count - 2] : count == 1 ? list[0] : nullptr;
    if (home) setMember(engine_, home, variable, value);
}

void ActionInterpreter::defineLocal(ActionContext* context, ScriptValue& nameValue, const ScriptValue& value,
                                    bool onlyDeclare) {
    NameAtom* name = memberName(nameValue);
    if (!name) return;
    if (context->isFunctionCall) {
        ScriptObject* activation = activationOf(context);
        if (!activation) return;
        if (onlyDeclare && findOwnSlot(engine_, activation, name)) return;
        setMember(engine_, activation, name, onlyDeclare ? ScriptValue() : value);
        return;
    }
    if (!onlyDeclare) {
        setVariable(context, nameValue, value);
        return;
    }
    ScriptObject* list[kMaxScopeEntries + 2];
    uint32_t count = scopeList(context, list);
    ScriptObject* home = count >= 2 ? list[count - 2] : count == 1 ? list[0] : nullptr;
    if (home && !findOwnSlot(engine_, home, name)) setMember(engine_, home, name, ScriptValue());
}

bool ActionInterpreter::deleteVariable(ActionContext* context, ScriptValue& nameValue) {
    NameAtom* name = memberName(nameValue);
    if (!name) return false;
    ScriptObject* list[kMaxScopeEntries + 2];
    uint32_t count = scopeList(context, list);
    std::string_view path, part;
    if (name->hasPathSeparator && splitName(name->view(), context->legacyNumericMode, path, part)) {
        AtomRef variable = AtomRef::adopt(internText(engine_.atoms, part));
        for (uint32_t i = 0; i < count; ++i) {
            if (ScriptObject* base = resolvePath(context, list[i], path)) return deleteMember(engine_, base, variable);
        }
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!list[i]) continue;
        PropertySlot* slot = findOwnSlot(engine_, list[i], name);
        if (slot && visibleToVersion(slot->flags, engine_.running.codeVersion)) return deleteMember(engine_, list[i], name);
    }
    return false;
}

ScriptObject* ActionInterpreter::resolveTargetValue(ActionContext* context, const ScriptValue& value) {
    if (value.isObject() || value.isClip()) return referencedObject(engine_, value);
    std::string path = convertToString(engine_, value);
    if (path.empty()) return targetObject(context);
    return resolvePath(context, targetObject(context), path);
}

void ActionInterpreter::setTarget(ActionContext* context, std::string_view path) {
    if (path.empty()) {
        context->target = context->homeTarget;
        return;
    }
    ScriptObject* home = context->homeTarget->isUndefined() ? nullptr : referencedObject(engine_, *context->homeTarget);
    ScriptObject* found = resolvePath(context, home, path);
    context->ownTarget = found ? objectValue(engine_, found) : ScriptValue();
    context->target = &context->ownTarget;
}

FunctionScope* ActionInterpreter::captureScope(ActionContext* context) {
    auto* scope = new (std::nothrow) FunctionScope();
    if (!scope) return nullptr;
    uint32_t captured = context->captured ? static_cast<uint32_t>(context->captured->entries.size()) : 0;
    bool copied = whileMemoryLasts([&] {
        scope->entries.reserve(context->chainLength());
        for (uint32_t i = 0; i < captured; ++i) scope->entries.push_back(context->captured->entries[i]);
        for (uint32_t i = 0; i < context->scopeCount; ++i) {
            const ScopeEntry& entry = context->scope[i];
            if (entry.kind == kScopeActivation) scope->entries.push_back(objectValue(engine_, activationOf(context)));
            else scope->entries.push_back(entry.object);
        }
    });
    if (copied) return scope;
    delete scope;
    return nullptr;
}

}  // namespace vexa
