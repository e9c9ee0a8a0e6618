/*
 * Out-of-line release of a script value's references: releaseAll first blanks the value to
 * undefined, then releaseParts drops the name-cache atom held in the bits above the kind, followed
 * by the string, object or clip reference that the kind names.
 */
#include "script/values/script_value.h"

namespace vexa {

void ScriptValue::releaseAll() {
    uintptr_t k = kindAndCache_;
    Payload p = payload_;
    kindAndCache_ = static_cast<uintptr_t>(ValueKind::Undefined);
    payload_.bits = 0;
    releaseParts(k, p);
}

void ScriptValue::releaseParts(uintptr_t kindAndCache, Payload p) {
    releaseAtom(reinterpret_cast<NameAtom*>(kindAndCache & ~kKindMask));
    switch (static_cast<ValueKind>(kindAndCache & kKindMask)) {
        case ValueKind::String: releaseString(p.string); break;
        case ValueKind::Object: releaseObjectScriptRef(p.object); break;
        case ValueKind::MovieClip: releaseClipHandle(p.clip); break;
        default: break;
    }
}

}  // namespace vexa
