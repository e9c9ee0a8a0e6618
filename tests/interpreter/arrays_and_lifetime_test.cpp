// Arrays built and changed by script (elements by index, length, holes, deletion,
// enumeration), and values the interpreter lets go of: objects made by a run end with it.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class Arrays : public ScriptTest {};

TEST_F(Arrays, ElementsLengthAndHoles) {
    EXPECT_EQ(run(R"(
        push 3, 2, 1, 3 initArray
        storeRegister 1 pop
        push r:1, "length" getMember trace
        push r:1, 0 getMember trace
        push r:1, 3, "d" setMember
        push r:1, "length" getMember trace
        push r:1, 10, "far" setMember
        push r:1, "length" getMember trace
        push r:1, 7 getMember trace
        push r:1, "10" getMember trace
        push r:1, 1 delete trace
        push r:1, 1 getMember trace
        push r:1, "length" getMember trace
        push r:1, "length", 2 setMember
        push r:1, 10 getMember trace
        push r:1, 2 getMember trace
        push r:1, 1, "again" setMember
        push r:1, 1 getMember trace
        push r:1, -1, "negative" setMember
        push r:1, -1 getMember trace
        push r:1, "length" getMember trace
    )"),
              "3\n1\n4\n11\nundefined\nfar\ntrue\nundefined\n11\nundefined\nundefined\nagain\nnegative\n2");
}

TEST_F(Arrays, ManyElementsAndTheirOrder) {
    // Appending grows the array past several table sizes; a sparse element and a named
    // property mix in. A for-in loop receives the newest name first.
    EXPECT_EQ(run(R"(
        push 0 initArray
        storeRegister 1 pop
        push 0
        storeRegister 2 pop
      fill:
        push r:2, 300
        less2
        not
        if filled
        push r:1, r:2, r:2, r:2
        multiply
        setMember
        push r:2
        increment
        storeRegister 2
        pop
        jump fill
      filled:
        push r:1, 299 getMember trace
        push r:1, 150 getMember trace
        push r:1, "length" getMember trace
        push 0 initArray storeRegister 3 pop
        push r:3, "name", "x" setMember
        push r:3, 5000, "sparse" setMember
        push r:3, 0, "first" setMember
        push r:3, 5000 getMember trace
        push r:3, 0 getMember trace
        push r:3 enumerate2
      names:
        storeRegister 0
        push null
        equals2
        if done
        push r:0 trace
        jump names
      done:
    )"),
              "89401\n22500\n300\nsparse\nfirst\n0\n5000\nname");
}

// Arrays filled by appending keep their elements apart from the property slots; whatever
// else happens to them (names read as text, enumeration, deletion, a shorter length, an
// element past the end, a named property) sees the same elements in the same order.
TEST_F(Arrays, AppendedElementsActLikeAnyOther) {
    const std::string make = R"(
        defineFunction2 "make" () registers=2 flags=suppressThis|suppressArguments|suppressSuper {
          push 0 initArray storeRegister 1 pop
          push r:1, 0, "a" setMember
          push r:1, 1, "b" setMember
          push r:1, 2, "c" setMember
          push r:1
          return
        }
        defineFunction "names" ("array") {
          push "" storeRegister 2 pop
          push "array" getVariable enumerate2
        next:
          storeRegister 0
          push null
          equals2
          if done
          push r:2, r:0 add2 push " " add2 storeRegister 2 pop
          jump next
        done:
          push r:2 trace
        }
    )";
    EXPECT_EQ(run(make + R"(
        push 0, "make" callFunction storeRegister 1 pop
        push r:1, "1" getMember trace
        push r:1, 2 getMember trace
        push r:1, "length" getMember trace
        push r:1, 1, "B" setMember
        push r:1, 1 getMember trace
        push r:1, 1, "names" callFunction pop
        push r:1, "name", "x" setMember
        push r:1, 3, "d" setMember
        push r:1, 1, "names" callFunction pop
        push r:1, "length" getMember trace
    )"),
              "b\nc\n3\nB\n2 1 0 \n3 name 2 1 0 \n4");
    EXPECT_EQ(run(make + R"(
        push 0, "make" callFunction storeRegister 1 pop
        push r:1, 1 delete trace
        push r:1, 1 getMember trace
        push r:1, 1, "names" callFunction pop
        push 0, "make" callFunction storeRegister 1 pop
        push r:1, "length", 1 setMember
        push r:1, 2 getMember trace
        push r:1, 0 getMember trace
        push r:1, 1, "names" callFunction pop
        push 0, "make" callFunction storeRegister 1 pop
        push r:1, 5, "f" setMember
        push r:1, 1, "names" callFunction pop
        push r:1, "length" getMember trace
    )"),
              "true\nundefined\n2 0 \nundefined\na\n0 \n5 2 1 0 \n6");
}

TEST_F(Arrays, NamesOfElementsIgnoreCaseRulesAndStayExact) {
    // Index names have no case; version 6 code reads them like version 7 code.
    EXPECT_EQ(run(R"(push 1, 2, 2 initArray storeRegister 1 pop  push r:1, "1" getMember trace  push r:1, "01" getMember trace)",
                  6),
              "1\n");  // undefined shows as nothing before version 7
}

// Element stores on the quick paths still meet watchers, read-only elements and
// accessors that an array inherits.
TEST_F(Arrays, ElementStoresMeetWatchersReadOnlySlotsAndInheritedAccessors) {
    defineNative("tenTimes", [](NativeCall& call) { call.result = ScriptValue::number(toNumber(call.engine, call.arg(2)) * 10); });
    defineNative("watchIt", [this](NativeCall& call) {
        AtomRef name = AtomRef::adopt(internText(engine.atoms, text(call.arg(1))));
        watch(engine, call.arg(0).asObject(), name, call.arg(2), ScriptValue());
    });
    defineNative("readOnly", [this](NativeCall& call) {
        setPropertyFlags(engine, call.arg(0).asObject(), call.arg(1), kPropertyReadOnly, 0);
    });
    defineNative("getFive", [this](NativeCall& call) { call.result = makeString(engine, "from the getter"); });
    defineNative("setFive", [this](NativeCall& call) { setGlobal("seen", call.arg(0)); });
    ScriptValue global = ScriptValue::retainObject(engine.core.global);
    AtomRef five = AtomRef::adopt(internText(engine.atoms, std::string("5")));
    ASSERT_TRUE(addAccessor(engine, engine.core.arrayPrototype, five, member(global, "getFive"),
                            member(global, "setFive")));
    EXPECT_EQ(run(R"(
        push 3, 2, 1, 3 initArray storeRegister 1 pop
        push "tenTimes" getVariable
        push "0", r:1, 3, "watchIt" callFunction pop
        push r:1, 0, 7 setMember
        push r:1, 0 getMember trace
        push "1", r:1, 2, "readOnly" callFunction pop
        push r:1, 1, 9 setMember
        push r:1, 1 getMember trace
        push r:1, 2, 4 setMember
        push r:1, 2 getMember trace
        push r:1, 5, "stored" setMember
        push "seen" getVariable trace
        push r:1, 5 getMember trace
    )"),
              "70\n2\n4\nstored\nfrom the getter");
}

class Lifetime : public ScriptTest {};

TEST_F(Lifetime, ObjectsMadeByARunEndWithIt) {
    // The run below makes, reads, changes and drops objects and arrays in a loop, through
    // every kind of instruction that takes values off the stack; afterwards only the
    // objects that existed before remain.
    run(R"(push "warm" trace)");
    uint32_t before = engine.objectCount;
    EXPECT_EQ(run(R"(
        push 0
        storeRegister 1 pop
      again:
        push "k", 1, 1 initObject
        storeRegister 2 pop
        push r:2, "k" getMember pop
        push r:2, "k", r:2 setMember
        push r:2, "k", 5 setMember
        push 1, 2, 2 initArray
        storeRegister 3 pop
        push r:3, 0 getMember
        push r:3, 1 getMember
        add2 pop
        push r:3, 2, r:2 setMember
        push r:3, 2 delete pop
        push "tmp", r:3 setVariable
        push "tmp" getVariable pop
        push "tmp" delete2 pop
        push r:2 typeOf pop
        push r:2, r:3 equals2 pop
        push r:2, "x" add2 pop
        push 5 push "n" getMember pop
        push r:1 increment storeRegister 1 pop
        push r:1, 100 less2 if again
        push 1, 2 initArray pop
        push "done" trace
    )"),
              "done");
    // Global registers hold the last values until the next run starts.
    run(R"(push "next" trace)");
    EXPECT_EQ(engine.objectCount, before);
}

TEST_F(Lifetime, CallsAndThrowsReleaseTheirValues) {
    run(R"(
        defineFunction2 "make" (1:"n") registers=2 flags=suppressThis|suppressArguments|suppressSuper {
          push r:1, 1 initArray return
        }
        defineFunction "thrower" () { push 0 initObject throw }
    )");
    uint32_t before = engine.objectCount;
    EXPECT_EQ(run(R"(
        push 5, 1, "make" callFunction pop
        push 6, 1, "make" callFunction push 0 getMember trace
        try "e" { push 0, "thrower" callFunction } catch { push "caught" trace }
        push "e" delete2 pop
    )"),
              "6\ncaught");
    run(R"(push "next" trace)");
    EXPECT_EQ(engine.objectCount, before);
}

}  // namespace
}  // namespace vexa::test
