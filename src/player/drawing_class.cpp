// Class 901: createEmptyMovieClip and the drawing methods of MovieClip.prototype. Pixel
// arguments become twips (x 20), colors 0xRRGGBB, alphas percent of 255; a drawing call
// whose coordinates are no numbers draws nothing. Every change redraws the clip.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/pool_objects.h"
#include "movie/display_object.h"
#include "player/clip_creation.h"
#include "player/clip_geometry.h"
#include "player/clip_natives.h"
#include "render/drawn_shape.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/number_text.h"

namespace vexa {
namespace {

enum DrawingMethod : uint32_t {
    kCreateEmptyMovieClip = 0,
    kBeginFill = 1,
    kBeginGradientFill = 2,
    kMoveTo = 3,
    kLineTo = 4,
    kCurveTo = 5,
    kLineStyle = 6,
    kEndFill = 7,
    kClear = 8,
};

// Gradient matrix terms: a pixel of the box, or a unit of an element, over the 32768
// twips of the gradient square.
constexpr double kGradientScale = 0.0006103515625;
constexpr double kDegreesPerRadian = 57.29577951308232;

bool given(NativeCall& call, uint32_t index) { return index < call.argCount && !call.arg(index).isUndefined(); }

// 0xRRGGBB with the alpha byte.
PackedRGBA colorOf(double rgb, uint32_t alpha) {
    const uint32_t c = static_cast<uint32_t>(toInt32(rgb));
    return packRGBA(c >> 16, c >> 8, c, alpha);
}

// Alpha in percent (held within 0..100; not a number is 0) as a byte.
uint32_t alphaByte(double percent) {
    if (std::isnan(percent)) return 0;
    return static_cast<uint32_t>(std::clamp(percent, 0.0, 100.0) * 255 / 100);
}

int32_t twipsOf(double pixels) {
    return std::clamp(toFixedSaturated(pixels * 20), -kDrawnCoordinateLimit, kDrawnCoordinateLimit);
}

// The point of two pixel arguments; false when either is no number.
bool pointArgument(NativeCall& call, uint32_t first, Point& out) {
    const double x = numberArgument(call, first);
    const double y = numberArgument(call, first + 1);
    if (std::isnan(x) || std::isnan(y)) return false;
    out = Point{twipsOf(x), twipsOf(y)};
    return true;
}

double numberMember(ScriptEngine& engine, ScriptObject* object, std::string_view name) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    return atom ? toNumber(engine, getMember(engine, object, atom, false), true) : NAN;
}

Fixed fixedOf(double value) { return toFixedSaturated(value * 65536.0); }

// The gradient square's matrix: the box form (matrixType "box" with x, y, w, h in pixels
// and r in radians) or the elements a, b, d, e, g, h.
Matrix gradientMatrix(ScriptEngine& engine, ScriptObject* object) {
    Matrix m;
    AtomRef typeName = AtomRef::adopt(internText(engine.atoms, "matrixType"));
    ScriptValue type = typeName ? getMember(engine, object, typeName, false) : ScriptValue();
    if (convertToString(engine, type) == "box") {
        const double x = numberMember(engine, object, "x");
        const double y = numberMember(engine, object, "y");
        const double w = numberMember(engine, object, "w");
        const double h = numberMember(engine, object, "h");
        const Fixed angle = fixedOf(numberMember(engine, object, "r") * kDegreesPerRadian);
        setScaleAndRotation(m, fixedOf(w * kGradientScale), fixedOf(h * kGradientScale), angle, angle);
        m.tx = toFixedSaturated((x + w * 0.5) * 20);
        m.ty = toFixedSaturated((y + h * 0.5) * 20);
        return m;
    }
    m.a = fixedOf(numberMember(engine, object, "a") * kGradientScale);
    m.b = fixedOf(numberMember(engine, object, "b") * kGradientScale);
    m.c = fixedOf(numberMember(engine, object, "d") * kGradientScale);
    m.d = fixedOf(numberMember(engine, object, "e") * kGradientScale);
    m.tx = toFixedSaturated(numberMember(engine, object, "g") * 20);
    m.ty = toFixedSaturated(numberMember(engine, object, "h") * 20);
    return m;
}

// beginGradientFill's fill; false when the arguments start none (an unknown type, arrays
// missing, empty or of unequal lengths, no matrix object).
bool gradientFill(NativeCall& call, DrawnFill& fill) {
    ScriptEngine& engine = call.engine;
    const std::string type = convertToString(engine, call.arg(0));
    if (type == "linear") fill.type = kFillLinearGradient;
    else if (type == "radial") fill.type = kFillRadialGradient;
    else return false;
    ScriptObject* colors = referencedObject(engine, call.arg(1));
    ScriptObject* alphas = referencedObject(engine, call.arg(2));
    ScriptObject* ratios = referencedObject(engine, call.arg(3));
    ScriptObject* matrix = referencedObject(engine, call.arg(4));
    if (!colors || !alphas || !ratios || !matrix) return false;
    const uint32_t count = listLength(engine, colors);
    if (count == 0 || listLength(engine, alphas) != count || listLength(engine, ratios) != count) return false;
    // A fill holds the first stops only.
    fill.stopCount = static_cast<int32_t>(std::min<uint32_t>(count, kMaxGradientStops));
    for (int32_t i = 0; i < fill.stopCount; ++i) {
        const double rgb = toNumber(engine, listElement(engine, colors, static_cast<uint32_t>(i)), true);
        const double alpha = toNumber(engine, listElement(engine, alphas, static_cast<uint32_t>(i)), true);
        const double ratio = toNumber(engine, listElement(engine, ratios, static_cast<uint32_t>(i)), true);
        fill.colors[i] = colorOf(rgb, alphaByte(alpha));
        fill.ratios[i] = static_cast<uint8_t>(std::isnan(ratio) ? 0 : std::clamp(ratio, 0.0, 255.0));
    }
    fill.matrix = gradientMatrix(engine, matrix);
    return true;
}

// One drawing call with its arguments converted (which may run script), before the
// shape is touched.
struct DrawCall {
    uint32_t method = 0;
    bool valid = true;
    Point control;
    Point point;
    DrawnFill fill;
    bool hasLine = false;
    DrawnLine line;
};

void readLineStyle(NativeCall& call, DrawCall& out) {
    const double thickness = numberArgument(call, 0);
    out.hasLine = given(call, 0) && !std::isnan(thickness);
    if (!out.hasLine) return;
    out.line.width = static_cast<uint16_t>(std::clamp(toFixedSaturated(thickness * 20), 0, 65535));
    const double rgb = given(call, 1) ? numberArgument(call, 1) : 0;
    out.line.color = colorOf(rgb, given(call, 2) ? alphaByte(numberArgument(call, 2)) : 255);
}

DrawCall readDrawCall(NativeCall& call) {
    DrawCall out;
    out.method = call.method;
    switch (call.method) {
    case kBeginFill: {
        const double rgb = given(call, 0) ? numberArgument(call, 0) : 0xFFFFFF;
        out.fill = solidDrawnFill(colorOf(rgb, given(call, 1) ? alphaByte(numberArgument(call, 1)) : 255));
        break;
    }
    case kBeginGradientFill: out.valid = call.argCount >= 5 && gradientFill(call, out.fill); break;
    case kMoveTo:
    case kLineTo: out.valid = pointArgument(call, 0, out.point); break;
    case kCurveTo: out.valid = pointArgument(call, 0, out.control) && pointArgument(call, 2, out.point); break;
    case kLineStyle: readLineStyle(call, out); break;
    default: break;
    }
    return out;
}

void draw(const DrawCall& c, DrawnShape& shape) {
    switch (c.method) {
    case kBeginFill:
    case kBeginGradientFill: beginDrawnFill(shape, c.fill); break;
    case kMoveTo: moveDrawnPen(shape, c.point); break;
    case kLineTo: drawLine(shape, c.point); break;
    case kCurveTo: drawCurve(shape, c.control, c.point); break;
    case kLineStyle: setDrawnLine(shape, c.hasLine ? &c.line : nullptr); break;
    case kEndFill: endDrawnFill(shape); break;
    case kClear: clearDrawnShape(shape); break;
    default: break;
    }
}

}  // namespace

void drawingClass(NativeCall& call) {
    ObjectPin self = thisClip(call);
    if (!self) return;
    if (call.method == kCreateEmptyMovieClip) {
        if (call.argCount < 2) return;
        const int32_t depth = displayDepthOf(numberArgument(call, 1));
        const std::string name = convertToString(call.engine, call.arg(0));
        const int32_t version = call.engine.running.codeVersion;
        if (!self->clip || !scriptMayPlaceAt(depth, version)) return;
        ObjectPin made = createEmptyClip(scriptsOf(call), *self->clip, name, depth, version);
        if (made) call.result = objectValue(call.engine, made.get());
        return;
    }
    if (call.method > kClear) return;
    const DrawCall drawing = readDrawCall(call);
    DisplayObject* clip = self->clip;
    if (!clip || !drawing.valid) return;
    if (!clip->drawing) {
        // Nothing drawn yet: clearing has nothing to do.
        if (drawing.method == kClear) return;
        clip->drawing = engineNew<DrawnShape>();
        if (!clip->drawing) return;
    }
    draw(drawing, *clip->drawing);
    clip->dirty = 1;
}

}  // namespace vexa
