#include "player/load_vars_natives.h"

#include <algorithm>

#include "base/case_compare.h"
#include "player/load_requests.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "script/builtins/native_helpers.h"
#include "script/native_call.h"
#include "script/objects/object_members.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/name_atom.h"
#include "script/values/url_encoding.h"

namespace vexa {

namespace {

enum LoadVarsMethod : uint32_t { kLoad = 0, kSend = 1, kSendAndLoad = 2, kDecode = 3 };

// Custom header pairs sent at most.
constexpr uint32_t kMaxRequestHeaders = 256;

void setHidden(ScriptEngine& engine, ScriptObject* object, std::string_view name, const ScriptValue& value) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    if (atom.get()) setMember(engine, object, atom.get(), value, kPropertyNotEnumerated);
}

// Starts reading url into the object: nothing loaded yet, the total unknown. The state
// members are hidden so that the object's own variables are all it sends.
bool startLoad(Player& player, ScriptObject* object, std::string_view url, const RequestBody& body = {}) {
    ScriptEngine& engine = player.scripts().engine;
    setHidden(engine, object, "loaded", ScriptValue::boolean(false));
    setHidden(engine, object, "_bytesLoaded", ScriptValue::number(0));
    setHidden(engine, object, "_bytesTotal", ScriptValue());
    return player.scripts().loads().loadData(object, url, body);
}

ScriptValue memberOf(ScriptEngine& engine, ScriptObject* object, std::string_view name) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    return atom.get() ? getMember(engine, object, atom.get(), false) : ScriptValue();
}

// The body of a POST of the object's variables: its contentType and the name, value
// pairs of its _customHeaders list.
RequestBody postBody(ScriptEngine& engine, ScriptObject* self, std::string query) {
    RequestBody body;
    body.post = !query.empty();
    body.data = std::move(query);
    std::vector<std::pair<std::string, std::string>> headers;
    if (ScriptObject* list = referencedObject(engine, memberOf(engine, self, "_customHeaders"))) {
        const uint32_t count = std::min<uint32_t>(listLength(engine, list), 2 * kMaxRequestHeaders);
        for (uint32_t i = 0; i + 1 < count; i += 2) {
            headers.emplace_back(convertToString(engine, listElement(engine, list, i)),
                                 convertToString(engine, listElement(engine, list, i + 1)));
        }
    }
    body.contentType = postContentType(convertToString(engine, memberOf(engine, self, "contentType")), headers);
    return body;
}

// The object's variables as its toString method writes them.
std::string variablesText(ScriptEngine& engine, ScriptObject* object) {
    AtomRef name = AtomRef::adopt(internText(engine.atoms, "toString"));
    if (!name.get() || !engine.caller) return {};
    const ScriptValue method = getMember(engine, object, name.get(), false);
    const ScriptValue text = engine.caller->callFunction(engine, object, method, nullptr, 0);
    return scriptStopped(engine) ? std::string() : convertToString(engine, text);
}

// send and sendAndLoad: GET joins the variables to the URL; anything else posts them.
bool sendVariables(NativeCall& call, Player& player, ScriptObject* self) {
    ScriptEngine& engine = call.engine;
    if (call.argCount < 1) return false;
    const std::string url = convertToString(engine, call.arg(0));
    const bool get = call.argCount >= 3 && asciiEqualNoCase(convertToString(engine, call.arg(2)), "GET");
    const std::string query = variablesText(engine, self);
    if (scriptStopped(engine)) return false;
    const std::string target = get ? getRequestUrl(url, query) : url;
    if (call.method == kSend) {
        if (get) return player.scripts().loads().openPage(nullptr, target, convertToString(engine, call.arg(1)));
        // A browser cannot be handed a POST: the player sends it. Later: the reply shown
        // in the named browser window.
        const RequestBody body = postBody(engine, self, query);
        return !scriptStopped(engine) && player.scripts().loads().postOnly(url, body);
    }
    ScriptObject* receiver = referencedObject(engine, call.arg(1));
    if (!receiver) return false;
    // A local file takes no body: it is read like a load.
    if (get) return startLoad(player, receiver, target);
    const RequestBody body = postBody(engine, self, query);
    return !scriptStopped(engine) && startLoad(player, receiver, target, body);
}

// Headers a movie may not set: the server's and the connection's own.
constexpr std::string_view kReservedHeaders[] = {
    "Accept-Ranges", "Allow", "Allowed", "Connection", "Content-Length", "Content-Location", "Content-Range",
    "ETag", "Host", "Last-Modified", "Location", "Max-Forwards", "Proxy-Authenticate", "Proxy-Authorization",
    "Public", "Range", "Retry-After", "Server", "Trailer", "Transfer-Encoding", "Upgrade", "Vary", "Warning",
    "WWW-Authenticate"};

std::string_view firstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

std::string postContentType(std::string_view contentType,
                            const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string type(firstLine(contentType));
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    for (const auto& [fullName, fullValue] : headers) {
        const std::string_view name = firstLine(fullName);
        const std::string_view value = firstLine(fullValue);
        if (name.empty() || value.empty()) continue;
        bool reserved = name.find(':') != std::string_view::npos;
        for (std::string_view other : kReservedHeaders) reserved = reserved || asciiEqualNoCase(name, other);
        if (reserved) continue;
        if (asciiEqualNoCase(name, "Content-type")) {
            type = value;
            continue;
        }
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const auto& line) { return asciiEqualNoCase(line.first, name); });
        if (same != lines.end()) same->second = value;
        else lines.emplace_back(name, value);
    }
    for (const auto& [name, value] : lines) {
        type += "\r\n";
        type += name;
        type += ": ";
        type += value;
    }
    return type;
}

std::string getRequestUrl(std::string_view url, std::string_view query) {
    std::string request(url);
    request += querySeparator(url);
    request += query;
    return request;
}

void documentClass(NativeCall& call) {
    // Later: the XMLNode and XML constructors and node methods share this class.
    (void)call;
}

void loadVarsClass(NativeCall& call) {
    Player* player = call.engine.player;
    ScriptObject* self = thisObject(call);
    if (!player || !self) return;
    ScriptEngine& engine = call.engine;
    switch (call.method) {
    case kLoad:
        if (call.argCount >= 1) {
            call.result = ScriptValue::boolean(startLoad(*player, self, convertToString(engine, call.arg(0))));
        }
        return;
    case kSend:
    case kSendAndLoad:
        call.result = ScriptValue::boolean(sendVariables(call, *player, self));
        return;
    case kDecode:
        if (call.argCount >= 1) {
            const bool utf8 = !engine.running.active || engine.running.codeVersion >= 6;
            decodeVariablesInto(engine, self, convertToString(engine, call.arg(0)), utf8);
        }
        return;
    default:
        return;
    }
}

}  // namespace vexa
