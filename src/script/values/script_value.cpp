#include "script/values/script_value.h"

namespace vexa {

void ScriptValue::releaseAll() {
    NameAtom* cache = nameCache();
    ValueKind k = kind();
    Payload p = payload_;
    kindAndCache_ = static_cast<uintptr_t>(ValueKind::Undefined);
    payload_.bits = 0;
    releaseAtom(cache);
    switch (k) {
        case ValueKind::String: releaseString(p.string); break;
        case ValueKind::Object: releaseObjectScriptRef(p.object); break;
        case ValueKind::MovieClip: releaseClipHandle(p.clip); break;
        default: break;
    }
}

}  // namespace vexa
