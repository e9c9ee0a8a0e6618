// sort and sortOn: every flag and their combinations, compare functions (also ones that
// throw, answer non-numbers, answer at random or change the array meanwhile), holes, and
// sortOn with one or several field names.
#include "builtins/builtins_fixture.h"

namespace vexa::test {
namespace {

class ArraySort : public BuiltinsTest {
protected:
    // Sorts the array that items (push items, first element first) make with the arguments
    // (push items, first argument first); traces the result, then the array.
    std::string sorted(const std::string& items, const std::vector<std::string>& args, const char* method = "sort",
                       int version = 7) {
        std::string make;
        size_t count = 0;
        for (size_t start = 0; start <= items.size();) {
            size_t comma = items.find(';', start);
            if (comma == std::string::npos) comma = items.size();
            make = "push " + items.substr(start, comma - start) + " " + make;
            ++count;
            start = comma + 1;
        }
        if (items.empty()) make.clear(), count = 0;
        std::string text = make + "push " + std::to_string(count) + " initArray storeRegister 1 pop\n";
        text += callText(CallCase{version, "push r:1", method, args, ""});
        text += R"( push ",", 1, r:1, "join" callMethod trace)";
        return run(text, version);
    }
};

// Items are separated by ";" so that an item may hold commas.
TEST_F(ArraySort, FlagsAndTheirCombinations) {
    struct Case {
        std::string items;
        std::vector<std::string> args;
        std::string traced;  // the result, then the array
    } cases[] = {
        {"3;1;2", {}, "1,2,3\n1,2,3"},
        {"10;9;1", {}, "1,10,9\n1,10,9"},
        {"10;9;1", {"16"}, "1,9,10\n1,9,10"},
        {"10;9;1", {"18"}, "10,9,1\n10,9,1"},  // NUMERIC | DESCENDING
        {"10;9;1", {"2"}, "9,10,1\n9,10,1"},
        {"10;9;1", {"24"}, "2,1,0\n10,9,1"},   // NUMERIC | RETURNINDEXEDARRAY
        {"10;9;1", {"26"}, "0,1,2\n10,9,1"},   // ... | DESCENDING
        {"1;1", {"4"}, "0\n1,1"},
        {"10;9;1;9", {"20"}, "0\n10,9,1,9"},   // NUMERIC | UNIQUESORT
        {"10;9;1", {"20"}, "1,9,10\n1,9,10"},
        {"\"b\";\"a\";\"C\"", {}, "C,a,b\nC,a,b"},
        {"\"b\";\"a\";\"C\"", {"1"}, "a,b,C\na,b,C"},
        {"\"b\";\"a\";\"C\"", {"3"}, "C,b,a\nC,b,a"},
        {"\"b\";\"a\";\"C\"", {"9"}, "1,0,2\nb,a,C"},  // CASEINSENSITIVE | RETURNINDEXEDARRAY
        {"\"b\";\"a\";\"B\"", {"5"}, "0\nb,a,B"},      // CASEINSENSITIVE | UNIQUESORT
        {"\"b\";\"a\";\"B\"", {"4"}, "B,a,b\nB,a,b"},
        {"\"b\";\"a\";\"B\"", {"12"}, "2,1,0\nb,a,B"},  // UNIQUESORT | RETURNINDEXEDARRAY
        {"\"b\";\"a\";\"b\"", {"12"}, "0\nb,a,b"},
        {"3;1;2", {"31"}, "0,2,1\n3,1,2"},  // every flag; no two equal
        {"3;1;1", {"31"}, "0\n3,1,1"},
        // NUMERIC compares numbers as numbers and anything else as strings.
        {"10;\"9\";1", {"16"}, "1,10,9\n1,10,9"},
        {"\"ä\";\"Ö\"", {}, "Ö,ä\nÖ,ä"},
        {"\"ä\";\"Ö\"", {"1"}, "ä,Ö\nä,Ö"},
        {"", {}, "\n"},
        {"true;null;undefined;false", {}, "false,null,true,undefined\nfalse,null,true,undefined"},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted(c.items, c.args), c.traced) << c.items;
    // The flags as the constants of Array.
    EXPECT_EQ(run(R"(push 1, 9, 10, 3 initArray storeRegister 1 pop
                     push "Array" getVariable push "NUMERIC" getMember
                     push "Array" getVariable push "DESCENDING" getMember bitOr
                     push 1, r:1, "sort" callMethod trace)"),
              "10,9,1");
}

TEST_F(ArraySort, CompareFunctions) {
    run(R"(push "ascending"
           defineFunction2 "" (1:"a", 2:"b") registers=3 flags=suppressThis|suppressArguments|suppressSuper {
             push r:1, r:2 subtract return
           }
           setVariable
           push "word" defineFunction "" () { push "x" return } setVariable
           push "nothing" defineFunction "" () { } setVariable)");
    const std::string ascending = "\"ascending\" getVariable";
    EXPECT_EQ(sorted("3;1;2", {ascending}), "1,2,3\n1,2,3");
    EXPECT_EQ(sorted("3;1;2", {ascending, "2"}), "3,2,1\n3,2,1");
    EXPECT_EQ(sorted("3;1;2", {ascending, "8"}), "1,2,0\n3,1,2");
    EXPECT_EQ(sorted("3;1;2", {ascending, "4"}), "1,2,3\n1,2,3");
    EXPECT_EQ(sorted("3;1;1", {ascending, "4"}), "0\n3,1,1");
    // A result that is not a number is NaN: neither greater nor less.
    EXPECT_EQ(sorted("3;1;2", {"\"word\" getVariable", "4"}), "0\n3,1,2");
    EXPECT_EQ(sorted("3;1;2", {"\"nothing\" getVariable", "4"}), "0\n3,1,2");
    // A compare function that throws: the throw goes on, the array stays as it was.
    EXPECT_EQ(run(R"(push 2, 3, 1, 3 initArray storeRegister 1 pop
        try "e" {
          defineFunction "" () { push "boom" throw }
          push 1, r:1, "sort" callMethod trace
        } catch { push "caught " push "e" getVariable add2 trace }
        push ",", 1, r:1, "join" callMethod trace)"),
              "caught boom\n1,3,2");
}

TEST_F(ArraySort, ACompareFunctionThatChangesTheArrayOrAnswersAtRandom) {
    // The elements were taken at the start: they go back to 0, 1, 2 whatever was done meanwhile.
    EXPECT_EQ(run(R"(push "a", 2, 1, 3, 3 initArray setVariable
        defineFunction2 "" (1:"x", 2:"y") registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push 0, "a" getVariable push "pop" callMethod pop
          push r:1, r:2 subtract return
        }
        push 1, "a" getVariable push "sort" callMethod pop
        push ",", 1, "a" getVariable push "join" callMethod trace)"),
              "1,2,3");
    EXPECT_EQ(run(R"(push "a", 2, 1, 3, 3 initArray setVariable
        defineFunction2 "" (1:"x", 2:"y") registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push "z", 1, "a" getVariable push "push" callMethod pop
          push r:1, r:2 subtract return
        }
        push 1, "a" getVariable push "sort" callMethod pop
        push 3, 0, 2, "a" getVariable push "slice" callMethod trace)"),
              "1,2,3");
    // Answers at random over 500 elements: every element stays, once.
    EXPECT_EQ(run(R"(push "a", 0 initArray setVariable
        push 0 storeRegister 1 pop
      fill:
        push 500, r:1 subtract push 1, "a" getVariable push "push" callMethod pop
        push r:1 increment storeRegister 1 push 500 less2 if fill
        defineFunction "" () { push 0, "Math" getVariable push "random" callMethod push 0.5 subtract return }
        push 1, "a" getVariable push "sort" callMethod pop
        push 16, 1, "a" getVariable push "sort" callMethod pop
        push "a" getVariable push "length" getMember trace
        push "a" getVariable push 0 getMember trace
        push "a" getVariable push 499 getMember trace
        push 20, 1, "a" getVariable push "sort" callMethod push "length" getMember trace)"),
              "500\n1\n500\n500");
}

TEST_F(ArraySort, SortedAndAlreadySortedInputsTakeFewComparisons) {
    // A compare function that counts its calls: sorted, reversed, constant and organ-pipe
    // inputs of 2000 elements take far fewer than the n * n / 4 comparisons of a poor
    // pivot (the first element, or the middle one for the organ pipe).
    const std::string counting = R"(
        push "calls", 0 setVariable
        push "byValue"
        defineFunction2 "" (1:"x", 2:"y") registers=3 flags=suppressThis|suppressArguments|suppressSuper {
          push "calls", "calls" getVariable increment setVariable
          push r:1, r:2 subtract return
        }
        setVariable
        push "a", 0 initArray setVariable
        push 0 storeRegister 1 pop
      fill:
        VALUE push 1, "a" getVariable push "push" callMethod pop
        push r:1 increment storeRegister 1 push 2000 less2 if fill
        push "byValue" getVariable push 1, "a" getVariable push "sort" callMethod pop
        push "calls" getVariable push 60000 less2 trace)";
    const char* organPipe = "push r:1, 1000 less2 if up push 2000, r:1 subtract jump put up: push r:1 put:";
    for (const char* value : {"push r:1", "push 2000, r:1 subtract", "push 7", organPipe}) {
        std::string text = counting;
        text.replace(text.find("VALUE"), 5, value);
        EXPECT_EQ(run(text), "true") << value;
    }
}

TEST_F(ArraySort, HolesSortAsUndefinedAndStayHoles) {
    // [3, , , , 1]: the three holes sort as undefined: last in version 7 ("undefined"),
    // first in version 6 (the empty string).
    const std::string sparse = R"(push 0 initArray storeRegister 1 push 0, 3 setMember push r:1, 4, 1 setMember
        push 0, r:1, "sort" callMethod pop
        push "|", 1, r:1, "join" callMethod trace
        push 2, 1, r:1, "hasOwnProperty" callMethod trace
        push 8, 1, r:1, "sort" callMethod trace)";
    // (In version 6 the sorted array is [, , , 1, 3]: its indexes sort the same way again.)
    EXPECT_EQ(run(sparse, 7), "1|3|undefined|undefined|undefined\nfalse\n0,1,2,3,4");
    EXPECT_EQ(run(sparse, 6), "|||1|3\nfalse\n0,1,2,3,4");
    // Two holes are two equal elements.
    EXPECT_EQ(run(R"(push 0 initArray storeRegister 1 push 5, 1 setMember
                     push 4, 1, r:1, "sort" callMethod trace)"),
              "0");
    EXPECT_EQ(run(R"(push 0 initArray storeRegister 1 push 1, 1 setMember
                     push 12, 1, r:1, "sort" callMethod trace)"),
              "1,0");
}

TEST_F(ArraySort, SortOnOneOrSeveralFields) {
    // Three records {n, v}: (b, 2), (a, 3), (a, 1); each call traces the v fields in order.
    const std::string records = R"(
        push "n", "b", "v", 2, 2 initObject
        push "n", "a", "v", 3, 2 initObject
        push "n", "a", "v", 1, 2 initObject
        push 3 initArray storeRegister 1 pop
        defineFunction "vs" ("list") {
          push "", 1, "list" getVariable push "join" callMethod return
        }
        defineFunction "fieldsOf" ("list", "name") {
          push "out", 0 initArray defineLocal
          push "i", 0 defineLocal
        next:
          push "i" getVariable push "list" getVariable push "length" getMember less2 not if done
          push "list" getVariable push "i" getVariable getMember push "name" getVariable getMember
          push 1, "out" getVariable push "push" callMethod pop
          push "i", "i" getVariable increment setVariable
          jump next
        done:
          push "out" getVariable push 1, "vs" callFunction return
        }
    )";
    auto fields = [](const std::string& call) {
        return call + R"( pop push "v", r:1, 2, "fieldsOf" callFunction trace)";
    };
    auto sortOn = [](const std::string& args, int count) {
        return args + " push " + std::to_string(count) + R"(, r:1, "sortOn" callMethod)";
    };
    // (The last record pushed comes first: the array is (a, 1), (a, 3), (b, 2) at the start.)
    EXPECT_EQ(run(records + R"(push "v", r:1, 2, "fieldsOf" callFunction trace)"), "132");
    EXPECT_EQ(run(records + fields(sortOn(R"(push 16, "v")", 2))), "123");
    EXPECT_EQ(run(records + fields(sortOn(R"(push 18, "v")", 2))), "321");
    EXPECT_EQ(run(records + fields(sortOn(R"(push "v", "n", 2 initArray)", 1))), "132");
    EXPECT_EQ(run(records + fields(sortOn(R"(push 2, "v", "n", 2 initArray)", 2))), "231");
    EXPECT_EQ(run(records + sortOn(R"(push 4, "n")", 2) + " trace"), "0");
    EXPECT_EQ(run(records + fields(sortOn(R"(push 4, "v", "n", 2 initArray)", 2))), "132");
    EXPECT_EQ(run(records + sortOn(R"(push 8, "v")", 2) + " trace"), "0,2,1");
    // Elements without the field sort as undefined; primitives answer through their wrappers.
    EXPECT_EQ(sorted("\"ccc\";\"a\";\"bb\"", {"\"length\"", "16"}, "sortOn"), "a,bb,ccc\na,bb,ccc");
    EXPECT_EQ(sorted("\"b\";\"a\"", {"\"nothing\"", "4"}, "sortOn"), "0\nb,a");
}

}  // namespace
}  // namespace vexa::test
