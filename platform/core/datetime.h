// TDateTime: days since 1899-12-30 in the integral part, the time of day as the fraction.
// FormatDateTime formats with the global FormatSettings (or given settings), never the locale.
#pragma once

#include "platform/core/sysutils.h"

#include <cstdint>

using TDateTime = double;

// The calendar's span: 0001-01-01 to 9999-12-31 23:59:59.999. Before day 0 the fraction is the time
// counted away from zero, so the first day's last millisecond is the lowest value. The routines below
// take any double: one outside the span (infinities included) is read as its nearer end, NaN as day 0.
constexpr TDateTime MinDateTime = -693593.0 - 86399999.0 / 86400000.0;
constexpr TDateTime MaxDateTime = 2958465.0 + 86399999.0 / 86400000.0;
// Whether Value is a date of the calendar (finite and within the span): stored dates are checked
// with it before they are taken.
bool IsValidDateTime(TDateTime Value);

// Local date and time, date only, time only.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Invalid parts raise EConvertError.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Result);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime &Result);
void DecodeDate(TDateTime DateTime, int &Year, int &Month, int &Day);
void DecodeTime(TDateTime DateTime, int &Hour, int &Min, int &Sec, int &MSec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime DateTime);
bool IsLeapYear(int Year);
int DaysInAMonth(int Year, int Month);

// Seconds since 1970-01-01 UTC to the local date and time, and back.
TDateTime UnixToLocalDateTime(int64_t UnixTime);
int64_t LocalDateTimeToUnix(TDateTime DateTime);

// Tokens (letters in either case): d dd ddd dddd (day, names), ddddd (short date), dddddd (long
// date), m mm mmm mmmm (month, or minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz,
// t (short time), tt (long time), c (short date and long time), am/pm a/p ampm, "/" and ":" (the
// separators), text in "..." or '...' as it stands; any other character is copied.
AnsiString FormatDateTime(std::string_view Format, TDateTime DateTime);
AnsiString FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings &Settings);
AnsiString DateToStr(TDateTime DateTime);
AnsiString TimeToStr(TDateTime DateTime);
AnsiString DateTimeToStr(TDateTime DateTime);
