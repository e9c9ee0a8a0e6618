// Math, isNaN and isFinite: argument rules, the C library functions, and random from the
// player's generator.
#include "builtins/builtins_fixture.h"
#include "script/values/number_text.h"

namespace vexa::test {
namespace {

class MathClass : public BuiltinsTest {};

// One argument to min or max gives NaN and none gives the empty-fold bound, while a third argument
// is ignored, so max(1, 2, 9) is 2. round takes halves upward: -2.5 gives -2 and 2.5 gives 3.
// isNaN of undefined turns on the version, as undefined converts to 0 below 7.
TEST_F(MathClass, MethodsAndArgumentRules) {
    expectTraces({
        {7, kMath, "min", {"5"}, "NaN"},
        {7, kMath, "min", {}, "Infinity"},
        {7, kMath, "max", {}, "-Infinity"},
        {7, kMath, "max", {"5"}, "NaN"},
        {7, kMath, "min", {"3", "1"}, "1"},
        {7, kMath, "max", {"3", "1"}, "3"},
        {7, kMath, "max", {"1", "2", "9"}, "2"},  // only two arguments count
        {7, kMath, "min", {"1", "nan"}, "NaN"},
        {7, kMath, "round", {"-2.5"}, "-2"},
        {7, kMath, "round", {"2.5"}, "3"},
        {7, kMath, "floor", {"-1.5"}, "-2"},
        {7, kMath, "floor", {"\"7.9\""}, "7"},
        {7, kMath, "floor", {}, "NaN"},
        {7, kMath, "ceil", {"1.2"}, "2"},
        {7, kMath, "abs", {"-3"}, "3"},
        {7, kMath, "sqrt", {"2"}, "1.4142135623731"},
        {7, kMath, "pow", {"2", "10"}, "1024"},
        {7, kMath, "atan2", {"1", "0"}, "1.5707963267949"},
        {7, kMath, "sin", {"0"}, "0"},
        {7, kMath, "cos", {"0"}, "1"},
        {7, kMath, "tan", {"0"}, "0"},
        {7, kMath, "exp", {"1"}, "2.71828182845905"},
        {7, kMath, "log", {"1"}, "0"},
        {7, kMath, "atan", {"1"}, "0.785398163397448"},
        {7, kMath, "asin", {"1"}, "1.5707963267949"},
        {7, kMath, "acos", {"2"}, "NaN"},
        {7, "", "isNaN", {"\"abc\""}, "true"},
        {7, "", "isNaN", {"\"12\""}, "false"},
        {7, "", "isNaN", {}, "true"},
        {6, "", "isNaN", {"undefined"}, "false"},  // undefined is 0 before version 7
        {7, "", "isNaN", {"undefined"}, "true"},
        {7, "", "isFinite", {"1"}, "true"},
        {7, "", "isFinite", {"inf"}, "false"},
        {7, "", "isFinite", {"nan"}, "false"},
    });
}

// Math.random and the randomNumber opcode are checked against a second interpreter that starts
// from the same seed, so its first two draws predict what the script prints.
TEST_F(MathClass, RandomDrawsFromThePlayersGenerator) {
    // The fixture's host is seeded so the run under test starts its generator from a known value.
    host.seed = 12345;
    // The same generator, as opRandomNumber and Math.random share it.
    ScriptEngine otherEngine;
    // A separate engine and host keep the reference draws from advancing the generator under test.
    ActionInterpreter reference(otherEngine);
    TestHost otherHost;
    otherHost.seed = 12345;
    reference.setHost(&otherHost);
    const uint32_t first = reference.nextRandom();
    const uint32_t second = reference.nextRandom();
    // Math.random is expected to scale the first 32-bit draw by the constant below, and
    // randomNumber 1000 to take the second draw modulo 1000, so a draw of 2500 would print 500;
    // the order of the two calls in the script must match the order of the draws.
    EXPECT_EQ(run(callText({7, kMath, "random", {}, ""}) + " push 1000 randomNumber trace"),
              formatNumber(first * 4.656612873077393e-10) + "\n" + std::to_string(second % 1000));
}

}  // namespace
}  // namespace vexa::test
