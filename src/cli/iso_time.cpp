/*
 * Parses the extended ISO 8601 date-time form field by field with a position cursor, checking each
 * field's range as it is read, and turns the fields into milliseconds since the epoch with makeDay
 * and makeTime.
 */
#include "cli/iso_time.h"

#include "script/builtins/date_calendar.h"

namespace vexa {
namespace {

// Reads exactly `digits` decimal digits at pos into value, from minimum to maximum.
bool readNumber(std::string_view text, size_t& pos, int digits, int minimum, int maximum, int& value) {
    // Fails when fewer than `digits` characters remain; a failure may leave value partly built.
    if (text.size() - pos < static_cast<size_t>(digits)) return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    return value >= minimum && value <= maximum;
}

bool take(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

int daysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool parseIsoTime(std::string_view text, double& timeValue) {
    size_t pos = 0;
    int year, month, day, hours, minutes, seconds = 0, milliseconds = 0;
    // The || chain stops at the first failure, so daysInMonth only sees a year and a month already
    // read and in range.
    if (!readNumber(text, pos, 4, 0, 9999, year) || !take(text, pos, '-') ||
        !readNumber(text, pos, 2, 1, 12, month) || !take(text, pos, '-') ||
        !readNumber(text, pos, 2, 1, daysInMonth(year, month), day) || !take(text, pos, 'T') ||
        !readNumber(text, pos, 2, 0, 23, hours) || !take(text, pos, ':') || !readNumber(text, pos, 2, 0, 59, minutes)) {
        return false;
    }
    if (take(text, pos, ':')) {
        if (!readNumber(text, pos, 2, 0, 59, seconds)) return false;
        if (take(text, pos, '.')) {
            int digits = 0;
            for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
                // Digits past the third are consumed but dropped: ".2509" gives 250.
                if (digits < 3) milliseconds = milliseconds * 10 + (text[pos] - '0');
            }
            if (digits == 0) return false;
            // Fewer than three digits are scaled up: ".25" becomes 250 and ".5" becomes 500.
            for (; digits < 3; ++digits) milliseconds *= 10;
        }
    }
    int zoneMinutes = 0;
    if (!take(text, pos, 'Z')) {
        if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
        const int sign = text[pos++] == '-' ? -1 : 1;
        int zoneHours = 0, zoneRest = 0;
        if (!readNumber(text, pos, 2, 0, 23, zoneHours)) return false;
        // The zone may be ±hh or ±hh:mm; a colon without two digits after it fails.
        if (take(text, pos, ':') && !readNumber(text, pos, 2, 0, 59, zoneRest)) return false;
        zoneMinutes = sign * (zoneHours * 60 + zoneRest);
    }
    if (pos != text.size()) return false;
    // The offset is taken off the minutes: 09:05 at +01:00 reaches makeTime as 9 hours and -55
    // minutes, which is 08:05 UTC.
    timeValue = makeDay(year, month - 1, day) * kMsPerDay +
                makeTime(hours, minutes - zoneMinutes, seconds, milliseconds);
    return true;
}

}  // namespace vexa
