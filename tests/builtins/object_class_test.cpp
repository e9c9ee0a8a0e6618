// Object and Function: watch, unwatch and addProperty, the own-property questions under
// the hidden flags, isPrototypeOf, valueOf and toString, the shared constructor,
// registerClass and the class registry, call and apply, and broadcastMessage by version.
#include "builtins/builtins_fixture.h"
#include "script/builtins/class_registry.h"
#include "script/builtins/core_classes.h"

namespace vexa::test {
namespace {

// makeFlaggedObject plants a global h whose own properties each carry one flag, and registered
// looks a name up in the class registry as a version 7 movie or an older one would.
class ObjectClass : public BuiltinsTest {
protected:
    // A global object h with own properties of each kind of flag.
    void makeFlaggedObject() {
        ScriptObject* h = newPlainObject(engine);
        setGlobal("h", ScriptValue::retainObject(h));
        // "plain" has no flag, so it is the baseline that the hasOwnProperty and
        // isPropertyEnumerable rows compare each flagged name against.
        const std::pair<const char*, uint32_t> slots[] = {
            {"plain", 0}, {"hidden", kPropertyNotEnumerated}, {"old", kPropertyHiddenFrom6}, {"v7", kPropertyVersion7}};
        for (const auto& [name, flags] : slots) {
            AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
            setMember(engine, h, atom, ScriptValue::number(1));
            // The flags go on after setMember, so the store cannot clear the bits they set.
            setPropertyFlags(engine, h, makeString(engine, name), flags, 0);  // a store clears 0x100
        }
    }
    ScriptValue registered(const char* name, bool v7) {
        // The flag stays set after the call returns. With it true, "Ball" and "BALL" are separate
        // entries; with it false, "bAlL" finds the entry a case-blind match would.
        engine.running.isCurrentMovieV7 = v7;
        AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
        return registeredClass(engine, atom);
    }
};

// Receiver fragments for the call rows: h, the Object constructor and Object.prototype.
constexpr const char* kH = R"(push "h" getVariable)";
constexpr const char* kObject = R"(push "Object" getVariable)";
constexpr const char* kObjectPrototype = R"(push "Object" getVariable push "prototype" getMember)";

TEST_F(ObjectClass, WatchUnwatchAndAddProperty) {
    // watch returns true, and the watcher gets the name, the old value and the third argument as
    // data; its result is what gets stored, so setting 5 stores 10. The first unwatch is true and
    // the second false, since the watch is gone by then. A watch without a handler returns
    // undefined and leaves stores alone, so x becomes 3.
    EXPECT_EQ(run(R"(
        defineFunction "watcher" ("name", "old", "value", "data") {
          push "name" getVariable trace
          push "old" getVariable trace
          push "data" getVariable trace
          push "value" getVariable push 2 multiply
          return
        }
        push "o", 0 initObject setVariable
        push "o" getVariable push "x", 1 setMember
        push "u" push "watcher" getVariable push "x", 3, "o" getVariable push "watch" callMethod trace
        push "o" getVariable push "x", 5 setMember
        push "o" getVariable push "x" getMember trace
        push "x", 1, "o" getVariable push "unwatch" callMethod trace
        push "x", 1, "o" getVariable push "unwatch" callMethod trace
        push "x", 1, "o" getVariable push "watch" callMethod trace
        push "o" getVariable push "x", 3 setMember
        push "o" getVariable push "x" getMember trace
    )"),
              "true\nx\n1\nu\n10\ntrue\nfalse\nundefined\n3");
    // This run reuses o from the run above, since globals persist between runs. With both
    // accessors, reads call the getter and writes call the setter. addProperty given only a name
    // and a getter returns undefined and adds nothing, so q is not an own property.
    EXPECT_EQ(run(R"(
        defineFunction "getter" () { push "got" return }
        defineFunction "setter" ("v") { push "set " push "v" getVariable add2 trace }
        push "setter" getVariable push "getter" getVariable push "p", 3, "o" getVariable push "addProperty" callMethod trace
        push "o" getVariable push "p" getMember trace
        push "o" getVariable push "p", 7 setMember
        push "getter" getVariable push "q", 2, "o" getVariable push "addProperty" callMethod trace
        push "q", 1, "o" getVariable push "hasOwnProperty" callMethod trace
    )"),
              "true\ngot\nset 7\nundefined\nfalse");
}

TEST_F(ObjectClass, OwnPropertiesUnderTheFlags) {
    makeFlaggedObject();
    // Before version 7 names match regardless of case, "old" is hidden from hasOwnProperty at 6
    // yet still enumerable, and "v7" shows only at 7. Inherited toString is not own. isPrototypeOf
    // walks the argument's prototype chain, so Object.prototype is found behind a function, while
    // a number gives false and no argument gives undefined.
    expectTraces({
        {6, kH, "hasOwnProperty", {"\"plain\""}, "true"},
        {6, kH, "hasOwnProperty", {"\"PLAIN\""}, "true"},  // names ignore case before version 7
        {7, kH, "hasOwnProperty", {"\"PLAIN\""}, "false"},
        {6, kH, "hasOwnProperty", {"\"hidden\""}, "true"},
        {6, kH, "hasOwnProperty", {"\"old\""}, "false"},
        {6, kH, "hasOwnProperty", {"\"v7\""}, "false"},
        {7, kH, "hasOwnProperty", {"\"v7\""}, "true"},
        {6, kH, "hasOwnProperty", {"\"missing\""}, "false"},
        {6, kH, "hasOwnProperty", {"\"toString\""}, "false"},  // inherited
        {7, kH, "hasOwnProperty", {}, "undefined"},
        {6, kH, "isPropertyEnumerable", {"\"plain\""}, "true"},
        {6, kH, "isPropertyEnumerable", {"\"hidden\""}, "false"},
        {6, kH, "isPropertyEnumerable", {"\"old\""}, "true"},
        {6, kH, "isPropertyEnumerable", {"\"missing\""}, "false"},
        {7, kH, "isPropertyEnumerable", {}, "undefined"},
        {7, kObjectPrototype, "isPrototypeOf", {R"("h" getVariable)"}, "true"},
        {7, kObjectPrototype, "isPrototypeOf", {R"("Math" getVariable push "floor" getMember)"}, "true"},
        {7, kH, "isPrototypeOf", {R"("Object" getVariable push "prototype" getMember)"}, "false"},
        {7, kObjectPrototype, "isPrototypeOf", {"5"}, "false"},
        {7, kObjectPrototype, "isPrototypeOf", {}, "undefined"},
        {7, kH, "toString", {}, "[object Object]"},
        {7, R"(push "Math" getVariable push "floor" getMember)", "toString", {}, "[type Function]"},
    });
    // valueOf with no arguments is expected to return the receiver itself, which strictEquals
    // confirms against h.
    EXPECT_EQ(run(R"(push 0, "h" getVariable push "valueOf" callMethod push "h" getVariable strictEquals trace)"), "true");
}

TEST_F(ObjectClass, ConstructorConvertsOrMakesAnObject) {
    // h is needed so that the identity case has an existing object to pass in.
    makeFlaggedObject();
    // With no argument or with null, Object gives a new object. With 5 it gives an object that
    // still computes as 5, so adding 1 gives 6 and multiplying by 2 gives 10. With an object it
    // returns that same object. new Function also yields an object.
    EXPECT_EQ(run(R"(
        push 0, "Object" callFunction typeOf trace
        push 0, "Object" newObject typeOf trace
        push null, 1, "Object" callFunction typeOf trace
        push 5, 1, "Object" callFunction pushDuplicate typeOf trace push 1 add2 trace
        push 5, 1, "Object" newObject push 2 multiply trace
        push "h" getVariable push 1, "Object" callFunction push "h" getVariable strictEquals trace
        push 0, "Function" newObject typeOf trace
    )"),
              "object\nobject\nobject\nobject\n6\n10\ntrue\nobject");
}

TEST_F(ObjectClass, RegisterClassKeepsTheRegistry) {
    // registerClass needs two arguments: one gives undefined, and a non-object second argument
    // gives false. Before 7 "ball" replaces "Ball" with Number, while at 7 "BALL" makes a new
    // entry, and registering null removes "Gone". That leaves two entries: Ball with Number and
    // BALL with Boolean.
    expectTraces({
        {7, kObject, "registerClass", {"\"Ball\""}, "undefined"},
        {6, kObject, "registerClass", {"\"Ball\"", "5"}, "false"},
        {6, kObject, "registerClass", {"\"Ball\"", R"("Object" getVariable)"}, "true"},
        {6, kObject, "registerClass", {"\"ball\"", R"("Number" getVariable)"}, "true"},  // the same name before 7
        {7, kObject, "registerClass", {"\"BALL\"", R"("Boolean" getVariable)"}, "true"},
        {7, kObject, "registerClass", {"\"Gone\"", R"("Boolean" getVariable)"}, "true"},
        {7, kObject, "registerClass", {"\"Gone\"", "null"}, "true"},
    });
    ScriptValue global = ScriptValue::retainObject(engine.core.global);
    ASSERT_EQ(engine.classRegistry.size(), 2u);
    EXPECT_EQ(registered("Ball", true).asObject(), member(global, "Number").asObject());
    EXPECT_EQ(registered("BALL", true).asObject(), member(global, "Boolean").asObject());
    EXPECT_EQ(registered("bAlL", false).asObject(), member(global, "Number").asObject());
    EXPECT_TRUE(registered("Gone", true).isUndefined());
}

TEST_F(ObjectClass, CallAndApply) {
    // A global v lets show print "global" whenever its this falls back to the global object.
    setGlobal("v", makeString(engine, "global"));
    constexpr const char* kShow = R"(
        defineFunction "show" ("a", "b") {
          push "this" getVariable push "v" getMember trace
          push "arguments" getVariable push "length" getMember trace
          push "a" getVariable trace
          push "b" getVariable trace
          push "done"
          return
        }
        push "o", "v", "obj", 1 initObject setVariable
    )";
    // show and o are defined once here; the rows below call into them.
    run(kShow);
    constexpr const char* kShowFunction = R"(push "show" getVariable)";
    // call makes its first argument this and passes the rest, and a missing or null this becomes
    // the global object, while the number 5 has no v. apply spreads the array's elements as
    // arguments, and a non-array second argument passes none.
    expectTraces({
        {7, kShowFunction, "call", {R"("o" getVariable)", "1", "2"}, "obj\n2\n1\n2\ndone"},
        {7, kShowFunction, "call", {}, "global\n0\nundefined\nundefined\ndone"},
        {7, kShowFunction, "call", {"null", "1"}, "global\n1\n1\nundefined\ndone"},
        {7, kShowFunction, "call", {"5"}, "undefined\n0\nundefined\nundefined\ndone"},
        {7, kShowFunction, "apply", {R"("o" getVariable)", "3, 2, 1, 3 initArray"}, "obj\n3\n1\n2\ndone"},
        {7, kShowFunction, "apply", {R"("o" getVariable)", "7"}, "obj\n0\nundefined\nundefined\ndone"},
        {7, kShowFunction, "apply", {}, "global\n0\nundefined\nundefined\ndone"},
    });
    // call and apply of a `this` that is not a function do nothing: the getter of the
    // list's element runs only for a function.
    EXPECT_EQ(run(R"(
        defineFunction "noisy" () { push "getter ran" trace push 1 return }
        push "g", "length", 1, 1 initObject setVariable
        push null push "noisy" getVariable push "0", 3, "g" getVariable push "addProperty" callMethod pop
        push "o" getVariable push "c" push "show" getVariable push "call" getMember setMember
        push "o" getVariable push "a" push "show" getVariable push "apply" getMember setMember
        push 1, 1, "o" getVariable push "c" callMethod trace
        push "g" getVariable push 0, 2, "o" getVariable push "a" callMethod trace
        push "g" getVariable push "o" getVariable push 2, "show" getVariable push "apply" callMethod pop
    )"),
              "undefined\nundefined\ngetter ran\nobj\n1\n1\nundefined");
}

// Register 1 holds fail and register 3 holds Math, which is fetched through pooled name 2.
// Math.floor(2.7) prints 2. fail.call(null, 7) throws "boom 7" into register 2, so "not reached"
// is skipped and the catch and later code run.
TEST_F(ObjectClass, CompiledFunctionsCallNativesThatThrowThroughScript) {
    // Methods of registers with pooled names: the calls compiled functions make most.
    EXPECT_EQ(run(R"(
        constantPool "call", "floor", "Math"
        defineFunction "fail" ("x") { push "boom " push "x" getVariable add2 throw }
        defineFunction2 "outer" (1:"f") registers=4 flags=suppressThis|suppressArguments|suppressSuper {
          push c:2
          getVariable
          storeRegister 3
          pop
          push 2.7, 1, r:3, c:1
          callMethod
          trace
          try r:2 {
            push 7, null, 2, r:1, c:0
            callMethod
            push "not reached" trace
          } catch {
            push r:2 trace
          }
          push "after" trace
        }
        push "fail" getVariable push 1, "outer" callFunction pop
    )"),
              "2\nboom 7\nafter");
}

// Three listeners; the first removes itself from the live list (shifting the others down)
// when it hears the event.
constexpr const char* kBroadcast = R"(
    defineFunction "first" ("x") {
      push "first " push "x" getVariable add2 trace
      push "list" getVariable push 0, "list" getVariable push 1 getMember setMember
      push "list" getVariable push 1, "list" getVariable push 2 getMember setMember
      push "list" getVariable push "length", 2 setMember
    }
    defineFunction "second" ("x") { push "second " push "x" getVariable add2 trace }
    defineFunction "third" ("x") { push "third " push "x" getVariable add2 trace }
    push "onEvent" push "third" getVariable push 1 initObject
    push "onEvent" push "second" getVariable push 1 initObject
    push "onEvent" push "first" getVariable push 1 initObject
    push 3 initArray
    push "list" stackSwap setVariable
    push "broadcastMessage" push "broadcastMessage" getVariable push "_listeners" push "list" getVariable push 2 initObject
    push "b" stackSwap setVariable
    push "go", "onEvent", 2, "b" getVariable push "broadcastMessage" callMethod trace
)";

TEST_F(ObjectClass, BroadcastMessageWalksTheLiveListBefore7AndACopyFrom7) {
    // broadcastMessage is made reachable as a global, which kBroadcast fetches with getVariable.
    setNatives(engine, engine.core.global, kObjectClass, "broadcastMessage", 12);
    // At version 6 the walk uses the live list. Once first removes itself, second shifts into
    // index 0, which has already been visited, so second is skipped. At 7 a copy is walked, so all
    // three hear the event.
    EXPECT_EQ(run(kBroadcast, 6), "first go\nthird go\ntrue");
    EXPECT_EQ(run(kBroadcast, 7), "first go\nsecond go\nthird go\ntrue");
    // This run reuses b from the previous run. An empty listener array gives undefined, a list
    // holding only 5 still gives true and traces nothing, and a call without arguments gives
    // undefined.
    EXPECT_EQ(run(R"(
        push "b" getVariable push "_listeners", 0 initArray setMember
        push "go", "onEvent", 2, "b" getVariable push "broadcastMessage" callMethod trace
        push "b" getVariable push "_listeners", 5, 1 initArray setMember
        push "go", "onEvent", 2, "b" getVariable push "broadcastMessage" callMethod trace
        push 0, "b" getVariable push "broadcastMessage" callMethod trace
    )"),
              "undefined\ntrue\nundefined");
}

}  // namespace
}  // namespace vexa::test
