// Array: the constructor forms, the methods on dense and sparse arrays with what they
// return and leave, holes, huge lengths (work follows the elements present), and the dense
// store that the methods keep without giving the elements slots.
#include "builtins/builtins_fixture.h"
#include "script/objects/script_object.h"

namespace vexa::test {
namespace {

class ArrayClass : public BuiltinsTest {
protected:
    // Runs setup (which leaves an array on the stack, kept in register 1), then call
    // (assembler text that may use r:1); traces its result, the array joined by "," and
    // its length.
    std::string afterCall(const std::string& setup, const std::string& call, int version = 7) {
        // storeRegister leaves the array on the stack, and pop drops it, so call must leave
        // exactly one value, which the first trace prints.
        return run(setup + " storeRegister 1 pop " + call + R"( trace
                   push ",", 1, r:1, "join" callMethod trace
                   push r:1, "length" getMember trace)",
                   version);
    }
    // The array kept in variable a of the block's target.
    ScriptObject* arrayA() {
        ScriptValue a = member(clip, "a");
        // Returns null when a holds anything but an object.
        return a.isObject() ? a.asObject() : nullptr;
    }
};

// initArray takes the count from the top of the stack and then the elements, first the one pushed
// last. So 3, 2, 1 under the count 3 make [1, 2, 3].
constexpr const char* k123 = "push 3, 2, 1, 3 initArray";

// A method call on the array in register 1 with push items as arguments.
std::string onArray(const std::string& name, const std::vector<std::string>& args = {}) {
    // The text is version 7 call text that ends in " trace", which withoutTrace strips so that
    // afterCall can trace the result itself.
    return callText(CallCase{7, "push r:1", name, args, ""});
}

// Assumes the text ends in " trace".
std::string withoutTrace(std::string text) { return text.substr(0, text.size() - std::string(" trace").size()); }

TEST_F(ArrayClass, ConstructorForms) {
    // new Array(3) makes three undefined elements, while new Array("3") makes one element, "3".
    // Array called as a function with "a", "b" lists them in order. A length of -1 comes both from
    // Array(-1) called as a function and from 4294967295 after toInt32. Arrays made either way are
    // instances of Array.
    EXPECT_EQ(run(R"(
        push 3, 1, "Array" newObject storeRegister 1 push "length" getMember trace
        push "|", 1, r:1, "join" callMethod trace
        push "3", 1, "Array" newObject storeRegister 1 push "length" getMember trace
        push r:1, 0 getMember trace
        push "b", "a", 2, "Array" callFunction trace
        push 0, "Array" newObject push "length" getMember trace
        push -1, 1, "Array" callFunction push "length" getMember trace
        push 4294967295, 1, "Array" newObject push "length" getMember trace
        push 0, "Array" newObject push "Array" getVariable instanceOf trace
        push 0 initArray push "Array" getVariable instanceOf trace
    )"),
              "3\nundefined|undefined|undefined\n1\n3\na,b\n0\n-1\n-1\ntrue\ntrue");
    // Version 6 joins undefined elements as empty strings, so three elements give "||".
    EXPECT_EQ(run(R"(push 3, 1, "Array" callFunction storeRegister 1 pop push "|", 1, r:1, "join" callMethod trace)", 6),
              "||");
}

TEST_F(ArrayClass, MethodsReturnAndLeave) {
    // Each case starts from a fresh [1, 2, 3]. For example, splice(1, 1, "a", "b") returns the
    // removed [2] and leaves 1,a,b,3. A negative count deletes nothing, a start past the end
    // appends, and splice with no arguments returns undefined and changes nothing.
    struct Case {
        std::string call;
        std::string traced;  // the result, the array joined by ",", its length
    } cases[] = {
        {onArray("push", {"4", "5"}), "5\n1,2,3,4,5\n5"},
        {onArray("pop"), "3\n1,2\n2"},
        {onArray("shift"), "1\n2,3\n2"},
        {onArray("unshift", {"8", "9"}), "5\n8,9,1,2,3\n5"},
        {onArray("concat", {"4", "6, 5, 2 initArray", "7, 1 initArray"}), "1,2,3,4,5,6,7\n1,2,3\n3"},
        {onArray("slice", {"1"}), "2,3\n1,2,3\n3"},
        {onArray("slice", {"-2", "-1"}), "2\n1,2,3\n3"},
        {onArray("slice", {"2", "1"}), "\n1,2,3\n3"},
        {onArray("slice"), "1,2,3\n1,2,3\n3"},
        {onArray("join"), "1,2,3\n1,2,3\n3"},
        {onArray("join", {"\"-\""}), "1-2-3\n1,2,3\n3"},
        {onArray("join", {"\"\""}), "123\n1,2,3\n3"},
        {onArray("toString"), "1,2,3\n1,2,3\n3"},
        {onArray("splice", {"1"}), "2,3\n1\n1"},
        {onArray("splice", {"1", "1", "\"a\"", "\"b\""}), "2\n1,a,b,3\n4"},
        {onArray("splice", {"-1", "5"}), "3\n1,2\n2"},
        {onArray("splice", {"0", "-3", "\"x\""}), "\nx,1,2,3\n4"},
        {onArray("splice", {"5", "0", "\"x\""}), "\n1,2,3,x\n4"},
        {onArray("splice"), "undefined\n1,2,3\n3"},
        {onArray("reverse"), "3,2,1\n3,2,1\n3"},
    };
    for (const Case& c : cases) EXPECT_EQ(afterCall(k123, withoutTrace(c.call)), c.traced) << c.call;
    // On an empty array, pop and shift return undefined, and the length stays 0.
    EXPECT_EQ(afterCall("push 0 initArray", withoutTrace(onArray("pop"))), "undefined\n\n0");
    EXPECT_EQ(afterCall("push 0 initArray", withoutTrace(onArray("shift"))), "undefined\n\n0");
}

TEST_F(ArrayClass, HolesStayHoles) {
    // a = [] with a[0] = "a" and a[3] = "d": two holes between.
    const std::string sparse = R"(push 0 initArray storeRegister 1 push 3, "d" setMember
                                  push r:1, 0, "a" setMember push r:1)";
    // own(i) traces hasOwnProperty(i) and leaves nothing on the stack. Each use is therefore
    // followed by push 0, which afterCall's first trace prints as the 0 line.
    auto own = [](int index) {
        return "push " + std::to_string(index) + ", 1, r:1, \"hasOwnProperty\" callMethod trace ";
    };
    EXPECT_EQ(afterCall(sparse, "push \"|\", 1, r:1, \"join\" callMethod"), "a|undefined|undefined|d\na,undefined,undefined,d\n4");
    // Version 7 joins holes as undefined, and version 6 joins them as empty strings.
    EXPECT_EQ(afterCall(sparse, "push \"|\", 1, r:1, \"join\" callMethod", 6), "a|||d\na,,,d\n4");
    // After reverse, the elements sit at 0 and 3 and indexes 1 and 2 are still holes.
    EXPECT_EQ(afterCall(sparse, withoutTrace(onArray("reverse")) + " pop " + own(0) + own(1) + own(3) + "push 0"),
              "true\nfalse\ntrue\n0\nd,undefined,undefined,a\n4");
    // shift returns "a" and moves "d" from 3 to 2, leaving indexes 0 and 1 as holes.
    EXPECT_EQ(afterCall(sparse, withoutTrace(onArray("shift")) + " trace " + own(0) + own(2) + "push 0"),
              "a\nfalse\ntrue\n0\nundefined,undefined,d\n3");
    // unshift returns 5. "a" moves to 1 and stays an own element, while the holes move to 2 and 3.
    EXPECT_EQ(afterCall(sparse, withoutTrace(onArray("unshift", {"\"z\""})) + " trace " + own(1) + own(2) + "push 0"),
              "5\ntrue\nfalse\n0\nz,a,undefined,undefined,d\n5");
    // The slice is kept in register 2 and joined there, while the original array stays as it was.
    EXPECT_EQ(afterCall(sparse, withoutTrace(onArray("slice", {"1"})) + R"( storeRegister 2 pop push "|", 1, r:2, "join" callMethod)"),
              "undefined|undefined|d\na,undefined,undefined,d\n4");
    // splice(1, 1) removes one hole, and "d" moves from 3 to 2.
    EXPECT_EQ(afterCall(sparse, withoutTrace(onArray("splice", {"1", "1"})) + " pop " + own(1) + own(2) + "push 0"),
              "false\ntrue\n0\na,undefined,d\n3");
}

TEST_F(ArrayClass, HugeLengthsCostWhatTheElementsCost) {
    // toInt32 makes 4294967295 the length -1: every element goes.
    EXPECT_EQ(afterCall(k123, R"(push r:1, "length", 4294967295 setMember )" + withoutTrace(onArray("join"))),
              "\n\n-1");
    // A push onto an array whose length is -1 returns 1 and leaves just [7], as if the array were
    // empty.
    EXPECT_EQ(afterCall(k123, R"(push r:1, "length", 4294967295 setMember )" + withoutTrace(onArray("push", {"7"}))),
              "1\n7\n1");
    // The largest length with one element far out: every method follows the elements present.
    const std::string huge = R"(push 0 initArray storeRegister 1 push "length", 2147483647 setMember
                                push r:1, 5, "x" setMember push r:1)";
    // at(i) traces element i and leaves nothing on the stack.
    auto at = [](const char* index) { return std::string("push r:1, ") + index + " getMember trace "; };
    // reverse moves index 5 to 2147483647 - 1 - 5 = 2147483641.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("reverse")) + " pop " + at("5") + at("2147483641") + "push 0"),
              "undefined\nx\n0\n\n2147483647");  // joined, the array is too long a string: empty
    // shift returns the hole at 0 as undefined, "x" moves from 5 to 4, and the length drops by
    // one.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("shift")) + " trace " + at("4") + "push 0"),
              "undefined\nx\n0\n\n2147483646");
    // unshift returns 2147483647, not 2147483648: the length stays at its largest value, "y" lands
    // at 0 and "x" at 6.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("unshift", {"\"y\""})) + " trace " + at("0") + at("6") + "push 0"),
              "2147483647\ny\nx\n0\n\n2147483647");
    // splice(1, 10) removes indexes 1 to 10, "x" among them, and returns those 10 elements. The
    // length becomes 2147483647 - 10 = 2147483637.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("splice", {"1", "10"})) + R"( push "length" getMember trace )" +
                                  at("5") + "push 0"),
              "10\nundefined\n0\n\n2147483637");
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("slice", {"-3"})) + R"( push "length" getMember)"),
              "3\n\n2147483647");
    // concat(1) would reach 2147483648 elements, but the result's length stays 2147483647.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("concat", {"1"})) + R"( push "length" getMember)"),
              "2147483647\n\n2147483647");
    // After sort, "x" sits at the last index, 2147483646, and index 5 is empty.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("sort")) + " pop " + at("5") + at("2147483646") + "push 0"),
              "undefined\nx\n0\n\n2147483647");
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("pop"))), "undefined\n\n2147483646");
    // push returns 2147483647, and the length does not grow past that value.
    EXPECT_EQ(afterCall(huge, withoutTrace(onArray("push", {"1"}))), "2147483647\n\n2147483647");
}

TEST_F(ArrayClass, AWatchedArrayIsChangedByAssignmentsTheWatcherSees) {
    // The watcher of element 0 sees each value the methods put there, and may change it.
    EXPECT_EQ(afterCall(k123, R"(
        defineFunction2 "" (1:"name", 2:"old", 3:"new") registers=4 flags=suppressThis|suppressArguments|suppressSuper {
          push r:1, ":" add2 push r:2 add2 push ">" add2 push r:3 add2 trace
          push r:3, 10 multiply return
        }
        push "0", 2, r:1, "watch" callMethod pop
        push 0, r:1, "reverse" callMethod pop
        push 0, r:1, "shift" callMethod)"),
              "0:1>3\n0:30>2\n30\n20,1\n2");
}

TEST_F(ArrayClass, AnElementWhoseToStringThrowsStopsTheJoin) {
    // The array is [1, bad], so join reaches bad second. The throw leaves join, and the catch
    // block runs instead of the join's trace.
    EXPECT_EQ(run(R"(
        push "bad", 0 initObject setVariable
        push "bad" getVariable push "toString" defineFunction "" () { push "no text" throw } setMember
        push "bad" getVariable push 1, 2 initArray storeRegister 1 pop
        try "e" {
          push 0, r:1, "join" callMethod trace
        } catch { push "caught " push "e" getVariable add2 trace }
    )"),
              "caught no text");
}

TEST_F(ArrayClass, MethodsOnAnythingButAnArrayAnswerUndefined) {
    const std::string onObject = R"(push "Array" getVariable push "prototype" getMember push ")";
    for (const char* name : {"push", "pop", "join", "reverse", "sort", "slice", "concat"}) {
        // Each method is taken from Array.prototype and run through call with the plain object {x:
        // 0} as this and 1 as the argument.
        EXPECT_EQ(run(onObject + name + R"(" getMember storeRegister 1 pop
                      push 1 push "x", 0, 1 initObject push 2, r:1, "call" callMethod trace)"),
                  "undefined")
            << name;
    }
}

TEST_F(ArrayClass, DenseArraysStayDense) {
    // An array filled by appending holds its values in its dense store; the methods edit the
    // store and give no element a slot of its own.
    run(R"(push "a", 0 initArray setVariable
           push 0 storeRegister 1 pop
         fill:
           push r:1, 1, "a" getVariable push "push" callMethod pop
           push r:1 increment storeRegister 1
           push 100 less2 if fill)");
    ScriptObject* a = arrayA();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->denseValues, nullptr);
    // The slot count is taken before the calls, so any slot that the methods add would show below.
    const uint32_t slots = a->slotCount;
    // Traced in order: pop gives 99, shift gives 0, and unshift(-2, -1) gives length 100. After
    // reverse, sort and splice(2, 3, "x"), the array starts -2, -1, x, 4, 5, 6. Setting the length
    // to 50 and then pushing 7 gives 51, and a[49] is 50.
    const char* calls[] = {
        R"(push 0, "a" getVariable push "pop" callMethod trace)",
        R"(push 0, "a" getVariable push "shift" callMethod trace)",
        R"(push -1, -2, 2, "a" getVariable push "unshift" callMethod trace)",
        R"(push 0, "a" getVariable push "reverse" callMethod pop)",
        R"(push 16, 1, "a" getVariable push "sort" callMethod pop)",
        R"(push "x", 3, 2, 3, "a" getVariable push "splice" callMethod pop)",
        R"(push "a" getVariable push "length", 50 setMember)",
        R"(push 7, 1, "a" getVariable push "push" callMethod trace)",
        R"(push 2, 1, "a" getVariable push "join" callMethod pop)",
    };
    std::string text;
    for (const char* call : calls) text += std::string(call) + "\n";
    EXPECT_EQ(run(text + R"(push ",", 1, 6, 0, 2, "a" getVariable push "slice" callMethod push "join" callMethod trace
                  push "a" getVariable push 49 getMember trace)"),
              "99\n0\n100\n51\n-2,-1,x,4,5,6\n50");
    EXPECT_NE(a->denseValues, nullptr);
    // The elements stay in the dense store only: no separate element table is made and no slot is
    // added.
    EXPECT_EQ(a->elements, nullptr);
    EXPECT_EQ(a->slotCount, slots);
    EXPECT_EQ(a->denseCount, 51u);
    // A length write allocates nothing: the store keeps its size.
    const uint32_t capacity = a->denseCapacity;
    run(R"(push "a" getVariable push "length", 2147483647 setMember)");
    EXPECT_EQ(a->denseCapacity, capacity);
    EXPECT_EQ(a->denseCount, 51u);
}

}  // namespace
}  // namespace vexa::test
