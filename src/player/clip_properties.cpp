/*
 * Reads and writes the numbered clip properties for scripts, converting between the player's
 * twips, 8.8 alpha multiplier and matrix and the pixels, percents and degrees scripts use. Reads
 * go through one switch on the property number. Writes first handle the properties that take text
 * or any value, then convert the value to a number once, drop NaN, and dispatch again. Outside
 * legacy numeric mode, scale and rotation go through the script transform cache; in legacy mode
 * they go straight to the matrix, and the cache is marked stale.
 */
#include "player/clip_properties.h"

#include <algorithm>
#include <cmath>

#include "movie/display_object.h"
#include "movie/movie_stream.h"
#include "movie/timeline_thread.h"
#include "player/clip_drag.h"
#include "player/clip_geometry.h"
#include "player/clip_names.h"
#include "player/focus.h"
#include "player/composition/quality.h"
#include "player/field_geometry.h"
#include "player/composition/stage_walk.h"
#include "player/player.h"
#include "player/player_scripts.h"
#include "player/target_paths.h"
#include "render/geometry.h"
#include "script/objects/script_object.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"

namespace vexa {
namespace {

// Frame counts and the drop target mean nothing on buttons and text fields.
bool framePropertyOfWidget(const ScriptObject* object, int index) {
    // Only reads consult this; on writes these four properties reach the read-only default anyway.
    const bool widget = object->classKind == kClassButton || object->classKind == kClassTextField;
    return widget && (index == kPropCurrentFrame || index == kPropTotalFrames || index == kPropFramesLoaded ||
                      index == kPropDropTarget);
}

composition::Quality playerQuality(const Player& player) {
    return composition::Quality{player.quality, player.autoQuality, player.bestQuality};
}

void applyQuality(Player& player, const composition::Quality& quality) {
    player.quality = quality.level;
    player.autoQuality = quality.autoQuality;
    player.bestQuality = quality.best;
    // Every quality change ends here, so the stage layout is told only after all three fields are
    // set.
    player.stageLayoutChanged();
}


}  // namespace

ScriptValue getClipProperty(Player& player, ScriptObject* object, int index) {
    DisplayObject* clip = object ? object->clip : nullptr;
    // Besides bad numbers and clipless objects, the frame properties of buttons and text fields
    // also read as undefined here.
    if (!clip || index < 0 || index >= kClipPropertyCount || framePropertyOfWidget(object, index)) return ScriptValue();
    ScriptEngine& engine = player.scripts().engine;
    // In legacy mode, scale and rotation are read from the matrix columns without touching the
    // cache.
    const bool legacy = engine.running.legacyNumericMode;
    TimelineThread* thread = clip->thread;
    switch (index) {
    case kPropX:
    case kPropY: return ScriptValue::number(clipPosition(*clip, index));
    case kPropXScale:
    case kPropYScale: {
        const bool y = index == kPropYScale;
        if (legacy) return ScriptValue::number(legacyScale(clip->matrix, y));
        const ScriptTransform& t = scriptTransformOf(*clip);
        return ScriptValue::number(y ? t.yScale : t.xScale);
    }
    // Frames are numbered from 0 in the thread, so the first frame reads 1; a clip with no thread
    // reads 0.
    case kPropCurrentFrame: return ScriptValue::number(thread ? thread->currentFrame + 1 : 0);
    case kPropTotalFrames: return ScriptValue::number(thread ? thread->frameCount : 0);
    // aMul is 8.8 fixed point: 256 reads 100 and 128 reads 50.
    case kPropAlpha: return ScriptValue::number(clip->colorTransform.aMul * 100.0 / 256.0);
    case kPropVisible: return ScriptValue::boolean(clip->visible != 0);
    case kPropWidth:
    // Twips to pixels: a clip 2000 twips wide reads 100.
    case kPropHeight: return ScriptValue::number(sizeInParent(*clip, index == kPropHeight) * kPixelsPerTwip);
    case kPropRotation:
        if (legacy) return ScriptValue::number(legacyRotation(clip->matrix));
        // The cached rotation is reduced on the way out, so a stored 270 reads -90.
        return ScriptValue::number(reducedRotation(scriptTransformOf(*clip).rotation));
    case kPropTarget: return makeString(engine, targetPath(*clip, '/'));
    case kPropFramesLoaded: {
        if (!thread) return ScriptValue::number(0);
        // Only a main timeline streams its frames; any other clip counts every frame as loaded.
        if (!thread->isMainTimeline()) return ScriptValue::number(thread->frameCount);
        // lastLoadedFrame counts from 0, so having loaded frame 4 reads 5, never more than the
        // frame count.
        return ScriptValue::number(std::min(thread->stream->lastLoadedFrame + 1, thread->frameCount));
    }
    case kPropName: return makeString(engine, clip->name);
    case kPropDropTarget: return makeString(engine, dropTargetOf(player, *clip));
    case kPropUrl: {
        const MovieStream* movie = clip->character ? clip->character->owner : nullptr;
        return makeString(engine, movie ? std::string_view(movie->url) : std::string_view());
    }
    case kPropHighQuality:
        // 0 below high quality, 2 at high quality with best set, otherwise 1.
        return ScriptValue::number(player.quality < composition::kQualityHigh ? 0 : player.bestQuality ? 2 : 1);
    case kPropFocusRect:
        // Before version 6 the setting is player-wide and reads as 0 or 1. From 6 on, a level root
        // still reads the player's setting, and other clips read their own, where -1 (unset) reads
        // as null.
        if (engine.running.codeVersion < 6) return ScriptValue::number(player.focusRect ? 1 : 0);
        if (isLevelRoot(*clip)) return ScriptValue::boolean(player.focusRect);
        return clip->focusRect < 0 ? ScriptValue::null() : ScriptValue::boolean(clip->focusRect != 0);
    case kPropSoundBufTime: return ScriptValue::number(player.soundBufferTime);
    case kPropQuality: return makeString(engine, composition::qualityName(playerQuality(player)));
    case kPropXMouse:
    case kPropYMouse: {
        // The last mouse point in the clip's own coordinates.
        Matrix inverse;
        // The mouse point is held in stage twips; the inverse of the clip's matrix to the stage
        // maps it into the clip before it is scaled to pixels.
        matrixInvert(composition::instanceToStage(*clip), inverse);
        const Point local = transformPoint(inverse, player.mouse.point);
        return ScriptValue::number((index == kPropXMouse ? local.x : local.y) * kPixelsPerTwip);
    }
    }
    return ScriptValue();
}

void setClipProperty(Player& player, ScriptObject* object, int index, const ScriptValue& value) {
    DisplayObject* clip = object ? object->clip : nullptr;
    if (!clip || index < 0 || index >= kClipPropertyCount) return;
    ScriptEngine& engine = player.scripts().engine;
    const bool legacy = engine.running.legacyNumericMode;
    // The properties that take text or any value; the rest take numbers.
    switch (index) {
    case kPropName: {
        // Any value becomes the name as text; the clip's target paths are then dropped and the
        // player is told that child names changed.
        clip->name = convertToString(engine, value);
        dropTargetPaths(*clip);
        player.childNamesChanged();
        // Later: action contexts whose target was this clip forget it, and text fields
        // bound to variables of the clip are bound again.
        return;
    }
    case kPropQuality: {
        composition::Quality quality = playerQuality(player);
        // Parsing starts from a copy of the current settings; a name it does not recognise leaves
        // them all unchanged.
        if (composition::parseQualityName(convertToString(engine, value), quality)) applyQuality(player, quality);
        return;
    }
    case kPropFocusRect:
        // From version 6 a clip other than a level root keeps its own setting: null or undefined
        // store -1, and anything else stores its truth value. Older code and level roots fall
        // through to the numeric, player-wide write below.
        if (engine.running.codeVersion >= 6 && !isLevelRoot(*clip)) {
            clip->focusRect = value.isNull() || value.isUndefined() ? -1 : toBoolean(engine, value) ? 1 : 0;
            // The stage output draws the focus rectangle again from the new setting.
            return;
        }
        break;
    default: break;
    }
    // A value that is not already a number is converted once here, before any property is touched.
    const double number = value.isNumber() ? value.asNumber() : toNumber(engine, value, true);
    // NaN, including text that does not convert, leaves the property as it was.
    if (std::isnan(number)) return;
    switch (index) {
    case kPropX:
    // Pixels times 20 give twips: _x = 10.5 stores 210.
    case kPropY: moveClip(*clip, index, number); return;
    case kPropXScale:
    case kPropYScale: {
        const bool y = index == kPropYScale;
        if (legacy) {
            // The matrix column is rescaled directly, so the cache built from the old matrix is
            // marked stale and rebuilt on the next read.
            setLegacyScale(clip->matrix, y, number);
            clip->scriptTransform.valid = false;
        } else {
            // The cache is brought up to date before one scale is replaced; the matrix is then
            // rebuilt from it, keeping the translation and axis angles.
            ScriptTransform& t = scriptTransformOf(*clip);
            (y ? t.yScale : t.xScale) = number;
            recomposeMatrix(*clip);
        }
        changedByScript(*clip);
        return;
    }
    case kPropAlpha: {
        ColorTransform& color = clip->colorTransform;
        // Percent to 8.8: 50 gives 128 and 100 gives 256, truncated toward zero; the flags are
        // then recomputed from the new terms.
        color.aMul = static_cast<int16_t>(toFixedSaturated(number * 2.56));
        color.flags = cxformFlags(color);
        changedByScript(*clip);
        return;
    }
    case kPropVisible:
        // Hiding the dragged clip ends the drag; hiding the focused one removes the focus.
        clip->visible = number != 0;
        // Checked after the write, so only hiding ends the drag or clears the focus; showing
        // leaves both alone.
        if (!clip->visible && player.displayList.drag.clip == clip) stopDrag(player);
        if (!clip->visible && player.focus.focusedObject == clip) setFocus(player, nullptr);
        changedByScript(*clip);
        return;
    case kPropWidth:
    case kPropHeight:
        // A text field changes its own bounds instead of its scale.
        if (number < 0 || resizeField(*clip, index == kPropHeight, number * 20)) return;
        // Pixels to twips: a width of 100 asks for 2000 twips; negative sizes and resized text
        // fields have already returned.
        setSize(*clip, index == kPropHeight, number * 20);
        changedByScript(*clip);
        return;
    case kPropRotation:
        if (legacy) {
            setLegacyRotation(clip->matrix, number);
            clip->scriptTransform.valid = false;
        } else {
            // Reduced before it is cached, so writing 450 stores 90.
            scriptTransformOf(*clip).rotation = reducedRotation(number);
            recomposeMatrix(*clip);
        }
        changedByScript(*clip);
        return;
    case kPropHighQuality: {
        // A nonzero number picks high quality and zero picks low; above 1.5 (so 2) also sets best,
        // and auto quality is turned off either way.
        composition::Quality quality{number != 0 ? composition::kQualityHigh : composition::kQualityLow, false,
                                     number > 1.5};
        applyQuality(player, quality);
        return;
    }
    // Older code and level roots set the player-wide flag from the number's truth.
    case kPropFocusRect: player.focusRect = number != 0; return;
    // Truncated to an integer and held within 32 bits.
    case kPropSoundBufTime: player.soundBufferTime = toFixedSaturated(number); return;
    // The frame counts, _target, _droptarget, _url and the mouse coordinates land here and are
    // never written.
    default: return;  // read-only
    }
}

}  // namespace vexa
