// Running out of memory: decoding stops with no code and keeps nothing, a block that
// cannot be decoded does not run, objects and calls that cannot be had are undefined, and
// a run survives failing at any one of its allocations without leaking.
#include <new>

#include "base/memory_pools.h"
#include "interpreter/script_fixture.h"
#include "support/failing_allocations.h"

namespace vexa::test {
namespace {

// Adds one helper to the script fixture: it queues kept bytes on the version 7 movie against the
// shared clip, so a later queue of the same vector reaches the decoded block that movie(7)->blocks
// holds.
class OutOfMemory : public ScriptTest {
protected:
    // Queues a kept block (the same bytes run again find their decoded code).
    void queueBlock(const std::vector<uint8_t>& block) {
        interpreter.queueActions(ActionQueueKind::Main, block.data(), static_cast<uint32_t>(block.size()), movie(7),
                                 clip.asObject());
    }
};

// Gives each table the first test counts a known size: one constant pool, one function with two
// parameters, one try, one with and one goto label text, plus several literals.
constexpr const char* kDecoded = R"(
    constantPool "name", "value"
    push "literal", c:0 trace trace
    defineFunction2 "f" (1:"a", 0:"b") registers=2 flags=suppressThis|suppressArguments|suppressSuper {
      push r:1 return
    }
    try "e" { push c:1 throw } catch { push "e" getVariable trace } finally { push "finally" trace }
    push 0 initObject with size=0
    gotoLabel "somewhere"
)";

TEST_F(OutOfMemory, DecodingStopsCleanlyAtEachAllocation) {
    const std::vector<uint8_t>& block = keep(actionBlock(kDecoded));
    const auto length = static_cast<uint32_t>(block.size());
    const int64_t before = liveAllocations();
    CodeRef code;
    int64_t failures = 0;
    // Each pass lets exactly `allowed` allocations succeed before the guard fails the next one,
    // starting from none. The loop stops at the first decode that succeeds, and the 10000 cap
    // keeps a decoder that never succeeds from looping forever.
    for (int64_t allowed = 0; !code && allowed < 10000; ++allowed) {
        // The guard is scoped to one pass, so the next pass starts from a fresh allowance.
        FailingAllocations outOfMemory(allowed);
        code = compileCode(engine, block.data(), length, 7);
        if (code) break;
        ++failures;
        // A decode that failed part way must give back everything it had allocated, so the live
        // count has to match the count taken before the loop.
        ASSERT_EQ(liveAllocations(), before) << "after failing past " << allowed << " allocations";
    }
    ASSERT_TRUE(code);
    // Failing more than ten times shows the sweep stepped through many separate allocation points
    // rather than stopping at the first.
    EXPECT_GT(failures, 10);  // the records, pools, literals, templates and tables each failed once
    // A decode with no guard is the reference: matching sizes below show the first decode that
    // survived the sweep is complete, not cut short.
    CodeRef whole = compileCode(engine, block.data(), length, 7);
    ASSERT_TRUE(whole);
    EXPECT_EQ(code->insns.size(), whole->insns.size());
    EXPECT_EQ(code->literals.size(), whole->literals.size());
    EXPECT_EQ(code->pools.size(), 1u);
    EXPECT_EQ(code->functions.size(), 1u);
    EXPECT_EQ(code->functions[0]->parameters.size(), 2u);
    EXPECT_EQ(code->tries.size(), 1u);
    EXPECT_EQ(code->withs.size(), 1u);
    EXPECT_EQ(code->texts.size(), 1u);
}

TEST_F(OutOfMemory, ABlockThatCannotBeDecodedDoesNotRunAndLeavesNothingCached) {
    const std::vector<uint8_t>& block = keep(actionBlock(R"(push "ran" trace)"));
    // Allowing only the first few allocations makes decoding fail early on each pass.
    for (int64_t allowed : {0, 1, 2, 3}) {
        queueBlock(block);
        {
            FailingAllocations outOfMemory(allowed);
            interpreter.runActions();
        }
        EXPECT_EQ(traced(), "") << allowed;
        // An empty cache after a failed decode means the next queue of the same bytes must decode
        // again instead of finding half-built code.
        EXPECT_TRUE(movie(7)->blocks.empty()) << allowed;
    }
    // With memory back, the same bytes decode and run normally, so the failed passes left nothing
    // behind that blocks them.
    queueBlock(block);
    interpreter.runActions();
    EXPECT_EQ(traced(), "ran");
}

TEST_F(OutOfMemory, ObjectsThatCannotBeMadeAreUndefined) {
    const std::vector<uint8_t>& block = keep(actionBlock(R"(
        defineFunction "C" () { }
        push 0 initObject typeOf trace
        push 0 initArray typeOf trace
        push 0, "C" newObject typeOf trace
    )"));
    // This first run decodes the block and caches it, so the later run under the guard skips
    // decoding.
    queueBlock(block);
    interpreter.runActions();
    EXPECT_EQ(traced(), "object\nobject\nobject");
    // Again, decoded and with contexts at hand, but with no memory for anything new.
    queueBlock(block);
    {
        FailingAllocations outOfMemory(0);
        // With no allocations allowed, only the new objects can fail, and each typeOf then reports
        // undefined instead of the run stopping.
        interpreter.runActions();
    }
    EXPECT_EQ(traced(), "undefined\nundefined\nundefined");
    queueBlock(block);
    interpreter.runActions();
    EXPECT_EQ(traced(), "object\nobject\nobject");
}

TEST_F(OutOfMemory, ACallWhoseBodyCannotBeDecodedGivesUndefined) {
    // Running the block only defines f, so nothing is traced yet.
    EXPECT_EQ(run(R"(defineFunction2 "f" () registers=1 flags=suppressThis { push "inside" trace push 1 return })"), "");
    ScriptValue f = member(clip, "f");
    ASSERT_TRUE(f.isObject());
    {
        FailingAllocations outOfMemory(0);
        // With no memory, the body cannot be decoded; the call gives undefined and the body never
        // runs.
        EXPECT_TRUE(interpreter.callFunction(clip.asObject(), f, nullptr, 0, false).isUndefined());
    }
    EXPECT_EQ(traced(), "");
    // Once memory is back, the same function object decodes its body, runs it and returns 1.
    ScriptValue result = interpreter.callFunction(clip.asObject(), f, nullptr, 0, false);
    EXPECT_EQ(text(result), "1");
    EXPECT_EQ(traced(), "inside");
}

TEST_F(OutOfMemory, AContainerThatRunsOutInANativeEndsTheRunAsAnAbort) {
    defineNative("failing", [](NativeCall&) { throw std::bad_alloc(); });
    // Calls its first argument with no this object, so the failure is raised inside a nested call.
    defineNative("callBack", [this](NativeCall& call) {
        interpreter.callFunction(nullptr, call.arg(0), nullptr, 0, false);
    });
    queue(R"(push "before" trace  push 0, "failing" callFunction  push "not reached" trace)");
    queue(R"(push "next block" trace)");
    interpreter.runActions();
    EXPECT_EQ(traced(), "before");  // the run stopped and its queues were emptied
    EXPECT_EQ(run(R"(push "runs again" trace)"), "runs again");
    // The same inside a function that a native called back.
    EXPECT_EQ(run(R"(
        defineFunction "inner" () { push 0, "failing" callFunction  push "not reached" trace }
        push "start" trace
        push "inner" getVariable
        push 1, "callBack" callFunction
        push "not reached" trace
    )"),
              "start");
    // No contexts stay open after the abort, even though it was raised inside the called-back
    // function.
    EXPECT_EQ(interpreter.openContexts(), 0u);
    EXPECT_EQ(run(R"(push "and again" trace)"), "and again");
}

// Closures, constructors, objects, arrays, strings, try and with: most of what a run makes.
constexpr const char* kWholeRun = R"(
    constantPool "count", "x"
    defineFunction "makeCounter" () {
      push c:0, 0 defineLocal
      defineFunction "" () {
        push c:0, c:0 getVariable increment setVariable
        push c:0 getVariable return
      }
      return
    }
    defineFunction "Point" ("x") {
      push "this" getVariable
      push c:1
      push c:1 getVariable
      setMember
    }
    push 0, "makeCounter" callFunction
    storeRegister 1 pop
    push 0, r:1, undefined callMethod pop
    push 0, r:1, undefined callMethod trace
    push 7, 1, "Point" newObject
    storeRegister 2 pop
    push r:2, c:1 getMember trace
    push "a", 1, "b", 2, 2 initObject
    with size=0
    push 3, 2, 1, 3 initArray push "length" getMember trace
    push "con", "cat" add2 push "enated" add2 trace
    try "e" { push "thrown" throw } catch { push "e" getVariable trace }
)";

// A plain test instead of the fixture, so every pass builds its own engine, interpreter and movie
// and destroys them before the leak check.
TEST(OutOfMemorySweep, ARunSurvivesRunningOutAtAnyAllocationAndLeaksNothing) {
    const std::vector<uint8_t> block = actionBlock(kWholeRun);
    const std::vector<uint8_t> after = actionBlock(R"(push "after" trace)");
    // Stops here if assembling either block already reported a test failure.
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The counter is called twice and so gives 2, then come the Point's x of 7, the array length
    // 3, the joined string and the caught value, with the follow-up block tracing last.
    const std::string complete = "2\n7\n3\nconcatenated\nthrown\nafter";
    const int64_t before = liveAllocations();
    bool completed = false;
    int64_t allowed = 0;
    for (; !completed && allowed < 5000; ++allowed) {
        std::string out;
        {
            ScriptEngine engine;
            ActionInterpreter interpreter(engine);
            TraceLines trace;
            interpreter.traceSink = &trace;
            MovieRef movie = MovieRef::adopt(newActionMovie(7));
            ScriptValue clip = ScriptValue::retainObject(newObject(engine));
            interpreter.queueActions(ActionQueueKind::Main, block.data(), static_cast<uint32_t>(block.size()), movie,
                                     clip.asObject());
            {
                FailingAllocations outOfMemory(allowed);
                interpreter.runActions();
            }
            // Scripts run again once memory is back.
            interpreter.queueActions(ActionQueueKind::Main, after.data(), static_cast<uint32_t>(after.size()), movie,
                                     clip.asObject());
            interpreter.runActions();
            for (const std::string& line : trace.lines) out += (out.empty() ? "" : "\n") + line;
        }
        ASSERT_EQ(liveAllocations(), before) << "after failing past " << allowed << " allocations";
        // Wherever the failure struck, the later unguarded block must still trace "after" as the
        // last line, showing the interpreter recovers.
        ASSERT_TRUE(out.size() >= 5 && out.compare(out.size() - 5, 5, "after") == 0) << allowed << ": " << out;
        // Only a pass whose allowance covers every allocation of the run gives the full trace, and
        // that pass ends the loop.
        completed = out == complete;
    }
    EXPECT_TRUE(completed);
    // The loop increments `allowed` once more after the completing pass, so a value above 50 means
    // at least 50 passes ran before the run completed.
    EXPECT_GT(allowed, 50);  // the sweep went through the run's allocations one by one
}

}  // namespace
}  // namespace vexa::test
