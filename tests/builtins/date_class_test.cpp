// Date: the constructor's forms and Date.UTC, the fields in local time and UTC, setters
// with their following fields and the carry between fields, toString in zones east and
// west of UTC with and without summer time, the ends of the time range, zone changes
// around summer time and in the zone database's history, and `this` of another class.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "builtins/builtins_fixture.h"

namespace vexa::test {
namespace {

// Zones as POSIX TZ texts, which need no zone database: central Europe's rule (summer time
// from the last Sunday of March, 02:00, to the last Sunday of October, 03:00), Japan, the
// east of North America with summer time, India, and UTC.
constexpr const char* kBerlinRule = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kTokyo = "JST-9";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kIndia = "IST-5:30";
constexpr const char* kUtc = "UTC0";

std::string newDate(const std::vector<std::string>& args) { return newObjectText("Date", args); }

constexpr const char* kDate = R"(push "Date" getVariable)";
constexpr const char* kD = R"(push "d" getVariable)";

// Assembler text that calls d.name (args) and traces the result.
std::string traceCall(const std::string& name, const std::vector<std::string>& args = {}) {
    return methodCallText(kD, name, args) + "trace\n";
}

// Calls on a date and what they trace.
struct DateCalls {
    std::vector<std::string> date;
    std::string calls;
    const char* traced;
};

class DateClass : public BuiltinsTest {
protected:
    DateClass() {
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone, hadZone_ = true;
        useZone(kBerlinRule);
    }
    ~DateClass() override {
        if (hadZone_) setenv("TZ", savedZone_.c_str(), 1);
        else unsetenv("TZ");
    }
    // Local time follows the zone from now on: the zone rules are read again when the
    // host's clock shows another hour, so the clock moves on by one.
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        host.now += 3600000;
    }
    // Runs the text after d = new Date (args).
    std::string withDate(const std::vector<std::string>& args, const std::string& text, int version = 7) {
        return run("push \"d\" " + newDate(args) + "setVariable\n" + text, version);
    }

private:
    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(DateClass, EdgeCasesOfTheZoneOneHourEast) {
    expectTraces({
        // Local midnight of New Year is 23:00 UTC on the day before.
        {7, newDate({"2004", "0", "1"}), "getUTCHours", {}, "23"},
        {7, newDate({"2004", "0", "1"}), "getUTCDate", {}, "31"},
        {7, newDate({"2004", "0", "1"}), "getUTCFullYear", {}, "2003"},
        {7, newDate({"99", "11", "31"}), "getFullYear", {}, "1999"},
        {7, newDate({"nan"}), "toString", {}, "Invalid Date"},
        {7, newDate({"9e15"}), "getTime", {}, "NaN"},
        // Summer time makes the offset 60 minutes smaller.
        {7, newDate({"2004", "0", "15"}), "getTimezoneOffset", {}, "-60"},
        {7, newDate({"2004", "6", "15"}), "getTimezoneOffset", {}, "-120"},
    });
    EXPECT_EQ(withDate({"99", "11", "31"}, traceCall("setYear", {"5"}) + traceCall("getFullYear") +
                                               traceCall("setFullYear", {"5"}) + traceCall("getFullYear") +
                                               traceCall("getMonth") + traceCall("getDate")),
              "-2019776400000\n1905\n-61977920400000\n5\n11\n31");
}

TEST_F(DateClass, ToStringInZonesEastAndWest) {
    struct Case {
        const char* zone;
        std::vector<std::string> args;
        const char* text;
        const char* timeValue;
    } cases[] = {
        {kBerlinRule, {"2004", "2", "2", "9", "5", "7"}, "Tue Mar 2 09:05:07 GMT+0100 2004", "1078214707000"},
        {kBerlinRule, {"2004", "6", "14", "23"}, "Wed Jul 14 23:00:00 GMT+0200 2004", "1089838800000"},
        {kTokyo, {"2004", "2", "2", "9", "5", "7"}, "Tue Mar 2 09:05:07 GMT+0900 2004", "1078185907000"},
        {kNewYork, {"2004", "2", "2", "9", "5", "7"}, "Tue Mar 2 09:05:07 GMT-0500 2004", "1078236307000"},
        {kNewYork, {"2004", "6", "4"}, "Sun Jul 4 00:00:00 GMT-0400 2004", "1088913600000"},
        {kIndia, {"2004", "11", "31", "23", "59", "59", "999"}, "Fri Dec 31 23:59:59 GMT+0530 2004", "1104517799999"},
        {kUtc, {"0"}, "Thu Jan 1 00:00:00 GMT+0000 1970", "0"},
        // The ends of the time range; local time may lie beyond them.
        {kUtc, {"-8.64e15"}, "Tue Apr 20 00:00:00 GMT+0000 -271821", "-8.64e+15"},
        {kTokyo, {"8.64e15"}, "Sat Sep 13 09:00:00 GMT+0900 275760", "8.64e+15"},
        {kNewYork, {"-8.64e15"}, "Mon Apr 19 19:00:00 GMT-0500 -271821", "-8.64e+15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        useZone(c.zone);
        EXPECT_EQ(withDate(c.args, traceCall("toString") + traceCall("getTime")),
                  std::string(c.text) + "\n" + c.timeValue);
    }
}

TEST_F(DateClass, GettersInLocalTimeAndUtc) {
    // 2004-03-02T02:05:07.123Z is the evening of Monday 1 March in New York.
    useZone(kNewYork);
    const std::string getters[] = {"FullYear", "Year", "Month", "Date", "Day", "Hours", "Minutes", "Seconds",
                                   "Milliseconds"};
    std::string local, utc;
    for (const std::string& name : getters) {
        local += traceCall("get" + name);
        utc += traceCall("getUTC" + name);
    }
    EXPECT_EQ(withDate({"1078193107123"}, local + traceCall("getTimezoneOffset") + traceCall("valueOf")),
              "2004\n104\n2\n1\n1\n21\n5\n7\n123\n300\n1078193107123");
    EXPECT_EQ(withDate({"1078193107123"}, utc), "2004\n104\n2\n2\n2\n2\n5\n7\n123");
    // Every getter of an invalid date gives NaN.
    EXPECT_EQ(withDate({"nan"}, local + utc + traceCall("getTimezoneOffset") + traceCall("getTime")),
              "NaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN\nNaN");
}

TEST_F(DateClass, SettersReplaceTheirFieldAndTheFollowingOnesAndCarry) {
    const DateCalls cases[] = {
        // 31 January + one month is 2 March (2004 is a leap year).
        {{"2004", "0", "31"}, traceCall("setMonth", {"1"}) + traceCall("toString"),
         "1078182000000\nTue Mar 2 00:00:00 GMT+0100 2004"},
        {{"2004", "2", "15"}, traceCall("setDate", {"0"}) + traceCall("getDate"), "1078009200000\n29"},
        {{"2004", "0", "1"}, traceCall("setHours", {"25"}) + traceCall("toString"),
         "1073001600000\nFri Jan 2 01:00:00 GMT+0100 2004"},
        {{"2004", "0", "1"}, traceCall("setMinutes", {"-1"}) + traceCall("toString"),
         "1072911540000\nWed Dec 31 23:59:00 GMT+0100 2003"},
        {{"2004", "0", "1"}, traceCall("setHours", {"1", "2", "3", "4"}) + traceCall("getMilliseconds") +
                                 traceCall("toString"),
         "1072915323004\n4\nThu Jan 1 01:02:03 GMT+0100 2004"},
        {{"2004", "0", "1", "10", "20", "30", "400"}, traceCall("setSeconds", {"61", "1500"}) + traceCall("toString"),
         "1072948862500\nThu Jan 1 10:21:02 GMT+0100 2004"},
        {{"2004", "0", "1"}, traceCall("setMilliseconds", {"1000"}) + traceCall("getSeconds"), "1072911601000\n1"},
        {{"2004", "0", "1"}, traceCall("setFullYear", {"2005", "1", "29"}) + traceCall("toString"),
         "1109631600000\nTue Mar 1 00:00:00 GMT+0100 2005"},
        // Winter to summer: the local fields stay, the offset changes.
        {{"2004", "0", "1", "12"}, traceCall("setMonth", {"6"}) + traceCall("toString"),
         "1088676000000\nThu Jul 1 12:00:00 GMT+0200 2004"},
        // The UTC setters work on the UTC fields.
        {{"2004", "0", "1"}, traceCall("setUTCHours", {"23", "30"}) + traceCall("toString"),
         "1072913400000\nThu Jan 1 00:30:00 GMT+0100 2004"},
        {{"2004", "0", "1"}, traceCall("setUTCFullYear", {"2010"}) + traceCall("getUTCFullYear") +
                                 traceCall("getFullYear"),
         "1293836400000\n2010\n2011"},
        {{"2004", "0", "1"}, traceCall("setUTCMonth", {"13"}) + traceCall("setUTCDate", {"1"}) +
                                 traceCall("setUTCMinutes", {"5", "6"}) + traceCall("setUTCSeconds", {"7"}) +
                                 traceCall("setUTCMilliseconds", {"8"}) + traceCall("getUTCMonth") +
                                 traceCall("getUTCFullYear"),
         "1078268400000\n1078182000000\n1078182306000\n1078182307000\n1078182307008\n2\n2004"},
        // setYear keeps 0-99 in the 1900s, setFullYear does not.
        {{"2004", "5", "1"}, traceCall("setYear", {"99", "0"}) + traceCall("getMonth") + traceCall("getYear"),
         "915145200000\n0\n99"},
        {{"2004", "5", "1"}, traceCall("setYear", {"100"}) + traceCall("getFullYear"), "-58998416400000\n100"},
        // Fractions are dropped; the time value takes a number.
        {{"2004", "0", "1"}, traceCall("setDate", {"2.9"}) + traceCall("getDate"), "1072998000000\n2"},
        {{"2004", "0", "1"}, traceCall("setTime", {"\"12\""}) + traceCall("getTime"), "12\n12"},
        {{"2004", "0", "1"}, traceCall("setTime", {"1.5"}) + traceCall("getMilliseconds"), "1.5\n1"},
    };
    for (const DateCalls& c : cases) EXPECT_EQ(withDate(c.date, c.calls), c.traced) << c.calls;
}

TEST_F(DateClass, InvalidFieldsAndValuesBeyondTheRange) {
    const DateCalls cases[] = {
        {{"2004", "0", "1"}, traceCall("setHours", {"nan"}) + traceCall("getTime") + traceCall("toString"),
         "NaN\nNaN\nInvalid Date"},
        {{"2004", "0", "1"}, traceCall("setMonth", {"inf"}) + traceCall("getTime"), "NaN\nNaN"},
        {{"2004", "0", "1"}, traceCall("setTime", {"9e15"}) + traceCall("getTime"), "NaN\nNaN"},
        {{"2004", "0", "1"}, traceCall("setTime", {"\"abc\""}) + traceCall("getDay"), "NaN\nNaN"},
        {{"2004", "0", "1"}, traceCall("setFullYear", {"1e300"}) + traceCall("getTime"), "NaN\nNaN"},
        // An invalid date has no fields for a setter to keep: it stays invalid until setTime.
        {{"nan"}, traceCall("setFullYear", {"2000", "0", "1"}) + traceCall("setTime", {"0"}) +
                      traceCall("getUTCFullYear"),
         "NaN\n0\n1970"},
        // Without an argument a setter does nothing.
        {{"2004", "0", "1"}, traceCall("setHours") + traceCall("setTime") + traceCall("getTime"),
         "undefined\nundefined\n1072911600000"},
        // The last local times of the range; a moment later is beyond it.
        {{"275760", "8", "13", "2"}, traceCall("getTime"), "8.64e+15"},
        {{"275760", "8", "13", "2", "0", "0", "1"}, traceCall("getTime"), "NaN"},
        {{"-271821", "3", "20", "1"}, traceCall("getTime"), "-8.64e+15"},
        {{"-271821", "3", "20", "0", "59", "59", "999"}, traceCall("getTime"), "NaN"},
        {{"8.64e15"}, traceCall("setMilliseconds", {"1"}) + traceCall("setUTCHours", {"-1"}), "NaN\nNaN"},
        {{"1e300", "0"}, traceCall("getTime"), "NaN"},
        {{"2004", "1e300"}, traceCall("getTime"), "NaN"},
        {{"2004", "0", "-1e300"}, traceCall("getTime"), "NaN"},
        {{"2004", "0", "1", "inf"}, traceCall("getTime"), "NaN"},
        {{"2004", "0", "1", "0", "0", "0", "nan"}, traceCall("getTime"), "NaN"},
        {{"undefined", "0"}, traceCall("getTime"), "NaN"},
        {{"inf"}, traceCall("toString"), "Invalid Date"},
    };
    for (const DateCalls& c : cases) EXPECT_EQ(withDate(c.date, c.calls), c.traced) << c.calls;
}

TEST_F(DateClass, ConstructorFormsAndDateUtc) {
    host.now = 1078218307000.75;  // 2004-03-02T09:05:07Z
    expectTraces({
        {7, newDate({}), "getTime", {}, "1078218307000"},
        {7, newDate({"\"12\""}), "getTime", {}, "12"},
        {7, newDate({"2004", "0"}), "getDate", {}, "1"},
        {7, newDate({"2004", "0", "1", "12", "30", "15", "500"}), "getTime", {}, "1072956615500"},
        {7, newDate({"2004", "0", "1", "12", "30", "15", "500", "99"}), "getTime", {}, "1072956615500"},
        {7, newDate({"2004.7", "0", "1.9"}), "toString", {}, "Thu Jan 1 00:00:00 GMT+0100 2004"},
        {7, newDate({"100", "0"}), "getFullYear", {}, "100"},
        {7, newDate({"-1", "0"}), "getFullYear", {}, "-1"},
        {7, newDate({"\"2004\"", "\"1\"", "\"29\""}), "getDay", {}, "0"},
        {7, kDate, "UTC", {"2004", "1", "29"}, "1078012800000"},
        {7, kDate, "UTC", {"99", "0"}, "915148800000"},
        {7, kDate, "UTC", {"2004", "0", "1", "0", "0", "0", "1.9"}, "1072915200001"},
        {7, kDate, "UTC", {"275760", "8", "13", "0", "0", "0", "1"}, "NaN"},
        {7, kDate, "UTC", {"nan", "0"}, "NaN"},
        {7, kDate, "UTC", {"2004"}, "undefined"},
        // Called as a function: the text of now, whatever the arguments.
        {7, "", "Date", {}, "Tue Mar 2 10:05:07 GMT+0100 2004"},
        {7, "", "Date", {"2000", "1"}, "Tue Mar 2 10:05:07 GMT+0100 2004"},
    });
    EXPECT_EQ(run(newDate({}) + "typeOf trace " + newDate({"1"}) + R"(push "Date" getVariable instanceOf trace)"),
              "object\ntrue");
    // A Date made from a Date takes its time value.
    EXPECT_EQ(run(newDate({"5"}) + "push 1, \"Date\" newObject storeRegister 1 pop " +
                  methodCallText("push r:1", "getTime", {}) + "trace"),
              "5");
    // The host's clock moves on.
    host.now += 1500;
    EXPECT_EQ(run(newDate({}) + "storeRegister 1 pop " + methodCallText("push r:1", "getTime", {}) + "trace"),
              "1078218308500");
}

TEST_F(DateClass, ConversionsAndThisOfAnotherClass) {
    EXPECT_EQ(withDate({"2004", "2", "2", "9", "5", "7"}, R"(
        push "d" getVariable push 0 subtract trace
        push "d" getVariable push "" add2 trace
        push "Date" getVariable push "prototype" getMember push "valueOf" getMember
        push "Date" getVariable push "prototype" getMember push "getTime" getMember strictEquals trace
    )"),
              "1078214707000\nTue Mar 2 09:05:07 GMT+0100 2004\ntrue");
    // Methods called on a plain object or on a number give undefined and change nothing.
    for (const char* method : {"getTime", "getUTCDay", "setTime", "setUTCHours", "toString", "getTimezoneOffset",
                               "setYear", "getYear", "valueOf"}) {
        SCOPED_TRACE(method);
        const std::string function = std::string(R"(push "Date" getVariable push "prototype" getMember push ")") +
                                     method + "\" getMember ";
        EXPECT_EQ(run("push \"o\", \"x\", 7, 1 initObject setVariable push \"o\" getVariable push \"m\" " + function +
                      "setMember push 1, 1, \"o\" getVariable push \"m\" callMethod trace "
                      "push 1, 5, 2 " + function + "push \"call\" callMethod trace " +
                      "push \"o\" getVariable push \"x\" getMember trace"),
              "undefined\nundefined\n7");
    }
}

TEST_F(DateClass, SummerTimeChanges) {
    // Summer time starts at 02:00 on 28 March 2004 and ends at 03:00 on 31 October. A
    // local time in the hour skipped loses the zone offset and then the summer offset of
    // that instant; one of the hour repeated is the later (winter) one.
    struct Case {
        std::vector<std::string> date;
        const char* text;
    } cases[] = {
        {{"2004", "2", "28", "1", "59"}, "Sun Mar 28 01:59:00 GMT+0100 2004"},
        {{"2004", "2", "28", "2", "30"}, "Sun Mar 28 01:30:00 GMT+0100 2004"},
        {{"2004", "2", "28", "3", "0"}, "Sun Mar 28 03:00:00 GMT+0200 2004"},
        {{"2004", "9", "31", "1", "30"}, "Sun Oct 31 01:30:00 GMT+0200 2004"},
        {{"2004", "9", "31", "2", "30"}, "Sun Oct 31 02:30:00 GMT+0100 2004"},
        {{"2004", "9", "31", "3", "0"}, "Sun Oct 31 03:00:00 GMT+0100 2004"},
    };
    for (const Case& c : cases) EXPECT_EQ(withDate(c.date, traceCall("toString")), c.text);
    // The instants on both sides of the changes.
    EXPECT_EQ(withDate({"1080435599999"}, traceCall("toString")), "Sun Mar 28 01:59:59 GMT+0100 2004");
    EXPECT_EQ(withDate({"1080435600000"}, traceCall("toString")), "Sun Mar 28 03:00:00 GMT+0200 2004");
    EXPECT_EQ(withDate({"1099184399999"}, traceCall("toString")), "Sun Oct 31 02:59:59 GMT+0200 2004");
    EXPECT_EQ(withDate({"1099184400000"}, traceCall("toString")), "Sun Oct 31 02:00:00 GMT+0100 2004");
}

TEST_F(DateClass, TheZoneIsReadAgainWhenTheHostClockShowsAnotherHour) {
    EXPECT_EQ(withDate({"0"}, traceCall("getTimezoneOffset")), "-60");
    setenv("TZ", kTokyo, 1);
    host.now += 60000;  // the same hour
    EXPECT_EQ(withDate({"0"}, traceCall("getTimezoneOffset")), "-60");
    host.now += 3600000;
    EXPECT_EQ(withDate({"0"}, traceCall("getTimezoneOffset")), "-540");
}

TEST_F(DateClass, TheZoneDatabaseKnowsTheHistory) {
    ASSERT_EQ(access("/usr/share/zoneinfo/Europe/Berlin", R_OK), 0) << "the tzdata package is missing (scripts/setup)";
    // Germany had no summer time in 1979 (the rule alone would give one), double summer
    // time in 1945, and local mean time (+0:53:28) in 1850.
    useZone("Europe/Berlin");
    expectTraces({
        {7, newDate({"1979", "6", "1"}), "getTimezoneOffset", {}, "-60"},
        {7, newDate({"1980", "6", "1"}), "getTimezoneOffset", {}, "-120"},
        {7, newDate({"1945", "5", "1", "12"}), "toString", {}, "Fri Jun 1 12:00:00 GMT+0300 1945"},
        {7, newDate({"-3786825600000"}), "toString", {}, "Tue Jan 1 00:53:28 GMT+0053 1850"},
        {7, newDate({"-3786825600000"}), "getTimezoneOffset", {}, "-53.4666666666667"},
    });
    useZone(kBerlinRule);
    expectTraces({{7, newDate({"1979", "6", "1"}), "getTimezoneOffset", {}, "-120"}});
}

TEST_F(DateClass, TextsAndVersionsOfMovies) {
    // The same answers for code of every version; toString's text is a string of that code.
    for (int version : {5, 6, 7}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(withDate({"2004", "2", "2", "9", "5", "7"},
                           traceCall("toString") + methodCallText(kD, "toString", {}) + "typeOf trace\n" +
                               traceCall("getDay"),
                           version),
                  "Tue Mar 2 09:05:07 GMT+0100 2004\nstring\n2");
    }
}

}  // namespace
}  // namespace vexa::test
