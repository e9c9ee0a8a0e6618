// The action queues and the limits of a run: queue order, the holding queue, event items,
// re-entry, the abort flag with its queue lock, and the slow-script question.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class Queues : public ScriptTest {};

TEST_F(Queues, HigherQueuesRunFirstAndHoldingWaits) {
    queue(R"(push "main" trace)", 7, ActionQueueKind::Main);
    queue(R"(push "held" trace)", 7, ActionQueueKind::Holding);
    queue(R"(push "construction" trace)", 7, ActionQueueKind::Construction);
    queue(R"(push "initialization" trace)", 7, ActionQueueKind::Initialization);
    interpreter.runActions();
    EXPECT_EQ(traced(), "initialization\nconstruction\nmain");
    queue(R"(push "main 2" trace)", 7, ActionQueueKind::Main);
    interpreter.moveHoldingToMain();
    interpreter.runActions();
    EXPECT_EQ(traced(), "main 2\nheld");
}

TEST_F(Queues, WorkQueuedWhileABlockRunsKeepsThePriorityOrder) {
    const std::vector<uint8_t>& init = keep(actionBlock(R"(push "queued init" trace)"));
    defineNative("queueInit", [&](NativeCall&) {
        interpreter.queueActions(ActionQueueKind::Initialization, init.data(), static_cast<uint32_t>(init.size()),
                                 movie(7), clip.asObject());
        interpreter.runActions();  // refused: a script is running
    });
    queue(R"(push "first" trace  push 0, "queueInit" callFunction pop  push "first ends" trace)");
    queue(R"(push "second" trace)");
    interpreter.runActions();
    EXPECT_EQ(traced(), "first\nfirst ends\nqueued init\nsecond");
}

TEST_F(Queues, ReentryRunsQueuedWorkInsideTheNative) {
    const std::vector<uint8_t>& nested = keep(actionBlock(R"(push "nested" trace)"));
    defineNative("runNow", [&](NativeCall&) {
        interpreter.queueActions(ActionQueueKind::Main, nested.data(), static_cast<uint32_t>(nested.size()), movie(7),
                                 clip.asObject());
        interpreter.runActions(true);
    });
    EXPECT_EQ(run(R"(push "before" trace  push 0, "runNow" callFunction pop  push "after" trace)"),
              "before\nnested\nafter");
}

TEST_F(Queues, EventItemsCallTheHandler) {
    run(R"(
        push "onEnterFrame"
        defineFunction "" () { push "entered " push "this" getVariable push "name" getMember add2 trace }
        setVariable
        push "name", "clip" setVariable
        push "onLoad", 5 setVariable
    )");
    interpreter.queueActions(ActionQueueKind::Main, nullptr, 0, movie(7), clip.asObject(), 1);
    interpreter.queueActions(ActionQueueKind::Main, nullptr, 0, movie(7), clip.asObject(), 0);   // not a function
    interpreter.queueActions(ActionQueueKind::Main, nullptr, 0, movie(7), clip.asObject(), 17);  // no handler name
    interpreter.runActions();
    EXPECT_EQ(traced(), "entered clip");
}

TEST_F(Queues, SwitchedOffActionsDoNotRun) {
    interpreter.actionsEnabled = false;
    queue(R"(push "x" trace)");
    interpreter.runActions();
    EXPECT_EQ(traced(), "");
    interpreter.actionsEnabled = true;
    interpreter.runActions();
    EXPECT_EQ(traced(), "x");
}

TEST_F(Queues, AbortEmptiesAndLocksTheQueuesForTheRun) {
    const std::vector<uint8_t>& late = keep(actionBlock(R"(push "queued after abort" trace)"));
    defineNative("queueLate", [&](NativeCall&) {
        interpreter.queueActions(ActionQueueKind::Main, late.data(), static_cast<uint32_t>(late.size()), movie(7),
                                 clip.asObject());
    });
    // A prototype chain that is a cycle sets the abort flag.
    queue(R"(
        push 0 initObject storeRegister 1 pop
        push 0 initObject storeRegister 2 pop
        push r:1, "__proto__", r:2 setMember
        push r:2, "__proto__", r:1 setMember
        push "before" trace
        push r:1, "missing" getMember pop
        push 0, "queueLate" callFunction pop
        push "after" trace
    )");
    queue(R"(push "second block" trace)");
    interpreter.runActions();
    EXPECT_EQ(traced(), "before");
    EXPECT_FALSE(interpreter.hasQueuedWork());
    EXPECT_EQ(run(R"(push 0, "queueLate" callFunction pop  push "runs again" trace)"),
              "runs again\nqueued after abort");
}

TEST_F(Queues, TheSlowScriptQuestion) {
    // Each clock reading moves 8 seconds: the time-out (15 s) passes at every second test,
    // which comes every 65536 instructions. "No" starts a new full period.
    host.step = 8000;
    host.answers = {false, true};
    EXPECT_EQ(run(R"(push "start" trace  top: jump top)"), "start");
    EXPECT_EQ(host.questions, 2);
    // The limit from tagScriptLimits, 30 s: the question comes at the fourth test (32 s).
    host.questions = 0;
    host.answers = {true};
    interpreter.limits.scriptTimeoutMs = 30000;
    uint32_t start = host.time;
    EXPECT_EQ(run(R"(top: jump top)"), "");
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ((host.time - start) / 8000, 5u);  // the reading at the start and four tests
}

TEST_F(Queues, NativesCalledWithoutARunKeepTheirOwnLimits) {
    run(R"(defineFunction "loop" () { top: jump top })");
    host.step = 20000;
    ScriptValue result = interpreter.callFunction(nullptr, member(clip, "loop"), nullptr, 0, false);
    EXPECT_TRUE(result.isUndefined());
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(interpreter.openContexts(), 0u);
    host.step = 0;
    EXPECT_EQ(run(R"(push "fine" trace)"), "fine");
}

}  // namespace
}  // namespace vexa::test
