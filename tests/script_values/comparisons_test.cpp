/*
 * Tests loose equality, same-kind equality and loose ordering of script values under the movie
 * versions set by runAs. The fixture points the engine at a TestCaller, so valueOf methods made
 * with makeFunction really run during conversion. It also points the engine at a PathBridge, so
 * clip handles can be matched, and resolved again by dot path after their clip ends. Most tests
 * are tables whose expected results differ by version, and each loop switches version between
 * checks.
 */
#include "script/values/comparisons.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "script/objects/object_members.h"
#include "script/values/clip_handle.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"
#include "script_objects/test_functions.h"

namespace vexa {
namespace {

using test::makeFunction;
using test::runAs;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Clips known by dot-form paths.
class PathBridge : public ClipBridge {
public:
    std::map<ScriptObject*, std::string> paths;
    // targetPath uses operator[], so asking for an unlisted clip inserts it with an empty path.
    std::string targetPath(ScriptEngine&, ScriptObject* clip) override { return paths[clip]; }
    ScriptObject* findClipByPath(ScriptEngine&, std::string_view path) override {
        // A linear search that matches only objects whose clip field is still set.
        for (auto& [object, p] : paths) {
            if (p == path && object->clip) return object;
        }
        return nullptr;
    }
};

class Comparisons : public ::testing::Test {
protected:
    Comparisons() {
        engine.caller = &caller;
        engine.clips = &bridge;
        // Tests start as version 7 code, and cases that need another version call runAs
        // themselves.
        runAs(engine, 7);
    }
    ScriptValue str(const char* text) { return makeString(engine, text); }
    ScriptValue valueOfGiving(ScriptValue result) {
        ScriptValue object = ScriptValue::retainObject(newObject(engine));
        setMember(engine, object.asObject(), engine.names.valueOf,
                  makeFunction(engine, [result](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) { return result; }));
        return object;
    }
    ScriptObject* newClip(const std::string& path) {
        ScriptObject* clip = newObject(engine);
        // findClipByPath needs a non-null clip field. Every clip made here points at clipRecord,
        // and only its path in the bridge tells clips apart.
        clip->clip = reinterpret_cast<DisplayObject*>(&clipRecord);
        bridge.paths[clip] = path;
        return clip;
    }

    ScriptEngine engine;
    test::TestCaller caller;
    PathBridge bridge;
    int clipRecord = 0;
};

TEST_F(Comparisons, LooseEqualsAcrossKinds) {
    ScriptValue object = ScriptValue::retainObject(newObject(engine));
    ScriptValue other = ScriptValue::retainObject(newObject(engine));
    ScriptValue five = valueOfGiving(ScriptValue::number(5));
    ScriptValue textual = valueOfGiving(str("abc"));
    // stubborn's valueOf returns an object, so there is no primitive to compare, and it equals
    // neither 0 nor null.
    ScriptValue stubborn = valueOfGiving(object);
    ScriptValue clip = ScriptValue::retainClip(clipHandleOf(engine, newClip("_level0.a")));
    const struct {
        ScriptValue a, b;
        bool v7;
        bool v4;
    } cases[] = {
        {ScriptValue::null(), ScriptValue::undefined(), true, true},
        {ScriptValue::null(), ScriptValue::number(0), false, false},
        {ScriptValue::undefined(), ScriptValue::undefined(), true, true},
        {str("1"), ScriptValue::boolean(true), true, true},
        {str("0"), ScriptValue::boolean(false), true, true},
        {ScriptValue::number(0), str(""), false, true},
        {ScriptValue::number(0), str("abc"), false, true},
        {ScriptValue::number(26), str("0x1A"), true, false},
        {ScriptValue::number(kNaN), ScriptValue::number(kNaN), false, false},
        {ScriptValue::number(0.0), ScriptValue::number(-0.0), true, true},
        {object, object, true, true},
        {object, other, false, false},
        {five, ScriptValue::number(5), true, true},
        {ScriptValue::boolean(true), valueOfGiving(ScriptValue::number(1)), true, true},
        {textual, str("abc"), true, true},
        {stubborn, ScriptValue::number(0), false, false},
        {clip, str("_level0.a"), false, false},
        {clip, ScriptValue::number(0), false, false},
        {stubborn, ScriptValue::null(), false, false},
        // Without a valueOf method the object's primitive is undefined, which equals null.
        {object, ScriptValue::null(), true, true},
    };
    // Each case is checked in both orders under version 7 but only in the given order under
    // version 4. For example, 0 and "" are equal in version 4, where "" converts to 0, but not in
    // version 7, where it converts to NaN.
    for (size_t i = 0; i < std::size(cases); ++i) {
        runAs(engine, 7);
        EXPECT_EQ(looseEquals(engine, cases[i].a, cases[i].b), cases[i].v7) << "case " << i;
        EXPECT_EQ(looseEquals(engine, cases[i].b, cases[i].a), cases[i].v7) << "case " << i << " reversed";
        runAs(engine, 4);
        EXPECT_EQ(looseEquals(engine, cases[i].a, cases[i].b), cases[i].v4) << "case " << i << " in version 4";
    }
}

TEST_F(Comparisons, StringsOfDifferentFormsCompareOnlyInAscii) {
    // Strings made under version 6 and version 5 are built in different forms, which
    // sameKindEquals must reconcile.
    runAs(engine, 6);
    ScriptValue modernAscii = str("abc");
    ScriptValue modernAccent = str("\xC3\xA9");
    runAs(engine, 5);
    ScriptValue legacyAscii = str("abc");
    ScriptValue legacyAccent = str("\xE9");
    // The two non-ASCII strings share their first unit but must still compare unequal, so equality
    // across forms cannot just compare units.
    ASSERT_EQ(modernAccent.stringBody()->units()[0], legacyAccent.stringBody()->units()[0]);
    EXPECT_TRUE(sameKindEquals(engine, modernAscii, legacyAscii));
    EXPECT_FALSE(sameKindEquals(engine, modernAccent, legacyAccent));
    // A string whose first unit is zero compares equal to the empty string.
    EXPECT_TRUE(sameKindEquals(engine, str(""), makeString(engine, std::string_view("\0x", 2))));
    EXPECT_FALSE(sameKindEquals(engine, str("a"), ScriptValue::number(0)));
    // Unordered both ways.
    EXPECT_EQ(looseLess(engine, modernAccent, legacyAccent), LooseOrder::False);
    EXPECT_EQ(looseLess(engine, legacyAccent, modernAccent), LooseOrder::False);
}

TEST_F(Comparisons, MovieClipsEqualByClipOrPath) {
    ScriptObject* first = newClip("_level0.box");
    ScriptValue keep = ScriptValue::retainObject(first);
    ScriptValue a = ScriptValue::retainClip(clipHandleOf(engine, first));
    ScriptValue b = ScriptValue::retainClip(clipHandleOf(engine, first));
    // clipHandleOf hands out the same handle for the same clip object, so comparing handles is
    // enough while the clip lives.
    EXPECT_EQ(a.asClip(), b.asClip());  // one handle per clip
    EXPECT_TRUE(sameKindEquals(engine, a, b));
    ScriptObject* other = newClip("_level0.other");
    ScriptValue c = ScriptValue::retainClip(clipHandleOf(engine, other));
    EXPECT_FALSE(sameKindEquals(engine, a, c));
    // The clip goes; a new clip with the same path takes its place for old references.
    endClipObject(first);
    keep = ScriptValue();
    bridge.paths.erase(first);  // freed now
    ScriptObject* replacement = newClip("_level0.box");
    ScriptValue d = ScriptValue::retainClip(clipHandleOf(engine, replacement));
    EXPECT_NE(a.asClip(), d.asClip());
    // The old handle resolves to the replacement, the clip now found at its path.
    EXPECT_EQ(resolveClip(engine, a.asClip()), replacement);
    EXPECT_TRUE(sameKindEquals(engine, a, d));
    // The string form of a clip handle is its path.
    EXPECT_EQ(convertToString(engine, a), "_level0.box");
}

TEST_F(Comparisons, LooseLessOrdersNumbersAndStrings) {
    const struct {
        ScriptValue a, b;
        LooseOrder v7;
        LooseOrder v6;
    } cases[] = {
        {str(""), str("a"), LooseOrder::True, LooseOrder::True},
        {str("a"), str(""), LooseOrder::False, LooseOrder::False},
        {str(""), str(""), LooseOrder::False, LooseOrder::False},
        {str("ab"), str("abc"), LooseOrder::True, LooseOrder::True},
        {str("10"), str("9"), LooseOrder::True, LooseOrder::True},
        {str("B"), str("a"), LooseOrder::True, LooseOrder::True},
        {ScriptValue::number(10), str("9"), LooseOrder::False, LooseOrder::False},
        {ScriptValue::number(1), ScriptValue::number(kNaN), LooseOrder::Undefined, LooseOrder::Undefined},
        {ScriptValue::number(1), str("x"), LooseOrder::Undefined, LooseOrder::Undefined},
        {ScriptValue::undefined(), ScriptValue::number(1), LooseOrder::Undefined, LooseOrder::True},
        {ScriptValue::boolean(false), ScriptValue::boolean(true), LooseOrder::True, LooseOrder::True},
        {valueOfGiving(ScriptValue::number(2)), ScriptValue::number(3), LooseOrder::True, LooseOrder::True},
        {valueOfGiving(ScriptValue::retainObject(newObject(engine))), ScriptValue::number(3), LooseOrder::False,
         LooseOrder::False},
        {str("\xEF\xBF\xBF"), str("\xE2\x82\xAC"), LooseOrder::False, LooseOrder::False},  // unsigned units
    };
    // Strings compare unit by unit, so "10" sorts before "9" and "B" before "a". A number against
    // a string converts the string, so 10 < "9" is False. undefined against 1 differs by version:
    // version 6 reads undefined as 0, giving True, while version 7 reads NaN, giving Undefined.
    for (size_t i = 0; i < std::size(cases); ++i) {
        runAs(engine, 7);
        EXPECT_EQ(looseLess(engine, cases[i].a, cases[i].b), cases[i].v7) << "case " << i;
        runAs(engine, 6);
        EXPECT_EQ(looseLess(engine, cases[i].a, cases[i].b), cases[i].v6) << "case " << i << " in version 6";
    }
}

}  // namespace
}  // namespace vexa
