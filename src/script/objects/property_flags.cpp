/*
 * Changes the flag bits of an object's own properties: with a null names value, every slot; with a
 * string, each comma-separated name, found under the running code's name rule. Only the low 16
 * bits count, and the engine-internal bits are dropped from both masks.
 */
#include <string>
#include <string_view>

#include "script/objects/object_members.h"
#include "script/objects/property_table.h"
#include "script/script_engine.h"

namespace vexa {

void setPropertyFlags(ScriptEngine& engine, ScriptObject* object, const ScriptValue& names, uint32_t set,
                      uint32_t clear) {
    if (!object) return;
    set &= 0xFFFFu;
    clear &= 0xFFFFu;
    if (set == 0 && clear == 0) return;
    // The engine's own bits (calls in progress, clip variables) are not the script's to change.
    set &= ~static_cast<uint32_t>(kPropertyInternalFlags);
    clear &= ~static_cast<uint32_t>(kPropertyInternalFlags);
    ++engine.layoutEpoch;
    auto update = [&](PropertySlot* slot) {
        // Set wins over clear: with set = clear = 0x4, the read-only bit ends up on.
        slot->flags = static_cast<uint16_t>(set | (slot->flags & ~clear));
    };
    if (names.isNull()) {
        // Dense elements have no slots yet, so they get them here to be included.
        if (object->denseValues) materializeElements(object);
        for (PropertySlot* slot = object->firstProperty; slot; slot = slot->next) update(slot);
        return;
    }
    if (!names.isString()) return;
    std::string list(narrowText(names.stringBody()));
    size_t start = 0;
    // The `<=` also visits the piece after the last comma. Pieces are not trimmed, so "a, b" looks
    // up " b".
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        AtomRef name = AtomRef::adopt(internText(engine.atoms, std::string_view(list).substr(start, comma - start)));
        if (name.get()) {
            if (PropertySlot* slot = findOwnSlot(engine, object, name)) update(slot);
        }
        start = comma + 1;
    }
}

}  // namespace vexa
