// Push items, arithmetic, comparisons, logic, bit operators, strings and stack opcodes,
// with their version gates.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class Operators : public ScriptTest {};

TEST_F(Operators, PushItemsOfEveryType) {
    EXPECT_EQ(run(R"(
        constantPool "zero", "one"
        push "text", float:1.5, null, undefined, true, false, bool:3, 2.25, -7, c:1, c16:0, r:1
        trace trace trace trace trace trace trace trace trace trace trace trace
    )"),
              "undefined\nzero\none\n-7\n2.25\ntrue\nfalse\ntrue\nundefined\nnull\n1.5\ntext");
    // Type 6 stores the high word first: 00 00 F0 3F 00 00 00 00 is 1.
    EXPECT_EQ(runBytes({0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x26, 0x00}), "1");
}

TEST_F(Operators, ArithmeticAndItsVersionRules) {
    EXPECT_EQ(run("push 7, 2 subtract trace  push 7, 2 multiply trace  push 7, 2 divide trace  push 7, 2 modulo trace"),
              "5\n14\n3.5\n1");
    EXPECT_EQ(run("push \"3\", \"4\" add trace  push \"3\", \"4\" add2 trace  push 2, \"x\" add2 trace"), "7\n34\n2x");
    // Modulo keeps the sign of the dividend, whole operands or not, small or large.
    EXPECT_EQ(run(R"(push -7, 2 modulo trace  push 7.5, 2 modulo trace  push 7, -2 modulo trace  push 0, 3 modulo trace
                     push 5, 0 modulo trace  push 4294967305, 10 modulo trace  push 2147483647, 2147483646 modulo trace)"),
              "-1\n1.5\n1\n0\nNaN\n5\n1");
    // A constant meeting a value that is not a number converts it as usual.
    EXPECT_EQ(run("push \"a\", 1 add2 trace  push \"6\", 2 subtract trace  push 1.5, 2 multiply trace  push null, 1 add trace"),
              "a1\n4\n3\nNaN");
    // A zero divisor: by the sign of the dividend; "#ERROR#" in a version 4 movie.
    EXPECT_EQ(run("push 5, 0 divide trace  push -5, 0 divide trace  push 0, 0 divide trace"), "Infinity\n-Infinity\nNaN");
    EXPECT_EQ(run("push 5, 0 divide trace", 4), "#ERROR#");
    EXPECT_EQ(run("push 5, 0 divide trace", 5), "Infinity");
    EXPECT_EQ(run("push 1.5 increment trace  push \"x\" decrement trace  push -3.7 toInteger trace"), "2.5\nNaN\n-3");
    EXPECT_EQ(run("push 4294967297.5 toInteger trace  push \"0x10\" toNumber trace  push 12 toString trace"), "1\n16\n12");
}

TEST_F(Operators, AddTwoConvertsObjectsByVersion) {
    defineNative("makeDate", [](NativeCall& call) {
        // An object whose valueOf gives 10 and toString gives "ten", of the Date class.
        ScriptEngine& e = call.engine;
        ScriptObject* o = newObject(e);
        call.result = ScriptValue::retainObject(o);
        o->classKind = kClassDate;
    });
    const char* program = R"(
        push 0, "makeDate" callFunction
        storeRegister 1 pop
        defineFunction "" () { push "ten" return }
        storeRegister 2 pop
        defineFunction "" () { push 10 return }
        storeRegister 3 pop
        push r:1, "toString", r:2 setMember
        push r:1, "valueOf", r:3 setMember
        push r:1, 1 add2 trace
    )";
    EXPECT_EQ(run(program, 6), "ten1");  // version 6: hint 0, and a Date's default is its string
    EXPECT_EQ(run(program, 5), "11");    // version 5: hint 1, valueOf
}

TEST_F(Operators, ComparisonsAndTheirResults) {
    EXPECT_EQ(run("push 1, 2 less trace  push 2, 2 equals trace  push \"a\", \"b\" less2 trace  push 3, 2 greater trace"),
              "true\ntrue\ntrue\ntrue");
    EXPECT_EQ(run("push 1, nan less2 trace  push nan, 1 greater trace"), "undefined\nundefined");
    EXPECT_EQ(run("push \"1\", 1 equals2 trace  push \"1\", 1 strictEquals trace  push null, undefined equals2 trace"),
              "true\nfalse\ntrue");
    // Legacy numeric mode shows booleans as 1 and 0.
    EXPECT_EQ(run("push 1, 2 less trace", 4), "1");
}

TEST_F(Operators, ComparisonPeepholes) {
    // One opNot inverts, two cancel; an opIf after them takes the result directly.
    EXPECT_EQ(run("push 1, 2 less not trace  push 1, 2 less not not trace  push 1, 2 less not not not trace"),
              "false\ntrue\nfalse");
    EXPECT_EQ(run(R"(
        push 1, 2 less2 not if skip
        push "not taken" trace
        skip:
        push 1, 2 less2 if taken
        push "fell through" trace
        taken:
        push "end" trace
    )"),
              "not taken\nend");
    // An undefined comparison is pushed and not fused: opIf tests it as false.
    EXPECT_EQ(run(R"(
        push 1, nan less2 if branched
        push "no branch" trace
        branched:
        push 1, nan less2 not trace
    )"),
              "no branch\ntrue");
    // A branch into the middle of a fused sequence runs the consumed records as they are.
    EXPECT_EQ(run(R"(
        push true jump middle
        push 1, 2 less2
        middle: not if out
        push "not reached" trace
        out: push "out" trace
    )"),
              "not reached\nout");
}

TEST_F(Operators, LogicAndBits) {
    EXPECT_EQ(run("push 1, 0 and trace  push 1, 0 or trace  push \"\" not trace"), "false\ntrue\ntrue");
    // Strings are truthy by their number before version 7 and by being non-empty from 7.
    EXPECT_EQ(run("push \"abc\" not trace", 6), "true");
    EXPECT_EQ(run("push \"abc\" not trace", 7), "false");
    EXPECT_EQ(run(R"(
        push 12, 10 bitAnd trace  push 12, 10 bitOr trace  push 12, 10 bitXor trace
        push 1, 33 bitLShift trace  push -8, 1 bitRShift trace  push -1, 0 bitURShift trace
        push 1, 31 bitLShift trace  push 4294967297, 1 bitAnd trace
    )"),
              "8\n14\n6\n2\n-4\n4294967295\n-2147483648\n1");
}

TEST_F(Operators, StringOpcodesByVersion) {
    // Version 6 counts UTF-8 characters; version 5 counts bytes of the code page text.
    EXPECT_EQ(run("push \"h\xC3\xA9llo\" stringLength trace  push \"h\xC3\xA9llo\", 2, 3 stringExtract trace", 6),
              "5\n\xC3\xA9ll");
    EXPECT_EQ(run("push \"abc\" stringLength trace  push \"abcdef\", 0, -1 stringExtract trace", 5), "3\nabcdef");
    EXPECT_EQ(run("push \"abcdef\", 5, 10 stringExtract trace  push \"abc\", 9, 1 stringExtract trace"), "ef\n");
    EXPECT_EQ(run("push \"A\" charToAscii trace  push 66 asciiToChar trace  push \"\xE2\x82\xAC\" mbCharToAscii trace "
                  "push 8364 mbAsciiToChar trace",
                  6),
              "65\nB\n8364\n\xE2\x82\xAC");
    EXPECT_EQ(run("push \"b\", \"a\" stringGreater trace  push \"a\", \"ab\" stringLess trace  push \"x\", \"x\" "
                  "stringEquals trace  push \"ab\", \"cd\" stringAdd trace"),
              "true\ntrue\ntrue\nabcd");
    EXPECT_EQ(run("push \"\" charToAscii trace  push 0 asciiToChar stringLength trace"), "0\n0");
}

TEST_F(Operators, StackOpcodes) {
    EXPECT_EQ(run("push 1, 2 stackSwap trace trace  push 3 pushDuplicate add trace  pop pop trace"),
              "1\n2\n6\nundefined");
    EXPECT_EQ(run("push 5 typeOf trace  push null typeOf trace  push \"s\" typeOf trace"), "number\nnull\nstring");
}

TEST_F(Operators, RandomNumbersFollowTheGenerator) {
    // Seeded by the host (12345); the outputs were worked out separately from the rule.
    host.seed = 12345;
    EXPECT_EQ(run("push 1000 randomNumber trace  push 1000 randomNumber trace  push 1000 randomNumber trace"),
              "754\n318\n477");
    EXPECT_EQ(run("push 0 randomNumber trace  push -4 randomNumber trace"), "0\n0");
}

TEST_F(Operators, TimeSinceThePlayerStartedIsTheHostsClock) {
    host.clock = 250;
    EXPECT_EQ(run("getTime trace"), "250");
    // The clock does not move while a script runs, and its low 31 bits count.
    host.clock = 0x80000007u;
    EXPECT_EQ(run("getTime trace  getTime trace"), "7\n7");
}

}  // namespace
}  // namespace vexa::test
