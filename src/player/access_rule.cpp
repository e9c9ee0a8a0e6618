#include "player/access_rule.h"

#include "movie/display_object.h"
#include "movie/levels.h"
#include "movie/movie_stream.h"
#include "script/objects/script_object.h"
#include "script/script_engine.h"

namespace vexa {

std::string domainName(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || url.substr(0, scheme) == "file") return "local";
    std::string_view host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (size_t user = host.rfind('@'); user != std::string_view::npos) host = host.substr(user + 1);
    host = host.substr(0, host.find(':'));
    std::string name(host);
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return name.empty() ? "local" : name;
}

bool canAccess(ScriptEngine& engine, ScriptObject* object, AccessMode mode) {
    const SecurityDomain* code = engine.running.domain;
    if (mode == kAccessAlways || !code || !object) return true;
    // Later: objects other than clips carry the domain of the movie whose code made them.
    const DisplayObject* clip = object->clip;
    const MovieStream* movie = clip && clip->character ? clip->character->owner : nullptr;
    const SecurityDomain* domain = movie ? movie->domain : nullptr;
    // A movie's own clips (its root among them) are reached through its own domain
    // record; the library level registers none, and everyone reaches it.
    if (!domain || domain == code) return true;
    if (engine.running.codeVersion <= 5 && movie->version <= 5) return true;
    // Later: the domains a movie allowed, once the sandbox keeps them.
    return domainName(code->url) == domainName(domain->url);
}

}  // namespace vexa
