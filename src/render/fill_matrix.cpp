/*
 * Builds the inverse matrices that map device pixels back into fill space. The style matrix is
 * concatenated with the object matrix after both translations are multiplied by the fill's factor.
 * The result is divided by the sampling factor and inverted. The fixed-point path wraps oversized
 * translations. Bitmaps whose translations would leave the int32 range take a floating-point path
 * instead. The movie version picks whether the sampling division happens before or after
 * concatenation.
 */
#include "render/fill_matrix.h"

#include <cmath>

#include "render/geometry.h"

namespace vexa {

namespace {

Matrix scaledTranslation(const Matrix& m, int32_t factor) {
    Matrix out = m;
    // Multiplied as unsigned, so a translation too large for the factor wraps instead of
    // overflowing.
    out.tx = static_cast<int32_t>(static_cast<uint32_t>(m.tx) * static_cast<uint32_t>(factor));
    out.ty = static_cast<int32_t>(static_cast<uint32_t>(m.ty) * static_cast<uint32_t>(factor));
    return out;
}

bool translationFits(const Matrix& m, int32_t factor) {
    // For the bitmap factor 65536 the limit is 32767, so a translation of 40000 sends the bitmap
    // down the floating path.
    int64_t limit = INT32_MAX / factor;
    return m.tx >= -limit && m.tx <= limit && m.ty >= -limit && m.ty <= limit;
}

Matrix divideBySampling(const Matrix& m, int32_t samplingFactor) {
    if (samplingFactor <= 1) return m;
    // The reciprocal truncates: a factor of 4 gives exactly 16384 (0.25), while 3 gives 21845.
    Fixed inverse = kFixedOne / samplingFactor;
    Matrix out;
    matrixConcat(m, matrixScale(inverse, inverse), out);
    return out;
}

int32_t toInt32(double v) {
    // Rounds to nearest and saturates at the int32 ends. NaN fails the first test and yields
    // INT32_MIN.
    v = std::nearbyint(v);
    if (!(v > -2147483648.0)) return INT32_MIN;  // also NaN
    if (v > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// m1 then m2 with translations multiplied by factor, then divided by m, in floating point.
Matrix concatFloating(const Matrix& m1, const Matrix& m2, int32_t factor, int32_t m) {
    const double one = 65536.0;
    double a1 = m1.a / one, b1 = m1.b / one, c1 = m1.c / one, d1 = m1.d / one;
    double a2 = m2.a / one, b2 = m2.b / one, c2 = m2.c / one, d2 = m2.d / one;
    double tx1 = static_cast<double>(m1.tx) * factor, ty1 = static_cast<double>(m1.ty) * factor;
    double tx2 = static_cast<double>(m2.tx) * factor, ty2 = static_cast<double>(m2.ty) * factor;
    // scale brings the linear terms back to 16.16 while dividing by m, and an m of 0 or less
    // divides by 1. The translations are divided by one again, so they end up divided by m only.
    double scale = one / (m > 0 ? m : 1);
    return Matrix{toInt32((a1 * a2 + b1 * c2) * scale), toInt32((b1 * d2 + a1 * b2) * scale),
                  toInt32((c1 * a2 + d1 * c2) * scale), toInt32((d1 * d2 + c1 * b2) * scale),
                  toInt32((tx1 * a2 + ty1 * c2 + tx2) * scale / one), toInt32((tx1 * b2 + ty1 * d2 + ty2) * scale / one)};
}

Matrix composeAndInvert(const Matrix& style, const Matrix& object, int32_t factor, int32_t m, int32_t version,
                        bool floating) {
    // For version 7 and later, the sampling division follows the concatenation. Earlier versions
    // divide the object matrix before it.
    bool late = version >= 7;
    Matrix forward;
    if (floating) {
        forward = concatFloating(style, object, factor, m);
    } else {
        Matrix device = scaledTranslation(object, factor);
        if (!late) device = divideBySampling(device, m);
        matrixConcat(scaledTranslation(style, factor), device, forward);
        if (late) forward = divideBySampling(forward, m);
    }
    Matrix inverse;
    matrixInvert(forward, inverse);
    return inverse;
}

}  // namespace

Matrix gradientInverseMatrix(const Matrix& style, const Matrix& object, int32_t samplingFactor, int32_t version) {
    return composeAndInvert(style, object, 256, samplingFactor, version, false);
}

Matrix bitmapInverseMatrix(const Matrix& style, const Matrix& object, int32_t samplingFactor, int32_t version) {
    bool floating = !translationFits(style, 65536) || !translationFits(object, 65536);
    return composeAndInvert(style, object, 65536, samplingFactor, version, floating);
}

}  // namespace vexa
