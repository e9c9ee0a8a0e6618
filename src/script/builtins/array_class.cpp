// Array (class 252): the constructor and the methods of Array.prototype. They answer on an
// array only (class kind 7). A dense array is edited in its dense store; others through
// their elements, holes kept, so that work follows the elements present and not the
// length (which may be huge).
#include <algorithm>

#include "script/builtins/array_elements.h"
#include "script/builtins/array_sort.h"
#include "script/builtins/core_classes.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// The method numbers that arrayNatives receives in call.method; they also index kArgumentsNeeded,
// so the two must stay in step. arrayNatives rejects an unknown number or too few arguments, then
// runs dispatch through whileMemoryLasts. dispatch sends the constructor to construct and every
// other method to its helper, but only once thisArray finds an array, whose reference it holds for
// the whole call. A helper edits the dense store in place when denseEditable allows it and the
// splice succeeds. Otherwise it reads the elements into an ElementList, builds the new list and
// hands both to replaceElements, which also writes the length.
enum ArrayMethod : uint32_t {
    kConstructor = 0,
    kPush = 1,
    kPop = 2,
    kConcat = 3,
    kShift = 4,
    kUnshift = 5,
    kSlice = 6,
    kJoin = 7,
    kSplice = 8,
    kToString = 9,
    kSort = 10,
    kReverse = 11,
    kSortOn = 12,
    kArrayMethodCount
};

// The arguments a method needs before it does anything.
constexpr uint8_t kArgumentsNeeded[kArrayMethodCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};

// Joined strings longer than this give the empty string, as a string that cannot be made does.
constexpr uint64_t kMaxJoinedUnits = 1u << 26;

// The sum is taken in 64 bits, so it cannot wrap, and is then clamped to kIndexLimit. A length of
// 0x7FFFFFF0 plus 32 arguments gives 0x7FFFFFFF, not a small wrapped number.
uint32_t cappedSum(uint64_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(a + b, kIndexLimit)); }

// `this` made an array when it is a plain object without index properties (a constructor
// of a class that extends Array calls this one on its new object); null otherwise.
ScriptObject* becomeArray(ScriptEngine& engine, ScriptObject* self) {
    // Only a plain object without a clip qualifies. Any own property named by an array index also
    // refuses the conversion, and construct then makes a fresh array instead.
    if (!self || self->classKind != kClassPlain || self->clip) return nullptr;
    for (PropertySlot* slot = self->firstProperty; slot; slot = slot->next) {
        if (slot->name->isArrayIndex()) return nullptr;
    }
    // The cached length is set to 0 before the length member is written, so arrayLength already
    // reads 0 when construct starts writing elements.
    self->classKind = kClassArray;
    self->cachedLength = 0;
    setMember(engine, self, engine.names.length, ScriptValue::number(0), kPropertyNotEnumerated | kPropertyProtected);
    return self;
}

// As a function or a constructor, a new array: one number argument is its length, other
// arguments are its elements.
void construct(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    // Only a constructing call may reuse `this`. On that path call.result is left as it is. A
    // plain call, or a `this` that becomeArray refuses, gets a new array, which becomes the
    // result.
    ScriptObject* array = call.constructing ? becomeArray(engine, thisObject(call)) : nullptr;
    if (!array) {
        array = newArray(engine);
        // When newArray fails, the result stays unset and no arguments are stored.
        if (!array) return;
        call.result = ScriptValue::retainObject(array);
    }
    // A single number argument sets the length, so new Array(3) has length 3 and three holes, not
    // one element 3. A single non-number such as "a" falls to the loop and becomes element 0.
    if (call.argCount == 1 && call.args[0].isNumber()) {
        setMember(engine, array, engine.names.length, call.args[0]);
        return;
    }
    for (uint32_t i = 0; i < call.argCount; ++i) writeElement(engine, array, i, call.args[i]);
}

// Appends the arguments; the new length.
double push(NativeCall& call, ScriptObject* array) {
    for (uint32_t i = 0; i < call.argCount; ++i) {
        // The length is read again for each argument, because writing at the current length
        // appends and moves it. At kIndexLimit the rest of the arguments are dropped, and the
        // capped length is returned.
        const uint32_t at = arrayLength(array);
        if (at >= kIndexLimit) break;
        writeElement(call.engine, array, at, call.args[i]);
    }
    return array->cachedLength;
}

ScriptValue pop(ScriptEngine& engine, ScriptObject* array) {
    const uint32_t length = arrayLength(array);
    // An empty array gives undefined and its length is not written.
    if (length == 0) return ScriptValue();
    ScriptValue last = readElement(engine, array, length - 1);
    // The value is read before the deletion. The length shrinks by one even when the last index
    // was a hole, which then pops as undefined.
    removeElement(engine, array, length - 1);
    writeLength(engine, array, length - 1);
    return last;
}

ScriptValue shift(ScriptEngine& engine, ScriptObject* array) {
    const uint32_t length = arrayLength(array);
    if (length == 0) return ScriptValue();
    // The dense path drops index 0 from the store. A store with no elements needs no splice. If
    // the splice fails, control falls through to the element-list path.
    if (denseEditable(engine, array)) {
        ScriptValue first = array->denseCount > 0 ? array->denseValues[0] : ScriptValue();
        if (array->denseCount == 0 || spliceDenseElements(array, 0, 1, nullptr, 0)) {
            writeLength(engine, array, length - 1);
            return first;
        }
    }
    ElementList before;
    readElements(engine, array, before);
    // Every element moves down one index and the one at 0 is dropped; a hole at 0 gives undefined.
    // Elements {0:a, 2:c} with length 3 become {1:c} with length 2.
    ScriptValue first = !before.empty() && before[0].index == 0 ? before[0].value : ScriptValue();
    ElementList after;
    after.reserve(before.size());
    for (const Element& element : before) {
        if (element.index > 0) after.push_back(Element{element.index - 1, element.value});
    }
    replaceElements(engine, array, before, after, length - 1);
    return first;
}

// Inserts the arguments at the front; the new length.
double unshift(NativeCall& call, ScriptObject* array) {
    ScriptEngine& engine = call.engine;
    const uint32_t length = arrayLength(array);
    const uint32_t newLength = cappedSum(length, call.argCount);
    // The new length is capped before either path uses it. The dense path splices the arguments in
    // at the front.
    if (denseEditable(engine, array) && spliceDenseElements(array, 0, 0, call.args, call.argCount)) {
        writeLength(engine, array, newLength);
        return array->cachedLength;
    }
    ElementList before;
    readElements(engine, array, before);
    ElementList after;
    after.reserve(before.size() + call.argCount);
    // The arguments take indexes 0 to argCount - 1 and each old element moves up by argCount; one
    // that would pass the index limit is dropped. {0:a, 1:b} with unshift(x) becomes {0:x, 1:a,
    // 2:b}.
    for (uint32_t i = 0; i < call.argCount; ++i) after.push_back(Element{i, call.args[i]});
    for (const Element& element : before) {
        if (uint64_t(element.index) + call.argCount < kIndexLimit) {
            after.push_back(Element{element.index + call.argCount, element.value});
        }
    }
    replaceElements(engine, array, before, after, newLength);
    return array->cachedLength;
}

// A new array: this array's elements, then each argument, an array contributing its
// elements (holes stay holes).
ScriptValue concat(NativeCall& call, ScriptObject* array) {
    ScriptEngine& engine = call.engine;
    ElementList elements;
    readElements(engine, array, elements);
    // length is the next free index, kept in 64 bits. A non-array argument lands there as one
    // element. An array argument places its elements offset by length, then advances length by its
    // whole length, so its trailing holes stay holes: [1] with [ , 2] gives elements at 0 and 2
    // and length 3.
    uint64_t length = arrayLength(array);
    for (uint32_t i = 0; i < call.argCount && length < kIndexLimit; ++i) {
        ScriptObject* part = call.args[i].isObject() ? call.args[i].asObject() : nullptr;
        if (!part || part->classKind != kClassArray) {
            elements.push_back(Element{static_cast<uint32_t>(length++), call.args[i]});
            continue;
        }
        ElementList more;
        readElements(engine, part, more);
        for (Element& element : more) {
            if (length + element.index >= kIndexLimit) break;
            elements.push_back(Element{static_cast<uint32_t>(length + element.index), std::move(element.value)});
        }
        length += arrayLength(part);
    }
    // The new array's length is clamped to kIndexLimit even though the 64-bit count may have
    // passed it.
    return newArrayOf(engine, elements, 0, static_cast<uint32_t>(std::min<uint64_t>(length, kIndexLimit)));
}

ScriptValue slice(NativeCall& call, ScriptObject* array) {
    const uint32_t length = arrayLength(array);
    // Both positions are clamped to the length. An end at or before the start gives an empty
    // array, so slice(3, 1) has length 0. newArrayOf re-indexes the kept elements from start.
    const uint32_t start = call.argCount > 0 ? clampedPosition(integerArgument(call, 0), length) : 0;
    const uint32_t end = call.argCount > 1 ? clampedPosition(integerArgument(call, 1), length) : length;
    ElementList elements;
    readElements(call.engine, array, elements);
    return newArrayOf(call.engine, elements, start, end > start ? end - start : 0);
}

// The string of each element joined by the separator; holes read as undefined.
ScriptValue join(ScriptEngine& engine, ScriptObject* array, const ScriptValue& separator) {
    ElementList elements;
    readElements(engine, array, elements);
    const uint32_t length = arrayLength(array);
    // An empty array joins to the empty string before any conversion runs.
    if (length == 0) return ScriptValue::adoptString(nullptr);
    for (Element& element : elements) {
        // Each present element is converted before anything is measured. A conversion that stops
        // the script, such as a throwing toString, ends join with undefined.
        element.value = toStringValue(engine, element.value);
        if (scriptStopped(engine)) return ScriptValue();
    }
    // A hole is converted once, and that one string serves every missing index.
    const ScriptValue hole = toStringValue(engine, ScriptValue());
    const uint64_t separatorLength = unitsOf(separator).length;
    const uint64_t holeLength = unitsOf(hole).length;
    // The total is counted in 64 bits before any allocation. Length 3 with "ab" at 0 and "c" at 2
    // and separator "," needs 2 + 1 × holeLength + 3 units.
    uint64_t total = (length - 1) * separatorLength + (length - elements.size()) * holeLength;
    for (const Element& element : elements) total += unitsOf(element.value).length;
    // A total that is too long, or a failed allocation, gives the empty string rather than an
    // error.
    if (total > kMaxJoinedUnits) return ScriptValue::adoptString(nullptr);
    ScriptString* body = allocateString(total, makesLegacyStrings(engine));
    if (!body) return ScriptValue::adoptString(nullptr);
    uint16_t* out = body->units();
    auto append = [&out](const ScriptValue& string) {
        Units units = unitsOf(string);
        out = std::copy(units.data, units.data + units.length, out);
    };
    // With an empty separator and an empty hole string, only the present elements are copied, so a
    // huge sparse length costs nothing per index.
    if (separatorLength == 0 && holeLength == 0) {
        for (const Element& element : elements) append(element.value);  // the holes add nothing
    } else {
        // Here the length is bounded by the joined string's.
        size_t next = 0;
        for (uint32_t i = 0; i < length; ++i) {
            if (i > 0) append(separator);
            // The elements are in ascending order, so next walks them once and matches index i
            // exactly when i holds an element.
            if (next < elements.size() && elements[next].index == i) append(elements[next++].value);
            else append(hole);
        }
    }
    return ScriptValue::adoptString(finishString(body, total));
}

// Removes count elements from start (the rest when no count is given) and puts the other
// arguments in their place; the removed elements as a new array.
ScriptValue splice(NativeCall& call, ScriptObject* array) {
    ScriptEngine& engine = call.engine;
    const uint32_t length = arrayLength(array);
    // start is clamped to the length. count defaults to the rest, and a given count is clamped to
    // 0 through the rest: with length 5, splice(1, 10) removes 4.
    const uint32_t start = clampedPosition(integerArgument(call, 0), length);
    uint32_t count = length - start;
    if (call.argCount > 1) count = static_cast<uint32_t>(std::clamp<int64_t>(integerArgument(call, 1), 0, count));
    const ScriptValue* items = call.argCount > 2 ? call.args + 2 : nullptr;
    const uint32_t itemCount = call.argCount > 2 ? call.argCount - 2 : 0;
    const uint32_t newLength = cappedSum(length - count, itemCount);
    // The dense path runs only when the removed range lies wholly inside the store. The removed
    // values are copied out before the splice overwrites them.
    if (denseEditable(engine, array) && uint64_t(start) + count <= array->denseCount) {
        ElementList taken;
        taken.reserve(count);
        for (uint32_t i = 0; i < count; ++i) taken.push_back(Element{i, array->denseValues[start + i]});
        if (spliceDenseElements(array, start, count, items, itemCount)) {
            writeLength(engine, array, newLength);
            return newArrayOf(engine, taken, 0, count);
        }
    }
    ElementList before;
    readElements(engine, array, before);
    // The removed array is built from the list as it was before any change.
    ScriptValue removed = newArrayOf(engine, before, start, count);
    ElementList after;
    after.reserve(before.size() + itemCount);
    size_t next = 0;
    // Elements below start are kept. The items take start onward, the removed range is skipped,
    // and later elements shift by itemCount - count. {0:a, 1:b, 2:c, 3:d} with splice(1, 2, x)
    // becomes {0:a, 1:x, 2:d}, length 3.
    for (; next < before.size() && before[next].index < start; ++next) after.push_back(before[next]);
    for (uint32_t i = 0; i < itemCount; ++i) after.push_back(Element{start + i, items[i]});
    for (; next < before.size(); ++next) {
        const uint32_t index = before[next].index;
        if (index < start + count) continue;
        const uint64_t moved = uint64_t(index) - count + itemCount;
        if (moved < kIndexLimit) after.push_back(Element{static_cast<uint32_t>(moved), before[next].value});
    }
    replaceElements(engine, array, before, after, newLength);
    return removed;
}

void reverse(ScriptEngine& engine, ScriptObject* array) {
    const uint32_t length = arrayLength(array);
    // The store is reversed in place only when it holds exactly length elements, with no holes.
    if (denseEditable(engine, array) && array->denseCount == length) {
        std::reverse(array->denseValues, array->denseValues + length);
        return;
    }
    ElementList before;
    readElements(engine, array, before);
    ElementList after;
    after.reserve(before.size());
    // Element i moves to length - 1 - i. Walking the list backwards keeps after ascending, as
    // replaceElements needs: {0:a, 3:d} with length 5 becomes {1:d, 4:a}.
    for (auto element = before.rbegin(); element != before.rend(); ++element) {
        after.push_back(Element{length - 1 - element->index, element->value});
    }
    replaceElements(engine, array, before, after, length);
}

void dispatch(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    if (call.method == kConstructor) {
        construct(call);
        return;
    }
    ScriptObject* array = thisArray(call);
    if (!array) return;
    ScriptValue held = ScriptValue::retainObject(array);  // script the methods run may drop `this`
    switch (call.method) {
        case kPush: call.result = ScriptValue::number(push(call, array)); break;
        case kPop: call.result = pop(engine, array); break;
        case kConcat: call.result = concat(call, array); break;
        case kShift: call.result = shift(engine, array); break;
        case kUnshift: call.result = ScriptValue::number(unshift(call, array)); break;
        case kSlice: call.result = slice(call, array); break;
        case kJoin:
            // Without an argument the separator is ","; a given one goes through stringArgument.
            call.result = join(engine, array, call.argCount > 0 ? stringArgument(call, 0) : makeString(engine, ","));
            break;
        case kSplice: call.result = splice(call, array); break;
        case kToString: call.result = join(engine, array, makeString(engine, ",")); break;
        // sort and sortOn share sortArray; the last argument says whether the keys are fields of
        // the elements.
        case kSort: call.result = sortArray(call, array, false); break;
        case kReverse:
            reverse(engine, array);
            // reverse answers the array itself, through the reference held above.
            call.result = held;
            break;
        case kSortOn: call.result = sortArray(call, array, true); break;
        default: break;
    }
}

}  // namespace

void arrayNatives(NativeCall& call) {
    // An unknown method number, or fewer arguments than kArgumentsNeeded asks (one for splice and
    // sortOn), returns with no result set.
    if (call.method >= kArrayMethodCount || call.argCount < kArgumentsNeeded[call.method]) return;
    whileMemoryLasts([&] { dispatch(call); });
}

}  // namespace vexa
