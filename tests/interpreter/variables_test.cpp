// Variables through the scope chain: where reads look and writes land, locals, paths
// through objects, names by version, with blocks, setTarget, deletion and enumeration;
// and updates of members (o.n = o.n + k) as compilers emit them.
#include "interpreter/script_fixture.h"

namespace vexa::test {
namespace {

class Variables : public ScriptTest {};

// The function's read of x and its writes of x and fresh all go to the clip, because only
// defineLocal makes a name of the function. The top-level write of shared updates the global where
// shared already lives instead of making a clip member, and a name found nowhere reads as
// undefined.
TEST_F(Variables, WritesLandOnTheTargetAndLocalsStayInTheirFunction) {
    setGlobal("shared", ScriptValue::number(1));
    EXPECT_EQ(run(R"(
        push "x", 5 setVariable
        push "shared", 2 setVariable
        defineFunction "f" () {
          push "local", "inside" defineLocal
          push "local" getVariable trace
          push "x" getVariable trace
          push "x", 6 setVariable
          push "fresh", 7 setVariable
        }
        push 0, "f" callFunction pop
        push "local" getVariable trace
        push "x" getVariable trace
        push "fresh" getVariable trace
        push "shared" getVariable trace
        push "nowhere" getVariable trace
    )"),
              "inside\n5\nundefined\n6\n7\n2\nundefined");
    // The 6 and 7 traced after the call come from these clip members, which were written from
    // inside f.
    EXPECT_EQ(text(member(clip, "x")), "6");
    EXPECT_EQ(text(member(clip, "fresh")), "7");
    EXPECT_EQ(text(member(ScriptValue::retainObject(engine.core.global), "shared")), "2");
    // A block-level local is a variable of the target.
    EXPECT_EQ(run(R"(push "blockLocal", 3 defineLocal  push "declared" defineLocal2  push "declared" getVariable typeOf trace)"),
              "undefined");
    // defineLocal outside any function stores on the clip, and defineLocal2 declares without a
    // value, so the declared name's type reads as undefined.
    EXPECT_EQ(text(member(clip, "blockLocal")), "3");
}

// The run's second argument is the movie version: at 6 Foo and foo are one variable, while at 7
// the read of bar misses the write of Bar.
TEST_F(Variables, NamesIgnoreCaseBeforeVersionSeven) {
    EXPECT_EQ(run(R"(push "Foo", 1 setVariable  push "foo" getVariable trace)", 6), "1");
    EXPECT_EQ(run(R"(push "Bar", 1 setVariable  push "bar" getVariable trace)", 7), "undefined");
}

TEST_F(Variables, PathsThroughObjects) {
    const char* program = R"(
        push "obj" push 0 initObject setVariable
        push "obj.x", 1 setVariable
        push "obj:y", 2 setVariable
        push "obj" getVariable push "x" getMember trace
        push "obj.x" getVariable trace
        push "obj:y" getVariable trace
        push "_global.g", 3 setVariable
        push "_global:g" getVariable trace
    )";
    // From version 6 on, dots and colons both separate path parts, and _global as the first part
    // writes to the global object, so the four traces read 1, 1, 2 and 3.
    EXPECT_EQ(run(program, 6), "1\n1\n2\n3");
    // Version 5 splits at dots too; version 4 reads a.b as one name.
    EXPECT_EQ(run(R"(push "o" push 0 initObject setVariable  push "o.x", 1 setVariable  push "o" getVariable push "x" getMember trace)", 5),
              "1");
    // At version 4 the whole text a.b is one member name of the clip, which the next check reads
    // back.
    EXPECT_EQ(run(R"(push "a.b", 4 setVariable  push "a.b" getVariable trace)", 4), "4");
    EXPECT_EQ(text(member(clip, "a.b")), "4");
    // A path that names nothing drops the write.
    EXPECT_EQ(run(R"(push "missing.x", 1 setVariable  push "missing.x" getVariable trace)"), "undefined");
}

// At version 4 the lookup goes no further than the target, so the global g is not found and the
// trace prints nothing; at version 5 the lookup reaches the global and prints 1.
TEST_F(Variables, LegacyCodeSeesOnlyItsTarget) {
    setGlobal("g", ScriptValue::number(1));
    EXPECT_EQ(run(R"(push "g" getVariable trace)", 4), "");
    EXPECT_EQ(run(R"(push "g" getVariable trace)", 5), "1");
}

// Inside with, the read and write of x hit o because o has x. y is absent from o, so it lands on
// the clip: o.y is undefined and the plain read of y gives new. A null operand skips the block's
// body entirely. In the second program, initObject's result stays on the stack as the operand of
// with.
TEST_F(Variables, WithBlocksSearchTheirObjectFirst) {
    EXPECT_EQ(run(R"(
        push "x", "clip x" setVariable
        push "o" push "x", "object x", 1 initObject setVariable
        push "o" getVariable
        with {
          push "x" getVariable trace
          push "x", "changed" setVariable
          push "y", "new" setVariable
        }
        push "x" getVariable trace
        push "o" getVariable push "x" getMember trace
        push "o" getVariable push "y" getMember trace
        push "y" getVariable trace
        push null with { push "skipped" trace }
        push "done" trace
    )"),
              "object x\nclip x\nchanged\nundefined\nnew\ndone");
    // A jump out of the block leaves it too.
    EXPECT_EQ(run(R"(
        push "x", "clip x" setVariable
        push "x", "object x", 1 initObject
        with {
          push "x" getVariable trace
          jump after
        }
        push "skipped" trace
        after:
        push "x" getVariable trace
    )"),
              "object x\nclip x");
}

// Fourteen nested blocks would need seventeen entries, so the innermost body is skipped and only
// after is traced; thirteen give exactly sixteen, and the innermost trace runs.
TEST_F(Variables, SixteenScopeEntriesAtMost) {
    // Block code has three entries; thirteen with blocks fill the chain, the next is skipped.
    std::string program;
    for (int i = 0; i < 14; ++i) program += "push 0 initObject with {\n";
    program += "push \"innermost\" trace\n";
    for (int i = 0; i < 14; ++i) program += "}\n";
    program += "push \"after\" trace";
    EXPECT_EQ(run(program), "after");
    std::string fits;
    for (int i = 0; i < 13; ++i) fits += "push 0 initObject with {\n";
    fits += "push \"innermost\" trace\n";
    for (int i = 0; i < 13; ++i) fits += "}\n";
    EXPECT_EQ(run(fits), "innermost");
}

// setTarget with a name makes unqualified reads and writes use that object, so w lands on other.
// An empty name goes back to the clip, and a path that names nothing leaves the clip in place
// (clip v). setTarget2 takes the name from the stack.
TEST_F(Variables, SetTargetRedirectsUnqualifiedNames) {
    EXPECT_EQ(run(R"(
        push "other" push "v", "other v", 1 initObject setVariable
        push "v", "clip v" setVariable
        setTarget "other"
        push "v" getVariable trace
        push "w", 1 setVariable
        setTarget ""
        push "v" getVariable trace
        push "w" getVariable trace
        setTarget "nothing.here"
        push "v" getVariable trace
        push "other" setTarget2
        push "v" getVariable trace
    )"),
              "other v\nclip v\nundefined\nclip v\nother v");
    EXPECT_EQ(text(member(member(clip, "other"), "w")), "1");
}

// delete2 gives true only when the variable existed, so the second delete of a gives false. delete
// on an object member gives true and leaves the member undefined, and delete on the number 5 gives
// false.
TEST_F(Variables, DeleteVariablesAndMembers) {
    EXPECT_EQ(run(R"(
        push "a", 1 setVariable
        push "a" delete2 trace
        push "a" delete2 trace
        push "a" getVariable trace
        push "o" push "m", 1, 1 initObject setVariable
        push "o" getVariable push "m" delete trace
        push "o" getVariable push "m" getMember trace
        push 5, "m" delete trace
    )"),
              "true\nfalse\nundefined\ntrue\nundefined\nfalse");
}

// enumerate2 pushes a null end marker and then the names, so popping gives p, b, a; the loop
// stores each name in register 0 and stops at null. The later push 5 enumerate2 leaves one value
// that pop removes, so the three traces print the names pushed by enumerate on o.
TEST_F(Variables, EnumerationOrder) {
    // Own properties a then b and a prototype property p: a loop receives p, b, a.
    EXPECT_EQ(run(R"(
        push 0 initObject storeRegister 1 pop
        push 0 initObject storeRegister 2 pop
        push r:2, "p", 3 setMember
        push r:1, "a", 1 setMember
        push r:1, "b", 2 setMember
        push r:1, "__proto__", r:2 setMember
        push r:1 enumerate2
        loop:
          storeRegister 0
          push null
          equals2
          if end
          push r:0 trace
          jump loop
        end:
        push "o", r:1 setVariable
        push "o" enumerate
        push 5 enumerate2 pop
        trace trace trace
    )"),
              "p\nb\na\np\nb\na");
}

// The four registers are 0 to 3. A value stored in one run is gone in the next, and storeRegister
// 4 stores nothing, so r:4 reads undefined.
TEST_F(Variables, GlobalRegistersStartEachRunUndefined) {
    EXPECT_EQ(run("push 5 storeRegister 1 pop  push r:1 trace"), "5");
    EXPECT_EQ(run("push r:1 trace"), "undefined");
    // A register number outside the four is ignored.
    EXPECT_EQ(run("push 7 storeRegister 4 pop  push r:4 trace"), "undefined");
}

// o.n = o.n + k, o.n++ and the like with o in a register and n pooled: number members
// change in place, and everything else the plain records meet stays as it was: a watcher,
// a read-only member, an accessor, a member inherited from the prototype (the update makes
// an own one), text, a missing member and an array's length.
TEST_F(Variables, MemberUpdatesMeetWatchersReadOnlySlotsAccessorsAndPrototypes) {
    // The native multiplies its third argument by ten. As the watcher of w it receives the new
    // value 2 and returns 20, which is what w holds after the update.
    defineNative("tenTimes", [](NativeCall& call) { call.result = ScriptValue::number(toNumber(call.engine, call.arg(2)) * 10); });
    // Call arguments arrive with the top of the stack first, so arg(0) is the object in r:1,
    // arg(1) is the name w and arg(2) is the tenTimes function.
    defineNative("watchIt", [this](NativeCall& call) {
        AtomRef name = AtomRef::adopt(internText(engine.atoms, text(call.arg(1))));
        watch(engine, call.arg(0).asObject(), name, call.arg(2), ScriptValue());
    });
    // Marks the named member read-only, so the update of r leaves it at 1.
    defineNative("readOnly", [this](NativeCall& call) {
        setPropertyFlags(engine, call.arg(0).asObject(), call.arg(1), kPropertyReadOnly, 0);
    });
    // getG always answers 5, and setG records what it is given in the global seen, so the update
    // of g through the accessor traces 5 + 1 = 6.
    defineNative("getG", [this](NativeCall& call) { call.result = ScriptValue::number(5); });
    defineNative("setG", [this](NativeCall& call) { setGlobal("seen", call.arg(0)); });
    ScriptValue global = ScriptValue::retainObject(engine.core.global);
    ScriptValue object = ScriptValue::retainObject(newObject(engine));
    // The accessor pair is built from the natives defined above, read back as members of the
    // global object.
    ASSERT_TRUE(addAccessor(engine, object.asObject(), AtomRef::adopt(internText(engine.atoms, std::string("g"))),
                            member(global, "getG"), member(global, "setG")));
    setGlobal("o", object);
    // The traces, in order: n runs 1 + 2 = 3, then 4, 12, 10 and 9. w is 20 from the watcher, r
    // stays 1 and seen is 6. p gives an own 11 while the prototype keeps 10, and s becomes a1. The
    // missing q increments to NaN, and the three-element array's length reads 4 after the update.
    EXPECT_EQ(run(R"(
        constantPool "n", "w", "r", "g", "p", "s", "q", "length"
        push "o" getVariable storeRegister 1 pop
        push r:1, c:0, 1 setMember  push r:1, c:1, 1 setMember  push r:1, c:2, 1 setMember  push r:1, c:5, "a" setMember
        push r:1, "__proto__", c:4, 10, 1 initObject setMember
        push "tenTimes" getVariable push c:1, r:1, 3, "watchIt" callFunction pop
        push c:2, r:1, 2, "readOnly" callFunction pop
        push r:1, c:0, r:1, c:0 getMember push 2 add2 setMember
        push r:1, c:0, r:1, c:0 getMember increment setMember
        push r:1, c:0, r:1, c:0 getMember push 3 multiply setMember
        push r:1, c:0, r:1, c:0 getMember push 2 subtract setMember
        push r:1, c:0, r:1, c:0 getMember decrement setMember
        push r:1, c:0 getMember trace
        push r:1, c:1, r:1, c:1 getMember push 1 add2 setMember
        push r:1, c:1 getMember trace
        push r:1, c:2, r:1, c:2 getMember push 1 add2 setMember
        push r:1, c:2 getMember trace
        push r:1, c:3, r:1, c:3 getMember push 1 add2 setMember
        push "seen" getVariable trace
        push r:1, c:4, r:1, c:4 getMember push 1 add2 setMember
        push r:1, c:4 getMember trace  push r:1, "__proto__" getMember push c:4 getMember trace
        push r:1, c:5, r:1, c:5 getMember push 1 add2 setMember
        push r:1, c:5 getMember trace
        push r:1, c:6, r:1, c:6 getMember increment setMember
        push r:1, c:6 getMember trace
        push 3, 2, 1, 3 initArray storeRegister 2 pop
        push r:2, c:7, r:2, c:7 getMember push 1 add2 setMember
        push r:2, c:7 getMember trace
    )"),
              "9\n20\n1\n6\n11\n10\na1\nNaN\n4");
}

}  // namespace
}  // namespace vexa::test
