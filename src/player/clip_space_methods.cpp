/*
 * Implements the MovieClip methods that cross coordinate spaces: converting a point object between
 * the clip and the stage, testing a clip or a point against the clip's bounds or shape, and
 * reporting its bounds in another clip's space. Each works in twips through the clip's full matrix
 * to the stage, inverted for the way back. Pixel numbers are read from and written to plain script
 * objects through interned member names. Each reads self->clip only after its arguments are
 * converted, since conversion may have removed the clip.
 */
#include <cmath>

#include "movie/display_object.h"
#include "player/clip_geometry.h"
#include "player/clip_natives.h"
#include "player/clip_properties.h"
#include "player/composition/instance_edges.h"
#include "player/composition/stage_walk.h"
#include "render/geometry.h"
#include "script/builtins/native_helpers.h"
#include "script/interpreter/core_objects.h"
#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"

namespace vexa {
namespace {

// Pixels as whole twips.
Point twipsOf(double x, double y) { return Point{toFixedSaturated(x * 20), toFixedSaturated(y * 20)}; }

ScriptValue memberNamed(ScriptEngine& engine, ScriptObject* object, std::string_view name) {
    // A name that cannot be interned reads as undefined.
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    return atom ? getMember(engine, object, atom, false) : ScriptValue();
}

void setNumberMember(ScriptEngine& engine, ScriptObject* object, std::string_view name, double value) {
    AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
    // When interning fails, the member is left unwritten.
    if (atom) setMember(engine, object, atom, ScriptValue::number(value));
}

// The point object's x and y from the clip's coordinates to the stage's (or back),
// written back in pixels; a point whose x or y is no number stays as it is.
void convertPoint(NativeCall& call, const ObjectPin& self, bool toStage) {
    ScriptEngine& engine = call.engine;
    // With no argument or a non-object argument, nothing is converted.
    ScriptObject* point = call.argCount > 0 ? referencedObject(engine, call.arg(0)) : nullptr;
    if (!point) return;
    // The point object is held while reading and converting its members, which may run script.
    ObjectPin pin = ObjectPin::retain(point);
    const double x = toNumber(engine, memberNamed(engine, point, "x"), true);
    const double y = toNumber(engine, memberNamed(engine, point, "y"), true);
    const DisplayObject* clip = self->clip;
    if (!clip || std::isnan(x) || std::isnan(y)) return;
    Matrix matrix = composition::instanceToStage(*clip);
    if (!toStage) {
        Matrix inverse;
        // For globalToLocal, the inverse maps stage twips back into the clip.
        matrixInvert(matrix, inverse);
        matrix = inverse;
    }
    // Pixels become whole twips before the transform: x = 1.5 becomes 30 twips. The result is
    // scaled back to pixels, so any part of the input below a twip is lost.
    const Point moved = transformPoint(matrix, twipsOf(x, y));
    setNumberMember(engine, point, "x", moved.x * kPixelsPerTwip);
    setNumberMember(engine, point, "y", moved.y * kPixelsPerTwip);
}

Rect stageBounds(const DisplayObject& clip) { return boundsUnder(clip, composition::instanceToStage(clip)); }

}  // namespace

void localToGlobal(NativeCall& call, const ObjectPin& self) { convertPoint(call, self, true); }

void globalToLocal(NativeCall& call, const ObjectPin& self) { convertPoint(call, self, false); }

void hitTest(NativeCall& call, const ObjectPin& self) {
    // With no arguments, the result is left unset.
    if (call.argCount == 0) return;
    if (call.argCount == 1) {
        // Whether the two clips' bounds on the stage overlap.
        DisplayObject* other = clipArgument(call, 0);
        const DisplayObject* clip = self->clip;
        if (!other || !clip) return;
        const Rect mine = stageBounds(*clip);
        // An empty bounds of this clip never overlaps; the other clip's bounds are tested as they
        // are.
        call.result = ScriptValue::boolean(!mine.isEmpty() && rectOverlaps(mine, stageBounds(*other)));
        return;
    }
    const double x = numberArgument(call, 0);
    const double y = numberArgument(call, 1);
    // A true third argument asks for the shape test; otherwise only the bounding box counts.
    const bool shape = call.argCount > 2 && toBoolean(call.engine, call.arg(2));
    DisplayObject* clip = self->clip;
    if (!clip) return;
    bool hit = false;
    // NaN coordinates report false instead of leaving the result unset.
    if (!std::isnan(x) && !std::isnan(y)) {
        const Point point = twipsOf(x, y);
        const Matrix toStage = composition::instanceToStage(*clip);
        // The box test runs first; the subtree hit test runs only for shape tests whose point lies
        // inside the box.
        const Rect bounds = boundsUnder(*clip, toStage);
        hit = !bounds.isEmpty() && rectContainsPoint(bounds, point) &&
              (!shape || composition::hitTestSubtree(*clip, toStage, point));
    }
    call.result = ScriptValue::boolean(hit);
}

void getBounds(NativeCall& call, const ObjectPin& self) {
    const bool given = call.argCount > 0 && !call.arg(0).isUndefined();
    DisplayObject* space = given ? clipArgument(call, 0) : nullptr;
    DisplayObject* clip = self->clip;
    // A given argument that names no admitted clip leaves the result unset. With no argument, or
    // the clip itself as the space, the default matrix is used.
    if (!clip || (given && !space)) return;
    Matrix matrix;
    if (space && space != clip) {
        Matrix inverse;
        matrixInvert(composition::instanceToStage(*space), inverse);
        // Chains the clip's matrix to the stage with the inverse of the space's, taking the clip's
        // coordinates into the space's.
        matrixConcat(composition::instanceToStage(*clip), inverse, matrix);
    }
    // An empty clip reports the empty rectangle's corners.
    const Rect bounds = boundsUnder(*clip, matrix);
    ScriptEngine& engine = call.engine;
    ScriptObject* result = newPlainObject(engine);
    if (!result) return;
    // The result is stored in the call before its members are written.
    call.result = ScriptValue::retainObject(result);
    // Twips to pixels: an xmin of -200 reads -10.
    setNumberMember(engine, result, "xMin", bounds.xmin * kPixelsPerTwip);
    setNumberMember(engine, result, "xMax", bounds.xmax * kPixelsPerTwip);
    setNumberMember(engine, result, "yMin", bounds.ymin * kPixelsPerTwip);
    setNumberMember(engine, result, "yMax", bounds.ymax * kPixelsPerTwip);
}

}  // namespace vexa
