// The format table: which procedures read and write each pixel format.
#include "render/render_target.h"

namespace vexa {

// Returns the start of pixel row y in the bitmap. For a bottom-up target, row 0 is stored last, so
// with a height of 100, y = 0 maps to stored row 99.
uint8_t* targetRow(const RenderTarget& target, int32_t y) {
    int32_t row = target.bottomUp ? target.height - 1 - y : y;
    return target.bits + static_cast<intptr_t>(row) * target.rowBytes;
}

const PixelFormatProcs* pixelFormatProcs(int32_t format, bool vectorUnit) {
    // The vector procedures are chosen only when the caller asks for them and
    // vectorUnitAvailable() also reports true.
    bool vector = vectorUnit && vectorUnitAvailable();
    switch (format) {
    case kPixelFormat1Bit:
    case kPixelFormat2Bit:
    case kPixelFormat4Bit:
    case kPixelFormat8Bit:
        return pixelFormatPaletteProcs(format);
    case kPixelFormat555:
    case kPixelFormat565:
        return pixelFormat16Procs(format, vector);
    case kPixelFormat24:
        return pixelFormat24Procs();
    case kPixelFormat32:
    case kPixelFormat32Alternate:
        return vector ? pixelFormat32VectorProcs() : pixelFormat32Procs();
    default:
        // An unknown format gives null, which setTarget treats as a target it cannot draw to.
        return nullptr;
    }
}

}  // namespace vexa
