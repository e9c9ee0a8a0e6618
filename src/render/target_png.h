// Writes a render target to a PNG file (straight, not premultiplied, RGBA), for headless
// frame output and for looking at test results. Targets of other formats than 32 bits
// are expanded through their palette or bit layout.
#pragma once

#include <string>

#include "render/render_target.h"

namespace vexa {

// False when the target's pixels cannot be read (unknown format, palette target without a
// palette) or the file cannot be written.
bool writePng(const RenderTarget& target, const std::string& path);

}  // namespace vexa
