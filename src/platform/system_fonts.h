// The machine's fonts: whether a family is installed, faces by family and style, the
// face that draws a character the chosen face lacks, and glyph outlines and metrics in
// font units. Backed by fontconfig and FreeType, which start on first use only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

struct SystemFace;

// True when a family of exactly this name (without regard to ASCII case) is installed.
// Answers are kept by name for the life of the process.
bool systemFamilyInstalled(std::string_view family);

// The names of all installed families, sorted and without repeats (UTF-8).
std::vector<std::string> systemFamilies();

// The installed face that best matches a family and style (fontconfig's choice, which
// may be another family); null when there are no fonts at all. Faces live as long as
// the process.
SystemFace* systemFace(std::string_view family, bool bold, bool italic);

// The face that has the character: face itself when it does, else one found by
// fontconfig's fallback for the character (at most 16 such faces are kept; the oldest
// goes first), else face.
SystemFace* systemFaceFor(SystemFace* face, uint32_t character);

struct SystemFaceMetrics {
    int32_t unitsPerEm = 1000;
    int32_t ascent = 0;   // above the baseline, font units
    int32_t descent = 0;  // below the baseline, font units (positive)
};
SystemFaceMetrics systemFaceMetrics(const SystemFace* face);
// The horizontal advance of a character in font units; 0 when the face lacks it.
int32_t systemAdvance(SystemFace* face, uint32_t character);

// Receives an outline in font units with y upwards: contours of moves, lines and
// quadratic curves (cubic pieces arrive split into quadratics).
struct OutlineSink {
    void (*moveTo)(void* context, int32_t x, int32_t y) = nullptr;
    void (*lineTo)(void* context, int32_t x, int32_t y) = nullptr;
    void (*quadTo)(void* context, int32_t cx, int32_t cy, int32_t x, int32_t y) = nullptr;
    void* context = nullptr;
};
// False when the face has no outline for the character.
bool systemOutline(SystemFace* face, uint32_t character, const OutlineSink& sink);

}  // namespace vexa
