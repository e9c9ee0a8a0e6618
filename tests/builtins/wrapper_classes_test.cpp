// Number and Boolean: conversion and wrapping by the constructors, valueOf and toString
// with its radix rules, methods called on primitives through their wrappers, and the
// answer to a `this` of another class.
#include "builtins/builtins_fixture.h"

namespace vexa::test {
namespace {

class WrapperClasses : public BuiltinsTest {};

// Passing the bare prototypes as this shows that neither counts as a Number or Boolean value:
// valueOf and toString answer undefined.
constexpr const char* kNumberPrototype = R"(push "Number" getVariable push "prototype" getMember)";
constexpr const char* kBooleanPrototype = R"(push "Boolean" getVariable push "prototype" getMember)";

TEST_F(WrapperClasses, ToStringRadixAndValueOf) {
    // The value is truncated to an integer before a radix applies, so 3.7 in base 2 is "11". A
    // radix outside 2..36, such as 1 or 37, falls back to base 10. 4294967297, which is 2^32 + 1,
    // keeps only its low 32 bits, giving "1".
    expectTraces({
        {7, "push 255", "toString", {"16"}, "ff"},
        {7, "push -255", "toString", {"16"}, "-ff"},
        {7, "push 3.7", "toString", {"2"}, "11"},
        {7, "push 0.5", "toString", {"10"}, "0.5"},
        {7, "push 0.5", "toString", {}, "0.5"},
        {7, "push 255", "toString", {"36"}, "73"},
        {7, "push 255", "toString", {"1"}, "255"},
        {7, "push 255", "toString", {"37"}, "255"},
        {7, "push -2147483648", "toString", {"16"}, "-80000000"},
        {7, "push 4294967297", "toString", {"2"}, "1"},  // truncated to 32 bits first
        {7, "push 0", "toString", {"7"}, "0"},
        {7, "push 12", "valueOf", {}, "12"},
        {7, "push true", "toString", {}, "true"},
        {7, "push false", "valueOf", {}, "false"},
        // Another class of `this` answers undefined.
        {7, kNumberPrototype, "valueOf", {}, "undefined"},
        {7, R"(push "Number" getVariable push "prototype" getMember push "toString" getMember)", "call",
         {"true"}, "undefined"},
        {7, R"(push "Boolean" getVariable push "prototype" getMember push "valueOf" getMember)", "call", {"5"},
         "undefined"},
        {7, kBooleanPrototype, "toString", {}, "undefined"},
    });
}

// Called as functions, the constructors convert: "12" becomes 12 and no argument 0, while 0
// becomes false but no argument gives undefined. With newObject they wrap, and the Number wrapper
// still adds as its number, 5 + 1 giving 6.
TEST_F(WrapperClasses, ConstructorsConvertOrWrap) {
    EXPECT_EQ(run(R"(
        push "12", 1, "Number" callFunction pushDuplicate typeOf trace trace
        push 0, "Number" callFunction trace
        push "n", 5, 1, "Number" newObject setVariable
        push "n" getVariable typeOf trace
        push "n" getVariable push 1 add2 trace
        push 0, "n" getVariable push "valueOf" callMethod trace
        push "e", 0, "Number" newObject setVariable
        push 0, "e" getVariable push "valueOf" callMethod trace
        push 0, 1, "Boolean" callFunction pushDuplicate typeOf trace trace
        push 0, "Boolean" callFunction trace
        push "b", "x", 1, "Boolean" newObject setVariable
        push "b" getVariable typeOf trace
        push 0, "b" getVariable push "toString" callMethod trace
        push "f", 0, "Boolean" newObject setVariable
        push 0, "f" getVariable push "valueOf" callMethod trace
    )"),
              "number\n12\n0\nobject\n6\n5\n0\nboolean\nfalse\nundefined\nobject\ntrue\nfalse");
}

TEST_F(WrapperClasses, MethodCallsOnPrimitivesGoThroughTheWrapper) {
    // `this` of the call is the wrapper: a probe on String.prototype shows its class and value.
    defineNative("probe", [this](NativeCall& call) {
        // A primitive this shows as "none"; for an object the trace is its classKind and its
        // primitive value.
        ScriptObject* self = call.thisValue.isObject() ? call.thisValue.asObject() : nullptr;
        call.result = makeString(engine, self ? std::to_string(self->classKind) + " " + text(self->primitive) : "none");
    });
    // String is replaced by a plain object whose prototype carries only probe, so the call on
    // "abc" can reach probe only through that prototype.
    setGlobal("String", ScriptValue::retainObject(newObject(engine)));
    run(R"(
        push "String" getVariable push "prototype", 0, "Object" newObject setMember
        push "String" getVariable push "prototype" getMember push "probe", "probe" getVariable setMember
    )");
    // The traced kind and value belong to the wrapper made for "abc", not to the string itself.
    EXPECT_EQ(run(R"(push 0, "abc", "probe" callMethod trace)"), "6 abc");
    // From a register, as compiled functions call methods on locals.
    EXPECT_EQ(run(R"(
        defineFunction2 "f" (1:"n") registers=2 flags=suppressThis|suppressArguments|suppressSuper {
          push 16, 1, r:1, "toString" callMethod
          return
        }
        push 255, 1, "f" callFunction trace
        push 2, 1, 10, "toString" callMethod trace
    )"),
              "ff\n1010");
}

}  // namespace
}  // namespace vexa::test
