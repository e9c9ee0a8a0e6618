// The stage as a host shows it: the display list composed into the host's bitmap under
// the layout the host and the player agree on (client size, scale mode and alignment,
// zoom, quality). The window and the headless host draw through the same one.
#pragma once

#include <cstdint>

#include "base/geometry_types.h"
#include "player/composition/stage_view.h"
#include "render/render_target.h"

namespace vexa {

class Player;

// How the stage is laid out in the client area.
struct StageLayout {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t scaleMode = 0;
    Rect zoomRect;               // empty: the whole movie
    int32_t quality = 2;
    bool bestQuality = false;
};

class StageOutput {
public:
    // Draws the player's display list; the player outlives it.
    explicit StageOutput(Player& player);
    StageOutput(const StageOutput&) = delete;
    StageOutput& operator=(const StageOutput&) = delete;

    // A new layout; the whole stage is drawn again.
    void setLayout(const StageLayout& layout);
    // The root movie was replaced or unloaded: its own frame is taken again once known.
    void movieReplaced();
    void invalidateAll();
    // Composes the dirty region into target (bound anew when it is another bitmap) and
    // returns the union drawn in pixels (xmax, ymax exclusive; empty when nothing).
    Rect draw(const RenderTarget& target);
    // A client point (pixels) in movie twips under the current layout.
    Point clientToMovie(Point client) const;
    // Lays the stage out for the root movie's own frame once its header is known (draw
    // does this too).
    void takeMovieFrame();

    const composition::StageView& view() const { return view_; }

private:
    // The stage view laid out for the layout and the root movie's frame.
    void apply();

    Player& player_;
    composition::StageView view_;
    StageLayout layout_;
    bool headerLaidOut_ = false;  // the root movie's own frame is in the layout
};

}  // namespace vexa
