// The built-in library in a Player whose core natives are stand-ins answering
// "class:method": every binding of the rows with its flags and the versions that see it,
// the binding natives called directly, a library that cannot be loaded, the hidden library
// level, $version and updateAfterEvent. What the natives compute is not tested here.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/player.h"
#include "player/player_library.h"
#include "player/player_scripts.h"
#include "script/builtins/native_classes.h"
#include "script/library/library_movie.h"
#include "script/native_call.h"
#include "script/values/string_values.h"
#include "support/action_blocks.h"
#include "tools/library_movie.h"

namespace vexa::test {
namespace {

// Each instantiation answers any method call on its class with the text "Class:method", so a test
// sees which class and method a binding reaches by tracing the result: standIn<106> called as
// method 2 returns "106:2".
template <int32_t Class>
void standIn(NativeCall& call) {
    call.result = makeString(call.engine, std::to_string(Class) + ":" + std::to_string(call.method));
}

// A global, because the registrar handed to LibraryStart is a plain function that cannot reach a
// fixture; each test builds a new player, so it holds what the latest start-up saw.
bool classesSawTheBuildingFlag = false;

void registerStandIns(ScriptEngine& engine) {
    // True only if the engine already knows its player and that player has buildingLibrary raised
    // at the moment the classes are registered.
    classesSawTheBuildingFlag = engine.player && engine.player->buildingLibrary;
    // Only these eight class numbers are registered; the tests below expect a number outside them,
    // such as 999, to bind nothing callable.
    registerNativeClass(engine, 100, standIn<100>);
    registerNativeClass(engine, 101, standIn<101>);
    registerNativeClass(engine, 103, standIn<103>);
    registerNativeClass(engine, 106, standIn<106>);
    registerNativeClass(engine, 107, standIn<107>);
    registerNativeClass(engine, 200, standIn<200>);
    registerNativeClass(engine, 251, standIn<251>);
    registerNativeClass(engine, 252, standIn<252>);
}

// A Player built from the given library bytes with registerStandIns as its class registrar,
// collecting every trace instead of printing it.
class LibraryPlayer final : public Player {
public:
    explicit LibraryPlayer(std::span<const uint8_t> library) : Player(LibraryStart{library, registerStandIns}) {}
    // One entry per trace call; run() joins the entries with newlines and empties the list.
    void traceOutput(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Assembler text that pushes the value at a dotted path: a variable, then its members.
std::string value(std::string_view path) {
    // Splits at each dot; the first part is read as a variable, the rest as members: "Math.PI"
    // gives push "Math" getVariable push "PI" getMember, and a path with no dot gives a single
    // getVariable.
    std::string text;
    for (size_t start = 0;;) {
        size_t dot = path.find('.', start);
        // With no dot left, npos as the length takes the rest of the path; otherwise dot - start
        // stops just before the dot.
        std::string_view part = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        text += "push \"" + std::string(part) + "\" " + (start == 0 ? "getVariable " : "getMember ");
        if (dot == std::string_view::npos) return text;
        start = dot + 1;
    }
}

// A call of the function at the path (a method call when the path has a dot), the
// arguments given as push items.
std::string call(std::string_view path, const std::vector<std::string>& args = {}) {
    std::string text;
    // Arguments are pushed last first, then their count, so the first argument lies nearest the
    // count: call("Kelnative", {"200", "3"}) gives push 3 push 200 push 2 push "Kelnative"
    // callFunction.
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) text += "push " + *arg + " ";
    text += "push " + std::to_string(args.size()) + " ";
    // rfind splits at the last dot, so "Object.prototype.valueOf" reads Object.prototype as the
    // object and calls valueOf on it.
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return text + "push \"" + std::string(path) + "\" callFunction ";
    return text + value(path.substr(0, dot)) + "push \"" + std::string(path.substr(dot + 1)) + "\" callMethod ";
}

// The code must leave one value on the stack; trace then prints it as one line.
std::string traceOf(const std::string& code) { return code + " trace\n"; }
std::string typeOf(std::string_view path) { return value(path) + "typeOf trace\n"; }
// Traces the names a for-in loop over the value of the code receives, in that order.
std::string traceNames(const std::string& code) {
    // The counter gives each loop its own labels (names1, names1End, then names2, names2End), so
    // several loops can share one block without their jumps colliding.
    static int loops = 0;
    std::string loop = "names" + std::to_string(++loops);
    // Each popped name goes to register 0; a null ends the loop, any other value is traced and the
    // loop jumps back for the next.
    return code + "enumerate2 " + loop + ": storeRegister 0 push null equals2 if " + loop + "End push r:0 trace jump " +
           loop + " " + loop + "End:\n";
}

class LibraryTest : public ::testing::Test {
protected:
    // Defaults to the real compressed library; BrokenLibraryTest hands in other bytes through this
    // constructor.
    explicit LibraryTest(std::span<const uint8_t> library = compressedLibraryMovie()) : player(library) {}

    ScriptEngine& engine() { return player.scripts().engine; }

    // Runs the text as code of a movie of the version on the target (the global object,
    // which is then `this`) and gives what it traced, a line each.
    std::string run(std::string_view text, int version = 7, ScriptObject* target = nullptr) {
        // A std::list never moves its elements, so the pointer given to runNow stays valid for as
        // long as the fixture lives, whatever blocks are added later.
        blocks_.push_back(actionBlock(text));
        // The map default-constructs an empty MovieRef, so a version is given its movie on first
        // use and the same movie is reused by later runs of that version.
        MovieRef& movie = movies_[version];
        if (!movie) movie = MovieRef::adopt(newActionMovie(version));
        // Without a target the code runs on the global object, which is then this.
        player.scripts().runNow(blocks_.back().data(), static_cast<uint32_t>(blocks_.back().size()), movie,
                                target ? target : engine().core.global);
        std::string out;
        // Lines "a" and "b" come out as "a\nb"; a run that traced nothing gives "".
        for (size_t i = 0; i < player.lines.size(); ++i) out += (i ? "\n" : "") + player.lines[i];
        // Clearing here keeps each run's result to what that run traced.
        player.lines.clear();
        return out;
    }

    LibraryPlayer player;

private:
    // Keyed by movie version; the tests use 5, 6 and 7.
    std::map<int, MovieRef> movies_;
    std::list<std::vector<uint8_t>> blocks_;
};

// The registrar saw the flag raised, yet it is lowered once the constructor returns, and the
// engine points back at this player.
TEST_F(LibraryTest, TheStartUpRunsOnceWithTheBuildingFlagSetThroughout) {
    EXPECT_TRUE(classesSawTheBuildingFlag);
    EXPECT_FALSE(player.buildingLibrary);
    EXPECT_EQ(engine().player, &player);
}

// Each case runs the same code once as each of versions 5, 6 and 7; an expected line left empty
// marks a name that version does not see.
TEST_F(LibraryTest, EveryBindingWithTheVersionsThatSeeIt) {
    struct Case {
        std::string code;
        std::string v5, v6, v7;
    };
    // Code of versions 5 and 6 traces undefined as an empty line.
    std::vector<Case> cases = {
        {typeOf("Kelnative") + typeOf("Kelconstructor") + typeOf("KelSetNative") + typeOf("KelSetPropFlags"),
         "function\nfunction\nfunction\nfunction", "function\nfunction\nfunction\nfunction",
         "function\nfunction\nfunction\nfunction"},
        {traceOf(call("escape")) + traceOf(call("unescape")) + traceOf(call("parseInt")) + traceOf(call("parseFloat")) +
             traceOf(call("trace")) + traceOf(call("isNaN")) + traceOf(call("isFinite")),
         "100:0\n100:1\n100:2\n100:3\n100:4\n200:18\n200:19", "100:0\n100:1\n100:2\n100:3\n100:4\n200:18\n200:19",
         "100:0\n100:1\n100:2\n100:3\n100:4\n200:18\n200:19"},
        {typeOf("updateAfterEvent") + typeOf("profile"), "function\nundefined", "function\nundefined",
         "function\nundefined"},
        {traceOf(call("Object")) + typeOf("Function"), "101:9\nundefined", "101:9\nfunction", "101:9\nfunction"},
        {traceOf(call("Object.prototype.valueOf")) + traceOf(call("Object.prototype.toString")) +
             traceOf(call("Object.registerClass")),
         "101:3\n101:4\n101:8", "101:3\n101:4\n101:8", "101:3\n101:4\n101:8"},
        {traceOf(call("Object.prototype.watch")) + traceOf(call("Object.prototype.unwatch")) +
             traceOf(call("Object.prototype.addProperty")) + traceOf(call("Object.prototype.hasOwnProperty")) +
             traceOf(call("Object.prototype.isPrototypeOf")) + traceOf(call("Object.prototype.isPropertyEnumerable")),
         "\n\n\n\n\n", "101:0\n101:1\n101:2\n101:5\n101:6\n101:7",
         "101:0\n101:1\n101:2\n101:5\n101:6\n101:7"},
        {traceOf(call("Function.prototype.call")) + traceOf(call("Function.prototype.apply")), "\n",
         "101:10\n101:11", "101:10\n101:11"},
        {traceOf(call("Number")) + traceOf(call("Number.prototype.valueOf")) + traceOf(call("Number.prototype.toString")),
         "106:2\n106:0\n106:1", "106:2\n106:0\n106:1", "106:2\n106:0\n106:1"},
        {traceOf(call("Boolean")) + traceOf(call("Boolean.prototype.valueOf")) +
             traceOf(call("Boolean.prototype.toString")),
         "107:2\n107:0\n107:1", "107:2\n107:0\n107:1", "107:2\n107:0\n107:1"},
        {typeOf("KelBroadcaster") + traceOf(call("KelBroadcaster.broadcastMessage")) +
             typeOf("KelBroadcaster.initialize") + typeOf("KelBroadcaster.addListener") +
             typeOf("KelBroadcaster.removeListener"),
         "function\n\nundefined\nundefined\nundefined", "function\n101:12\nfunction\nfunction\nfunction",
         "function\n101:12\nfunction\nfunction\nfunction"},
        {typeOf("Error") + typeOf("KelSetupError") + typeOf("URIError"), "function\nfunction\nfunction",
         "function\nfunction\nfunction", "function\nfunction\nfunction"},
    };
    // The method number is the index in this list: "sqrt" is index 9 and answers "200:9".
    const char* math[] = {"abs", "min",   "max",   "sin",  "cos",  "atan2", "tan",  "exp",  "log",
                          "sqrt", "round", "random", "floor", "ceil", "atan", "asin", "acos", "pow"};
    // 18 is the number of names in the list above.
    for (int method = 0; method < 18; ++method) {
        std::string answer = "200:" + std::to_string(method);
        cases.push_back({traceOf(call(std::string("Math.") + math[method])), answer, answer, answer});
    }
    // Date's getters and setters; the UTC twins are 128 further on.
    const std::pair<const char*, int> dateFields[] = {
        {"getFullYear", 0}, {"getYear", 1},      {"getMonth", 2},    {"getDate", 3},        {"getDay", 4},
        {"getHours", 5},    {"getMinutes", 6},   {"getSeconds", 7},  {"getMilliseconds", 8}, {"setFullYear", 9},
        {"setMonth", 10},   {"setDate", 11},     {"setHours", 12},   {"setMinutes", 13},    {"setSeconds", 14},
        {"setMilliseconds", 15}};
    for (const auto& [name, method] : dateFields) {
        // "UTC" goes in after the first three letters, so getHours becomes getUTCHours and answers
        // 103:133, which is 128 + 5.
        std::string local = name, utc = local.substr(0, 3) + "UTC" + local.substr(3);
        std::string answer = "103:" + std::to_string(method), utcAnswer = "103:" + std::to_string(128 + method);
        cases.push_back({traceOf(call("Date.prototype." + local)) + traceOf(call("Date.prototype." + utc)),
                         answer + "\n" + utcAnswer, answer + "\n" + utcAnswer, answer + "\n" + utcAnswer});
    }
    // In the order of the calls below, Date answers 103:256 and Date.UTC 103:257; getTime and
    // valueOf both answer 103:16.
    const std::string dateRest = "103:256\n103:257\n103:16\n103:17\n103:18\n103:19\n103:20\n103:16";
    cases.push_back({traceOf(call("Date")) + traceOf(call("Date.UTC")) + traceOf(call("Date.prototype.getTime")) +
                         traceOf(call("Date.prototype.setTime")) + traceOf(call("Date.prototype.getTimezoneOffset")) +
                         traceOf(call("Date.prototype.toString")) + traceOf(call("Date.prototype.setYear")) +
                         traceOf(call("Date.prototype.valueOf")),
                     dateRest, dateRest, dateRest});
    // Index is the method number: String.prototype.split is index 12 and answers "251:12".
    const char* string[] = {"String",
                            "String.prototype.valueOf",
                            "String.prototype.toString",
                            "String.prototype.toUpperCase",
                            "String.prototype.toLowerCase",
                            "String.prototype.charAt",
                            "String.prototype.charCodeAt",
                            "String.prototype.concat",
                            "String.prototype.indexOf",
                            "String.prototype.lastIndexOf",
                            "String.prototype.slice",
                            "String.prototype.substring",
                            "String.prototype.split",
                            "String.prototype.substr",
                            "String.fromCharCode"};
    // 15 is the number of entries in the list above.
    for (int method = 0; method < 15; ++method) {
        std::string answer = "251:" + std::to_string(method);
        cases.push_back({traceOf(call(string[method])), answer, answer, answer});
    }
    // Index is the method number here too: Array.prototype.sortOn is index 12 and answers
    // "252:12".
    const char* array[] = {"Array",
                           "Array.prototype.push",
                           "Array.prototype.pop",
                           "Array.prototype.concat",
                           "Array.prototype.shift",
                           "Array.prototype.unshift",
                           "Array.prototype.slice",
                           "Array.prototype.join",
                           "Array.prototype.splice",
                           "Array.prototype.toString",
                           "Array.prototype.sort",
                           "Array.prototype.reverse",
                           "Array.prototype.sortOn"};
    // 13 is the number of entries in the list above.
    for (int method = 0; method < 13; ++method) {
        std::string answer = "252:" + std::to_string(method);
        cases.push_back({traceOf(call(array[method])), answer, answer, answer});
    }
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the code it ran, since one loop covers every case.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(run(c.code, 5), c.v5);
        EXPECT_EQ(run(c.code, 6), c.v6);
        EXPECT_EQ(run(c.code, 7), c.v7);
    }
}

TEST_F(LibraryTest, ConstantsAreTheNearestDoublesAndCannotBeChangedOrDeleted) {
    struct Case {
        const char* path;
        const char* exact;  // a push item of the expected value
    } cases[] = {
        {"Math.E", "2.718281828459045"},    {"Math.LN10", "2.302585092994046"},
        {"Math.LN2", "0.6931471805599453"}, {"Math.LOG10E", "0.4342944819032518"},
        {"Math.LOG2E", "1.4426950408889634"}, {"Math.PI", "3.141592653589793"},
        {"Math.SQRT1_2", "0.7071067811865476"}, {"Math.SQRT2", "1.4142135623730951"},
        {"Number.MAX_VALUE", "1.7976931348623157e308"}, {"Number.MIN_VALUE", "0"},
        {"Number.POSITIVE_INFINITY", "inf"}, {"Number.NEGATIVE_INFINITY", "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        std::string owner = path.substr(0, path.find('.'));
        std::string name = path.substr(path.find('.') + 1);
        // Traces whether the value at the path is strictly equal to the exact literal.
        std::string same = value(path) + "push " + c.exact + " strictEquals trace\n";
        // In order: compare, assign 1, compare, delete and trace its answer, compare;
        // "true\ntrue\nfalse\ntrue" means the write and the delete both left the value as it was
        // and delete answered false.
        EXPECT_EQ(run(same + value(owner) + "push \"" + name + "\", 1 setMember\n" + same + value(owner) + "push \"" +
                      name + "\" delete trace\n" + same),
                  "true\ntrue\nfalse\ntrue");
    }
    // Number.NaN is not equal to itself, so the comparison traces false.
    EXPECT_EQ(run(value("Number.NaN") + "push \"Number\" getVariable push \"NaN\" getMember equals2 trace"), "false");
    EXPECT_EQ(run(value("Number.NaN") + "typeOf trace"), "number");
    // The methods of Object, and Object itself for the bound names, are read-only too; so
    // are Date's members, and the Date prototype's cannot be deleted.
    EXPECT_EQ(run(value("Object") + "push \"registerClass\", 5 setMember " + traceOf(call("Object.registerClass"))),
              "101:8");
    // Date.UTC keeps 103:257 after the write; the write to Date.prototype leaves the prototype in
    // place, since getDay is still found on it afterwards; deleting getDay answers false and the
    // method still answers 103:4.
    EXPECT_EQ(run(value("Date") + "push \"UTC\", 5 setMember " + traceOf(call("Date.UTC")) + value("Date") +
                  "push \"prototype\", 5 setMember " + value("Date.prototype") + "push \"getDay\" delete trace " +
                  traceOf(call("Date.prototype.getDay"))),
              "103:257\nfalse\n103:4");
}

TEST_F(LibraryTest, ArrayConstantsAndTheArrayPrototypeOfTheInterpreter) {
    // The constants are plain members of Array; the methods are hidden and protected.
    EXPECT_EQ(run(traceNames(value("Array"))), "NUMERIC\nRETURNINDEXEDARRAY\nUNIQUESORT\nDESCENDING\nCASEINSENSITIVE");
    // The three loops together trace nothing, so none of these objects lists a name.
    EXPECT_EQ(run(traceNames(value("Array.prototype")) + traceNames(value("String.prototype")) +
                  traceNames(value("String"))),
              "");
    // Deleting push answers false, and the method still reaches 252:1 afterwards.
    EXPECT_EQ(run(value("Array.prototype") + "push \"push\" delete trace " + traceOf(call("Array.prototype.push"))),
              "false\n252:1");
    // Arrays the interpreter makes have Array.prototype, which names Array as its constructor.
    EXPECT_EQ(run("push 0 initArray push \"__proto__\" getMember " + value("Array.prototype") + "strictEquals trace " +
                  value("Array.prototype.constructor") + value("Array") + "strictEquals trace " +
                  "push 0 initArray " + value("Array") + "instanceOf trace"),
              "true\ntrue\ntrue");
}

TEST_F(LibraryTest, EnumeratingTheGlobalObjectAndObjectPrototypeListsNoBuiltInName) {
    // Neither the global object nor a fresh empty object lists any built-in name.
    EXPECT_EQ(run(traceNames("push \"this\" getVariable ")), "");
    EXPECT_EQ(run(traceNames("push 0 initObject ")), "");
    EXPECT_EQ(run(traceNames(value("Date")) + traceNames(value("Date.prototype"))), "");
    // A name a script adds to the global object is listed, and it is the only one.
    EXPECT_EQ(run("push \"this\" getVariable push \"mine\", 1 setMember " + traceNames("push \"this\" getVariable ")),
              "mine");
}

TEST_F(LibraryTest, ToLocaleStringCallsThisToString) {
    // The first 0 is the argument count and the second makes an empty object; its toLocaleString
    // reaches Object.prototype.toString, which answers 101:4.
    EXPECT_EQ(run(traceOf("push 0, 0 initObject push \"toLocaleString\" callMethod ")), "101:4");
    // Once the object has its own toString, toLocaleString answers what that method returns.
    EXPECT_EQ(run("push \"o\", 0 initObject setVariable push \"o\" getVariable push \"toString\" "
                  "defineFunction2 \"\" () { push \"mine\" return } setMember " +
                  traceOf(call("o.toLocaleString"))),
              "mine");
}

// Kelnative gives a function only for exactly two arguments naming a registered class; a string
// class and a fraction are accepted, "200" with 3.9 calling method 3, and the result's __proto__
// is Function.prototype. Kelconstructor's result points back at itself through
// prototype.constructor, builds instances that are instanceOf it, and lists no names.
TEST_F(LibraryTest, KelnativeAndKelconstructorCalledDirectly) {
    struct Case {
        std::string code;
        const char* traced;
    } cases[] = {
        {traceOf(call("Kelnative", {"200", "3"}) + "typeOf"), "function"},
        {call("Kelnative", {"\"200\"", "3.9"}) + "storeRegister 1 pop " + traceOf("push 0, r:1, undefined callMethod"),
         "200:3"},
        {traceOf(call("Kelnative", {"200"}) + "typeOf"), "undefined"},
        {traceOf(call("Kelnative", {"200", "3", "4"}) + "typeOf"), "undefined"},
        {traceOf(call("Kelnative") + "typeOf"), "undefined"},
        {traceOf(call("Kelnative", {"999", "0"}) + "typeOf"), "undefined"},
        {traceOf(call("Kelnative", {"200", "3"}) + "push \"__proto__\" getMember " + value("Function.prototype") +
                 "strictEquals"),
         "true"},
        {traceOf(call("Kelconstructor", {"106", "9"}) + "typeOf"), "function"},
        {traceOf(call("Kelconstructor", {"106"}) + "typeOf"), "undefined"},
        {traceOf(call("Kelconstructor", {"999", "0"}) + "typeOf"), "undefined"},
        {call("Kelconstructor", {"106", "9"}) + "storeRegister 1 pop "
             "push r:1, \"prototype\" getMember push \"constructor\" getMember push r:1 strictEquals trace "
             "push r:1, \"prototype\" getMember push \"__proto__\" getMember " + value("Object.prototype") +
             "strictEquals trace push 0, r:1, undefined newMethod push r:1 instanceOf trace " +
             traceNames("push r:1 "),
         "true\ntrue\ntrue"},
    };
    // The streamed code is the failure label here, instead of SCOPED_TRACE.
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.traced) << c.code;
}

TEST_F(LibraryTest, KelSetNativeBindsAListWithVersionMarksAndAFirstNumber) {
    // o in register 1, p in register 2.
    const std::string objects = "push \"o\", 0 initObject storeRegister 1 setVariable "
                                "push \"p\", 0 initObject storeRegister 2 setVariable\n";
    // a is bound for every version, the 6 before b and the 7 before c keep them from older
    // versions; x,,y starts at method 5, and the empty item still takes number 6, so y gets 7;
    // class 999 and the two-argument call on p follow.
    run(objects + call("KelSetNative", {"r:1", "107", "\"a,6b,7c\""}) + "pop\n" +
        call("KelSetNative", {"r:1", "106", "\"x,,y\"", "5"}) + "pop\n" + call("KelSetNative", {"r:1", "107", "\"d\""}) +
        "pop\n" + call("KelSetNative", {"r:1", "999", "\"u\""}) + "pop\n" + call("KelSetNative", {"r:2", "107"}) +
        "pop\n");
    std::string reads = traceOf(call("o.a")) + traceOf(call("o.b")) + traceOf(call("o.c")) + traceOf(call("o.x")) +
                        traceOf(call("o.y")) + traceOf(call("o.d")) + typeOf("o.u");
    // Under version 5 neither b nor c answers, so each traces an empty line.
    EXPECT_EQ(run(reads, 5), "107:0\n\n\n106:5\n106:7\n107:0\nundefined");
    EXPECT_EQ(run(reads, 6), "107:0\n107:1\n\n106:5\n106:7\n107:0\nundefined");
    // u stays undefined to typeof because its class is not registered.
    EXPECT_EQ(run(reads, 7), "107:0\n107:1\n107:2\n106:5\n106:7\n107:0\nundefined");
    // Fewer than three arguments bind nothing; the names bound are enumerable.
    EXPECT_EQ(run(traceNames(value("p"))), "");
    // Every name is listed, u included, last bound first.
    EXPECT_EQ(run(traceNames(value("o"))), "u\nd\ny\nx\nc\nb\na");
}

// Flag 4 is set on a and b, then cleared from a alone; flag 1 is then set on all of o's
// properties, and p gets a call with no flags at all.
TEST_F(LibraryTest, KelSetPropFlagsSetsAndClearsFlagsOfNamedOrAllProperties) {
    // o in register 1, p in register 2.
    run("push \"o\", \"a\", 1, \"b\", 2, \"c\", 3, 3 initObject storeRegister 1 setVariable "
        "push \"p\", \"z\", 1, 1 initObject storeRegister 2 setVariable\n" +
        call("KelSetPropFlags", {"r:1", "\"a,b\"", "4"}) + "pop\n" + value("o") + "push \"a\", 9 setMember " + value("o") + "push \"c\", 9 setMember " +
        call("KelSetPropFlags", {"r:1", "\"a\"", "0", "4"}) + "pop " + value("o") + "push \"b\", 9 setMember " +
        value("o") + "push \"a\", 7 setMember " + call("KelSetPropFlags", {"r:1", "null", "1"}) + "pop " +
        call("KelSetPropFlags", {"r:2", "null"}) + "pop\n");
    // b keeps 2 because flag 4 stayed on it, a takes 7 once 4 is cleared, and c, which never had
    // it, takes 9.
    EXPECT_EQ(run(traceOf(value("o.a")) + traceOf(value("o.b")) + traceOf(value("o.c"))), "7\n2\n9");
    // Flag 1 on all of o hides every name; p still lists z, since a call without flags changes
    // nothing.
    EXPECT_EQ(run(traceNames(value("o")) + traceNames(value("p"))), "z");
}

TEST_F(LibraryTest, UpdateAfterEventAsksForARedrawAfterTheEvent) {
    EXPECT_FALSE(player.redrawAfterEvent);
    // The call itself returns undefined, and its effect is the flag on the player.
    EXPECT_EQ(run(traceOf(call("updateAfterEvent"))), "undefined");
    EXPECT_TRUE(player.redrawAfterEvent);
}

TEST_F(LibraryTest, TheLibraryLevelIsHiddenFromTheStage) {
    const MovieStream* level = player.libraryLevel();
    ASSERT_NE(level, nullptr);
    // The library level is numbered kBootstrapLevel yet findLevel does not return it, so it is not
    // one of the stage's levels.
    EXPECT_EQ(level->levelNumber, kBootstrapLevel);
    EXPECT_EQ(level->version, 7);
    EXPECT_TRUE(level->complete());
    EXPECT_EQ(player.findLevel(kBootstrapLevel), nullptr);
    // Its background color tag never reaches the stage, and nothing of it is placed.
    EXPECT_EQ(player.displayList.root.firstChild, nullptr);
    EXPECT_EQ(player.displayList.backgroundPriority, 0);
    // unloadAll leaves the library level, and the globals it defined keep working afterwards.
    player.unloadAll();
    EXPECT_EQ(player.libraryLevel(), level);
    EXPECT_EQ(run(typeOf("Math.floor")), "function");
}

TEST_F(LibraryTest, LevelRootsCarryThePlayersVersion) {
    MovieBuilder movie(6);
    doAction(movie, "push \"$version\" getVariable trace  push \"$version\" delete2 pop  push \"$version\" "
                    "getVariable trace");
    movie.showFrame();
    std::vector<uint8_t> bytes = movie.build();
    player.rootMovie().pushBytes(bytes.data(), bytes.size());
    // processArrived runs the root frame's script; run("") then returns what that script traced.
    player.rootMovie().processArrived();
    // The player's version string comes first, then an empty line, because delete2 removed
    // $version and version 6 traces undefined as empty.
    EXPECT_EQ(run(""), "WIN 7,0,63,0\n");
    // Taking level 0 again with its content gives the root its $version again.
    player.getLevel(0, true);
    // Runs as version 6 on the level 0 root clip's object, which has $version again.
    EXPECT_EQ(run(traceOf(value("$version")), 6, player.scripts().clipObject(player.rootMovie().clip)),
              "WIN 7,0,63,0");
}

// Library bytes that do not inflate to a whole movie leave the globals made before it, all
// still enumerable.
class BrokenLibraryTest : public LibraryTest, public ::testing::WithParamInterface<std::vector<uint8_t>> {
protected:
    // Each instance loads its parameter as the library.
    BrokenLibraryTest() : LibraryTest(GetParam()) {}
};

TEST_P(BrokenLibraryTest, LeavesOnlyTheGlobalsMadeBeforeIt) {
    // Exactly these six globals exist, listed in this order.
    EXPECT_EQ(run(traceNames("push \"this\" getVariable ")), "Infinity\nNaN\nFunction\nObject\nKelconstructor\nKelnative");
    // Math and KelSetNative are missing, while Function and Object still work and Object answers
    // 101:9.
    EXPECT_EQ(run(typeOf("Math") + typeOf("KelSetNative") + typeOf("Function") + traceOf(call("Object"))),
              "undefined\nundefined\nfunction\n101:9");
    // A level is still kept for the library even though its load failed.
    EXPECT_NE(player.libraryLevel(), nullptr);
}

std::vector<uint8_t> truncatedLibrary() {
    std::span<const uint8_t> whole = compressedLibraryMovie();
    // Keeps the first half of the bytes.
    return std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2);
}

std::vector<uint8_t> badChecksum() {
    std::span<const uint8_t> whole = compressedLibraryMovie();
    std::vector<uint8_t> bytes(whole.begin(), whole.end());
    // Flips the low bit of the last byte and keeps the length whole.
    bytes.back() ^= 0x01;
    return bytes;
}

// Five inputs: no bytes, five arbitrary bytes, half the library, the library with its last byte
// altered, and a zlib stream that inflates to text rather than a movie.
INSTANTIATE_TEST_SUITE_P(Inputs, BrokenLibraryTest,
                         ::testing::Values(std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3, 4, 5},
                                           truncatedLibrary(), badChecksum(),
                                           tools::zlibCompress({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'})));

}  // namespace
}  // namespace vexa::test
