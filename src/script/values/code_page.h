// The system code page that legacy strings (made by code of movies of version 5 and
// lower) are held in: windows-1252 unless VEXA_CODEPAGE names another, through iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

struct CodePage {
    std::string name;           // iconv's name for it
    bool hasLeadBytes = false;  // a double-byte code page
    bool leadByte[256] = {};    // bytes that start a two-byte character
    uint16_t byteUnit[256] = {};  // the UTF-16 unit of each single byte; 0 when it has none
};

// Loads a code page by iconv name; false (and out untouched) when iconv does not know it.
bool loadCodePage(const char* name, CodePage& out);

// The process-wide code page, set up once from VEXA_CODEPAGE.
const CodePage& systemCodePage();

// Text in the code page to UTF-8 and back. Bytes that do not convert become '?'.
std::string codePageToUtf8(const CodePage& page, std::string_view text);
std::string utf8ToCodePage(const CodePage& page, std::string_view text);

}  // namespace vexa
