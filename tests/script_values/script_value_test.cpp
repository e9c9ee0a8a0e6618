/*
 * Checks ScriptValue's 16-byte layout and its reference counting. Copies and assignments share one
 * ScriptString body by raising its count, and a move hands the reference over unchanged. The name
 * atom that toAtom caches in a value is counted with each copy and released when the last holder
 * is overwritten.
 */
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/script_value.h"
#include "script/values/string_values.h"

#include <gtest/gtest.h>

#include <utility>

namespace vexa {
namespace {

TEST(ScriptValue, SixteenBytesAndUndefinedWhenFresh) {
    EXPECT_EQ(sizeof(ScriptValue), 16u);
    ScriptValue v;
    EXPECT_TRUE(v.isUndefined());
    EXPECT_EQ(v.nameCache(), nullptr);
    EXPECT_EQ(static_cast<uint32_t>(ValueKind::Undefined), 6u);
}

TEST(ScriptValue, CopiesShareTheStringBody) {
    ScriptEngine engine;
    ScriptValue a = makeString(engine, "shared");
    ScriptString* body = a.stringBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->refCount, 1u);
    {
        ScriptValue b = a;
        ScriptValue c;
        c = b;
        EXPECT_EQ(body->refCount, 3u);
        // Self-assignment must not release the body before taking it again.
        c = c;  // assigning a value to itself changes nothing
        EXPECT_EQ(body->refCount, 3u);
        ScriptValue moved = std::move(c);
        // The moved-from value becomes undefined, and the count stays 3 because the reference
        // passed from c to moved.
        EXPECT_TRUE(c.isUndefined());
        EXPECT_EQ(body->refCount, 3u);
    }
    EXPECT_EQ(body->refCount, 1u);
    a = ScriptValue::number(3);
    EXPECT_TRUE(a.isNumber());
}

TEST(ScriptValue, NameCacheIsCountedAndDroppedOnOverwrite) {
    ScriptEngine engine;
    ScriptValue v = ScriptValue::number(2.5);
    NameAtom* atom = toAtom(engine, v);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->view(), "2.5");
    EXPECT_EQ(v.nameCache(), atom);
    uint32_t before = engine.atoms.textCount;
    {
        ScriptValue copy = v;
        EXPECT_EQ(copy.nameCache(), atom);
        // The count moves in steps of two here: one holder reads 2 and two holders read 4.
        EXPECT_EQ(atom->refCountAndFlag, 4u);
    }
    EXPECT_EQ(atom->refCountAndFlag, 2u);
    v = ScriptValue::boolean(true);  // the last reference goes, and the atom with it
    EXPECT_EQ(v.nameCache(), nullptr);
    // Overwriting the last holder frees the atom, so the engine's text count falls by one.
    EXPECT_EQ(engine.atoms.textCount, before - 1);
}

TEST(ScriptValue, EmptyStringHasNoBody) {
    ScriptEngine engine;
    ScriptValue empty = makeString(engine, "");
    EXPECT_TRUE(empty.isString());
    EXPECT_EQ(empty.stringBody(), nullptr);
    // Text whose first byte is zero also gives a string without a body.
    ScriptValue cut = makeString(engine, std::string_view("\0abc", 4));
    EXPECT_EQ(cut.stringBody(), nullptr);
}

}  // namespace
}  // namespace vexa
