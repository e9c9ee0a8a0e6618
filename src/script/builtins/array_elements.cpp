/*
 * Element access for the Array methods in two forms: a dense store of values for indexes 0 to
 * denseCount - 1, and property slots named by interned index atoms. Reads use the dense store
 * whenever there is one. Writes go into the store only when denseEditable allows it, and otherwise
 * become the setMember and deleteMember calls a script would make. replaceElements is the bulk
 * step that shift, unshift, splice, reverse and the others end with. It rewrites a dense array in
 * place when the new elements run contiguously from 0; otherwise it writes each new element,
 * deletes the indexes that lost theirs, and writes the length last.
 */
#include "script/builtins/array_elements.h"

#include <algorithm>

#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"

namespace vexa {
namespace {

AtomRef indexName(ScriptEngine& engine, uint32_t index) {
    // Indexes stay below kIndexLimit, so the signed cast keeps them non-negative. A null AtomRef
    // makes every caller skip the access.
    return AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(index)));
}

bool contiguousFromZero(const ElementList& elements) {
    // {0, 1, 2} passes, but {0, 2} or {1} fail, so any hole keeps replaceElements off the dense
    // path.
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].index != i) return false;
    }
    return true;
}

}  // namespace

ScriptObject* thisArray(NativeCall& call) {
    ScriptObject* self = thisObject(call);
    return self && self->classKind == kClassArray ? self : nullptr;
}

uint32_t arrayLength(const ScriptObject* array) {
    // The cached length is signed; a negative one counts as 0.
    return array->cachedLength > 0 ? static_cast<uint32_t>(array->cachedLength) : 0;
}

bool denseEditable(ScriptEngine& engine, ScriptObject* array) {
    if (array->watchTable || array->clip || engine.severalDomains) return false;
    // Without a dense store, only an array that never had an index slot.
    if (!array->denseValues && (array->elements || array->strayElements)) return false;
    return prototypesWithoutAccessors(engine, array);
}

void readElements(ScriptEngine& engine, ScriptObject* array, ElementList& out) {
    // When access is refused, out is left as it was, so the caller sees no elements.
    if (!accessAdmitted(engine, array)) return;
    const uint32_t length = arrayLength(array);
    if (array->denseValues) {  // (then there is no index slot)
        // Dense values past the length are not reported.
        const uint32_t count = std::min(array->denseCount, length);
        out.reserve(out.size() + count);
        for (uint32_t i = 0; i < count; ++i) out.push_back(Element{i, array->denseValues[i]});
        return;
    }
    const size_t first = out.size();
    bool ordered = true;
    bool accessors = false;
    const int version = engine.running.codeVersion;
    for (PropertySlot* slot = array->firstProperty; slot; slot = slot->next) {
        const NameAtom* name = slot->name;
        // Slots that are not index-named, are negative, lie at or past the length, or are hidden
        // from the running code version are skipped.
        if (!name->isArrayIndex() || name->index < 0 || static_cast<uint32_t>(name->index) >= length ||
            !visibleToVersion(slot->flags, version)) {
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(name->index);
        // Slots come in property order, not index order, so the list is sorted only when an index
        // went backwards. The sort starts at first, so entries already in out stay put.
        if (out.size() > first && out.back().index > index) ordered = false;
        accessors |= slot->accessor != nullptr;
        // An accessor slot gets an undefined placeholder for now.
        out.push_back(Element{index, slot->accessor ? ScriptValue() : slot->value});
    }
    if (!ordered) {
        std::sort(out.begin() + first, out.end(),
                  [](const Element& a, const Element& b) { return a.index < b.index; });
    }
    if (!accessors) return;
    // Getters run once the walk is done (they may change the array).
    for (size_t i = first; i < out.size(); ++i) {
        AtomRef name = indexName(engine, out[i].index);
        // The slot is looked up again because an earlier getter may have removed or replaced it;
        // only a slot that is still an accessor is read.
        PropertySlot* slot = name ? findOwnSlot(engine, array, name) : nullptr;
        if (slot && slot->accessor) out[i].value = getMember(engine, array, name, false);
    }
}

ScriptValue readElement(ScriptEngine& engine, ScriptObject* array, uint32_t index) {
    // For a dense array, an index past the store is a hole and reads undefined without a slot
    // lookup.
    if (array->denseValues) return index < array->denseCount ? array->denseValues[index] : ScriptValue();
    AtomRef name = indexName(engine, index);
    // getMember runs only for an own slot, so a hole reads undefined and never an inherited value.
    if (!name || !findOwnSlot(engine, array, name)) return ScriptValue();
    return getMember(engine, array, name, false);
}

void writeElement(ScriptEngine& engine, ScriptObject* array, uint32_t index, const ScriptValue& value) {
    // In-place overwrite happens only inside the current dense count.
    if (index < array->denseCount && denseEditable(engine, array)) {
        array->denseValues[index] = value;
        return;
    }
    // A write exactly at the length appends. A write at any other index becomes an ordinary member
    // assignment.
    if (static_cast<int64_t>(index) == array->cachedLength) {
        appendElement(engine, array, value);  // the interpreter's append keeps it dense where it can
        return;
    }
    AtomRef name = indexName(engine, index);
    if (name) setMember(engine, array, name, value);
}

void removeElement(ScriptEngine& engine, ScriptObject* array, uint32_t index) {
    if (array->denseValues) {
        if (index >= array->denseCount) return;  // a hole already
        // Only the last dense element is spliced off the store. A deletion inside the store, or a
        // failed splice, falls to deleteMember.
        if (index + 1 == array->denseCount && denseEditable(engine, array) &&
            spliceDenseElements(array, index, 1, nullptr, 0)) {
            return;
        }
    }
    AtomRef name = indexName(engine, index);
    if (name) deleteMember(engine, array, name);
}

void writeLength(ScriptEngine& engine, ScriptObject* array, uint32_t length) {
    // The length goes through the same member assignment a script would make.
    setMember(engine, array, engine.names.length, ScriptValue::number(length));
}

void replaceElements(ScriptEngine& engine, ScriptObject* array, const ElementList& before, ElementList& after,
                     uint32_t length) {
    // The first min(kept, count) values are overwritten and any surplus is spliced off. Extra
    // values are appended, and an append that fails falls back to writeElement. With kept 5 and
    // after {0, 1, 2}, three are overwritten and two spliced off.
    if (denseEditable(engine, array) && contiguousFromZero(after)) {
        const uint32_t kept = array->denseValues ? array->denseCount : 0;
        const uint32_t count = static_cast<uint32_t>(after.size());
        for (uint32_t i = 0; i < std::min(kept, count); ++i) array->denseValues[i] = std::move(after[i].value);
        if (count < kept) spliceDenseElements(array, count, kept - count, nullptr, 0);
        for (uint32_t i = kept; i < count; ++i) {
            if (!appendDenseElement(array, after[i].value)) writeElement(engine, array, i, after[i].value);
        }
        writeLength(engine, array, length);
        return;
    }
    // Both lists are ascending, so one forward pass finds the old indexes missing from after. With
    // before {0, 2, 5} and after {0, 1, 2}, only 5 is deleted.
    for (Element& element : after) writeElement(engine, array, element.index, element.value);
    // Indexes that held an element and hold none now.
    size_t next = 0;
    for (const Element& old : before) {
        while (next < after.size() && after[next].index < old.index) ++next;
        if (next == after.size() || after[next].index != old.index) removeElement(engine, array, old.index);
    }
    writeLength(engine, array, length);
}

ScriptValue newArrayOf(ScriptEngine& engine, const ElementList& elements, uint32_t first, uint32_t length) {
    ScriptObject* array = newArray(engine);
    if (!array) return ScriptValue();
    ScriptValue result = ScriptValue::retainObject(array);
    for (const Element& element : elements) {
        // Elements outside first to first + length are skipped. Since the list is ascending, the
        // first one at kMaxBuiltElements past first ends the walk.
        if (element.index < first || element.index - first >= length) continue;
        if (element.index - first >= kMaxBuiltElements) break;
        writeElement(engine, array, element.index - first, element.value);
    }
    writeLength(engine, array, std::min(length, kIndexLimit));
    return result;
}

}  // namespace vexa
