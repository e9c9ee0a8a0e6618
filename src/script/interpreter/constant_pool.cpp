/*
 * Parses a constant-pool record into a reference-counted pool that keeps a copy of each
 * zero-terminated string, then makes each entry's script string only when it is first asked for.
 * parseConstantPool fills text and starts, then sizes values to match. makePoolEntry reads an
 * entry back through starts and stores the result in values. retainPool and releasePool back
 * ConstantPoolRef, which deletes the pool when its count reaches zero.
 */
#include "script/interpreter/constant_pool.h"

#include <cstring>
#include <string_view>

#include "base/pool_objects.h"
#include "script/script_engine.h"
#include "script/values/script_string.h"

namespace vexa {

ConstantPoolRef parseConstantPool(const uint8_t* operands, uint32_t length, bool legacy) {
    // adopt takes over the refCount of 1 that the struct starts with, so no extra retain is
    // needed.
    ConstantPoolRef pool = ConstantPoolRef::adopt(engineNew<ConstantPool>());
    if (!pool) return pool;
    pool->legacy = legacy;
    if (length < 2) return pool;
    // The count is little-endian: bytes 0x03 0x00 give 3.
    uint32_t count = operands[0] | (operands[1] << 8);
    bool parsed = whileMemoryLasts([&] {
        uint32_t at = 2;
        for (uint32_t i = 0; i < count && at < length; ++i) {
            // An entry whose zero byte lies past the end of the record is not found here, so the
            // loop stops.
            const void* zero = std::memchr(operands + at, 0, length - at);
            if (!zero) break;
            uint32_t end = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - operands);
            pool->starts.push_back(static_cast<uint32_t>(pool->text.size()));
            // The zero byte is copied too, so text plus a start is a terminated string for
            // makePoolEntry.
            pool->text.insert(pool->text.end(), operands + at, operands + end + 1);
            at = end + 1;
        }
        // Sized to the entries actually read, not to count, so the bound check in makePoolEntry
        // excludes entries that were cut off.
        pool->values.resize(pool->starts.size());
    });
    if (!parsed) return ConstantPoolRef();
    return pool;
}

void retainPool(ConstantPool* pool) {
    if (pool) ++pool->refCount;
}

void releasePool(ConstantPool* pool) {
    if (pool && --pool->refCount == 0) engineDelete(pool);
}

const ScriptValue& makePoolEntry(ScriptEngine& engine, ConstantPool* pool, uint32_t index) {
    // A static, so the reference returned for a bad index stays valid.
    static const ScriptValue kUndefined;
    if (!pool || index >= pool->values.size()) return kUndefined;
    ScriptValue& value = pool->values[index];
    if (value.isUndefined()) {
        const char* text = pool->text.data() + pool->starts[index];
        // The string_view ends at the copied zero byte.
        value = ScriptValue::adoptString(newStringFromNarrow(std::string_view(text), pool->legacy, *engine.codePage));
        // Pool entries are mostly names: their bodies keep the interned name at hand.
        stringAtom(value.stringBody(), engine.atoms);
    }
    return value;
}

}  // namespace vexa
