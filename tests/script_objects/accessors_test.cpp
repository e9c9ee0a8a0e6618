/*
 * Exercises getter/setter accessors and watchers on script objects. It checks which object a call
 * receives as self, and how a call that reads or writes its own property behaves in version 6
 * versus 7. It also covers deleting the property or releasing the object during the call, and what
 * happens when no interpreter is installed. Script functions are C++ lambdas wrapped by
 * makeFunction, and they run through the fixture's test caller.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/objects/property_table.h"
#include "script_objects/object_fixture.h"

namespace vexa {
namespace {

using test::makeFunction;
using test::runAs;

class Accessors : public test::ObjectTest {
protected:
    using Body = test::TestFunction;
    // Wraps a C++ lambda as a script function owned by this fixture's engine.
    ScriptValue fn(Body body) { return makeFunction(engine, std::move(body)); }
    void addProperty(const ScriptValue& target, const std::string& key, const ScriptValue& getter,
                     const ScriptValue& setter) {
        // ASSERT_TRUE inside a void helper returns only from the helper, so the calling test keeps
        // running after a failed add.
        ASSERT_TRUE(addAccessor(engine, target.asObject(), name(key), getter, setter));
    }
};

// The getter lives on the prototype, but it reads "base" through self, which is o; so 2 * 20 gives
// 40.
TEST_F(Accessors, GetterRunsOnTheTargetThroughThePrototype) {
    ScriptValue proto = object();
    ScriptValue o = object();
    setProto(o, proto);
    set(o, "base", num(20));
    // retainObject turns the raw self pointer into a counted value for the fixture helpers.
    addProperty(proto, "doubled", fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>&) {
                    return num(2 * getNumber(ScriptValue::retainObject(self), "base"));
                }),
                ScriptValue::null());
    EXPECT_EQ(getNumber(o, "doubled"), 40);
    // The flag is set on the object that holds the accessor, proto here, not on o.
    EXPECT_TRUE(proto.asObject()->hasAccessors);
}

// A getter that reads its own name recurses only in version 7; the loop runs both versions on
// fresh objects.
TEST_F(Accessors, GetterReadingItsOwnPropertyByVersion) {
    for (int version : {6, 7}) {
        runAs(engine, version);
        ScriptValue o = object();
        int calls = 0;
        addProperty(o, "self", fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>&) {
                        ++calls;
                        ScriptValue inner = getMember(engine, self, name("self"), false);
                        return num(toNumber(engine, inner, true) + 1);
                    }),
                    ScriptValue::null());
        // Writes the slot's stored value directly, bypassing any setter, so the innermost read has
        // 100 to see.
        findOwnSlot(engine, o.asObject(), name("self"))->value = num(100);
        double result = getNumber(o, "self");
        if (version == 6) {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(result, 101);  // the inner read sees the stored value
        } else {
            // The getter nests 63 calls deep. The innermost read gets the stored 100 and returns
            // 101, and each outer level adds 1, ending at 100 + 63 = 163.
            EXPECT_EQ(calls, 63);
            EXPECT_EQ(result, 163);
        }
        PropertySlot* slot = findOwnSlot(engine, o.asObject(), name("self"));
        // After the outermost call returns, the slot's depth counter is back to zero and no
        // engine-internal flag bits remain set.
        EXPECT_EQ(slot->accessorDepth, 0);
        EXPECT_EQ(slot->flags & kPropertyInternalFlags, 0);
    }
}

TEST_F(Accessors, OwnSetterRunsAndTheValueIsStoredToo) {
    ScriptValue o = object();
    std::vector<double> seen;
    // A null getter with a real setter: reads fall back to the stored value.
    addProperty(o, "x", ScriptValue::null(), fn([&](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>& args) {
                    seen.push_back(toNumber(engine, args.at(0)));
                    return ScriptValue();
                }));
    set(o, "x", num(7));
    EXPECT_EQ(seen, std::vector<double>{7});
    EXPECT_EQ(getNumber(o, "x"), 7);  // no getter: the stored value
}

// Assigning to a name that only the prototype defines as an accessor calls that setter with self =
// o. The setter stores into "_size" on o instead of creating an own "size" slot.
TEST_F(Accessors, InheritedSetterTakesTheValueOnTheTarget) {
    ScriptValue proto = object();
    ScriptValue o = object();
    setProto(o, proto);
    ScriptObject* receivedThis = nullptr;
    addProperty(proto, "size",
                fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>&) {
                    // The getter reads "_size" through self, so reading o.size returns the 12 the
                    // setter stored on o.
                    return get(ScriptValue::retainObject(self), "_size");
                }),
                fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>& args) {
                    receivedThis = self;
                    set(ScriptValue::retainObject(self), "_size", args.at(0));
                    return ScriptValue();
                }));
    set(o, "size", num(12));
    EXPECT_EQ(receivedThis, o.asObject());
    EXPECT_EQ(findOwnSlot(engine, o.asObject(), name("size")), nullptr);
    EXPECT_EQ(getNumber(o, "size"), 12);
    // The request flag 0x200 skips the search and makes an own slot.
    set(o, "size", num(99), kPropertyNoInheritedSetter);
    // The new own slot shadows the inherited accessor, so the read returns 99 directly, with no
    // getter call.
    EXPECT_NE(findOwnSlot(engine, o.asObject(), name("size")), nullptr);
    EXPECT_EQ(getNumber(o, "size"), 99);
}

// In version 6 the inner setMember stores 1 without re-entering the setter. In version 7 it
// recurses 63 deep, each level storing its own argument.
TEST_F(Accessors, SetterAssigningItsOwnPropertyByVersion) {
    for (int version : {6, 7}) {
        runAs(engine, version);
        ScriptValue o = object();
        int calls = 0;
        addProperty(o, "x", ScriptValue::null(), fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>& args) {
                        ++calls;
                        setMember(engine, self, name("x"), num(toNumber(engine, args.at(0)) + 1));
                        return ScriptValue();
                    }));
        set(o, "x", num(0));
        EXPECT_EQ(calls, version == 6 ? 1 : 63);
        EXPECT_EQ(getNumber(o, "x"), 0);  // the outermost store comes last
    }
}

// The watcher is called with the name, the old value, the new value and the user data; whatever it
// returns is what gets stored.
TEST_F(Accessors, WatcherSeesNameOldNewAndUserData) {
    ScriptValue proto = object();
    set(proto, "level", num(1));
    ScriptValue o = object();
    setProto(o, proto);
    std::string log;
    ScriptValue watcher = fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>& args) {
        EXPECT_EQ(self, o.asObject());
        // First store: old 1, new 2, and the returned 20 is stored. Second store: old 20, new 3,
        // and 30 is stored.
        log += text(args.at(0)) + ":" + text(args.at(1)) + ">" + text(args.at(2)) + "/" + text(args.at(3)) + ";";
        return num(toNumber(engine, args.at(2)) * 10);
    });
    EXPECT_TRUE(watch(engine, o.asObject(), name("level"), watcher, str("data")));
    set(o, "level", num(2));  // a new own slot: the old value comes from the prototype
    set(o, "level", num(3));
    EXPECT_EQ(log, "level:1>2/data;level:20>3/data;");
    EXPECT_EQ(getNumber(o, "level"), 30);
    // The first unwatch removes the watcher; the second finds nothing and returns false.
    EXPECT_TRUE(unwatch(engine, o.asObject(), name("level")));
    EXPECT_FALSE(unwatch(engine, o.asObject(), name("level")));
    set(o, "level", num(4));
    // With the watcher gone, 4 is stored as given rather than multiplied.
    EXPECT_EQ(getNumber(o, "level"), 4);
}

// watch accepts a non-object watcher and reports success, but the store then stays plain and the
// test caller is never invoked.
TEST_F(Accessors, WatcherThatIsNotAnObjectDoesNothing) {
    ScriptValue o = object();
    EXPECT_TRUE(watch(engine, o.asObject(), name("x"), num(5), ScriptValue()));
    set(o, "x", num(1));
    EXPECT_EQ(getNumber(o, "x"), 1);
    EXPECT_EQ(caller.calls, 0);
}

// Like the setter case: version 6 calls the watcher once, and version 7 nests 63 calls. In both,
// the outermost store of 0 lands last.
TEST_F(Accessors, WatcherRecursionByVersion) {
    for (int version : {6, 7}) {
        runAs(engine, version);
        ScriptValue o = object();
        int calls = 0;
        ScriptValue watcher = fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>& args) {
            ++calls;
            setMember(engine, self, name("count"), num(toNumber(engine, args.at(2)) + 1));
            return args.at(2);
        });
        watch(engine, o.asObject(), name("count"), watcher, ScriptValue());
        set(o, "count", num(0));
        EXPECT_EQ(calls, version == 6 ? 1 : 63) << version;
        EXPECT_EQ(getNumber(o, "count"), 0);
    }
}

// A getter may delete its own property: its return value still reaches the caller, and the
// property is absent afterwards.
TEST_F(Accessors, DeletingThePropertyDuringItsOwnCallIsSafe) {
    ScriptValue o = object();
    addProperty(o, "gone", fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>&) {
                    EXPECT_TRUE(deleteMember(engine, self, name("gone")));
                    return num(1);
                }),
                ScriptValue::null());
    EXPECT_EQ(getNumber(o, "gone"), 1);
    EXPECT_TRUE(get(o, "gone").isUndefined());

    watch(engine, o.asObject(), name("w"), fn([&](ScriptEngine&, ScriptObject* self, std::vector<ScriptValue>& args) {
              deleteMember(engine, self, name("w"));
              return args.at(2);
          }),
          ScriptValue());
    set(o, "w", num(5));  // the slot went away during the watcher: the value lands nowhere
    EXPECT_TRUE(get(o, "w").isUndefined());
    // Neither "gone" nor "w" remains, so the object is left with no slots.
    EXPECT_EQ(o.asObject()->slotCount, 0u);
}

// The getter drops every outside reference to the object it runs on. The object must survive until
// the call returns, and be freed only then.
TEST_F(Accessors, ObjectReleasedDuringItsGetterStaysUntilTheCallEnds) {
    ScriptValue holder = object();
    set(holder, "target", object());
    ScriptValue target = get(holder, "target");
    addProperty(target, "drop", fn([&](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) {
                    set(holder, "target", ScriptValue());
                    target = ScriptValue();  // the last script reference goes
                    return num(8);
                }),
                ScriptValue::null());
    // The count is taken after the target and its getter function exist, so the drop of two below
    // is exactly those two objects.
    uint32_t before = engine.objectCount;
    // The raw pointer is saved first, because the getter clears target during the call.
    ScriptObject* raw = target.asObject();
    EXPECT_EQ(getMember(engine, raw, name("drop"), false).asNumber(), 8);
    // When the call ends, both the target and its getter function are freed, which lowers the
    // count by two.
    EXPECT_EQ(engine.objectCount, before - 2);  // the target and its getter
}

// With no caller installed, the accessor functions (plain objects here) are never called; the slot
// just stores and returns 3.
TEST_F(Accessors, WithoutAnInterpreterAccessorsReadAsPlainSlots) {
    engine.caller = nullptr;
    ScriptValue o = object();
    addProperty(o, "x", object(), object());
    set(o, "x", num(3));
    EXPECT_EQ(getNumber(o, "x"), 3);
}

}  // namespace
}  // namespace vexa
