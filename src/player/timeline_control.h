// Timeline opcodes on clips: the interpreter's timeline bridge over the clip's
// TimelineThread (play, stop, frame steps, gotos by number and label, frame arrival,
// the frame action blocks that opCall runs, and the clips that opCloneSprite and
// opRemoveSprite duplicate and remove).
#pragma once

#include "script/interpreter/script_bridges.h"

namespace vexa {

class PlayerScripts;
struct TimelineThread;

// The timeline of a clip's object, or null when the object has no playing clip.
TimelineThread* clipTimeline(ScriptObject* clip);

class TimelineControl final : public TimelineBridge {
public:
    explicit TimelineControl(PlayerScripts& scripts) : scripts_(scripts) {}

    void nextFrame(ScriptEngine& engine, ScriptObject* clip) override;
    void prevFrame(ScriptEngine& engine, ScriptObject* clip) override;
    void play(ScriptEngine& engine, ScriptObject* clip) override;
    void stop(ScriptEngine& engine, ScriptObject* clip) override;
    void gotoFrame(ScriptEngine& engine, ScriptObject* clip, uint32_t frame) override;
    void gotoLabel(ScriptEngine& engine, ScriptObject* clip, std::string_view label) override;
    void gotoFrameExpression(ScriptEngine& engine, ScriptObject* clip, std::string_view frame, uint32_t bias,
                             bool play) override;
    bool isFrameLoaded(ScriptEngine& engine, ScriptObject* clip, uint32_t frame) override;
    bool isFrameLoaded(ScriptEngine& engine, ScriptObject* clip, const ScriptValue& frame) override;
    bool frameActions(ScriptEngine& engine, ScriptObject* clip, std::string_view frame, std::vector<ActionBlock>& out,
                      ScriptObject*& runOn) override;
    // opCloneSprite and opRemoveSprite: duplicateMovieClip at a display-list depth, and
    // removeMovieClip.
    void cloneSprite(ScriptEngine& engine, ScriptObject* source, std::string_view name, int32_t depth) override;
    void removeSprite(ScriptEngine& engine, ScriptObject* clip) override;

private:
    PlayerScripts& scripts_;
};

}  // namespace vexa
