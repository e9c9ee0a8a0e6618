// `vexa run --now`: the ISO 8601 instants it takes, with their time values, and the texts
// it refuses with its message.
#include <gtest/gtest.h>

#include <string>

#include "cli/iso_time.h"
#include "cli/run_tool.h"

namespace vexa {
namespace {

// Each expected value is milliseconds since 1970-01-01T00:00:00Z with the zone offset taken out:
// 09:05:07+01:00 is 08:05:07Z, so 1078218307000 minus 3600000 gives 1078214707000, and -05:30 adds
// 19800000.
TEST(IsoTime, InstantsWithTheirZone) {
    struct Case {
        const char* text;
        // Digits past the millisecond are cut off rather than rounded, as .123456 giving 123
        // shows.
        double timeValue;
    } cases[] = {
        {"2000-01-01T00:00:00Z", 946684800000},
        {"1970-01-01T00:00Z", 0},
        {"2004-03-02T09:05:07+01:00", 1078214707000},
        {"2004-03-02T09:05:07-05:30", 1078238107000},
        {"2004-03-02T09:05:07+09", 1078185907000},
        {"2004-03-02T09:05:07.5Z", 1078218307500},
        {"2004-03-02T09:05:07.123456Z", 1078218307123},
        {"2004-02-29T23:59:59.999Z", 1078099199999},
        {"0000-01-01T00:00:00Z", -62167219200000},
        {"9999-12-31T23:59:59+23:59", 253402214459000},
    };
    for (const Case& c : cases) {
        // Starting at -1, a value no case expects, makes a parse that leaves t unset fail the
        // comparison.
        double t = -1;
        EXPECT_TRUE(parseIsoTime(c.text, t)) << c.text;
        EXPECT_EQ(t, c.timeValue) << c.text;
    }
}

// Refused here: a missing zone, a space or lowercase separator, the basic form, one-digit fields,
// impossible dates such as 1900-02-29, hour 24, second 60, an empty fraction, offsets without a
// colon or of 24 hours, surrounding spaces, signed or five-digit years.
TEST(IsoTime, TextsOfAnotherFormAreRefused) {
    for (const char* text : {"", "2004-03-02", "2004-03-02T09:05:07", "2004-03-02 09:05:07Z", "2004-03-02t09:05:07z",
                             "20040302T090507Z", "2004-3-2T09:05:07Z", "2004-13-01T00:00Z", "2003-02-29T00:00Z",
                             "1900-02-29T00:00Z", "2004-04-31T00:00Z", "2004-01-00T00:00Z", "2004-01-01T24:00Z",
                             "2004-01-01T00:60Z", "2004-01-01T00:00:60Z", "2004-01-01T00:00:00.Z",
                             "2004-01-01T00:00:00+0100", "2004-01-01T00:00:00+24:00", "2004-01-01T00:00:00+01:60",
                             "2004-01-01T00:00:00+1", "2004-01-01T00:00:00Z ", " 2004-01-01T00:00:00Z",
                             "+2004-01-01T00:00:00Z", "12004-01-01T00:00:00Z", "2004-01-01T00:00:00ZZ", "now"}) {
        // Only the result is checked; what t holds after a refusal is not.
        double t = 0;
        EXPECT_FALSE(parseIsoTime(text, t)) << text;
    }
}

TEST(IsoTime, TheRunOptionTakesOneOrSaysWhatItWants) {
    RunOptions options;
    std::string error;
    EXPECT_EQ(options.now, 946684800000);  // 2000-01-01T00:00:00Z unless named
    ASSERT_TRUE(parseRunOptions({"run", "movie.vxb", "--now", "2004-03-02T09:05:07Z"}, options, error)) << error;
    EXPECT_EQ(options.now, 1078218307000);
    RunOptions refused;
    EXPECT_FALSE(parseRunOptions({"run", "movie.vxb", "--now", "2004-03-02"}, refused, error));
    // The whole message is compared, so any change to its wording must be made here too.
    EXPECT_EQ(error, "--now takes an ISO 8601 time with its zone, such as 2004-03-02T09:05:07+01:00 or "
                     "2000-01-01T00:00:00Z");
}

}  // namespace
}  // namespace vexa
