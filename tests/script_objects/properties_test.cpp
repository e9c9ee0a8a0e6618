/*
 * Tests property storage on script objects through the ObjectTest fixture. It covers set, get and
 * delete, name case folding by movie version on both scanned and hashed tables, and slot flags and
 * their version visibility. It also covers prototype-chain limits and cycles, enumeration order,
 * setPropertyFlags, the __resolve fallback, handler masks and array length upkeep. Several tests
 * flip versions with runAs on one object to show one slot seen differently.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/objects/property_table.h"
#include "script/values/clip_handle.h"
#include "script_objects/object_fixture.h"

namespace vexa {
namespace {

using test::runAs;

class Properties : public test::ObjectTest {};

TEST_F(Properties, SetGetAndDelete) {
    ScriptValue o = object();
    EXPECT_TRUE(get(o, "missing").isUndefined());
    set(o, "x", num(1));
    set(o, "y", str("two"));
    set(o, "x", num(3));
    EXPECT_EQ(getNumber(o, "x"), 3);
    EXPECT_EQ(text(get(o, "y")), "two");
    // Overwriting x reused its slot, so only two slots exist.
    EXPECT_EQ(o.asObject()->slotCount, 2u);
    EXPECT_TRUE(deleteMember(engine, o.asObject(), name("x")));
    // The second delete finds no slot and returns false.
    EXPECT_FALSE(deleteMember(engine, o.asObject(), name("x")));
    EXPECT_TRUE(get(o, "x").isUndefined());
    EXPECT_EQ(text(get(o, "y")), "two");
}

// Small objects are scanned and large ones hashed; names behave the same either way.
TEST_F(Properties, NameCaseFollowsTheMovieVersion) {
    for (int extra : {0, 40}) {
        ScriptValue o = object();
        for (int i = 0; i < extra; ++i) set(o, "filler" + std::to_string(i), num(i));
        // No filler leaves the object without buckets (scanned), while 40 fillers force a hashed
        // index; this asserts which case is running.
        ASSERT_EQ(o.asObject()->buckets != nullptr, extra > 0);
        // Version 6 folds case, so "Foo", "foo" and "FOO" all reach one slot.
        runAs(engine, 6);
        set(o, "Foo", num(1));
        EXPECT_EQ(getNumber(o, "foo"), 1) << extra;
        EXPECT_EQ(getNumber(o, "FOO"), 1) << extra;
        set(o, "FOO", num(2));  // the same property
        EXPECT_EQ(getNumber(o, "Foo"), 2) << extra;
        // Version 7 matches exact case: "foo" is absent, and storing it creates a second slot
        // beside "Foo".
        runAs(engine, 7);
        EXPECT_TRUE(get(o, "foo").isUndefined()) << extra;
        EXPECT_EQ(getNumber(o, "Foo"), 2) << extra;
        set(o, "foo", num(3));  // a second property for version 7
        EXPECT_EQ(getNumber(o, "Foo"), 2) << extra;
        EXPECT_EQ(getNumber(o, "foo"), 3) << extra;
        runAs(engine, 6);
        // Back in version 6, "FOO" matches both "Foo" and "foo", so each delete removes one of
        // them, and both deletes succeed.
        EXPECT_TRUE(deleteMember(engine, o.asObject(), name("FOO")));
        EXPECT_TRUE(deleteMember(engine, o.asObject(), name("FOO")));
        EXPECT_TRUE(get(o, "foo").isUndefined());
    }
}

TEST_F(Properties, ManyPropertiesKeepTheirValuesAndOrder) {
    ScriptValue o = object();
    for (int i = 0; i < 1000; ++i) set(o, "p" + std::to_string(i), num(i));
    // Deletes every even name, leaving 500 slots to check against lookups and enumeration.
    for (int i = 0; i < 1000; i += 2) ASSERT_TRUE(deleteMember(engine, o.asObject(), name("p" + std::to_string(i))));
    for (int i = 0; i < 1000; ++i) {
        ScriptValue v = get(o, "p" + std::to_string(i));
        if (i % 2) {
            ASSERT_EQ(v.asNumber(), i);
        } else {
            ASSERT_TRUE(v.isUndefined());
        }
    }
    std::vector<ScriptValue> pushed;
    enumerate(engine, o.asObject(), pushed);
    ASSERT_EQ(pushed.size(), 500u);
    // enumerate pushes survivors in insertion order, from p1 to p999.
    EXPECT_EQ(text(pushed.front()), "p1");
    EXPECT_EQ(text(pushed.back()), "p999");
    // The index doubles once its entries reach half the buckets.
    EXPECT_GE(o.asObject()->bucketMask + 1, 2 * 500u);
}

// Read-only blocks a plain store, protected blocks delete, and kPropertyForceWrite overrides
// read-only.
TEST_F(Properties, ReadOnlyAndProtectedSlots) {
    ScriptValue o = object();
    set(o, "fixed", num(1), kPropertyReadOnly | kPropertyProtected);
    set(o, "fixed", num(2));
    EXPECT_EQ(getNumber(o, "fixed"), 1);
    EXPECT_FALSE(deleteMember(engine, o.asObject(), name("fixed")));
    set(o, "fixed", num(3), kPropertyForceWrite);
    EXPECT_EQ(getNumber(o, "fixed"), 3);
    // Request flags never stick to a new slot.
    set(o, "fresh", num(1), kPropertyForceWrite | kPropertyNoInheritedSetter | kPropertyNotEnumerated);
    // Of the three request flags, only kPropertyNotEnumerated is kept on the new slot.
    EXPECT_EQ(findOwnSlot(engine, o.asObject(), name("fresh"))->flags, kPropertyNotEnumerated);
}

TEST_F(Properties, VersionVisibilityFlags) {
    ScriptValue o = object();
    set(o, "v6", num(6), kPropertyVersion6);
    set(o, "v7", num(7), kPropertyVersion7);
    set(o, "old", num(5), kPropertyHiddenFrom6);  // every store clears this flag ...
    EXPECT_EQ(findOwnSlot(engine, o.asObject(), name("old"))->flags, 0);
    // setPropertyFlags takes a name list, then the bits to set, then the bits to clear.
    setPropertyFlags(engine, o.asObject(), str("old"), kPropertyHiddenFrom6, 0);  // ... so set it afterwards
    const struct {
        int version;
        bool v6, v7, old;
    } cases[] = {{5, false, false, true}, {6, true, false, false}, {7, true, true, false}};
    for (const auto& c : cases) {
        runAs(engine, c.version);
        EXPECT_EQ(!get(o, "v6").isUndefined(), c.v6) << c.version;
        EXPECT_EQ(!get(o, "v7").isUndefined(), c.v7) << c.version;
        EXPECT_EQ(!get(o, "old").isUndefined(), c.old) << c.version;
        // Invisible slots cannot be deleted either.
        if (!c.v7) {
            EXPECT_FALSE(deleteMember(engine, o.asObject(), name("v7")));
        }
    }
    // Assignment clears "hidden from version 6".
    runAs(engine, 6);
    set(o, "old", num(55));
    EXPECT_EQ(getNumber(o, "old"), 55);
}

// In version 5, a slot flagged for version 6 is invisible, yet assigning to it reuses that slot
// and drops the flag, so o then sees 1 through the chain.
TEST_F(Properties, Version5AssignmentMakesAVersion6PropertyItsOwn) {
    ScriptValue proto = object();
    ScriptValue function = object();
    set(proto, "watch", function, kPropertyNotEnumerated | kPropertyProtected | kPropertyVersion6);
    ScriptValue o = object();
    setProto(o, proto);
    runAs(engine, 5);
    EXPECT_TRUE(get(o, "watch").isUndefined());
    set(proto, "watch", num(1));
    EXPECT_EQ(getNumber(o, "watch"), 1);
    EXPECT_EQ(proto.asObject()->slotCount, 1u);  // the same slot, not a second one
    // Unless the assignment itself asks for the flag.
    set(proto, "other", num(2), kPropertyVersion6);
    set(proto, "other", num(3), kPropertyVersion6);
    EXPECT_TRUE(get(proto, "other").isUndefined());
}

TEST_F(Properties, PrototypeChainLookup) {
    ScriptValue chain[6];
    for (int i = 0; i < 6; ++i) {
        // Each object's prototype is the next one, so chain[0] leads down to chain[5].
        chain[i] = object();
        if (i > 0) setProto(chain[i - 1], chain[i]);
    }
    set(chain[5], "deep", num(5));
    set(chain[2], "shadowed", num(2));
    set(chain[4], "shadowed", num(4));
    EXPECT_EQ(getNumber(chain[0], "deep"), 5);
    // The nearest holder wins: chain[2] shadows chain[4].
    EXPECT_EQ(getNumber(chain[0], "shadowed"), 2);
    EXPECT_EQ(nextPrototype(engine, chain[0].asObject()), chain[1].asObject());
    // A __proto__ hidden from the running code ends the chain.
    findOwnSlot(engine, chain[1].asObject(), name("__proto__"))->flags |= kPropertyVersion7;
    runAs(engine, 6);
    EXPECT_TRUE(get(chain[0], "deep").isUndefined());
    runAs(engine, 7);
    // A movie clip in __proto__ ends it too.
    ScriptObject* clipObject = newObject(engine);
    // clipOwner keeps the object alive while a clip handle to it serves as chain[5]'s prototype.
    ScriptValue clipOwner = ScriptValue::retainObject(clipObject);
    set(chain[5], "__proto__", ScriptValue::retainClip(clipHandleOf(engine, clipObject)));
    EXPECT_EQ(nextPrototype(engine, chain[5].asObject()), nullptr);
    // "deep" is an own slot of chain[5], so it is still found even though the walk ends there.
    EXPECT_EQ(getNumber(chain[0], "deep"), 5);
}

// A walk from chain[0] reaches chain[255] but not chain[256]. Going past the limit returns
// undefined and sets engine.abort instead of continuing.
TEST_F(Properties, PrototypeWalksStopAt256) {
    std::vector<ScriptValue> chain(300);
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i] = object();
        if (i > 0) setProto(chain[i - 1], chain[i]);
    }
    set(chain[255], "at255", num(1));
    set(chain[256], "at256", num(1));
    EXPECT_EQ(getNumber(chain[0], "at255"), 1);
    EXPECT_FALSE(engine.abort);
    EXPECT_TRUE(get(chain[0], "at256").isUndefined());
    EXPECT_TRUE(engine.abort);
    engine.abort = false;
    // Enumeration walks the same chain and trips the same limit.
    std::vector<ScriptValue> pushed;
    enumerate(engine, chain[0].asObject(), pushed);
    EXPECT_TRUE(engine.abort);
}

TEST_F(Properties, PrototypeCyclesStopTheScriptInsteadOfHanging) {
    ScriptValue a = object();
    ScriptValue b = object();
    setProto(a, b);
    setProto(b, a);
    EXPECT_TRUE(get(a, "nothing").isUndefined());
    EXPECT_TRUE(engine.abort);
    engine.abort = false;
    set(a, "fresh", num(1));  // the search for an inherited setter walks the cycle too
    EXPECT_TRUE(engine.abort);
    EXPECT_TRUE(findOwnSlot(engine, a.asObject(), name("fresh")) == nullptr);
    engine.abort = false;
    set(a, "fresh", num(1), kPropertyNoInheritedSetter);
    EXPECT_EQ(findOwnSlot(engine, a.asObject(), name("fresh"))->value.asNumber(), 1);
    std::vector<ScriptValue> pushed;
    enumerate(engine, a.asObject(), pushed);
    EXPECT_TRUE(engine.abort);
}

TEST_F(Properties, EnumerationOrderAndDuplicates) {
    ScriptValue proto = object();
    set(proto, "p", num(0));
    set(proto, "a", num(0));
    ScriptValue o = object();
    set(o, "a", num(1));
    set(o, "b", num(2));
    set(o, "hidden", num(3), kPropertyNotEnumerated);
    setProto(o, proto);
    // The __proto__ slot is hidden from enumeration so that only the data names show.
    findOwnSlot(engine, o.asObject(), name("__proto__"))->flags |= kPropertyNotEnumerated;
    // Pushed order is o's a and b, then proto's p; proto's a is dropped as a duplicate. Reversing
    // gives p,b,a.
    EXPECT_EQ(forIn(o), "p,b,a");
    // Older movies fold case when they drop repeated names; version bits are not consulted.
    set(proto, "B", num(0), kPropertyVersion7);
    EXPECT_EQ(forIn(o), "B,p,b,a");
    runAs(engine, 6);
    // In version 6, "B" folds to "b", which is already listed, so it is dropped as a duplicate.
    EXPECT_EQ(forIn(o), "p,b,a");
}

TEST_F(Properties, SetPropertyFlagsByListOrAll) {
    ScriptValue o = object();
    set(o, "x", num(1));
    set(o, "y", num(2));
    set(o, "z", num(3));
    // The list "x,y" makes only those two read-only, so only z takes the stores below.
    setPropertyFlags(engine, o.asObject(), str("x,y"), kPropertyReadOnly, 0);
    set(o, "x", num(10));
    set(o, "y", num(20));
    set(o, "z", num(30));
    EXPECT_EQ(getNumber(o, "x"), 1);
    EXPECT_EQ(getNumber(o, "y"), 2);
    EXPECT_EQ(getNumber(o, "z"), 30);
    // A null name list applies the change to every slot, hiding all three from enumeration.
    setPropertyFlags(engine, o.asObject(), ScriptValue::null(), kPropertyNotEnumerated, 0);
    EXPECT_EQ(forIn(o), "");
    // The empty entry and the unknown "missing" are skipped; x and z regain enumeration and
    // writability, while y stays hidden.
    setPropertyFlags(engine, o.asObject(), str("x,missing,,z"), 0, kPropertyNotEnumerated | kPropertyReadOnly);
    EXPECT_EQ(forIn(o), "z,x");
    set(o, "x", num(11));
    EXPECT_EQ(getNumber(o, "x"), 11);
    // Both masks zero (after dropping the high bits): nothing changes. Engine bits stay.
    setPropertyFlags(engine, o.asObject(), ScriptValue::null(), 0x10000, 0x10000);
    EXPECT_EQ(forIn(o), "z,x");
    // Even a set mask of 0xFFFF leaves the bits in kPropertyInternalFlags clear on x.
    setPropertyFlags(engine, o.asObject(), ScriptValue::null(), 0xFFFF, 0);
    EXPECT_EQ(findOwnSlot(engine, o.asObject(), name("x"))->flags & kPropertyInternalFlags, 0);
}

TEST_F(Properties, ResolveFallbackAndItsDeletion) {
    ScriptValue proto = object();
    ScriptValue o = object();
    setProto(o, proto);
    std::string asked;
    set(proto, "__resolve", test::makeFunction(engine, [&](ScriptEngine& e, ScriptObject* self, std::vector<ScriptValue>& args) {
            asked = convertToString(e, args.at(0));
            EXPECT_EQ(self, o.asObject());
            return ScriptValue::number(42);
        }));
    EXPECT_EQ(getNumber(o, "anything"), 42);
    EXPECT_EQ(asked, "anything");
    // Passing false for useResolve skips the fallback.
    EXPECT_TRUE(get(o, "anything", false).isUndefined());
    EXPECT_TRUE(deleteMember(engine, proto.asObject(), name("__resolve")));
    // Deleting __resolve also clears the proto's cached resolveSlot, so the fallback stops.
    EXPECT_EQ(proto.asObject()->resolveSlot, nullptr);
    EXPECT_TRUE(get(o, "anything").isUndefined());
}

TEST_F(Properties, HandlerMaskFollowsHandlerNames) {
    ScriptValue o = object();
    set(o, "onEnterFrame", num(1));
    set(o, "onenterframe", num(1));  // not the handler name for version 7
    // Only the exact-case "onEnterFrame" sets its bit (bit 1) in version 7.
    EXPECT_EQ(o.asObject()->handlerMask, 1u << 1);
    runAs(engine, 6);
    set(o, "ONPRESS", num(1));
    set(o, "onConstruct", num(1));
    // In version 6, "ONPRESS" folds to the handler name with bit 10, and "onConstruct" sets bit
    // 18.
    EXPECT_EQ(o.asObject()->handlerMask, (1u << 1) | (1u << 10) | (1u << 18));
    // Deleting the name in another case under version 6 removes the slot and clears bit 10.
    EXPECT_TRUE(deleteMember(engine, o.asObject(), name("onpress")));
    EXPECT_EQ(o.asObject()->handlerMask, (1u << 1) | (1u << 18));
}

TEST_F(Properties, ArraysKeepLengthInStep) {
    ScriptValue array = object();
    array.asObject()->classKind = kClassArray;
    set(array, "length", num(0));
    set(array, "0", str("a"));
    set(array, "4", str("e"));
    // Storing at index 4 raises length to 4 + 1 = 5, and cachedLength follows.
    EXPECT_EQ(getNumber(array, "length"), 5);
    EXPECT_EQ(array.asObject()->cachedLength, 5);
    set(array, "2", str("c"));
    // Index 2 is below the current length, so length stays 5.
    EXPECT_EQ(getNumber(array, "length"), 5);
    set(array, "length", str("2.9"));  // stored as the integer
    EXPECT_TRUE(get(array, "length").isNumber());
    // The string "2.9" is stored as the number 2, and elements at indexes 2 and above are removed.
    EXPECT_EQ(getNumber(array, "length"), 2);
    EXPECT_TRUE(get(array, "4").isUndefined());
    EXPECT_TRUE(get(array, "2").isUndefined());
    EXPECT_EQ(text(get(array, "0")), "a");
    // Names that are not canonical indexes extend only for version 6 and older code.
    set(array, "07", num(1));
    // In version 7, "07" is not a canonical index, so length stays 2.
    EXPECT_EQ(getNumber(array, "length"), 2);
    runAs(engine, 6);
    set(array, "07", num(1));
    set(array, "9abc", num(1));
    // In version 6, "07" raises length to 8, and "9abc" raises it to 10.
    EXPECT_EQ(getNumber(array, "length"), 10);
    set(array, "LENGTH", num(1));  // older movies fold the name length
    // Version 6 treats "LENGTH" as length, so setting it to 1 cuts the array back to index 0.
    EXPECT_EQ(getNumber(array, "length"), 1);
    EXPECT_EQ(text(get(array, "0")), "a");
    runAs(engine, 7);
    set(array, "2147483647", num(1));
    EXPECT_EQ(getNumber(array, "length"), 2147483647.0);
}

TEST_F(Properties, ArrayWithoutLengthSlotGetsOne) {
    ScriptValue array = object();
    array.asObject()->classKind = kClassArray;
    set(array, "3", num(1));
    // Storing index 3 on an array with no length slot creates one holding 4.
    PropertySlot* length = findOwnSlot(engine, array.asObject(), engine.names.length);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->value.asNumber(), 4);
    // The created length slot does not appear in for-in; only "3" does.
    EXPECT_EQ(forIn(array), "3");
}

}  // namespace
}  // namespace vexa
