// Facts about the machine that the host and the engine ask for. Linux equivalents:
// the operating system name and release from uname, the language from the locale
// variables (LC_ALL, LC_MESSAGES, LANG), three lines per wheel notch (the desktop's
// usual setting), and the screen size from the window system when a window exists.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

struct SystemFacts {
    std::string osName;       // e.g. "Linux"
    std::string osRelease;    // e.g. "6.1.0"
    std::string language;     // two-letter code, "en" when none is set
    int32_t wheelScrollLines = 3;
    int32_t screenWidth = 0;  // 0 until a window system reports it
    int32_t screenHeight = 0;
};

// The facts that need no window system.
SystemFacts readSystemFacts();

// The two-letter language of a locale name such as "de_CH.UTF-8"; "en" for "", "C" and
// "POSIX".
std::string languageOfLocale(const std::string& locale);

}  // namespace vexa
