// The engine root. It is the movie model (levels, libraries, the display list and the
// timelines) with the script engine on top; its frame step is what a host calls once
// per frame. A host derives from it and overrides the host operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "movie/levels.h"

namespace vexa {

class PlayerScripts;

class Player : public Levels {
public:
    Player();
    ~Player() override;

    // Host operations.
    // A host command such as "TWCommand:quit"; true when the host handled it.
    virtual bool hostCommand(std::string_view command, std::string_view argument) { return false; }
    // A script has run too long: true aborts it, false lets it go on for another period.
    virtual bool askAbortScript() { return true; }
    // A value a script traced, as text; the windowed player drops it.
    virtual void traceOutput(std::string_view text) {}

    // One frame tick: the quit request, every timeline advances, the holding queue
    // moves to the main queue, the action queues run, parked clips are purged. Nothing
    // advances while a script runs.
    void frameStep();
    // Runs the queued actions (init, construction, main) unless a script is running.
    void runActions() override;

    // The script engine and interpreter, made with the player.
    PlayerScripts& scripts() { return *scripts_; }

    // The movie model's questions, answered by the scripts.
    bool clipReactsTo(const DisplayObject& clip, uint32_t eventBit) override;
    void forgetClipObject(TimelineThread& thread) override;
    void movieForgotten(MovieStream& stream) override;
    void securityDomainAdded(size_t domainCount) override;

private:
    // Let go last: clip objects and movies release into it.
    std::unique_ptr<PlayerScripts> scripts_;
};

}  // namespace vexa
