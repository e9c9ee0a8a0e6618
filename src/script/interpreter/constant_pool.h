// A parsed constant pool: a copy of its strings and one string value per entry, made on
// first use. Shared by reference between the code that holds the pool record, the
// contexts that made it active and the functions defined while it was active.
#pragma once

#include <cstdint>

#include "base/counted_ref.h"
#include "base/pool_containers.h"
#include "script/values/script_value.h"

namespace vexa {

struct ScriptEngine;

struct ConstantPool {
    uint32_t refCount = 1;
    bool legacy = false;  // strings are made for code of version 5 or lower
    PoolVector<char> text;            // the entries, each followed by its zero byte
    PoolVector<uint32_t> starts;      // where each entry begins in text
    PoolVector<ScriptValue> values;   // undefined until made
};

void retainPool(ConstantPool* pool);
void releasePool(ConstantPool* pool);
using ConstantPoolRef = CountedRef<ConstantPool, retainPool, releasePool>;

// Parses a pool record's operands: a 16-bit count, then that many zero-terminated
// strings. Entries cut off by the end of the record are left out. Null when memory runs
// out.
ConstantPoolRef parseConstantPool(const uint8_t* operands, uint32_t length, bool legacy);

// The string value of an entry; undefined for an index outside the pool.
const ScriptValue& makePoolEntry(ScriptEngine& engine, ConstantPool* pool, uint32_t index);
inline const ScriptValue& poolEntry(ScriptEngine& engine, ConstantPool* pool, uint32_t index) {
    if (pool && index < pool->values.size() && !pool->values[index].isUndefined()) return pool->values[index];
    return makePoolEntry(engine, pool, index);
}

}  // namespace vexa
