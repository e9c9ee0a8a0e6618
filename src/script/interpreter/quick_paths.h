// What the fast loop and the fetch loop share: member reads and writes that run no script,
// the operands of the fused register instructions and the outcome of a fused comparison.
// Included by the two loops only.
#pragma once

#include "script/interpreter/compiled_code.h"
#include "script/interpreter/constant_pool.h"
#include "script/interpreter/interpreter.h"
#include "script/interpreter/value_stack.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/clip_handle.h"

#define VEXA_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace vexa {

// A plain, visible own property: what getMember finds first, read directly.
inline const ScriptValue* ActionInterpreter::plainOwnValue(ScriptObject* object, NameAtom* name) {
    PropertySlot* slot = findOwnSlot(engine_, object, name);
    if (slot && !slot->accessor && visibleToVersion(slot->flags, engine_.running.codeVersion)) return &slot->value;
    return nullptr;
}

// The assignment setMember makes to a plain, writable, visible own property of an ordinary
// object (no watchers, no array length, no clip, no handler name, not __proto__, code of
// version 6 and up).
inline bool ActionInterpreter::storePlainOwnValue(ScriptObject* object, NameAtom* name, const ScriptValue& value) {
    if (object->classKind == kClassArray || object->watchTable || object->clip || name->handlerEvent >= 0 ||
        engine_.running.codeVersion <= 5) {
        return false;
    }
    PropertySlot* slot = findOwnSlot(engine_, object, name);
    if (!slot || slot->accessor || (slot->flags & (kPropertyReadOnly | kPropertyHiddenFrom6)) ||
        slot == object->protoSlot) {
        return false;
    }
    slot->value = value;
    return true;
}

inline ScriptObject* ActionInterpreter::quickClip(const ScriptValue& value) {
    return value.isClip() && !engine_.severalDomains ? value.asClip()->object : nullptr;
}

// What findMember finds first on a clip's object: a visible own slot (a plain one here),
// else what the clip side answers for the name (it runs no script).
inline bool ActionInterpreter::clipMemberInPlace(ScriptObject* clip, NameAtom* name, ScriptValue& out) {
    PropertySlot* slot = findOwnSlot(engine_, clip, name);
    if (slot && visibleToVersion(slot->flags, engine_.running.codeVersion)) {
        if (slot->accessor) return false;
        out = slot->value;
        return true;
    }
    return engine_.clips && engine_.clips->getClipMember(engine_, clip, name, out);
}

// What setMember does first on a clip's object: the clip side takes a clip property name.
// Only primitive values: converting an object may run its valueOf.
inline bool ActionInterpreter::clipStoreInPlace(ScriptObject* clip, NameAtom* name, const ScriptValue& value) {
    return !value.isObject() && !value.isClip() && engine_.clips &&
           engine_.clips->setClipMember(engine_, clip, name, value);
}

// What a fast call finds by name (its function, or the receiver of its method): a light
// function's own context (no locals object, no with) finds names along its captured scope
// only, and what was found there stays valid until the layout epoch moves (which it does
// too when a clip the lookup passed could start answering the name). A hit skips the
// access rule, so nothing is cached while it may refuse.
inline const ScriptValue* ActionInterpreter::cachedVariable(ActionContext* ctx, NameAtom* name, VariableCache& cache,
                                                            ScriptObject*& foundIn) {
    const bool cacheable = ctx->light && !ctx->activation && ctx->scopeCount == 1 && !engine_.severalDomains;
    if (cacheable && cache.epoch == engine_.layoutEpoch && cache.name.get() == name &&
        cache.captured == ctx->captured && cache.target == ctx->target) {
        foundIn = cache.foundIn;
        return cache.value;
    }
    const ScriptValue* found = quickVariable(ctx, name, foundIn);
    if (found && cacheable) {
        cache.name = AtomRef::retain(name);
        cache.epoch = engine_.layoutEpoch;
        cache.captured = ctx->captured;
        cache.target = ctx->target;
        cache.value = found;
        cache.foundIn = foundIn;
    }
    return found;
}

namespace quick {

// The index below `bound` that a name which is an integer-valued number gives, read without
// the name's atom (index names read the same under both name rules); false otherwise, and
// while the access rule may refuse.
inline bool numberIndex(const ScriptEngine& engine, const ScriptValue& name, uint32_t bound, uint32_t& index) {
    if (!name.isNumber() || engine.severalDomains) return false;
    double x = name.asNumber();
    if (!(x >= 0 && x < bound)) return false;
    index = static_cast<uint32_t>(x);
    return static_cast<double>(index) == x;
}

// The element-table slot that such a name gives on an array; null when the table does not
// decide (then the general lookup runs).
inline PropertySlot* elementSlot(const ScriptEngine& engine, const ScriptObject* object, const ScriptValue& name) {
    uint32_t i;
    return object->elements && numberIndex(engine, name, object->elementCapacity, i) ? object->elements[i] : nullptr;
}

// The dense element that such a name gives, or null.
inline ScriptValue* denseElement(const ScriptEngine& engine, const ScriptObject* object, const ScriptValue& name) {
    uint32_t i;
    return object->denseValues && numberIndex(engine, name, object->denseCount, i) ? &object->denseValues[i] : nullptr;
}

// The numbers of a fast compare or arithmetic instruction: its first register and its
// second register or constant; false when one is not a number (the plain code runs).
inline bool numericOperands(const ScriptValue* regs, const Insn* insn, double& a, double& b) {
    uint32_t first = insn->a & 0xFF;
    if (!regs[first].isNumber()) return false;
    a = regs[first].asNumber();
    if (insn->flags & kInsnSecondRegister) {
        uint32_t second = insn->a >> 8;
        if (!regs[second].isNumber()) return false;
        b = regs[second].asNumber();
    } else {
        b = insn[2].u.number;
    }
    return true;
}

// Comparison outcome: false, true, or undefined (no fusion then).
enum Compared { kFalse = 0, kTrue = 1, kUndefinedResult = 2 };

// Where a fused comparison goes on: its result pushed, or the branch taken or not; an
// undefined result is pushed as undefined and ends the fusion.
inline const Insn* compareOutcome(Compared result, const Insn* in, ValueStack& stack) {
    if (result == kUndefinedResult) {
        stack.push(ScriptValue());
        return in + 1;
    }
    bool value = (result == kTrue) != ((in->flags & kInsnInvert) != 0);
    if (in->flags & kInsnBranch) return value ? in + in->u.target : in + 1 + in->a;
    stack.pushBoolean(value);
    return in + 1 + in->a;
}

// The operands of a fast call: its argument count (whole, checked by the decoder) and a
// pooled name, the name's instruction just before the call; false when the plain records
// run.
inline bool fastCallOperands(const Insn* in, const ConstantPool* pool, uint32_t& count, const Insn*& nameInsn) {
    nameInsn = in + in->u.fast.length - 1;
    if (!pool || nameInsn->a >= pool->values.size()) return false;
    count = in->a;
    return true;
}

}  // namespace quick

// What getMember reads without running script, for a name that is a string or a number:
// a plain, visible own property or array element; null when the general lookup decides.
inline const ScriptValue* ActionInterpreter::ownValueInPlace(ScriptObject* object, ScriptValue& name) {
    if (ScriptValue* dense = quick::denseElement(engine_, object, name)) return dense;
    if (PropertySlot* element = quick::elementSlot(engine_, object, name)) {
        if (element->accessor || !visibleToVersion(element->flags, engine_.running.codeVersion)) return nullptr;
        return &element->value;
    }
    NameAtom* atom = memberName(name);
    return atom ? plainOwnValue(object, atom) : nullptr;
}

// What setMember stores without running script, for a name that is a string or a number:
// an existing writable array element below the length, a new array element, or a plain own
// property; false when the general assignment must run.
inline bool ActionInterpreter::storeInPlace(ScriptObject* object, ScriptValue& name, const ScriptValue& value) {
    if (object->classKind == kClassArray) {
        const bool plainArray = !object->watchTable && !object->clip && engine_.running.codeVersion > 5;
        if (ScriptValue* dense = quick::denseElement(engine_, object, name)) {
            if (!plainArray) return false;
            *dense = value;
            return true;
        }
        PropertySlot* element = quick::elementSlot(engine_, object, name);
        if (element && !element->accessor && !(element->flags & (kPropertyReadOnly | kPropertyHiddenFrom6)) &&
            plainArray && name.asNumber() < object->cachedLength) {
            element->value = value;
            return true;
        }
        if (element || !name.isNumber()) return false;
        double x = name.asNumber();
        if (!(x >= 0 && x <= 2147483647.0) || x != static_cast<double>(static_cast<uint32_t>(x))) return false;
        return addArrayElement(engine_, object, static_cast<uint32_t>(x), value);
    }
    NameAtom* atom = memberName(name);
    return atom && storePlainOwnValue(object, atom, value);
}

}  // namespace vexa
