#include "script/builtins/array_sort.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "script/builtins/array_elements.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// The item that stands for every hole of the array: they are all undefined, so they sort
// as one item and go back as holes.
constexpr uint32_t kHoles = UINT32_MAX;

struct SortItem {
    uint32_t index;  // former index, or kHoles
    ScriptValue value;
};

// Compares items by the compare function, or by the flags on the elements (sort) or
// their fields (sortOn, one key per field and item). String keys are made once per key.
class ItemOrder {
public:
    ItemOrder(ScriptEngine& engine, const ScriptValue& compareFunction, int32_t flags, size_t fieldCount)
        : engine_(engine), function_(compareFunction), flags_(flags), fieldCount_(fieldCount) {}

    PoolVector<ScriptValue> keys;        // item i's key for field f at i * fieldCount + f
    PoolVector<ScriptValue> stringKeys;  // the same as strings, once made

    // Negative, 0 or positive as item a goes before, with or after item b.
    int compare(uint32_t a, uint32_t b) {
        if (stopped_) return 0;
        for (size_t f = 0; f < fieldCount_; ++f) {
            const int order = compareKeys(a * fieldCount_ + f, b * fieldCount_ + f);
            if (order != 0 || stopped_) return order;
        }
        return 0;
    }
    bool stopped() const { return stopped_; }

private:
    int compareKeys(size_t a, size_t b) {
        const ScriptValue& x = keys[a];
        const ScriptValue& y = keys[b];
        if (function_.isObject()) {
            ScriptValue args[2] = {x, y};
            double r = 0;
            if (engine_.caller) {
                ScriptValue result = engine_.caller->callFunction(engine_, nullptr, function_, args, 2);
                stopped_ = engine_.caller->scriptStopped(engine_);
                r = toNumber(engine_, result);
            }
            return r > 0 ? 1 : r < 0 ? -1 : 0;
        }
        if ((flags_ & kSortNumeric) && x.isNumber() && y.isNumber()) {
            const double p = x.asNumber();
            const double q = y.asNumber();
            if (std::isnan(p) || std::isnan(q)) return -1;
            return p < q ? -1 : p > q ? 1 : 0;
        }
        return compareUnits(stringKey(a), stringKey(b));
    }
    const ScriptValue& stringKey(size_t i) {
        ScriptValue& key = stringKeys[i];
        if (key.isString()) return key;
        key = toStringValue(engine_, keys[i]);
        if (flags_ & kSortCaseInsensitive) key = caseMapped(engine_, key, true);
        if (engine_.caller && engine_.caller->scriptStopped(engine_)) stopped_ = true;
        return key;
    }

    ScriptEngine& engine_;
    const ScriptValue& function_;
    int32_t flags_;
    size_t fieldCount_;
    bool stopped_ = false;
};

void siftDown(uint32_t* order, size_t root, size_t count, ItemOrder& items) {
    for (;;) {
        size_t child = 2 * root + 1;
        if (child >= count) return;
        if (child + 1 < count && items.compare(order[child], order[child + 1]) < 0) ++child;
        if (items.compare(order[root], order[child]) >= 0) return;
        std::swap(order[root], order[child]);
        root = child;
    }
}

// The fallback when the partitions keep coming out lopsided.
void heapSort(uint32_t* order, size_t count, ItemOrder& items) {
    for (size_t i = count / 2; i-- > 0;) siftDown(order, i, count, items);
    for (size_t end = count; end > 1 && !items.stopped();) {
        std::swap(order[0], order[--end]);
        siftDown(order, 0, end, items);
    }
}

// Quicksort of order[lo, hi): the range's middle element is the pivot (moved to the front),
// out-of-place pairs are exchanged from both ends, then the smaller part is sorted by
// recursion and the larger one by the loop. Every index stays in its range whatever the
// comparisons answer; past the depth limit the range is heap-sorted.
void quickSort(uint32_t* order, size_t lo, size_t hi, int depth, ItemOrder& items) {
    while (hi - lo > 1 && !items.stopped()) {
        if (depth-- == 0) {
            heapSort(order + lo, hi - lo, items);
            return;
        }
        std::swap(order[lo], order[lo + (hi - lo) / 2]);
        const uint32_t pivot = order[lo];
        size_t i = lo + 1;
        size_t j = hi - 1;
        for (;;) {
            while (i <= j && items.compare(order[i], pivot) < 0) ++i;
            while (i <= j && items.compare(order[j], pivot) > 0) --j;
            if (i >= j) break;
            std::swap(order[i++], order[j--]);
        }
        std::swap(order[lo], order[j]);
        if (j - lo < hi - j - 1) {
            quickSort(order, lo, j, depth, items);
            lo = j + 1;
        } else {
            quickSort(order, j + 1, hi, depth, items);
            hi = j;
        }
    }
}

int depthLimit(size_t count) {
    int depth = 0;
    while (count > 1) {
        count >>= 1;
        ++depth;
    }
    return 2 * depth + 2;
}

// The field names of sortOn: each element of an array, or the one name given.
PoolVector<AtomRef> fieldNames(NativeCall& call) {
    PoolVector<AtomRef> names;
    ScriptObject* list = call.args[0].isObject() ? call.args[0].asObject() : nullptr;
    if (!list || list->classKind != kClassArray) {
        names.push_back(nameArgument(call, 0));
        return names;
    }
    ElementList elements;
    readElements(call.engine, list, elements);
    for (Element& element : elements) names.push_back(AtomRef::retain(toAtom(call.engine, element.value)));
    return names;
}

// The value of a field of an element (undefined for null and undefined elements).
ScriptValue fieldOf(ScriptEngine& engine, const ScriptValue& element, NameAtom* name) {
    ScriptObject* object = name ? toObject(engine, element) : nullptr;
    if (!object) return ScriptValue();
    ScriptValue held = ScriptValue::retainObject(object);
    return getMember(engine, object, name, true);
}

// The former indexes in sorted order, the holes' (the indexes below the length that no
// element has) in ascending order where their item is.
ScriptValue indexArray(ScriptEngine& engine, const PoolVector<SortItem>& items, const PoolVector<uint32_t>& order,
                       const ElementList& elements, uint32_t length) {
    ScriptObject* array = newArray(engine);
    if (!array) return ScriptValue();
    ScriptValue result = ScriptValue::retainObject(array);
    uint32_t count = 0;
    for (uint32_t position : order) {
        const uint32_t former = items[position].index;
        if (former != kHoles) {
            if (count++ < kMaxBuiltElements) appendElement(engine, array, ScriptValue::number(former));
            continue;
        }
        size_t next = 0;
        for (uint32_t index = 0; index < length && count < kMaxBuiltElements; ++index) {
            if (next < elements.size() && elements[next].index == index) {
                ++next;
                continue;
            }
            appendElement(engine, array, ScriptValue::number(index));
            ++count;
        }
    }
    return result;
}

}  // namespace

ScriptValue sortArray(NativeCall& call, ScriptObject* array, bool onFields) {
    ScriptEngine& engine = call.engine;
    ScriptValue function;
    int32_t flags = 0;
    PoolVector<AtomRef> fields;
    if (onFields) {
        fields = fieldNames(call);
    } else if (call.argCount > 0 && call.args[0].isObject()) {
        function = call.args[0];
    } else if (call.argCount > 0 && call.args[0].isNumber()) {
        flags = toInt32(call.args[0].asNumber());
    }
    if (call.argCount > 1) flags = toInt32(numberArgument(call, 1));

    const uint32_t length = arrayLength(array);
    ElementList elements;
    readElements(engine, array, elements);
    PoolVector<SortItem> items;
    items.reserve(elements.size() + 1);
    for (const Element& element : elements) items.push_back(SortItem{element.index, element.value});
    const uint32_t holes = length - static_cast<uint32_t>(elements.size());
    if (holes > 0) items.push_back(SortItem{kHoles, ScriptValue()});

    const size_t fieldCount = onFields ? fields.size() : 1;
    ItemOrder order(engine, function, flags, fieldCount);
    order.keys.reserve(items.size() * fieldCount);
    for (const SortItem& item : items) {
        if (!onFields) order.keys.push_back(item.value);
        for (const AtomRef& field : fields) order.keys.push_back(fieldOf(engine, item.value, field));
    }
    if (engine.caller && engine.caller->scriptStopped(engine)) return ScriptValue();  // a getter threw
    order.stringKeys.resize(order.keys.size());
    PoolVector<uint32_t> positions(items.size());
    for (uint32_t i = 0; i < positions.size(); ++i) positions[i] = i;
    if (fieldCount > 0) quickSort(positions.data(), 0, positions.size(), depthLimit(positions.size()), order);
    if (order.stopped() || engine.abort) return ScriptValue();
    if (flags & kSortDescending) std::reverse(positions.begin(), positions.end());

    if (flags & kSortUnique) {
        bool equal = false;
        for (size_t i = 0; i + 1 < positions.size() && !equal; ++i) equal = order.compare(positions[i], positions[i + 1]) == 0;
        // The holes are equal among themselves.
        if (holes > 1 && !equal) equal = order.compare(items.size() - 1, items.size() - 1) == 0;
        if (order.stopped() || engine.abort) return ScriptValue();
        if (equal) return ScriptValue::number(0);
    }
    if (flags & kSortReturnIndexedArray) return indexArray(engine, items, positions, elements, length);

    // Indexes 0 to length - 1 get the sorted elements; the holes stay holes where their item
    // went. Whatever a compare function did to the array meanwhile, nothing else changes.
    uint32_t at = 0;
    uint32_t holesAt = 0;
    for (uint32_t position : positions) {
        SortItem& item = items[position];
        if (item.index == kHoles) {
            holesAt = at;
            at += holes;
            continue;
        }
        writeElement(engine, array, at++, item.value);
    }
    for (const Element& element : elements) {
        if (element.index >= holesAt && element.index - holesAt < holes) removeElement(engine, array, element.index);
    }
    if (arrayLength(array) < length) writeLength(engine, array, length);
    return ScriptValue::retainObject(array);
}

}  // namespace vexa
