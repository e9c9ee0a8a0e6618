// The tagged 16-byte value that the interpreter's stack, property slots and built-in
// methods hold: a number, boolean, string, object, movie clip, null or undefined.
#pragma once

#include <cstdint>

#include "script/values/name_atom.h"
#include "script/values/script_string.h"

namespace vexa {

struct ScriptObject;
struct ClipHandle;

// The order is fixed: it indexes the table of kind names that typeOf returns.
enum class ValueKind : uint32_t {
    Number = 0,
    Boolean = 1,
    String = 2,
    Object = 3,
    MovieClip = 4,
    Null = 5,
    Undefined = 6,
};

// The reference counts that open every script object (its first base), so that values
// count their objects without the object's full definition.
struct ObjectCounts {
    uint32_t scriptRefs;    // held by values
    uint32_t internalRefs;  // held by engine structures
};
inline ObjectCounts* objectCounts(ScriptObject* object) { return reinterpret_cast<ObjectCounts*>(object); }

// Both counts reached zero: the object goes (defined with the objects).
void endObjectReferences(ScriptObject* object);

// Counted references held by values; clip handles are defined with the clips.
inline void retainObjectScriptRef(ScriptObject* object) { ++objectCounts(object)->scriptRefs; }
inline void releaseObjectScriptRef(ScriptObject* object) {
    ObjectCounts* counts = objectCounts(object);
    if (--counts->scriptRefs == 0 && counts->internalRefs == 0) endObjectReferences(object);
}
void retainClipHandle(ClipHandle* handle);
void releaseClipHandle(ClipHandle* handle);

class ScriptValue {
public:
    ScriptValue() noexcept : kindAndCache_(static_cast<uintptr_t>(ValueKind::Undefined)) { payload_.bits = 0; }
    ScriptValue(const ScriptValue& other) noexcept : kindAndCache_(other.kindAndCache_), payload_(other.payload_) {
        retainAll();
    }
    ScriptValue(ScriptValue&& other) noexcept : kindAndCache_(other.kindAndCache_), payload_(other.payload_) {
        other.kindAndCache_ = static_cast<uintptr_t>(ValueKind::Undefined);
        other.payload_.bits = 0;
    }
    // Always in line: the interpreter's loops drop values all the time, and the test costs
    // less than a call.
    [[gnu::always_inline]] ~ScriptValue() {
        if (ownsSomething()) release();
    }
    // Assignment takes the new value's references first and releases the old ones last.
    ScriptValue& operator=(const ScriptValue& other) noexcept {
        if (this == &other) return *this;
        uintptr_t oldKind = kindAndCache_;
        Payload oldPayload = payload_;
        kindAndCache_ = other.kindAndCache_;
        payload_ = other.payload_;
        retainAll();
        if (owns(oldKind)) releaseParts(oldKind, oldPayload);
        return *this;
    }
    ScriptValue& operator=(ScriptValue&& other) noexcept {
        if (this == &other) return *this;
        uintptr_t oldKind = kindAndCache_;
        Payload oldPayload = payload_;
        kindAndCache_ = other.kindAndCache_;
        payload_ = other.payload_;
        other.kindAndCache_ = static_cast<uintptr_t>(ValueKind::Undefined);
        other.payload_.bits = 0;
        if (owns(oldKind)) releaseParts(oldKind, oldPayload);
        return *this;
    }
    void swap(ScriptValue& other) noexcept {
        uintptr_t k = kindAndCache_;
        kindAndCache_ = other.kindAndCache_;
        other.kindAndCache_ = k;
        Payload p = payload_;
        payload_ = other.payload_;
        other.payload_ = p;
    }

    static ScriptValue number(double value) {
        ScriptValue v(ValueKind::Number);
        v.payload_.number = value;
        return v;
    }
    static ScriptValue boolean(bool value) {
        ScriptValue v(ValueKind::Boolean);
        v.payload_.boolean = value ? 1 : 0;
        return v;
    }
    static ScriptValue null() { return ScriptValue(ValueKind::Null); }
    static ScriptValue undefined() { return ScriptValue(); }
    // String, object and clip values hold one reference: adopt takes over the caller's,
    // retain takes a new one. A null string body is the empty string.
    [[nodiscard]] static ScriptValue adoptString(ScriptString* body) {
        ScriptValue v(ValueKind::String);
        v.payload_.string = body;
        return v;
    }
    [[nodiscard]] static ScriptValue retainString(ScriptString* body) {
        vexa::retainString(body);
        return adoptString(body);
    }
    // A null object gives the null value.
    [[nodiscard]] static ScriptValue retainObject(ScriptObject* object) {
        if (!object) return null();
        retainObjectScriptRef(object);
        ScriptValue v(ValueKind::Object);
        v.payload_.object = object;
        return v;
    }
    [[nodiscard]] static ScriptValue retainClip(ClipHandle* handle) {
        if (!handle) return null();
        retainClipHandle(handle);
        ScriptValue v(ValueKind::MovieClip);
        v.payload_.clip = handle;
        return v;
    }

    // Makes the value undefined, releasing what it held.
    void reset() {
        if (ownsSomething()) release();
        kindAndCache_ = static_cast<uintptr_t>(ValueKind::Undefined);
        payload_.bits = 0;
    }
    // Makes the value a number in place (the interpreter's in-place arithmetic).
    void setNumber(double value) {
        if (ownsSomething()) release();
        kindAndCache_ = static_cast<uintptr_t>(ValueKind::Number);
        payload_.number = value;
    }

    ValueKind kind() const { return static_cast<ValueKind>(kindAndCache_ & kKindMask); }
    bool isNumber() const { return kind() == ValueKind::Number; }
    bool isBoolean() const { return kind() == ValueKind::Boolean; }
    bool isString() const { return kind() == ValueKind::String; }
    bool isObject() const { return kind() == ValueKind::Object; }
    bool isClip() const { return kind() == ValueKind::MovieClip; }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isUndefined() const { return kind() == ValueKind::Undefined; }

    // Payloads; only meaningful for the matching kind.
    double asNumber() const { return payload_.number; }
    bool asBoolean() const { return payload_.boolean != 0; }
    ScriptString* stringBody() const { return payload_.string; }
    ScriptObject* asObject() const { return payload_.object; }
    ClipHandle* asClip() const { return payload_.clip; }

    // The cached property-name form; released whenever the value changes.
    NameAtom* nameCache() const { return reinterpret_cast<NameAtom*>(kindAndCache_ & ~kKindMask); }
    void setNameCache(NameAtom* atom) {
        retainAtom(atom);
        NameAtom* old = nameCache();
        kindAndCache_ = (kindAndCache_ & kKindMask) | reinterpret_cast<uintptr_t>(atom);
        releaseAtom(old);
    }

private:
    static constexpr uintptr_t kKindMask = 7;  // atoms are at least 8-byte aligned

    union Payload {
        double number;
        int32_t boolean;
        ScriptString* string;
        ScriptObject* object;
        ClipHandle* clip;
        uint64_t bits;
    };

    explicit ScriptValue(ValueKind kind) : kindAndCache_(static_cast<uintptr_t>(kind)) { payload_.bits = 0; }

    // Strings, objects and clips (kinds 2 to 4) own a reference, and so does a name cache
    // (which makes the word above 7).
    static bool owns(uintptr_t kindAndCache) { return (kindAndCache - 2u <= 2u) | (kindAndCache > kKindMask); }
    bool ownsSomething() const { return owns(kindAndCache_); }
    // Releases what a value made of these parts held.
    static void releaseParts(uintptr_t kindAndCache, Payload payload);
    void retainAll() {
        if (!ownsSomething()) return;
        retainAtom(nameCache());
        switch (kind()) {
            case ValueKind::String: vexa::retainString(payload_.string); break;
            case ValueKind::Object: retainObjectScriptRef(payload_.object); break;
            case ValueKind::MovieClip: retainClipHandle(payload_.clip); break;
            default: break;
        }
    }
    void releaseAll();  // out of line: values that own nothing stay cheap to destroy
    // Releases what the value holds, leaving it to be overwritten or destroyed: a string or
    // object that others still hold loses a count in place; the last reference, a name
    // cache or a clip takes the out-of-line way (which may end objects).
    void release() {
        if (kindAndCache_ == static_cast<uintptr_t>(ValueKind::Object)) {
            ObjectCounts* counts = objectCounts(payload_.object);
            if (counts->scriptRefs > 1) {
                --counts->scriptRefs;
                return;
            }
        } else if (kindAndCache_ == static_cast<uintptr_t>(ValueKind::String) && payload_.string &&
                   payload_.string->refCount > 1) {
            --payload_.string->refCount;
            return;
        }
        releaseAll();
    }

    uintptr_t kindAndCache_;
    Payload payload_;
};

static_assert(sizeof(ScriptValue) == 16, "a script value is 16 bytes");

}  // namespace vexa
