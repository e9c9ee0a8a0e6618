// A clipboard private to the process, for hosts without a desktop clipboard.
#pragma once

#include <string>

#include "platform/clipboard.h"

namespace vexa {

class MemoryClipboard : public PlatformClipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    std::string text() override { return text_; }

private:
    std::string text_;
};

}  // namespace vexa
