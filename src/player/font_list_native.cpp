/*
 * Implements getFontList as a native call: it builds an array of the system font family names and
 * stores it as the call's result.
 */
#include "player/font_list_native.h"

#include <string>

#include "platform/system_fonts.h"
#include "script/native_call.h"
#include "script/interpreter/core_objects.h"
#include "script/script_engine.h"
#include "script/values/code_page.h"
#include "script/values/string_values.h"

namespace vexa {

void fontList(NativeCall& call) {
    ScriptEngine& engine = call.engine;
    ScriptObject* list = newArray(engine);
    if (!list) return;
    ScriptValue result = ScriptValue::retainObject(list);
    // The running code's version picks the encoding: from 6 on, names stay UTF-8; earlier versions
    // get them converted to the engine's code page.
    const bool utf8 = engine.running.codeVersion >= 6;
    for (const std::string& family : systemFamilies()) {
        // Empty names are skipped too.
        if (family.empty() || family[0] == '@') continue;
        const std::string name = utf8 ? family : utf8ToCodePage(*engine.codePage, family);
        appendElement(engine, list, makeString(engine, name));
    }
    call.result = result;
}

}  // namespace vexa
