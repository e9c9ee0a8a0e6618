// The stage engine over the Player: the root movie is read into level 0, each tick runs
// the Player's frame step, and a composition stage view draws the dirty region into the
// host's stage buffer with the host's scale mode, zoom and quality.
#pragma once

#include "desktop/stage_engine.h"
#include "player/stage_output.h"

namespace vexa {

class Player;

// The stage buffer as a render target of the 32-bit format, top-down.
RenderTarget stageTarget(const OffscreenBuffer& buffer);

class MovieStageAdapter : public StageEngine {
public:
    explicit MovieStageAdapter(Player& player);

    bool openMovieLocation(const std::string& location) override;
    bool openAppendedMovie(const std::string& programPath) override;
    // An http or https location: requested into level 0; false when it is none.
    bool openWebMovie(const std::string& location);
    void unloadMovie() override;
    bool createProjector(const std::string& destination, const std::string& programPath) override;
    MovieFacts movieFacts() const override;
    PlayerFacts playerFacts() const override;

    int32_t tick() override;
    void housekeeping() override {}
    void setLayout(const StageLayout& layout) override;
    void stageResized() override;
    void invalidateAll() override;
    Rect drawDirty(const OffscreenBuffer& buffer) override;
    Point clientToMovie(Point client) const override;

    // Input goes to the engine's entry points, client points through the stage layout.
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseWheel(int32_t lines, int32_t x, int32_t y) override;
    void mouseLeft(bool captureLost) override;
    void keyDown(const KeyMessage& key) override;
    void keyUp(const KeyMessage& key) override;
    void characterInput(uint32_t character) override;
    void focusChanged(bool hasFocus) override;
    int32_t cursorKind() const override;
    bool caretRect(Rect& out) override;

    void rewind() override;
    void stepForward() override;
    void stepBack() override;
    void togglePlay() override;
    void toggleLoop() override;

    ContextMenuRequest contextMenuAt(Point) override { return ContextMenuRequest{}; }
    void selectCustomItem(int32_t) override {}
    void textFieldCommand(uint8_t code) override;
    void openLink() override {}
    void print() override {}
    void openSettings() override {}

private:
    // Level 0 emptied for a new movie.
    void freshRootMovie();
    bool rootPlays() const;
    // Rewind and the step commands: the root timeline goes to the frame and its actions run.
    void gotoRootFrame(int32_t frame);
    Player& player_;
    StageOutput output_;
};

}  // namespace vexa
