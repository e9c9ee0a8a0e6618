// The program's icon, drawn at any size: straight (not premultiplied) RGBA rows.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa {

// size × size pixels, 4 bytes each (red, green, blue, alpha); size is clamped to 8..256.
std::vector<uint8_t> drawProgramIcon(int32_t size);

}  // namespace vexa
