#include "script/builtins/native_helpers.h"

#include <limits>

#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {

ScriptObject* thisObject(NativeCall& call) { return referencedObject(call.engine, call.thisValue); }

double numberArgument(NativeCall& call, uint32_t index) {
    if (index >= call.argCount) return std::numeric_limits<double>::quiet_NaN();
    const ScriptValue& value = call.args[index];
    return value.isNumber() ? value.asNumber() : toNumber(call.engine, value);
}

AtomRef nameArgument(NativeCall& call, uint32_t index) {
    ScriptValue name = call.arg(index);  // a copy: its name cache goes with it
    return AtomRef::retain(toAtom(call.engine, name));
}

void setStringResult(NativeCall& call, std::string_view text) { call.result = makeString(call.engine, text); }

uint32_t listLength(ScriptEngine& engine, ScriptObject* list) {
    double length = toNumber(engine, getMember(engine, list, engine.names.length, false));
    if (!(length > 0)) return 0;
    return length >= kMaxListLength ? kMaxListLength : static_cast<uint32_t>(length);
}

ScriptValue listElement(ScriptEngine& engine, ScriptObject* list, uint32_t index) {
    AtomRef name = AtomRef::adopt(internIndex(engine.atoms, static_cast<int32_t>(index)));
    if (!name) return ScriptValue();
    return getMember(engine, list, name, false);
}

bool copyList(ScriptEngine& engine, ScriptObject* list, PoolVector<ScriptValue>& out) {
    return whileMemoryLasts([&] {
        const uint32_t length = listLength(engine, list);
        out.reserve(out.size() + length);
        for (uint32_t i = 0; i < length; ++i) out.push_back(listElement(engine, list, i));
    });
}

}  // namespace vexa
