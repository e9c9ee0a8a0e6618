/*
 * Text helpers for dialogs and menus: splitting a bar-separated filter string into named pattern
 * lists, adding a default extension to a chosen path, and turning "&" mnemonics into the "_" form
 * of GTK labels.
 */
#include "platform/dialog_text.h"

namespace vexa {

// Splits at each "|"; a final bar adds no empty field, so "A|*.a|" gives the fields A and *.a,
// while "A|*.a||" gives A, *.a and an empty one.
std::vector<FileFilter> parseFileFilter(const std::string& filter) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // Fields pair up as name and patterns; a last name with no pattern field is dropped, and an
    // empty name stops the list as the "||" ending does.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty()) break;
        FileFilter entry{fields[i], {}};
        const std::string& patterns = fields[i + 1];
        size_t from = 0;
        // Empty pieces are skipped, so "*.a;;*.b" gives two patterns; from passes the string's
        // size after the last piece and ends the loop.
        while (from <= patterns.size()) {
            size_t semicolon = patterns.find(';', from);
            if (semicolon == std::string::npos) semicolon = patterns.size();
            if (semicolon > from) entry.patterns.push_back(patterns.substr(from, semicolon - from));
            from = semicolon + 1;
        }
        filters.push_back(entry);
    }
    return filters;
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    if (path.empty() || extension.empty()) return path;
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path part is checked, so a dot in a directory name does not count, and a path
    // ending in "/" is returned unchanged.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + extension;
}

std::string mnemonicLabel(const std::string& text) {
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                label += '&';
                ++i;
            } else if (i + 1 < text.size()) {
                label += '_';
            }
        } else if (c == '_') {
            // Doubled so GTK shows an underscore instead of taking it as a mnemonic.
            label += "__";
        } else {
            label += c;
        }
    }
    return label;
}

}  // namespace vexa
