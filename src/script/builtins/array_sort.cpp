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

// One element in the sort, moved about as the sort goes so that what it compares sits
// together: its first key (the element, or its first field), that key as a string once
// made, and its item.
struct SortEntry {
    ScriptValue key;
    ScriptValue keyText;
    uint32_t item;
};

void swapEntries(SortEntry& a, SortEntry& b) {
    a.key.swap(b.key);
    a.keyText.swap(b.keyText);
    std::swap(a.item, b.item);
}

// Compares entries by the compare function, or by the flags on their keys; sortOn with
// several fields goes on to the further fields (kept by item) while the keys are equal.
class EntryOrder {
public:
    EntryOrder(ScriptEngine& engine, const ScriptValue& compareFunction, int32_t flags, size_t fieldCount)
        : engine_(engine), function_(compareFunction), flags_(flags), moreFields_(fieldCount > 1 ? fieldCount - 1 : 0) {}

    // Item i's key for field f (from the second field on) at i * (fields - 1) + f - 1, and
    // the same as strings, once made.
    PoolVector<ScriptValue> moreKeys;
    PoolVector<ScriptValue> moreKeyTexts;

    // Negative, 0 or positive as entry a goes before, with or after entry b.
    int compare(SortEntry& a, SortEntry& b) {
        if (stopped_) return 0;
        int order = compareKeys(a.key, a.keyText, b.key, b.keyText);
        for (size_t f = 0; f < moreFields_ && order == 0 && !stopped_; ++f) {
            const size_t i = a.item * moreFields_ + f;
            const size_t j = b.item * moreFields_ + f;
            order = compareKeys(moreKeys[i], moreKeyTexts[i], moreKeys[j], moreKeyTexts[j]);
        }
        return stopped_ ? 0 : order;
    }
    bool stopped() const { return stopped_; }

private:
    int compareKeys(const ScriptValue& x, ScriptValue& xText, const ScriptValue& y, ScriptValue& yText) {
        if (function_.isObject()) {
            ScriptValue args[2] = {x, y};
            double r = 0;
            if (engine_.caller) {
                ScriptValue result = engine_.caller->callFunction(engine_, nullptr, function_, args, 2);
                stopped_ = scriptStopped(engine_);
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
        return compareUnits(text(x, xText), text(y, yText));
    }
    // A key's string (upper-cased with CASEINSENSITIVE), made on first use.
    const ScriptValue& text(const ScriptValue& key, ScriptValue& made) {
        if (made.isString()) return made;
        made = toStringValue(engine_, key);
        if (flags_ & kSortCaseInsensitive) made = caseMapped(engine_, made, true);
        if (scriptStopped(engine_)) stopped_ = true;
        return made;
    }

    ScriptEngine& engine_;
    const ScriptValue& function_;
    int32_t flags_;
    size_t moreFields_;
    bool stopped_ = false;
};

void siftDown(SortEntry* entries, size_t root, size_t count, EntryOrder& order) {
    for (;;) {
        size_t child = 2 * root + 1;
        if (child >= count) return;
        if (child + 1 < count && order.compare(entries[child], entries[child + 1]) < 0) ++child;
        if (order.compare(entries[root], entries[child]) >= 0) return;
        swapEntries(entries[root], entries[child]);
        root = child;
    }
}

// The fallback when the partitions keep coming out lopsided.
void heapSort(SortEntry* entries, size_t count, EntryOrder& order) {
    for (size_t i = count / 2; i-- > 0;) siftDown(entries, i, count, order);
    for (size_t end = count; end > 1 && !order.stopped();) {
        swapEntries(entries[0], entries[--end]);
        siftDown(entries, 0, end, order);
    }
}

// Puts the first, middle and last entries of a range in order, then the middle one (their
// median) at the front.
void medianToFront(SortEntry* entries, size_t lo, size_t hi, EntryOrder& order) {
    const size_t mid = lo + (hi - lo) / 2;
    SortEntry& first = entries[lo];
    SortEntry& middle = entries[mid];
    SortEntry& last = entries[hi - 1];
    if (order.compare(middle, first) < 0) swapEntries(middle, first);
    if (order.compare(last, middle) < 0) {
        swapEntries(last, middle);
        if (order.compare(middle, first) < 0) swapEntries(middle, first);
    }
    swapEntries(first, middle);
}

// Quicksort of entries[lo, hi): the median of the range's first, middle and last entries
// is the pivot (moved to the front), out-of-place pairs are exchanged from both ends, then
// the smaller part is sorted by recursion and the larger one by the loop. Every index
// stays in its range whatever the comparisons answer; past the depth limit the range is
// heap-sorted.
void quickSort(SortEntry* entries, size_t lo, size_t hi, int depth, EntryOrder& order) {
    while (hi - lo > 1 && !order.stopped()) {
        if (depth-- == 0) {
            heapSort(entries + lo, hi - lo, order);
            return;
        }
        if (hi - lo > 2) medianToFront(entries, lo, hi, order);
        SortEntry& pivot = entries[lo];
        size_t i = lo + 1;
        size_t j = hi - 1;
        for (;;) {
            while (i <= j && order.compare(entries[i], pivot) < 0) ++i;
            while (i <= j && order.compare(entries[j], pivot) > 0) --j;
            if (i >= j) break;
            swapEntries(entries[i++], entries[j--]);
        }
        swapEntries(entries[lo], entries[j]);
        if (j - lo < hi - j - 1) {
            quickSort(entries, lo, j, depth, order);
            lo = j + 1;
        } else {
            quickSort(entries, j + 1, hi, depth, order);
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
    EntryOrder order(engine, function, flags, fieldCount);
    PoolVector<SortEntry> entries(items.size());
    if (fieldCount > 1) {
        order.moreKeys.reserve(items.size() * (fieldCount - 1));
        order.moreKeyTexts.resize(items.size() * (fieldCount - 1));
    }
    for (uint32_t i = 0; i < items.size(); ++i) {
        entries[i].item = i;
        if (!onFields) {
            entries[i].key = items[i].value;
            continue;
        }
        for (size_t f = 0; f < fieldCount; ++f) {
            ScriptValue key = fieldOf(engine, items[i].value, fields[f]);
            if (f == 0) entries[i].key = std::move(key);
            else order.moreKeys.push_back(std::move(key));
        }
    }
    if (scriptStopped(engine)) return ScriptValue();  // a getter threw
    if (fieldCount > 0) quickSort(entries.data(), 0, entries.size(), depthLimit(entries.size()), order);
    if (order.stopped() || scriptStopped(engine)) return ScriptValue();
    if (flags & kSortDescending) std::reverse(entries.begin(), entries.end());

    if (flags & kSortUnique) {
        bool equal = false;
        for (size_t i = 0; i + 1 < entries.size() && !equal; ++i) equal = order.compare(entries[i], entries[i + 1]) == 0;
        // The holes are equal among themselves.
        if (holes > 1 && !equal) {
            SortEntry& holeEntry = *std::find_if(entries.begin(), entries.end(),
                                                 [&](const SortEntry& e) { return items[e.item].index == kHoles; });
            equal = order.compare(holeEntry, holeEntry) == 0;
        }
        if (order.stopped() || scriptStopped(engine)) return ScriptValue();
        if (equal) return ScriptValue::number(0);
    }
    PoolVector<uint32_t> positions(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) positions[i] = entries[i].item;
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
