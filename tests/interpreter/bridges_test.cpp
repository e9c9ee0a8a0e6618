// Opcodes that reach other subsystems go through the bridges with the context's target;
// without a target or a bridge they do what an absent target does.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

// Every bridge at once, writing down each call.
class Recorder final : public TimelineBridge,
                       public TargetBridge,
                       public InputBridge,
                       public LoadBridge,
                       public SoundBridge,
                       public StageBridge {
public:
    // Keeps the engine so name() can intern atoms and read members; the fixture's engine is a
    // base-class member, so it already exists when Bridges constructs this recorder.
    explicit Recorder(ScriptEngine& e) : engine(e) {}

    // Labels each call by the clip's "name" member: the fixture gives the root "main", and tests
    // give child objects names such as "kid". AtomRef::adopt holds the reference from internText
    // for this scope.
    std::string name(ScriptObject* clip) {
        AtomRef atom = AtomRef::adopt(internText(engine.atoms, "name"));
        return convertToString(engine, getMember(engine, clip, atom, false));
    }
    // Calls pile up here until Bridges::calls() joins and clears them.
    void note(const std::string& line) { calls.push_back(line); }

    void nextFrame(ScriptEngine&, ScriptObject* c) override { note("nextFrame " + name(c)); }
    void prevFrame(ScriptEngine&, ScriptObject* c) override { note("prevFrame " + name(c)); }
    void play(ScriptEngine&, ScriptObject* c) override { note("play " + name(c)); }
    void stop(ScriptEngine&, ScriptObject* c) override { note("stop " + name(c)); }
    void gotoFrame(ScriptEngine&, ScriptObject* c, uint32_t f) override {
        note("gotoFrame " + name(c) + " " + std::to_string(f));
    }
    void gotoLabel(ScriptEngine&, ScriptObject* c, std::string_view l) override {
        note("gotoLabel " + name(c) + " " + std::string(l));
    }
    // Recorded as "gotoFrame2", with " play" only when the flag is set: `push "5" gotoFrame2 1`
    // gives "main 5 0 play", and `gotoFrame2 2, 10` gives "scene 10" with no play.
    void gotoFrameExpression(ScriptEngine&, ScriptObject* c, std::string_view f, uint32_t bias, bool p) override {
        note("gotoFrame2 " + name(c) + " " + std::string(f) + " " + std::to_string(bias) + (p ? " play" : ""));
    }
    // A frame counts as loaded when it is below loadedFrames. The default is 100, and the
    // waitForFrame test lowers it to 5.
    bool isFrameLoaded(ScriptEngine&, ScriptObject*, uint32_t frame) override { return frame < loadedFrames; }
    // The same rule for a frame given as a script value, as waitForFrame2 takes it from the stack;
    // the value goes through toNumber first.
    bool isFrameLoaded(ScriptEngine& e, ScriptObject*, const ScriptValue& frame) override {
        return toNumber(e, frame) < loadedFrames;
    }
    // Only frame "7" yields a block, a copy of frameBlock. Any other frame is still noted and then
    // returns false, so `push 8 call` shows in the log but runs nothing. runOn is left as given.
    bool frameActions(ScriptEngine&, ScriptObject* c, std::string_view frame, std::vector<ActionBlock>& out,
                      ScriptObject*& runOn) override {
        note("call " + name(c) + " " + std::string(frame));
        if (frame != "7") return false;
        out.push_back(frameBlock);
        return true;
    }
    void cloneSprite(ScriptEngine&, ScriptObject* s, std::string_view n, int32_t depth) override {
        note("clone " + name(s) + " " + std::string(n) + " " + std::to_string(depth));
    }
    void removeSprite(ScriptEngine&, ScriptObject* c) override { note("remove " + name(c)); }
    // Returns index times ten, so a traced 20 or 30 shows which index reached the bridge.
    ScriptValue getProperty(ScriptEngine&, ScriptObject* c, int index) override {
        note("getProperty " + name(c) + " " + std::to_string(index));
        return ScriptValue::number(index * 10);
    }
    void setProperty(ScriptEngine& e, ScriptObject* c, int index, const ScriptValue& v) override {
        note("setProperty " + name(c) + " " + std::to_string(index) + " " + convertToString(e, v));
    }
    // Only "_x" maps to property 0, which is why `push "_x", 99 setVariable` appears as
    // "setProperty main 0 99".
    int findPropertyIndex(ScriptEngine&, NameAtom* n) override { return n->view() == "_x" ? 0 : -1; }
    // Paths name members here.
    ScriptObject* resolveTarget(ScriptEngine& e, ScriptObject* start, std::string_view path, uint32_t) override {
        AtomRef atom = AtomRef::adopt(internText(e.atoms, path));
        return referencedObject(e, getMember(e, start, atom, false));
    }
    // The bounds are printed only when constrained, cut to int: 1,2,3,4 gives "lock 1,2,3,4".
    void startDrag(ScriptEngine&, ScriptObject* c, bool lock, bool constrained, double l, double t, double r,
                   double b) override {
        note("startDrag " + name(c) + (lock ? " lock" : "") +
             (constrained ? " " + std::to_string(int(l)) + "," + std::to_string(int(t)) + "," + std::to_string(int(r)) +
                                "," + std::to_string(int(b))
                          : ""));
    }
    void endDrag(ScriptEngine&) override { note("endDrag"); }
    void getURL(ScriptEngine&, ScriptObject*, std::string_view url, std::string_view target, uint8_t flags) override {
        note("getURL " + std::string(url) + " " + std::string(target) + " " + std::to_string(flags));
    }
    void stopAllSounds(ScriptEngine&) override { note("stopSounds"); }
    void toggleQuality(ScriptEngine&) override { note("toggleQuality"); }

    ScriptEngine& engine;
    std::vector<std::string> calls;
    // Frames 0 to loadedFrames-1 count as loaded; tests change this before running code.
    uint32_t loadedFrames = 100;
    // Set by a test before `call`; its code pointer must stay valid, so the bytes are kept with
    // keep().
    ActionBlock frameBlock;
};

class Bridges : public ScriptTest {
protected:
    // Installs the one recorder as all six bridges, then sets "name" to "main" on the root target
    // so logged calls show "main".
    Bridges() {
        interpreter.bridges = {&recorder, &recorder, &recorder, &recorder, &recorder, &recorder};
        run(R"(push "name", "main" setVariable)");
    }
    // Joins the log with newlines and empties it, so each check sees only the calls made since the
    // previous check.
    std::string calls() {
        std::string out;
        for (const std::string& c : recorder.calls) out += (out.empty() ? "" : "\n") + c;
        recorder.calls.clear();
        return out;
    }
    Recorder recorder{engine};
};

TEST_F(Bridges, TimelineOpcodesActOnTheTarget) {
    run(R"(
        nextFrame prevFrame play stop
        gotoFrame 4
        goToLabel "intro"
        push "5" gotoFrame2 1
        push "scene" gotoFrame2 2, 10
        toggleQuality stopSounds endDrag
    )");
    EXPECT_EQ(calls(),
              "nextFrame main\nprevFrame main\nplay main\nstop main\ngotoFrame main 4\ngotoLabel main intro\n"
              "gotoFrame2 main 5 0 play\ngotoFrame2 main scene 10\ntoggleQuality\nstopSounds\nendDrag");
    // Without a target they do nothing, and the frame operand is still taken.
    EXPECT_EQ(run(R"(setTarget "nothing"  play  push "keep", "3" gotoFrame2 0  trace)"), "keep");
    // The empty log shows that play and gotoFrame2 reached no bridge once the target was gone.
    EXPECT_EQ(calls(), "");
}

TEST_F(Bridges, WaitForFrameSkipsRecordsWhileTheFrameIsMissing) {
    // With frames 0-4 loaded: frame 9 is missing, so `waitForFrame 9, 2` skips the push and the
    // trace of "skipped 1". Frame 3 is there, so nothing is skipped. `push 7 waitForFrame2 2`
    // skips the last two records.
    recorder.loadedFrames = 5;
    EXPECT_EQ(run(R"(
        waitForFrame 9, 2
        push "skipped 1" trace
        push "loaded" trace
        waitForFrame 3, 1
        push "frame 3 is there" trace
        push 7 waitForFrame2 2
        push "skipped 2" trace
    )"),
              "loaded\nframe 3 is there");
}

TEST_F(Bridges, ClipsByPathAndProperties) {
    // The second cloneSprite, with depth -1, and the lookup of "missing" both leave no entry in
    // the expected log below. The second startDrag has neither lock nor bounds.
    EXPECT_EQ(run(R"(
        push "child" push "name", "kid", 1 initObject setVariable
        push "child", 2 getProperty trace
        push "", 3 getProperty trace
        push "child", 0, 15 setProperty
        push "_x", 99 setVariable
        push "child", "copy", 4 cloneSprite
        push "child", "copy", -1 cloneSprite
        push "child" removeSprite
        push 1, 2, 3, 4, 1, true, "child" startDrag
        push 0, false, "child" startDrag
        push "missing", 1 getProperty trace
    )"),
              "20\n30\nundefined");
    EXPECT_EQ(calls(),
              "getProperty kid 2\ngetProperty main 3\nsetProperty kid 0 15\nsetProperty main 0 99\nclone kid copy 4\n"
              "remove kid\nstartDrag kid lock 1,2,3,4\nstartDrag kid");
}

TEST_F(Bridges, LoadRequests) {
    // The record form of getURL reports flags 0, and getURL2 passes its flag byte, here 2.
    run(R"(getURL "http://a/b", "_blank"  push "page.html", "_self" getURL2 2)");
    EXPECT_EQ(calls(), "getURL http://a/b _blank 0\ngetURL page.html _self 2");
}

TEST_F(Bridges, CallRunsAFramesActionsNow) {
    // The block reads "name" with getVariable and gets "main", showing that the frame's code runs
    // against the caller's target.
    const std::vector<uint8_t>& frame = keep(actionBlock(R"(push "frame 7 runs on " push "name" getVariable add2 trace)"));
    recorder.frameBlock = {frame.data(), static_cast<uint32_t>(frame.size()), movie(7)};
    // Frame 8 has no actions, so `push 8 call` only leaves its log entry, and execution goes on to
    // "after".
    EXPECT_EQ(run(R"(push "before" trace  push 7 call  push 8 call  push "after" trace)"),
              "before\nframe 7 runs on main\nafter");
    EXPECT_EQ(calls(), "call main 7\ncall main 8");
}

}  // namespace
}  // namespace vexa::test
