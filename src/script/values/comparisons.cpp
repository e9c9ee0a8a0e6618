/*
 * Compares script values under the loose rules: equality of values of one kind, equality across
 * kinds by converting step by step, and less-than with an undefined outcome for NaN. Movie clips
 * compare equal when they are the same handle, resolve to the same object, or have the same
 * non-empty target path.
 */
#include "script/values/comparisons.h"

#include <cmath>

#include "script/script_engine.h"
#include "script/values/clip_handle.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

bool isNullish(const ScriptValue& value) { return value.isNull() || value.isUndefined(); }

// The path a handle compares by: its clip's path now, or the one it captured.
std::string comparedPath(ScriptEngine& engine, const ClipHandle* handle) {
    // A handle whose clip still lives compares by the clip's path now, since the clip may have
    // been renamed or moved since capture.
    if (engine.clips && handle->object) return engine.clips->targetPath(engine, handle->object);
    return handle->path;
}

bool sameClip(ScriptEngine& engine, const ClipHandle* a, const ClipHandle* b) {
    if (a == b) return true;
    ScriptObject* x = resolveClip(engine, a);
    ScriptObject* y = resolveClip(engine, b);
    // x must be non-null, so two handles that both resolve to nothing do not match on null.
    if (x && x == y) return true;
    std::string pathA = comparedPath(engine, a);
    std::string pathB = comparedPath(engine, b);
    // Every clip has a path; an empty one only means that no clip side was attached.
    return !pathA.empty() && pathA == pathB;
}

}  // namespace

bool sameKindEquals(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        // NaN is unequal to itself here, as IEEE comparison gives.
        case ValueKind::Number: return a.asNumber() == b.asNumber();
        case ValueKind::Boolean: return a.asBoolean() == b.asBoolean();
        case ValueKind::String: return stringsEqual(a.stringBody(), b.stringBody());
        case ValueKind::Object: return a.asObject() == b.asObject();
        case ValueKind::MovieClip: return sameClip(engine, a.asClip(), b.asClip());
        case ValueKind::Null:
        case ValueKind::Undefined: return true;
    }
    return false;
}

bool looseEquals(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b) {
    // Equal kinds skip the loop; for example null == null and two strings compare directly.
    if (a.kind() == b.kind()) return sameKindEquals(engine, a, b);
    ScriptValue x = a;
    ScriptValue y = b;
    // Each round either answers or turns a boolean or an object into a primitive, so a
    // few rounds always suffice.
    for (int round = 0; round < 8; ++round) {
        ValueKind kx = x.kind();
        ValueKind ky = y.kind();
        if (kx == ky) return sameKindEquals(engine, x, y);
        // null and undefined equal each other and nothing else: null == 0 reaches the check below
        // with neither side an object and gives false.
        if (isNullish(x) && isNullish(y)) return true;
        if ((kx == ValueKind::Number && ky == ValueKind::String) || (kx == ValueKind::String && ky == ValueKind::Number)) {
            // For example true == "1": the first round turns true into 1, the second compares 1
            // with toNumber("1") and answers true.
            return toNumber(engine, x) == toNumber(engine, y);
        }
        if (kx == ValueKind::Boolean) {
            x = ScriptValue::number(x.asBoolean() ? 1 : 0);
            continue;
        }
        if (ky == ValueKind::Boolean) {
            y = ScriptValue::number(y.asBoolean() ? 1 : 0);
            continue;
        }
        if (kx != ValueKind::Object && ky != ValueKind::Object) return false;
        bool okX = false;
        bool okY = false;
        ScriptValue px = toPrimitive(engine, x, kHintNumber, okX);
        ScriptValue py = toPrimitive(engine, y, kHintNumber, okY);
        // If either side fails to become a primitive, the values are unequal.
        if (!okX || !okY) return false;
        x = px;
        y = py;
    }
    return false;
}

LooseOrder looseLess(ScriptEngine& engine, const ScriptValue& a, const ScriptValue& b) {
    if (a.isNumber() && b.isNumber()) {
        double x = a.asNumber();
        double y = b.asNumber();
        // NaN on either side gives Undefined, which is neither true nor false for the caller.
        if (std::isnan(x) || std::isnan(y)) return LooseOrder::Undefined;
        return x < y ? LooseOrder::True : LooseOrder::False;
    }
    bool okA = false;
    bool okB = false;
    ScriptValue pa = toPrimitive(engine, a, kHintNumber, okA);
    ScriptValue pb = toPrimitive(engine, b, kHintNumber, okB);
    // A failed conversion answers False rather than Undefined.
    if (!okA || !okB) return LooseOrder::False;
    // Two strings compare by compareStrings, so "10" < "9" is True; any other pair compares as
    // numbers.
    if (pa.isString() && pb.isString()) {
        return compareStrings(pa.stringBody(), pb.stringBody()) == StringOrder::Less ? LooseOrder::True
                                                                                      : LooseOrder::False;
    }
    double x = toNumber(engine, pa);
    double y = toNumber(engine, pb);
    if (std::isnan(x) || std::isnan(y)) return LooseOrder::Undefined;
    return x < y ? LooseOrder::True : LooseOrder::False;
}

}  // namespace vexa
