// The host's dialogs: open location, open and save file, about, and the yes-no question.
// Every dialog is modal to the main window; an empty result means it was cancelled.
#pragma once

#include <string>

namespace vexa {

class PlatformDialogs {
public:
    virtual ~PlatformDialogs() = default;
    // The location typed (or browsed to); empty when cancelled.
    virtual std::string openLocation() = 0;
    // A file chosen with the filter (see dialog_filters.h); defaultExtension is added to
    // a name typed without one.
    virtual std::string openFile(const char* title, const char* filter, const char* defaultExtension) = 0;
    // Asks before replacing an existing file.
    virtual std::string saveFile(const char* title, const char* filter, const char* defaultExtension) = 0;
    virtual void about(const std::string& text) = 0;
    // A warning with Yes and No; true for Yes.
    virtual bool askYesNo(const char* caption, const char* question) = 0;
};

}  // namespace vexa
