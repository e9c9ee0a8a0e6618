// try, catch and finally: catching by name and in a register, finally sections on every
// way out (normal end, branch, return, throw), throws across calls and natives, and
// values nobody catches.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class Exceptions : public ScriptTest {};

// `try "e"` binds the thrown value to the variable e for the catch section; the finally section
// runs after the catch.
TEST_F(Exceptions, CatchThenFinally) {
    EXPECT_EQ(run(R"(
        try "e" {
          push "in try" trace
          push "boom" throw
          push "not reached" trace
        } catch {
          push "caught " push "e" getVariable add2 trace
        } finally {
          push "finally" trace
        }
        push "after" trace
    )"),
              "in try\ncaught boom\nfinally\nafter");
    // Without a throw the catch section is skipped.
    EXPECT_EQ(run(R"(try "e" { push "body" trace } catch { push "catch" trace } finally { push "finally" trace }
                     push "after" trace)"),
              "body\nfinally\nafter");
    // With a register operand, the caught value goes into register 1 instead of a variable.
    EXPECT_EQ(run(R"(try r:1 { push 5 throw } catch { push r:1 trace })"), "5");
    // A try with neither catch nor finally makes no handler.
    EXPECT_EQ(run(R"(push "kept" try flags=0 { push "body" trace } trace)"), "body\nkept");
}

// "sentinel" is pushed before the try, while 1, 2, 3 and the frames of both calls are pushed after
// it. Only "sentinel" is left for the final trace, so catching cuts the stack back to its depth on
// entry to the try.
TEST_F(Exceptions, ThrowsCrossCallsAndCutTheStack) {
    EXPECT_EQ(run(R"(
        defineFunction "fail" () { push "deep" throw }
        defineFunction "middle" () { push 0, "fail" callFunction push "not reached" trace }
        push "sentinel"
        try "e" {
          push 1, 2, 3
          push 0, "middle" callFunction
          push "not reached" trace
        } catch {
          push "e" getVariable trace
        }
        trace
    )"),
              "deep\nsentinel");
}

// The return value outlives the finally section's own pushes and traces and reaches the caller's
// trace.
TEST_F(Exceptions, FinallyRunsBeforeAReturnCompletes) {
    EXPECT_EQ(run(R"(
        defineFunction "f" () {
          try { push "value" return } finally { push "finally runs" trace }
          push "not reached" trace
        }
        push 0, "f" callFunction trace
    )"),
              "finally runs\nvalue");
}

// The throw from the inner catch runs the inner finally before the outer catch receives 2.
TEST_F(Exceptions, AThrowInACatchRunsItsFinallyThenPropagates) {
    EXPECT_EQ(run(R"(
        try "outer" {
          try "inner" {
            push 1 throw
          } catch {
            push "inner catch " push "inner" getVariable add2 trace
            push 2 throw
          } finally {
            push "inner finally" trace
          }
        } catch {
          push "outer caught " push "outer" getVariable add2 trace
        }
    )"),
              "inner catch 1\ninner finally\nouter caught 2");
}

// Register 1 counts the passes. On each pass the finally section runs when control falls out of
// the try. On the third pass, `if out` leaves the try, and "finally 3" is traced before "out".
TEST_F(Exceptions, BranchingOutOfATryRunsFinallyFirst) {
    EXPECT_EQ(run(R"(
        push 0 storeRegister 1 pop
        loop:
        try {
          push r:1 increment storeRegister 1 pop
          push r:1, 3 equals2 if out
        } finally {
          push "finally " push r:1 add2 trace
        }
        jump loop
        out:
        push "out" trace
    )"),
              "finally 1\nfinally 2\nfinally 3\nout");
}

TEST_F(Exceptions, UncaughtValuesEndOnlyTheirBlock) {
    // Queued blocks run in order on runActions. The uncaught throw ends only the first block after
    // "a", and the second block still runs.
    queue(R"(push "a" trace  push "x" throw  push "b" trace)");
    queue(R"(push "next" trace)");
    interpreter.runActions();
    EXPECT_EQ(traced(), "a\nnext");
}

TEST_F(Exceptions, ThrowsPassThroughNatives) {
    bool resumed = false;
    // The native calls script code through interpreter.callFunction. A throw inside comes back to
    // the native, which sets resumed, but the second call runs nothing: "thrown" is traced only
    // once.
    defineNative("callIt", [&](NativeCall& call) {
        interpreter.callFunction(nullptr, call.arg(0), nullptr, 0, false);
        resumed = true;
        // Further calls while the throw is on its way do not run.
        interpreter.callFunction(nullptr, call.arg(0), nullptr, 0, false);
    });
    EXPECT_EQ(run(R"(
        defineFunction "thrower" () { push "thrown" trace  push "through native" throw }
        try "e" {
          push "thrower" getVariable push 1, "callIt" callFunction
          push "not reached" trace
        } catch {
          push "e" getVariable trace
        }
    )"),
              "thrown\nthrough native");
    EXPECT_TRUE(resumed);
    // A native called from the host with nobody to catch: the value is dropped.
    EXPECT_EQ(run(R"(defineFunction "thrower2" () { push "x" throw })"), "");
    // Called from the host with no try around it, the throw is dropped, and the next run starts
    // normally.
    interpreter.callFunction(nullptr, member(clip, "thrower2"), nullptr, 0, false);
    EXPECT_EQ(run(R"(push "still fine" trace)"), "still fine");
}

// The finally section's throw of "second" replaces the pending "first", and only "second" reaches
// the catch.
TEST_F(Exceptions, AThrowFromFinallyReplacesThePendingOne) {
    EXPECT_EQ(run(R"(
        try "e" {
          try { push "first" throw } finally { push "second" throw }
        } catch {
          push "e" getVariable trace
        }
    )"),
              "second");
}

}  // namespace
}  // namespace vexa::test
