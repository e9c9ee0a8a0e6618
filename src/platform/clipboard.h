// The desktop clipboard, text only.
#pragma once

#include <string>

namespace vexa {

class PlatformClipboard {
public:
    virtual ~PlatformClipboard() = default;
    virtual void setText(const std::string& text) = 0;
    // Empty when the clipboard holds no text.
    virtual std::string text() = 0;
};

}  // namespace vexa
