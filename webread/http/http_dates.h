// Dates of HTTP answers (Date, Last-Modified, Expires) in the three forms HTTP/1.1 allows (RFC 1123,
// RFC 850 with a two-digit year, asctime) and their variants, read into local date-times, and the
// small text helpers the reader is made of.
#pragma once

#include "platform/core/datetime.h"
#include "platform/core/strings.h"

#include <string_view>

// Local date-time of an HTTP date; 0 for an empty text. An unreadable date reads as 0 before the zone
// and the local bias are applied.
TDateTime ParseHttpDate(std::string_view Text);
// "+hhmm" / "-hhmm" as a signed day fraction; 0 for anything else.
double ParseZoneOffset(std::string_view Text);
// The local zone's bias (UTC minus local time) in days, daylight saving time included when in force.
double LocalTimeBias();
TDateTime UtcToLocalTime(TDateTime DateTime);

// Part := Text before the first Separator (all of Text without one); with Remove, Text loses that
// part and the separator (and becomes empty when there is no separator).
void SplitAtText(AnsiString &Text, std::string_view Separator, bool Remove, AnsiString &Part);
// Position of the name equal to Text ignoring case among Names[0..LastIndex], -1 when none.
int IndexOfNameCI(std::string_view Text, const char *const *Names, int LastIndex);
// 1-based index among "Sun".."Sat" / "Jan".."Dec", 0 when none.
int DayNameIndex(std::string_view Text);
int MonthNameIndex(std::string_view Text);
