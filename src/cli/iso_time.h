// Instants written in ISO 8601 for the command line: a calendar date and a time of day
// with a zone, in the extended form, such as 2004-03-02T09:05:07+01:00 or
// 2000-01-01T00:00:00.250Z.
#pragma once

#include <string_view>

namespace vexa {

// YYYY-MM-DDThh:mm[:ss[.fraction]] followed by Z, ±hh:mm or ±hh; every field in its range
// (no leap seconds, no hour 24). The instant as a time value (milliseconds since
// 1970-01-01 00:00:00 UTC, a fraction beyond milliseconds dropped); false when the text is
// not of that form.
bool parseIsoTime(std::string_view text, double& timeValue);

}  // namespace vexa
