/*
 * Reads System.shutdownURL from the script engine's global object. When the value is a valid web
 * URL free of spaces and control characters, it is passed to sendDiscardedRequest with the
 * player's user agent.
 */
#include "host/shutdown_request.h"

#include "movie/parsed_url.h"
#include "platform/discarded_request.h"
#include "platform/network_transfers.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/name_atom.h"

namespace vexa {

namespace {

ScriptValue memberOf(ScriptEngine& engine, ScriptObject* object, std::string_view name) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    // A null object, or a name that could not be interned, gives an empty ScriptValue instead of a
    // lookup.
    return object && atom.get() ? getMember(engine, object, atom.get(), false) : ScriptValue();
}

}  // namespace

std::string shutdownUrl(Player& player) {
    ScriptEngine& engine = player.scripts().engine;
    const ScriptValue system = memberOf(engine, engine.core.global, "System");
    if (!system.isObject()) return {};
    const ScriptValue url = memberOf(engine, system.asObject(), "shutdownURL");
    // A value that is not a string, such as a number, counts as unset instead of being converted.
    return url.isString() ? convertToString(engine, url) : std::string();
}

void sendShutdownRequest(Player& player) {
    const std::string url = shutdownUrl(player);
    if (url.empty()) return;
    // Only web servers hear it: a local path or another scheme is never opened.
    const ParsedUrl parsed = parseUrl(url);
    // The checks use the parsed form, and the parsed text, not the raw string, is what gets sent.
    if (parsed.kind != UrlKind::web || !parsed.valid) return;
    for (char c : parsed.text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return;  // no line of its own
    }
    sendDiscardedRequest(parsed.text, kUserAgent);
}

}  // namespace vexa
