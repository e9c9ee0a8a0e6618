// Bad input to the core natives: no `this`, too few arguments and unknown method numbers
// give undefined and make nothing; strings of millions of units split and join; an array
// that holds itself stops the script when joined.
#include "builtins/builtins_fixture.h"
#include "script/builtins/core_classes.h"

namespace vexa::test {
namespace {

class BadInput : public BuiltinsTest {
protected:
    // Calls a method of a class with `this` undefined and the arguments given.
    ScriptValue callAlone(int32_t classNumber, uint32_t method, const std::vector<ScriptValue>& args = {}) {
        ScriptValue function = nativeFunction(engine, classNumber, method);
        return interpreter.callFunction(nullptr, function, args.data(), static_cast<uint32_t>(args.size()), false);
    }
};

TEST_F(BadInput, NoThisAndNoArgumentsGiveUndefinedAndMakeNothing) {
    // The constructors are the methods that answer without `this` and arguments.
    // (String's methods convert any `this`, undefined too.)
    struct Methods {
        int32_t classNumber;
        uint32_t first, end;
    } classes[] = {{kGlobalFunctionsClass, 0, 5}, {kObjectClass, 0, 13}, {kNumberClass, 0, 3}, {kBooleanClass, 0, 3},
                   {kDateClass, 0, 21},           {kDateClass, 128, 144}, {kArrayClass, 0, 13}};
    for (const auto& [classNumber, first, end] : classes) {
        for (uint32_t method = first; method < end; ++method) {
            if ((classNumber == kObjectClass && method == 9) || (classNumber == kNumberClass && method == 2) ||
                (classNumber == kArrayClass && method == 0)) {
                continue;
            }
            ScriptValue function = nativeFunction(engine, classNumber, method);
            const uint32_t objects = engine.objectCount;
            ScriptValue result = interpreter.callFunction(nullptr, function, nullptr, 0, false);
            EXPECT_TRUE(result.isUndefined()) << classNumber << " " << method;
            EXPECT_EQ(engine.objectCount, objects) << classNumber << " " << method;
        }
    }
    EXPECT_TRUE(callAlone(kObjectClass, 9).isObject());
    EXPECT_EQ(text(callAlone(kNumberClass, 2)), "0");
    EXPECT_TRUE(callAlone(kDateClass, 256).isString());  // the text of now
    EXPECT_TRUE(callAlone(kDateClass, 257).isUndefined());
    EXPECT_TRUE(callAlone(kArrayClass, 0).isObject());
    EXPECT_EQ(text(callAlone(kStringClass, 0)), "");
}

TEST_F(BadInput, UnknownMethodNumbersGiveUndefined) {
    const std::vector<ScriptValue> args = {ScriptValue::number(1), ScriptValue::number(2), ScriptValue::number(3)};
    for (int32_t classNumber :
         {kGlobalFunctionsClass, kObjectClass, kNumberClass, kBooleanClass, kMathClass, kStringClass, kArrayClass}) {
        for (uint32_t method : {20u, 99u, 0xFFFFFFFFu}) {
            EXPECT_TRUE(callAlone(classNumber, method, args).isUndefined()) << classNumber << " " << method;
        }
    }
    // On a Date: the numbers between Date's groups and past them, and "UTC twins" of its
    // methods 16-20.
    ScriptValue constructor = nativeFunction(engine, kDateClass, 256);
    ScriptValue date = interpreter.callFunction(nullptr, constructor, args.data(), 3, true);
    ASSERT_TRUE(date.isObject());
    for (uint32_t method : {21u, 99u, 127u, 144u, 148u, 255u, 258u, 0xFFFFFFFFu}) {
        ScriptValue function = nativeFunction(engine, kDateClass, method);
        EXPECT_TRUE(interpreter.callFunction(date.asObject(), function, args.data(), 3, false).isUndefined())
            << method;
    }
    EXPECT_TRUE(nativeFunction(engine, 1021, 0).isUndefined());  // no class has the number
}

TEST_F(BadInput, SplitAndJoinOnMillionsOfUnits) {
    // "a," doubled twenty times: 2^21 units, 2^20 commas.
    EXPECT_EQ(run(R"(
        push "a," storeRegister 1 pop
        push 0 storeRegister 2 pop
      double:
        push r:1, r:1 add2 storeRegister 1 pop
        push r:2 increment storeRegister 2 push 20 less2 if double
        push r:1, "length" getMember trace
        push ",", 1, r:1, "split" callMethod storeRegister 3 push "length" getMember trace
        push ",", 1, r:3, "join" callMethod push "length" getMember trace
        push "", 1, r:1, "split" callMethod push "length" getMember trace
        push 2097151, 1, r:1, "charAt" callMethod trace
    )"),
              "2097152\n1048577\n2097152\n2097152\n,");
}

TEST_F(BadInput, AnArrayThatHoldsItselfStopsTheScriptWhenJoined) {
    // Joining converts each element, the array among them, again and again: the nesting
    // limit stops the script, and the next one runs.
    EXPECT_EQ(run(R"(
        push 1, 1 initArray storeRegister 1 push 1, r:1 setMember
        push "before" trace
        push 0, r:1, "join" callMethod trace
        push "not reached" trace
    )"),
              "before");
    EXPECT_EQ(run(R"(push "next" trace)"), "next");
}

}  // namespace
}  // namespace vexa::test
