// The stage engine over the movie model as it stands: the root movie is loaded into
// level 0, its size, frames and root timeline are reported, and the stage is drawn as
// the movie's background color. The frame pump and composition replace the drawing and
// the tick when they are wired in.
#pragma once

#include "host/stage_engine.h"

namespace vexa {

class Player;

class MovieStageAdapter : public StageEngine {
public:
    explicit MovieStageAdapter(Player& player) : player_(player) {}

    bool openMovieLocation(const std::string& location) override;
    bool openAppendedMovie(const std::string& programPath) override;
    void unloadMovie() override;
    bool createProjector(const std::string& destination, const std::string& programPath) override;
    MovieFacts movieFacts() const override;
    PlayerFacts playerFacts() const override;

    int32_t tick() override;
    void housekeeping() override {}
    void setLayout(const StageLayout& layout) override;
    void stageResized() override {}
    void invalidateAll() override { allDirty_ = true; }
    Rect drawDirty(const RenderTarget& target) override;
    Point clientToMovie(Point client) const override;

    void mouseMove(int32_t, int32_t) override {}
    void mouseDown(int32_t, int32_t) override {}
    void mouseUp(int32_t, int32_t) override {}
    void mouseWheel(int32_t, int32_t, int32_t) override {}
    void mouseLeft(bool) override {}
    void keyDown(const KeyMessage&) override {}
    void keyUp(const KeyMessage&) override {}
    void characterInput(uint32_t) override {}
    void focusChanged(bool) override {}
    int32_t cursorKind() const override { return -1; }

    void rewind() override;
    void stepForward() override;
    void stepBack() override;
    void togglePlay() override;
    void toggleLoop() override;

    ContextMenuRequest contextMenuAt(Point) override { return ContextMenuRequest{}; }
    void selectCustomItem(int32_t) override {}
    void textFieldCommand(uint8_t) override {}
    void openLink() override {}
    void print() override {}
    void openSettings() override {}

private:
    // Level 0 emptied for a new movie.
    void freshRootMovie();
    bool rootPlays() const;

    Player& player_;
    StageLayout layout_;
    bool allDirty_ = true;
    uint32_t drawnBackground_ = 0;
};

// The stage transform at whole pixels: scale (16.16) and offset of movie twips in
// client pixels, for the scale mode, alignment and zoom of the layout.
struct StageTransform {
    Fixed scaleX = 0;
    Fixed scaleY = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};
StageTransform stageTransform(const Rect& frame, const StageLayout& layout);

}  // namespace vexa
