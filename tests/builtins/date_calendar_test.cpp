// Calendar arithmetic of Date: known instants and the ends of the time range give their
// fields, every day of a wide range goes to fields and back, and fields out of range carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "script/builtins/date_calendar.h"

namespace vexa {
namespace {

TEST(DateCalendar, KnownInstantsGiveTheirFields) {
    struct Case {
        double t;
        int64_t year;
        int32_t month, date, day, hours, minutes, seconds, milliseconds;
    } cases[] = {
        {0, 1970, 0, 1, 4, 0, 0, 0, 0},
        {-1, 1969, 11, 31, 3, 23, 59, 59, 999},
        {1078218307000, 2004, 2, 2, 2, 9, 5, 7, 0},
        {-2203891200000, 1900, 2, 1, 4, 0, 0, 0, 0},  // 1900 is no leap year
        {951825600000, 2000, 1, 29, 2, 12, 0, 0, 0},  // 2000 is one
        {-11676096000000, 1600, 0, 1, 6, 0, 0, 0, 0},
        {-62135596800000, 1, 0, 1, 1, 0, 0, 0, 0},
        {-62167219200000, 0, 0, 1, 6, 0, 0, 0, 0},
        {8640000000000000, 275760, 8, 13, 6, 0, 0, 0, 0},
        {-8640000000000000, -271821, 3, 20, 2, 0, 0, 0, 0},
        {1.9, 1970, 0, 1, 4, 0, 0, 0, 1},  // a fraction of a millisecond is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        DateFields f = dateFields(c.t);
        EXPECT_EQ(f.year, c.year);
        EXPECT_EQ(f.month, c.month);
        EXPECT_EQ(f.date, c.date);
        EXPECT_EQ(f.day, c.day);
        EXPECT_EQ(f.hours, c.hours);
        EXPECT_EQ(f.minutes, c.minutes);
        EXPECT_EQ(f.seconds, c.seconds);
        EXPECT_EQ(f.milliseconds, c.milliseconds);
    }
}

TEST(DateCalendar, EveryDayGoesToFieldsAndBack) {
    // Each day is the day after the one before: the date moves on by one, or the month or
    // year turns at its last day; and its fields make the same day number again.
    auto check = [](int64_t from, int64_t to) {
        DateFields previous = dateFields((from - 1) * kMsPerDay);
        for (int64_t day = from; day <= to; ++day) {
            DateFields f = dateFields(day * kMsPerDay);
            ASSERT_EQ(makeDay(static_cast<double>(f.year), f.month, f.date), day) << day;
            ASSERT_EQ(f.day, (previous.day + 1) % 7) << day;
            if (f.date != 1) {
                ASSERT_EQ(f.date, previous.date + 1) << day;
            } else if (f.month != 0) {
                ASSERT_EQ(f.month, previous.month + 1) << day;
            } else {
                ASSERT_EQ(f.year, previous.year + 1) << day;
                ASSERT_EQ(previous.month * 100 + previous.date, 1131) << day;
            }
            previous = f;
        }
    };
    check(-150000, 150000);                  // 1559 to 2380: four century years, two of them leap years
    check(-100000000 - 800, -100000000);     // around the earliest dates
    check(100000000 - 800, 100000000 + 800);  // around the latest
}

TEST(DateCalendar, FieldsOutOfRangeCarry) {
    const double jan2004 = makeDay(2004, 0, 1);
    EXPECT_EQ(makeDay(2004, 13, 1), makeDay(2005, 1, 1));
    EXPECT_EQ(makeDay(2004, -1, 1), makeDay(2003, 11, 1));
    EXPECT_EQ(makeDay(2004, -25, 1), makeDay(2001, 11, 1));
    EXPECT_EQ(makeDay(2004, 1, 30), makeDay(2004, 2, 1));
    EXPECT_EQ(makeDay(2004, 0, 0), jan2004 - 1);
    EXPECT_EQ(makeDay(2004, 0, -365), makeDay(2002, 11, 31));
    EXPECT_EQ(makeTime(25, -1, 0, 0), 24 * 3600000.0 + 59 * 60000.0);
    EXPECT_EQ(makeTime(0, 0, 0, -1), -1);
    // A year far beyond the range is no day; a date that brings it back is.
    EXPECT_TRUE(std::isnan(makeDay(1e300, 0, 1)));
    EXPECT_TRUE(std::isnan(makeDay(2004, 1e300, 1)));
    EXPECT_TRUE(std::isnan(makeDay(2004, 0, NAN)));
    EXPECT_TRUE(std::isnan(makeDay(INFINITY, 0, 1)));
    EXPECT_EQ(makeDay(2004 + 400000, 0, 1 - 146097 * 1000), jan2004);
    EXPECT_EQ(makeDay(2004, 12 * 400000, 1 - 146097 * 1000), jan2004);
}

TEST(DateCalendar, TimeValuesBeyondTheRangeAreInvalid) {
    EXPECT_EQ(clipTimeValue(kMaxTimeValue), kMaxTimeValue);
    EXPECT_EQ(clipTimeValue(-kMaxTimeValue), -kMaxTimeValue);
    EXPECT_EQ(clipTimeValue(1.5), 1.5);
    const double infinity = INFINITY;
    for (double beyond : {kMaxTimeValue + 1, -kMaxTimeValue - 1, 9e15, infinity, -infinity, infinity - infinity}) {
        EXPECT_TRUE(std::isnan(clipTimeValue(beyond))) << beyond;
    }
}

}  // namespace
}  // namespace vexa
