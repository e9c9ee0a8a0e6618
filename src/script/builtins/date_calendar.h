// Calendar arithmetic of Date on time values: milliseconds since 1970-01-01 00:00:00 UTC
// in the proleptic Gregorian calendar with 86400000 ms per day, months 0-11, day of week
// 0 = Sunday. NaN is the time value of an invalid date.
#pragma once

#include <cstdint>

namespace vexa {

constexpr double kMsPerDay = 86400000.0;
// Time values of a larger magnitude are invalid.
constexpr double kMaxTimeValue = 8640000000000000.0;

// t, or NaN when its magnitude exceeds kMaxTimeValue (or it is NaN).
double clipTimeValue(double t);

// The calendar fields of a time value.
struct DateFields {
    int64_t year = 0;
    int32_t month = 0;         // 0-11
    int32_t date = 1;          // day of month from 1
    int32_t day = 0;           // day of week, 0 = Sunday
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t milliseconds = 0;
};

// The fields of a finite time value within twice kMaxTimeValue; a fraction of a
// millisecond is dropped.
DateFields dateFields(double t);

// The day number (days since 1970-01-01, negative before) of the first day of a whole year.
int64_t dayFromYear(int64_t year);

// The day number of a date from whole-number fields; a month outside 0-11 carries into
// the year. NaN when a field is not finite or the year lies far beyond the time range.
double makeDay(double year, double month, double date);
// Milliseconds into a day from whole-number fields (any of them may be out of range).
double makeTime(double hours, double minutes, double seconds, double milliseconds);

}  // namespace vexa
