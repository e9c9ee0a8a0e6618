// Runs `vexa run` on movies of versions 5, 6 and 7 that make and print dates, under zones
// with and without summer time, with the wall clock at its fixed start or where --now puts
// it; and checks that --now refuses what is not an ISO 8601 time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/action_blocks.h"
#include "support/movie_builder.h"
#include "support/temp_dir.h"

namespace vexa {
namespace {

using test::CommandResult;
using test::MovieBuilder;
using test::TempDir;

const std::string kVexa = VEXA_BINARY;
// Central Europe's rule as a POSIX TZ text (no zone database needed), and Japan.
constexpr const char* kBerlinRule = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kTokyo = "JST-9";

std::string newDate(const std::vector<std::string>& args) { return test::newObjectText("Date", args); }

// Assembler text that traces object.name (args), the object pushed by the text given.
std::string traceCall(const std::string& object, const std::string& name, const std::vector<std::string>& args = {}) {
    return test::methodCallText(object, name, args) + "trace\n";
}

const std::string kD = "push \"d\" getVariable\n";

class DateRun : public ::testing::Test {
protected:
    // What a movie of the version traces when each text is one frame's script, under the
    // zone and with the options given.
    CommandResult play(int version, const std::vector<std::string>& frames, const char* zone,
                       std::vector<std::string> options = {}) {
        MovieBuilder movie(version);
        movie.frameSize(20, 20).frameRate(10 << 8);  // a frame every 100 ms
        for (const std::string& text : frames) {
            test::doAction(movie, text);
            movie.showFrame();
        }
        std::string path = dir.file("movie.vxb");
        EXPECT_TRUE(test::writeFile(path, movie.build()));
        std::vector<std::string> argv{kVexa, "run", path};
        argv.insert(argv.end(), options.begin(), options.end());
        return test::runCommand(argv, {{"TZ", zone}});
    }
    std::string traced(int version, const std::vector<std::string>& frames, const char* zone,
                       std::vector<std::string> options = {}) {
        CommandResult result = play(version, frames, zone, options);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    TempDir dir;
};

TEST_F(DateRun, DatesOfEveryVersionUnderZonesWithAndWithoutSummerTime) {
    const std::string script =
        // Local midnight of New Year in UTC.
        traceCall(newDate({"2004", "0", "1"}), "getUTCHours") + traceCall(newDate({"2004", "0", "1"}), "getUTCDate") +
        // Years 0-99 are of the 1900s for the constructor and setYear, not for setFullYear.
        "push \"d\" " + newDate({"99", "11", "31"}) + "setVariable\n" + traceCall(kD, "getFullYear") +
        traceCall(kD, "setYear", {"5"}) + traceCall(kD, "getFullYear") +
        traceCall(kD, "setFullYear", {"5"}) + traceCall(kD, "getFullYear") +
        // Invalid dates.
        traceCall(newDate({"nan"}), "toString") + traceCall(newDate({"9e15"}), "getTime") +
        // Winter and summer.
        traceCall(newDate({"2004", "0", "15"}), "getTimezoneOffset") +
        traceCall(newDate({"2004", "6", "15"}), "getTimezoneOffset") +
        traceCall(newDate({"2004", "2", "2", "9", "5", "7"}), "toString") +
        traceCall(newDate({"2004", "6", "14", "23", "30"}), "toString") +
        // Now, as a Date and as the text of Date called as a function.
        traceCall(newDate({}), "toString") + "push 0, \"Date\" callFunction trace\n";
    for (int version : {5, 6, 7}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(traced(version, {script}, kBerlinRule),
                  "23\n31\n1999\n-2019776400000\n1905\n-61977920400000\n5\nInvalid Date\nNaN\n-60\n-120\n"
                  "Tue Mar 2 09:05:07 GMT+0100 2004\nWed Jul 14 23:30:00 GMT+0200 2004\n"
                  "Sat Jan 1 01:00:00 GMT+0100 2000\nSat Jan 1 01:00:00 GMT+0100 2000\n");
        EXPECT_EQ(traced(version, {script}, kTokyo),
                  "15\n31\n1999\n-2019805200000\n1905\n-61977949200000\n5\nInvalid Date\nNaN\n-540\n-540\n"
                  "Tue Mar 2 09:05:07 GMT+0900 2004\nWed Jul 14 23:30:00 GMT+0900 2004\n"
                  "Sat Jan 1 09:00:00 GMT+0900 2000\nSat Jan 1 09:00:00 GMT+0900 2000\n");
    }
}

TEST_F(DateRun, NowStartsWhereTheOptionSaysAndMovesWithTheVirtualClock) {
    const std::string frame = traceCall(newDate({}), "getTime") + traceCall(newDate({}), "toString");
    const std::vector<std::string> options = {"--now", "2004-03-02T09:05:07.250+01:00"};
    EXPECT_EQ(traced(7, {frame, frame, frame}, kBerlinRule, options),
              "1078214707250\nTue Mar 2 09:05:07 GMT+0100 2004\n"
              "1078214707350\nTue Mar 2 09:05:07 GMT+0100 2004\n"
              "1078214707450\nTue Mar 2 09:05:07 GMT+0100 2004\n");
    EXPECT_EQ(traced(6, {frame}, kTokyo, options), "1078214707250\nTue Mar 2 17:05:07 GMT+0900 2004\n");
    // Without the option the clock starts at 2000-01-01T00:00:00Z, every run the same.
    EXPECT_EQ(traced(5, {frame}, kTokyo), "946684800000\nSat Jan 1 09:00:00 GMT+0900 2000\n");
}

TEST_F(DateRun, ATimeThatIsNotIso8601IsAUsageError) {
    for (const char* bad : {"2004-03-02", "2004-02-30T00:00Z", "yesterday"}) {
        SCOPED_TRACE(bad);
        CommandResult result = play(7, {"push 1 trace"}, kBerlinRule, {"--now", bad});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "vexa: --now takes an ISO 8601 time with its zone, such as 2004-03-02T09:05:07+01:00 "
                              "or 2000-01-01T00:00:00Z (see vexa --help)\n");
    }
}

}  // namespace
}  // namespace vexa
