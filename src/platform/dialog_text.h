// Small text rules of menus and file dialogs.
#pragma once

#include <string>
#include <vector>

namespace vexa {

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// A filter string "Name|*.a;*.b|Other|*.*||" as its filters; "|" ends each field and an
// empty name ends the list.
std::vector<FileFilter> parseFileFilter(const std::string& filter);

// The path with "." and extension added when its file name has no extension.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

// A menu text with "&" mnemonics as a desktop label with "_" mnemonics: "&x" marks x,
// "&&" is a plain "&", and a plain "_" is doubled.
std::string mnemonicLabel(const std::string& text);

}  // namespace vexa
