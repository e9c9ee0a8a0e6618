/*
 * Builds a query string from a clip's variables. It enumerates the object's names, walks them in
 * reverse, and reads each value as text. For older running code it converts both name and value to
 * the engine's code page, when one is set, and then URL-encodes the pairs.
 */
#include "player/clip_variables_query.h"

#include <vector>

#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/code_page.h"
#include "script/values/conversions.h"
#include "script/values/name_atom.h"
#include "script/values/url_encoding.h"

namespace vexa {

std::string clipVariablesQuery(ScriptEngine& engine, ScriptObject* clip) {
    if (!clip) return {};
    std::vector<ScriptValue> names;
    enumerate(engine, clip, names);
    // The code page is used only while running code is below version 6 and the engine has one;
    // otherwise the text stays UTF-8.
    const bool codePage = engine.running.active && engine.running.codeVersion < 6 && engine.codePage;
    std::vector<UrlVariable> variables;
    // A for-in loop pops the names from the end.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        std::string name = convertToString(engine, *it);
        // Empty names are skipped along with names beginning with "$".
        if (name.empty() || name[0] == '$') continue;
        AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
        // A name that cannot be interned is skipped, and the other variables are still sent.
        if (!atom.get()) continue;
        std::string value = convertToString(engine, getMember(engine, clip, atom.get(), false));
        if (codePage) {
            name = utf8ToCodePage(*engine.codePage, name);
            value = utf8ToCodePage(*engine.codePage, value);
        }
        variables.push_back({std::move(name), std::move(value)});
    }
    return encodeUrlVariables(variables);
}

}  // namespace vexa
