// Bad input to the core natives: no `this`, too few arguments and unknown method numbers
// give undefined and make nothing.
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
    struct Methods {
        int32_t classNumber;
        uint32_t first, end;
    } classes[] = {{kGlobalFunctionsClass, 0, 5}, {kObjectClass, 0, 13}, {kNumberClass, 0, 3},
                   {kBooleanClass, 0, 3},         {kDateClass, 0, 21},   {kDateClass, 128, 144}};
    for (const auto& [classNumber, first, end] : classes) {
        for (uint32_t method = first; method < end; ++method) {
            if ((classNumber == kObjectClass && method == 9) || (classNumber == kNumberClass && method == 2)) continue;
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
}

TEST_F(BadInput, UnknownMethodNumbersGiveUndefined) {
    const std::vector<ScriptValue> args = {ScriptValue::number(1), ScriptValue::number(2), ScriptValue::number(3)};
    for (int32_t classNumber : {kGlobalFunctionsClass, kObjectClass, kNumberClass, kBooleanClass, kMathClass}) {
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

}  // namespace
}  // namespace vexa::test
