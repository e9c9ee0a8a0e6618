#include "script/builtins/date_calendar.h"

#include <cmath>
#include <limits>

namespace vexa {
namespace {

constexpr int64_t kMsPerDayWhole = 86400000;
// Years beyond this distance from 1970 give days that no date argument brings back into
// the time range; below it every day count is exact in a double.
constexpr double kMaxYearDistance = 1e12;

// Days before each month of a common year, and of a leap year.
constexpr int32_t kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

int64_t floorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The year that holds a day number: a binary search between bounds estimated from the
// day count, comparing with the first day of each candidate year.
int64_t yearOfDay(int64_t day) {
    // A year has 365 or 366 days, so the year lies between these estimates.
    const int64_t byShortYears = floorDivide(day, 365), byLongYears = floorDivide(day, 366);
    int64_t low = 1970 + (byShortYears < byLongYears ? byShortYears : byLongYears) - 1;
    int64_t high = 1970 + (byShortYears < byLongYears ? byLongYears : byShortYears) + 1;
    while (low < high) {  // the last year whose first day is not after day
        int64_t middle = low + (high - low + 1) / 2;
        if (dayFromYear(middle) <= day) low = middle;
        else high = middle - 1;
    }
    return low;
}

}  // namespace

double clipTimeValue(double t) {
    return std::fabs(t) <= kMaxTimeValue ? t : std::numeric_limits<double>::quiet_NaN();
}

int64_t dayFromYear(int64_t year) {
    return 365 * (year - 1970) + floorDivide(year - 1969, 4) - floorDivide(year - 1901, 100) +
           floorDivide(year - 1601, 400);
}

DateFields dateFields(double t) {
    const int64_t ms = static_cast<int64_t>(std::floor(t));
    const int64_t day = floorDivide(ms, kMsPerDayWhole);
    int64_t inDay = ms - day * kMsPerDayWhole;
    DateFields fields;
    fields.year = yearOfDay(day);
    const int32_t* before = kDaysBeforeMonth[isLeapYear(fields.year) ? 1 : 0];
    const int32_t inYear = static_cast<int32_t>(day - dayFromYear(fields.year));
    int32_t month = 0;
    while (month < 11 && inYear >= before[month + 1]) ++month;
    fields.month = month;
    fields.date = inYear - before[month] + 1;
    fields.day = static_cast<int32_t>(day + 4 - floorDivide(day + 4, 7) * 7);  // 1970-01-01 was a Thursday
    fields.milliseconds = static_cast<int32_t>(inDay % 1000);
    inDay /= 1000;
    fields.seconds = static_cast<int32_t>(inDay % 60);
    inDay /= 60;
    fields.minutes = static_cast<int32_t>(inDay % 60);
    fields.hours = static_cast<int32_t>(inDay / 60);
    return fields;
}

double makeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    year += std::floor(month / 12);
    month -= std::floor(month / 12) * 12;
    if (!(std::fabs(year - 1970) < kMaxYearDistance)) return std::numeric_limits<double>::quiet_NaN();
    const int64_t wholeYear = static_cast<int64_t>(year);
    const int wholeMonth = static_cast<int>(month);
    if (wholeMonth < 0 || wholeMonth > 11) return std::numeric_limits<double>::quiet_NaN();
    const int32_t* before = kDaysBeforeMonth[isLeapYear(wholeYear) ? 1 : 0];
    return static_cast<double>(dayFromYear(wholeYear)) + before[wholeMonth] + date - 1;
}

double makeTime(double hours, double minutes, double seconds, double milliseconds) {
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

}  // namespace vexa
