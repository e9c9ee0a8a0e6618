// Malformed code: the block stops quietly where the fetch loop cannot go on, bad
// operands yield undefined or nothing, and nothing is read outside the block.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class BadCode : public ScriptTest {};

TEST_F(BadCode, RecordFraming) {
    EXPECT_EQ(runBytes({0x00}), "");
    EXPECT_EQ(runBytes({}), "");
    // A declared length longer than the operands still moves on by the declared length.
    EXPECT_EQ(run(R"(raw 0x81 #0100ffff  raw 0x87 #01ffff  push "ok" trace)"), "ok");
    // A record that runs past the block stops it; so does a header cut off by the end.
    EXPECT_EQ(run(R"(push "a" trace  bytes #96ff00)"), "a");
    EXPECT_EQ(runBytes({0x96, 0x03, 0x00, 0x00, 0x61, 0x00, 0x26, 0x96, 0x05}), "a");
    // Unknown codes are skipped, with their length.
    EXPECT_EQ(run(R"(raw 0x01  raw 0xfe #0102  push "on" trace)"), "on");
}

TEST_F(BadCode, TruncatedPushItems) {
    // A string without its zero byte, then an integer cut short: what came before is pushed.
    EXPECT_EQ(run(R"(push "kept"  raw 0x96 #00616263  trace)"), "kept");
    EXPECT_EQ(run(R"(raw 0x96 #0701000000070100  trace trace)"), "1\nundefined");
    EXPECT_EQ(run(R"(raw 0x96 #0a  push "after" trace)"), "after");  // unknown item type
}

TEST_F(BadCode, PoolAndRegisterIndexesOutOfRange) {
    EXPECT_EQ(run(R"(push c:0 trace  constantPool "a"  push c:1, c16:9, c:0 trace trace trace)"),
              "undefined\na\nundefined\nundefined");
    // A pool record cut off inside its strings keeps the complete entries.
    EXPECT_EQ(run(R"(raw 0x88 #0300610062  push c:0, c:1, c:2 trace trace trace)"), "undefined\nundefined\na");
    EXPECT_EQ(run(R"(
        defineFunction2 "f" () registers=2 {
          push 1 storeRegister 9 pop
          push r:9, r:200 trace trace
        }
        push 0, "f" callFunction pop
        push r:200 trace
    )"),
              "undefined\nundefined\nundefined");
    // A store without its pop leaves the value; fused register forms meet missing registers
    // as undefined; block code has the four global registers.
    EXPECT_EQ(run(R"(
        defineFunction2 "g" () registers=2 {
          push "kept" storeRegister 7
          trace
          push r:7, 1 add2 trace
          push 5 storeRegister 1 pop
          push r:1, r:8 less2 trace
          push r:9 increment storeRegister 9 pop
          push r:9 trace
        }
        push 0, "g" callFunction pop
        push 4 storeRegister 3 pop push r:3 trace
        push 5 storeRegister 4 pop push r:4 trace
    )"),
              "kept\nNaN\nundefined\nundefined\n4\nundefined");
}

TEST_F(BadCode, UnbalancedStacksStayInsideTheirFunction) {
    EXPECT_EQ(run(R"(
        defineFunction "eat" () { pop pop pop }
        defineFunction "spill" () { push 1, 2, 3 }
        push "keep"
        push 0, "eat" callFunction pop
        push 0, "spill" callFunction pop
        trace trace
    )"),
              "keep\nundefined");
    // A huge argument count takes what the stack has.
    EXPECT_EQ(run(R"(defineFunction "n" () { push "arguments" getVariable push "length" getMember return }
                     push "x", 1000000, "n" callFunction trace)"),
              "1");
    EXPECT_EQ(run(R"(push 99999 initArray typeOf trace  push -3 initObject typeOf trace)"), "object\nobject");
}

TEST_F(BadCode, BranchesOutsideTheBlockStopIt) {
    EXPECT_EQ(run(R"(push "a" trace  jump 1000  push "b" trace)"), "a");
    EXPECT_EQ(run(R"(push "a" trace  push true if -500  push "b" trace)"), "a");
    // A branch to the very end ends the block normally; into a record's operands is allowed.
    EXPECT_EQ(run(R"(push "a" trace  jump done  push "skipped" trace  done:)"), "a");
    EXPECT_EQ(runBytes({0x99, 0x02, 0x00, 0x01, 0x00,   // jump into the push below, at its length byte
                        0x96, 0x26, 0x00, 0x26, 0x00}),  // there: opTrace, opEnd
              "undefined");
}

TEST_F(BadCode, BodiesThatRunPastTheBlock) {
    EXPECT_EQ(run(R"(push "a" trace  defineFunction "f" () size=500)"), "a");
    EXPECT_EQ(run(R"(push "a" trace  try "e" sizes=100,0,0 flags=1  push "b" trace)"), "a");
    // A with block past the end only covers what there is.
    EXPECT_EQ(run(R"(push 0 initObject with size=900  push "inside" trace)"), "inside");
}

TEST_F(BadCode, EndlessLoopsAndRecursionStop) {
    host.step = 1000;  // the time-out passes after sixteen tests of the clock
    EXPECT_EQ(run(R"(push "x" trace  top: jump top)"), "x");
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(run(R"(top: push 1 pop jump top)"), "");
    EXPECT_EQ(host.questions, 2);
    EXPECT_EQ(run(R"(defineFunction "f" () { push 0, "f" callFunction }  push 0, "f" callFunction pop  push "b" trace)"),
              "");
}

}  // namespace
}  // namespace vexa::test
