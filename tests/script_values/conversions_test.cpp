/*
 * Tests toNumber, toBoolean, convertToString, toPrimitive, toAtom and typeOf in six situations.
 * These are version 4, 5, 6 and 7 code, version 4 code inside a function, and no running code.
 * enter switches engine.running between situations, and most tests are tables with one expected
 * result per situation column. str makes every string with no running code, so a test value is
 * built the same way whatever situation later converts it. The TestCaller set as the engine's
 * caller runs the valueOf and toString methods that objectWithMethod attaches.
 */
#include "script/values/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "script/objects/object_members.h"
#include "script/values/clip_handle.h"
#include "script/values/string_values.h"
#include "script_objects/test_functions.h"

namespace vexa {
namespace {

using test::makeFunction;
using test::runAs;
using test::TestCaller;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The version situations that the rules tell apart.
enum Situation { V4, V4Function, V5, V6, V7, NoContext, SituationCount };

void enter(ScriptEngine& engine, Situation s) {
    switch (s) {
        case V4: runAs(engine, 4); break;
        case V4Function: runAs(engine, 4, true); break;
        case V5: runAs(engine, 5); break;
        case V6: runAs(engine, 6); break;
        case V7: runAs(engine, 7); break;
        // Any value past V7, NoContext included, resets running to a default-constructed
        // RunningCode.
        default:
            engine.running = RunningCode();
            break;
    }
}

class Conversions : public ::testing::Test {
protected:
    Conversions() { engine.caller = &caller; }

    ScriptValue str(const char* text) {
        // Saves and restores running around makeString, so the text is stored the same way
        // whatever situation a test has entered.
        RunningCode saved = engine.running;
        engine.running = RunningCode();
        ScriptValue v = makeString(engine, text);
        engine.running = saved;
        return v;
    }
    // An object whose method of the given name returns what make() gives.
    ScriptValue objectWithMethod(NameAtom* name, std::function<ScriptValue()> make, uint32_t classKind = kClassPlain) {
        ScriptValue object = ScriptValue::retainObject(newObject(engine));
        object.asObject()->classKind = classKind;
        // make is copied into the function body, so each call builds its result anew.
        ScriptValue method = makeFunction(engine, [make](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) {
            return make();
        });
        setMember(engine, object.asObject(), name, method);
        return object;
    }

    ScriptEngine engine;
    TestCaller caller;
};

// Unlike ==, NaN matches NaN here and 0 does not match -0, so the tables can expect NaN and
// negative zero exactly.
bool sameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)); }

// Version 4 outside a function reads the leading number and gives 0 when there is none. So "12abc"
// is 12, "abc" and "" are 0, and "-0x1A" keeps the sign of its "-0". From version 6, a 0x prefix
// is hex read as a 32-bit signed value, so "0xFFFFFFFF" is -1, and a leading zero means octal, so
// "010" is 8. Version 5, and version 4 inside a function, take neither and give NaN for any
// trailing text, even a space.
TEST_F(Conversions, ToNumberOfStringsUnderEveryVersion) {
    // Columns: V4, V4 inside a function, V5, V6, V7, outside any action context.
    const struct {
        const char* text;
        double expected[SituationCount];
    } cases[] = {
        {"0x1A", {0, kNaN, kNaN, 26, 26, 26}},
        {"0X1a", {0, kNaN, kNaN, 26, 26, 26}},
        {"010", {10, 10, 10, 8, 8, 8}},
        {"-010", {-10, -10, -10, -8, -8, -8}},
        {"08", {8, 8, 8, 8, 8, 8}},
        {"0", {0, 0, 0, 0, 0, 0}},
        {" 12", {12, 12, 12, 12, 12, 12}},
        {"12 ", {12, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"12abc", {12, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"abc", {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"", {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"1.5e3", {1500, 1500, 1500, 1500, 1500, 1500}},
        {"-2.5", {-2.5, -2.5, -2.5, -2.5, -2.5, -2.5}},
        {"0xFFFFFFFF", {0, kNaN, kNaN, -1, -1, -1}},
        {"-0x1A", {-0.0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"0x", {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"0x1G", {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"Infinity", {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {"1e999", {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL}},
    };
    for (const auto& c : cases) {
        // Each string is made once and then converted in all six situations in turn.
        ScriptValue value = str(c.text);
        for (int s = 0; s < SituationCount; ++s) {
            enter(engine, static_cast<Situation>(s));
            double got = toNumber(engine, value);
            EXPECT_TRUE(sameNumber(got, c.expected[s])) << '"' << c.text << "\" situation " << s << " gave " << got;
        }
    }
}

TEST_F(Conversions, ToNumberOfOtherKinds) {
    ScriptValue clip = ScriptValue::retainClip(clipHandleOf(engine, newObject(engine)));
    ScriptValue valueOfFive = objectWithMethod(engine.names.valueOf, [] { return ScriptValue::number(5); });
    // valueOfObject returns a fresh object, so it has no primitive. Version 4 outside a function
    // turns that into 0, and every other situation into NaN.
    ScriptValue valueOfObject = objectWithMethod(engine.names.valueOf, [this] { return ScriptValue::retainObject(newObject(engine)); });
    ScriptValue plain = ScriptValue::retainObject(newObject(engine));
    // Setting nanDefault makes undefined and a non-numeric string NaN even in version 4, where
    // they would otherwise be 0. Without it, null and undefined give 0 up to version 6 and NaN in
    // version 7 or with no running code.
    const struct {
        ScriptValue value;
        bool nanDefault;
        double expected[SituationCount];
    } cases[] = {
        {ScriptValue::boolean(true), false, {1, 1, 1, 1, 1, 1}},
        {ScriptValue::number(-0.0), false, {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0}},
        {ScriptValue::null(), false, {0, 0, 0, 0, kNaN, kNaN}},
        {ScriptValue::undefined(), false, {0, 0, 0, 0, kNaN, kNaN}},
        {ScriptValue::undefined(), true, {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {str("abc"), true, {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {clip, false, {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {valueOfFive, false, {5, 5, 5, 5, 5, 5}},
        {valueOfObject, false, {0, kNaN, kNaN, kNaN, kNaN, kNaN}},
        // No valueOf: the primitive is undefined, converted by its own rule.
        {plain, false, {0, 0, 0, 0, kNaN, kNaN}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (int s = 0; s < SituationCount; ++s) {
            enter(engine, static_cast<Situation>(s));
            double got = toNumber(engine, cases[i].value, cases[i].nanDefault);
            EXPECT_TRUE(sameNumber(got, cases[i].expected[s])) << "case " << i << " situation " << s << " gave " << got;
        }
    }
}

// Version 7 makes any non-empty string true, so "false" and "0" are true. Earlier versions convert
// the string to a number first, so "12abc" is true in version 4, where it reads as 12, and false
// in version 6, where it is NaN.
TEST_F(Conversions, ToBooleanByVersion) {
    ScriptValue object = ScriptValue::retainObject(newObject(engine));
    const struct {
        ScriptValue value;
        bool v4, v6, v7;
    } cases[] = {
        {str("false"), false, false, true},
        {str("1"), true, true, true},
        {str("0"), false, false, true},
        {str("abc"), false, false, true},
        {str(""), false, false, false},
        {str("12abc"), true, false, true},  // 12 in legacy numeric mode
        {ScriptValue::number(kNaN), false, false, false},
        {ScriptValue::number(-0.0), false, false, false},
        {ScriptValue::number(0.1), true, true, true},
        {object, true, true, true},
        {ScriptValue::null(), false, false, false},
        {ScriptValue::undefined(), false, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        enter(engine, V4);
        EXPECT_EQ(toBoolean(engine, cases[i].value), cases[i].v4) << "case " << i;
        enter(engine, V6);
        EXPECT_EQ(toBoolean(engine, cases[i].value), cases[i].v6) << "case " << i;
        enter(engine, V7);
        EXPECT_EQ(toBoolean(engine, cases[i].value), cases[i].v7) << "case " << i;
    }
}

TEST_F(Conversions, ConvertToStringByKindAndVersion) {
    ScriptValue withToString = objectWithMethod(engine.names.toString, [this] { return str("custom"); });
    ScriptValue toStringGivesNumber = objectWithMethod(engine.names.toString, [] { return ScriptValue::number(1); });
    ScriptValue plain = ScriptValue::retainObject(newObject(engine));
    ScriptValue function = makeFunction(engine, [](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) {
        return ScriptValue();
    });
    ScriptValue wrapper = ScriptValue::retainObject(newObject(engine));
    wrapper.asObject()->classKind = kClassString;
    wrapper.asObject()->primitive = str("wrapped");
    // Before version 7, undefined becomes the empty string, and version 4 writes booleans as 1 and
    // 0. A toString that returns a number is not used, so that object falls back to "[type
    // Object]", and a String wrapper gives its stored primitive.
    const struct {
        ScriptValue value;
        const char* v4;
        const char* v6;
        const char* v7;
    } cases[] = {
        {ScriptValue::undefined(), "", "", "undefined"},
        {ScriptValue::null(), "null", "null", "null"},
        {ScriptValue::boolean(true), "1", "true", "true"},
        {ScriptValue::boolean(false), "0", "false", "false"},
        {ScriptValue::number(0.1), "0.1", "0.1", "0.1"},
        {ScriptValue::number(-0.0), "0", "0", "0"},
        {str("text"), "text", "text", "text"},
        {withToString, "custom", "custom", "custom"},
        {toStringGivesNumber, "[type Object]", "[type Object]", "[type Object]"},
        {plain, "[type Object]", "[type Object]", "[type Object]"},
        {function, "[type Function]", "[type Function]", "[type Function]"},
        {wrapper, "wrapped", "wrapped", "wrapped"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        enter(engine, V4);
        EXPECT_EQ(convertToString(engine, cases[i].value), cases[i].v4) << "case " << i;
        enter(engine, V6);
        EXPECT_EQ(convertToString(engine, cases[i].value), cases[i].v6) << "case " << i;
        enter(engine, V7);
        EXPECT_EQ(convertToString(engine, cases[i].value), cases[i].v7) << "case " << i;
    }
    // Inside a function body a version 4 movie is not in legacy numeric mode.
    enter(engine, V4Function);
    EXPECT_EQ(convertToString(engine, ScriptValue::boolean(true)), "true");
}

TEST_F(Conversions, ToPrimitiveChoosesTheMethodByHintAndClass) {
    // both gives an object whose valueOf returns a number and whose toString returns a string, so
    // the type of the result shows which method toPrimitive called.
    auto both = [this](uint32_t classKind) {
        ScriptValue object = objectWithMethod(engine.names.valueOf, [] { return ScriptValue::number(1); }, classKind);
        ScriptValue method = makeFunction(engine, [this](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) {
            return str("s");
        });
        setMember(engine, object.asObject(), engine.names.toString, method);
        return object;
    };
    ScriptValue plain = both(kClassPlain);
    ScriptValue date = both(kClassDate);
    bool ok = false;
    // For a plain object the default hint acts like the number hint, and for a Date it acts like
    // the string hint. ok reports whether a primitive was obtained.
    EXPECT_TRUE(toPrimitive(engine, plain, kHintDefault, ok).isNumber());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(toPrimitive(engine, plain, kHintNumber, ok).isNumber());
    EXPECT_TRUE(toPrimitive(engine, plain, kHintString, ok).isString());
    EXPECT_TRUE(toPrimitive(engine, date, kHintDefault, ok).isString());
    EXPECT_TRUE(toPrimitive(engine, date, kHintNumber, ok).isNumber());
    // A non-object passes unchanged; an object result is not ok; a missing method gives undefined.
    ScriptValue text = str("x");
    ScriptValue same = toPrimitive(engine, text, kHintNumber, ok);
    EXPECT_TRUE(ok);
    // The string comes back with the same body, not a new one.
    EXPECT_EQ(same.stringBody(), text.stringBody());
    ScriptValue selfish = objectWithMethod(engine.names.valueOf, [this] { return ScriptValue::retainObject(newObject(engine)); });
    EXPECT_TRUE(toPrimitive(engine, selfish, kHintNumber, ok).isObject());
    EXPECT_FALSE(ok);
    ScriptValue bare = ScriptValue::retainObject(newObject(engine));
    EXPECT_TRUE(toPrimitive(engine, bare, kHintNumber, ok).isUndefined());
    EXPECT_TRUE(ok);
    // A value that is not callable is not called.
    setMember(engine, bare.asObject(), engine.names.valueOf, ScriptValue::number(3));
    // caller.calls counts every call TestCaller runs, so an unchanged count shows toPrimitive
    // skipped the valueOf that is not a function.
    int before = caller.calls;
    EXPECT_TRUE(toPrimitive(engine, bare, kHintNumber, ok).isUndefined());
    EXPECT_EQ(caller.calls, before);
}

TEST_F(Conversions, ToAtomInternsEachKind) {
    ScriptValue withToString = objectWithMethod(engine.names.toString, [this] { return str("named"); });
    const struct {
        ScriptValue value;
        Situation situation;
        const char* name;
        bool index;
    } cases[] = {
        {str("width"), V7, "width", false},
        {str("12"), V7, "12", true},
        {str(""), V7, "", false},
        {ScriptValue::number(3), V7, "3", true},
        {ScriptValue::number(-0.0), V7, "0", true},
        {ScriptValue::number(2.5), V7, "2.5", false},
        {ScriptValue::number(1e21), V7, "1e+21", false},
        {ScriptValue::number(4294967296.0), V7, "4294967296", false},
        {ScriptValue::boolean(true), V7, "true", false},
        {ScriptValue::boolean(true), V4, "1", true},
        {ScriptValue::null(), V6, "null", false},
        {ScriptValue::undefined(), V6, "", false},
        {ScriptValue::undefined(), V7, "undefined", false},
        {withToString, V7, "named", false},
    };
    // Numbers are named by their string form. -0 becomes "0", an index, while 2.5, 1e21 and
    // 4294967296, which is past 32 bits, stay plain names. A boolean becomes "1", an index, only
    // under version 4.
    for (size_t i = 0; i < std::size(cases); ++i) {
        enter(engine, cases[i].situation);
        // The copy is not const because toAtom stores the atom in the value's name cache, which
        // the last check reads back.
        ScriptValue value = cases[i].value;
        NameAtom* atom = toAtom(engine, value);
        ASSERT_NE(atom, nullptr);
        EXPECT_EQ(atom->view(), cases[i].name) << "case " << i;
        EXPECT_EQ(atom->isArrayIndex(), cases[i].index) << "case " << i;
        EXPECT_EQ(value.nameCache(), atom);
    }
    // A string body keeps its atom, so every copy finds the same one without interning.
    ScriptValue name = str("shared");
    // The copy shares its string body with name, so both find the atom that the first toAtom
    // stored on the body.
    ScriptValue copy = name;
    EXPECT_EQ(toAtom(engine, name), toAtom(engine, copy));
    EXPECT_EQ(name.stringBody()->atom, toAtom(engine, name));
}

// The same clip object is "object" when held as an object and "movieclip" when reached through its
// clip handle. A handle for a button-class object is "object".
TEST_F(Conversions, TypeOfNamesEveryKind) {
    ScriptObject* buttonObject = newObject(engine);
    buttonObject->classKind = kClassButton;
    ScriptObject* clipObject = newObject(engine);
    int displayObject = 0;  // stands for the clip record
    clipObject->clip = reinterpret_cast<DisplayObject*>(&displayObject);
    ScriptValue keepButton = ScriptValue::retainObject(buttonObject);
    ScriptValue keepClip = ScriptValue::retainObject(clipObject);
    ScriptValue button = ScriptValue::retainClip(clipHandleOf(engine, buttonObject));
    ScriptValue clip = ScriptValue::retainClip(clipHandleOf(engine, clipObject));
    ScriptValue function = makeFunction(engine, [](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) {
        return ScriptValue();
    });
    EXPECT_STREQ(typeOf(engine, ScriptValue::number(1)), "number");
    EXPECT_STREQ(typeOf(engine, ScriptValue::boolean(false)), "boolean");
    EXPECT_STREQ(typeOf(engine, str("")), "string");
    EXPECT_STREQ(typeOf(engine, keepClip), "object");
    EXPECT_STREQ(typeOf(engine, function), "function");
    EXPECT_STREQ(typeOf(engine, clip), "movieclip");
    EXPECT_STREQ(typeOf(engine, button), "object");
    EXPECT_STREQ(typeOf(engine, ScriptValue::null()), "null");
    EXPECT_STREQ(typeOf(engine, ScriptValue::undefined()), "undefined");
    // A clip that is gone and cannot be found again is still a movie clip.
    endClipObject(clipObject);
    keepClip = ScriptValue();
    EXPECT_STREQ(typeOf(engine, clip), "movieclip");
}

}  // namespace
}  // namespace vexa
