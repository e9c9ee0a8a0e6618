// String: the methods on 16-bit units with their clamping of positions, split by version,
// fromCharCode by version, the constructor and wrapper, length, and methods called on a
// string without a wrapper.
#include "builtins/builtins_fixture.h"

namespace vexa::test {
namespace {

// Adds nothing to BuiltinsTest; expectTraces rows give the version, the receiver source, the
// method, the argument sources and the expected trace.
class StringClass : public BuiltinsTest {};

constexpr const char* kAbc = R"(push "abc")";
// Two copies of "abc", so a search can find a first or a last match, such as "c" at 2 and at 5.
constexpr const char* kAbcabc = R"(push "abcabc")";
// Receiver for a lookup that must miss: fromCharCode belongs to String, so on its prototype it
// answers undefined.
constexpr const char* kStringPrototype = R"(push "String" getVariable push "prototype" getMember)";

// slice counts negatives from the end and never swaps, so -2 on "abc" is 1, giving "bc", and (4,
// 2) is empty. substring turns negatives into 0 and swaps its ends, so (4, 1) gives "bca". A start
// at or past the length gives nothing, as (5, 1) on "abc" shows. substr takes a count, and a
// negative count is empty.
TEST_F(StringClass, PositionsAreClampedAsEachMethodSays) {
    // charAt truncates 1.9 to 1 and answers "" out of range, where charCodeAt answers NaN. indexOf
    // finds the empty pattern at the length, 6, but not from 7. lastIndexOf searches back from its
    // position, so "b" from 3 is 1. With no arguments each call answers undefined.
    expectTraces({
        {7, kAbc, "substring", {"5", "1"}, ""},
        {7, kAbc, "slice", {"-2"}, "bc"},
        {7, kAbc, "substr", {"-2", "1"}, "b"},
        {7, kAbcabc, "slice", {"1", "-1"}, "bcab"},
        {7, kAbcabc, "slice", {"4", "2"}, ""},
        {7, kAbcabc, "slice", {"-100"}, "abcabc"},
        {7, kAbcabc, "slice", {"2", "100"}, "cabc"},
        {7, kAbcabc, "substring", {"4", "1"}, "bca"},
        {7, kAbcabc, "substring", {"-3", "2"}, "ab"},
        {7, kAbcabc, "substring", {"2"}, "cabc"},
        {7, kAbcabc, "substring", {"6", "0"}, ""},  // a start at the end gives nothing, swapped or not
        {7, kAbcabc, "substr", {"2", "100"}, "cabc"},
        {7, kAbcabc, "substr", {"1", "-1"}, ""},
        {7, kAbcabc, "substr", {"-100", "2"}, "ab"},
        {7, kAbcabc, "substr", {"2"}, "cabc"},
        {7, kAbc, "charAt", {"1"}, "b"},
        {7, kAbc, "charAt", {"1.9"}, "b"},
        {7, kAbc, "charAt", {"-1"}, ""},
        {7, kAbc, "charAt", {"3"}, ""},
        {7, kAbc, "charCodeAt", {"0"}, "97"},
        {7, kAbc, "charCodeAt", {"3"}, "NaN"},
        {7, kAbc, "charCodeAt", {"\"2\""}, "99"},
        {7, kAbcabc, "indexOf", {"\"c\""}, "2"},
        {7, kAbcabc, "indexOf", {"\"c\"", "3"}, "5"},
        {7, kAbcabc, "indexOf", {"\"c\"", "-5"}, "2"},
        {7, kAbcabc, "indexOf", {"\"x\""}, "-1"},
        {7, kAbcabc, "indexOf", {"\"\"", "6"}, "6"},
        {7, kAbcabc, "indexOf", {"\"\"", "7"}, "-1"},
        {7, kAbcabc, "lastIndexOf", {"\"b\""}, "4"},
        {7, kAbcabc, "lastIndexOf", {"\"b\"", "3"}, "1"},
        {7, kAbcabc, "lastIndexOf", {"\"b\"", "100"}, "4"},
        {7, kAbcabc, "lastIndexOf", {"\"b\"", "-1"}, "-1"},
        {7, kAbcabc, "lastIndexOf", {"\"abcabcx\""}, "-1"},
        {7, kAbcabc, "lastIndexOf", {"\"\""}, "6"},
        // Too few arguments: undefined.
        {7, kAbc, "charAt", {}, "undefined"},
        {7, kAbc, "indexOf", {}, "undefined"},
        {7, kAbc, "slice", {}, "undefined"},
    });
}

// The pattern sits at 2 and 12, so indexOf from 3 finds 12, while lastIndexOf from 11 cannot take
// the match starting at 12 and gives 2.
TEST_F(StringClass, LongPatternsAreFoundFromEitherEnd) {
    // Patterns longer than eight units take the linear search.
    const std::string haystack = "xxabcdefghijabcdefghijyy";
    const std::string receiver = "push \"" + haystack + "\"";
    // Only the second copy is followed by y and only the first is preceded by x, so the
    // eleven-unit patterns are found at 12 and 1.
    expectTraces({
        {7, receiver, "indexOf", {"\"abcdefghij\""}, "2"},
        {7, receiver, "indexOf", {"\"abcdefghij\"", "3"}, "12"},
        {7, receiver, "indexOf", {"\"abcdefghij\"", "13"}, "-1"},
        {7, receiver, "lastIndexOf", {"\"abcdefghij\""}, "12"},
        {7, receiver, "lastIndexOf", {"\"abcdefghij\"", "11"}, "2"},
        {7, receiver, "lastIndexOf", {"\"abcdefghij\"", "1"}, "-1"},
        {7, receiver, "indexOf", {"\"abcdefghijy\""}, "12"},
        {7, receiver, "lastIndexOf", {"\"xabcdefghij\""}, "1"},
    });
}

// concat converts each argument; undefined becomes "undefined" in version 7 but adds nothing in
// version 6.
TEST_F(StringClass, ConcatAndCase) {
    // ß is left as it is when uppercased, and lowering maps every Σ to σ, the last one too.
    expectTraces({
        {7, R"(push "ab")", "concat", {"\"c\"", "1", "true", "undefined"}, "abc1trueundefined"},
        {6, R"(push "ab")", "concat", {"undefined"}, "ab"},
        {7, kAbc, "concat", {}, "abc"},
        {7, R"(push "ABC")", "toLowerCase", {}, "abc"},
        {7, R"(push "Grüße, Σίσυφος!")", "toUpperCase", {}, "GRÜßE, ΣΊΣΥΦΟΣ!"},
        {7, R"(push "Grüße, ΣΊΣΥΦΟΣ!")", "toLowerCase", {}, "grüße, σίσυφοσ!"},
        {5, R"(push "abc")", "toUpperCase", {}, "ABC"},
    });
}

// Version 5 splits on commas when no separator is given and keeps the string whole for "". From
// version 6 a missing or undefined separator keeps the string whole, and "" splits it into units,
// so an empty subject gives no elements.
TEST_F(StringClass, SplitByVersion) {
    // A limit of 2 keeps two pieces and 0 keeps none, while -1 or undefined keep them all; "--"
    // split by "-" gives three empty pieces.
    struct Case {
        int version;
        std::string subject;
        std::vector<std::string> args;
        std::string traced;  // the element count, then the elements joined by |
    } cases[] = {
        {6, "a,b,,c", {"\",\""}, "4\na|b||c"},
        {6, "abc", {"\"\""}, "3\na|b|c"},
        {5, "abc", {"\"\""}, "1\nabc"},
        {5, "abc", {}, "1\nabc"},
        {5, "a,b", {}, "2\na|b"},
        {5, "a,b", {"undefined"}, "2\na|b"},
        {6, "a,b", {}, "1\na,b"},
        {7, "a,b", {"undefined"}, "1\na,b"},
        {6, "", {"\",\""}, "1\n"},
        {6, "", {"\"\""}, "0\n"},
        {6, "", {}, "1\n"},
        {5, "", {"\",\""}, "1\n"},
        {5, "", {"\"\""}, "1\n"},
        {7, "a,b,c,d", {"\",\"", "2"}, "2\na|b"},
        {7, "a,b,c", {"\",\"", "0"}, "0\n"},
        {7, "a,b,c", {"\",\"", "-1"}, "3\na|b|c"},
        {7, "a,b,c", {"\",\"", "undefined"}, "3\na|b|c"},
        {7, "abcd", {"\"\"", "2"}, "2\na|b"},
        {7, "a--b--c", {"\"--\""}, "3\na|b|c"},
        {7, "abc", {"\"abcd\""}, "1\nabc"},
        {7, "--", {"\"-\""}, "3\n||"},
        {7, "é,ü", {"\",\""}, "2\né|ü"},
    };
    // Each result goes to register 1 and is traced as its length and as join("|"), so an empty
    // array shows as "0" followed by an empty line.
    for (const Case& c : cases) {
        CallCase split{c.version, "push \"" + c.subject + "\"", "split", c.args, ""};
        std::string text = callText(split);
        // callText ends the call with " trace"; cutting those characters leaves the array on the
        // stack for storeRegister.
        text.resize(text.size() - std::string(" trace").size());
        text += R"( storeRegister 1 pop
            push r:1, "length" getMember trace
            push "|", 1, r:1, "join" callMethod trace)";
        EXPECT_EQ(run(text, c.version), c.traced) << text;
    }
}

// Each value keeps 16 bits, so 65601, which is 65536 + 65, gives "A". In version 5 a value of 256
// or more gives two bytes, so 16706, which is 65 × 256 + 66, gives "AB". In version 5 the single
// character 233 uppercases to 201.
TEST_F(StringClass, FromCharCodeByVersion) {
    expectTraces({
        {7, kStringPrototype, "fromCharCode", {}, "undefined"},  // (a method of String itself)
        {6, R"(push "String" getVariable)", "fromCharCode", {"72", "105"}, "Hi"},
        {7, R"(push "String" getVariable)", "fromCharCode", {"65601"}, "A"},  // 16 bits of it
        {7, R"(push "String" getVariable)", "fromCharCode", {"\"66\"", "233"}, "Bé"},
        {7, R"(push "String" getVariable)", "fromCharCode", {"-1"}, "\xEF\xBF\xBF"},
        // Surrogates are units like any other, written one by one.
        {7, R"(push "String" getVariable)", "fromCharCode", {"55357", "56832"}, "\xED\xA0\xBD\xED\xB8\x80"},
        // A zero unit ends the string, and NaN is zero.
        {7, R"(push "String" getVariable)", "fromCharCode", {"65", "0", "66"}, "A"},
        {7, R"(push "String" getVariable)", "fromCharCode", {"NaN"}, ""},
        {7, R"(push "String" getVariable)", "fromCharCode", {}, ""},
        // Older code: a value from 256 up is two bytes, high byte first.
        {5, R"(push "String" getVariable)", "fromCharCode", {"72", "105"}, "Hi"},
        {5, R"(push "String" getVariable)", "fromCharCode", {"16706"}, "AB"},
    });
    // A byte above 127 is a code-page character for older code, kept as such.
    EXPECT_EQ(run(R"(push 233, 1, "String" getVariable push "fromCharCode" callMethod
                     storeRegister 1 pop
                     push 0, 1, r:1, "charCodeAt" callMethod trace
                     push 0, r:1, "toUpperCase" callMethod storeRegister 2 pop
                     push 0, 1, r:2, "charCodeAt" callMethod trace)",
                  5),
              "233\n201");
}

// Called as a function, String converts, turning 5 into "5" and no argument into "". With
// newObject it wraps, and the wrapper still answers length, valueOf, charAt and add2 as its
// string.
TEST_F(StringClass, ConstructorWrapperAndLength) {
    // Arguments come first, then their count, then the name; pushDuplicate lets the type be traced
    // before the value.
    EXPECT_EQ(run(R"(
        push 5, 1, "String" callFunction pushDuplicate typeOf trace trace
        push 0, "String" callFunction pushDuplicate typeOf trace push "length" getMember trace
        push "s", "abc", 1, "String" newObject setVariable
        push "s" getVariable typeOf trace
        push "s" getVariable push "length" getMember trace
        push 0, "s" getVariable push "valueOf" callMethod trace
        push 1, 1, "s" getVariable push "charAt" callMethod trace
        push "s" getVariable push "x" add2 trace
        push "e", 0, "String" newObject setVariable
        push "e" getVariable push "length" getMember trace
        push "abc" push "length" getMember trace
        push "" push "length" getMember trace
    )"),
              "string\n5\nstring\n0\nobject\n3\nabc\nb\nabcx\n0\n3\n0");
    // Names are compared without case before version 7, the wrapper's length too.
    EXPECT_EQ(run(R"(push "abc" push "LENGTH" getMember trace)", 6), "3");
    // The rows below show valueOf refusing a number as this, while slice and toUpperCase first
    // convert this, 12345 or true, to a string.
    EXPECT_EQ(run(R"(push "abc" push "LENGTH" getMember trace)", 7), "undefined");
    // valueOf and toString answer on strings and String wrappers only.
    expectTraces({
        {7, kAbc, "toString", {}, "abc"},
        {7, R"(push "String" getVariable push "prototype" getMember push "valueOf" getMember)", "call", {"5"},
         "undefined"},
        // The other methods convert `this`.
        {7, R"(push "String" getVariable push "prototype" getMember push "slice" getMember)", "call",
         {"12345", "1", "3"}, "23"},
        {7, R"(push "String" getVariable push "prototype" getMember push "toUpperCase" getMember)", "call",
         {"true"}, "TRUE"},
    });
}

// preloadThis puts this in register 1, where typeof shows "object" and length shows 4. Once charAt
// on the prototype is a script function, "abcd".charAt(1) answers "mine".
TEST_F(StringClass, MethodsOfScriptOnTheStringPrototypeSeeAWrapper) {
    // A bytecode method gets the wrapper as `this`; one that replaces a native is called instead of it.
    EXPECT_EQ(run(R"(
        push "String" getVariable push "prototype" getMember push "kind"
        defineFunction2 "" () registers=2 flags=preloadThis|suppressArguments|suppressSuper {
            push r:1 typeOf push " " add2 push r:1, "length" getMember add2 return
        }
        setMember
        push 0, "abcd", "kind" callMethod trace
        push "String" getVariable push "prototype" getMember push "charAt"
        defineFunction "" () { push "mine" return }
        setMember
        push 0, 1, "abcd", "charAt" callMethod trace
    )"),
              "object 4\nmine");
}

}  // namespace
}  // namespace vexa::test
