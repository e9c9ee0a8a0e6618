/*
 * Fills SystemFacts from uname and from the first nonempty of LC_ALL, LC_MESSAGES and LANG,
 * reduced to its language code.
 */
#include "platform/system_facts.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace vexa {

std::string languageOfLocale(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "en";
    size_t end = 0;
    while (end < locale.size() && end < 3 && locale[end] >= 'a' && locale[end] <= 'z') end++;
    if (end < 2) return "en";
    return locale.substr(0, end);
}

SystemFacts readSystemFacts() {
    SystemFacts facts;
    struct utsname name;
    if (uname(&name) == 0) {
        facts.osName = name.sysname;
        facts.osRelease = name.release;
    }
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // No locale variable set goes the same way as "", to "en".
    facts.language = languageOfLocale(locale ? locale : "");
    return facts;
}

}  // namespace vexa
