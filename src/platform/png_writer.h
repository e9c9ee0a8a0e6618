// Writes a 32-bit render target to a PNG file (straight, not premultiplied, RGBA), for
// headless frame output and for looking at test results.
#pragma once

#include <string>

#include "render/render_target.h"

namespace vexa {

// False when the target is not a 32-bit one or the file cannot be written.
bool writePng(const RenderTarget& target, const std::string& path);

}  // namespace vexa
