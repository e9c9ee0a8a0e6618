#include "player/stage_output.h"

#include "player/field_caret.h"
#include "player/focus.h"
#include "player/player.h"
#include "render/geometry.h"

namespace vexa {

StageOutput::StageOutput(Player& player) : player_(player), view_(player.displayList) {}

void StageOutput::setLayout(const StageLayout& layout) {
    layout_ = layout;
    apply();
}

void StageOutput::movieReplaced() {
    headerLaidOut_ = false;
    apply();
}

void StageOutput::apply() {
    const MovieStream& root = player_.rootMovie();
    // Until the header is there the client area is laid out at one pixel per 20 twips.
    Rect frame = root.frameSizeKnown() ? root.frameRect : Rect{};
    Rect client;
    if (layout_.clientWidth > 0 && layout_.clientHeight > 0) {
        client = Rect{0, layout_.clientWidth, 0, layout_.clientHeight};
    } else if (view_.hasTarget) {
        client = Rect{0, view_.target.width, 0, view_.target.height};
    }
    view_.zoomRect = layout_.zoomRect;
    view_.quality.best = layout_.bestQuality;
    composition::layoutStage(view_, frame, client, layout_.quality, layout_.scaleMode);
}

void StageOutput::invalidateAll() { composition::invalidateAll(view_); }

Rect StageOutput::draw(const RenderTarget& target) {
    if (!target.bits || target.width <= 0 || target.height <= 0) return Rect{};
    const RenderTarget& bound = view_.target;
    if (!view_.hasTarget || bound.bits != target.bits || bound.width != target.width ||
        bound.height != target.height || bound.rowBytes != target.rowBytes) {
        composition::bindTarget(view_, target, view_.frameRect);
        apply();
    }
    takeMovieFrame();
    // The focus rectangle follows the focused instance wherever it moved.
    composition::setFocusRect(view_, focusRectangle(player_, view_.stageMatrix));
    updateFieldCaret(player_, view_);
    return composition::drawDirty(view_);
}

void StageOutput::takeMovieFrame() {
    // The movie's own frame and frame count (which decides bitmap smoothing) once known.
    if (!headerLaidOut_ && player_.rootMovie().frameSizeKnown()) {
        headerLaidOut_ = true;
        apply();
    }
}

Point StageOutput::clientToMovie(Point client) const {
    const Matrix& stage = view_.stageMatrix;
    if (!player_.rootMovie().frameSizeKnown() || !view_.laidOut || stage.a == 0 || stage.d == 0) return client;
    // Client pixels to device sub-pixels, then back through the stage transform.
    const int32_t factor = view_.samplingFactor;
    return Point{fixedDiv(client.x * factor - stage.tx, stage.a), fixedDiv(client.y * factor - stage.ty, stage.d)};
}

}  // namespace vexa
