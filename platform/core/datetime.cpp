// Calendar arithmetic on the proleptic Gregorian calendar (days-from-civil and back, as in
// Howard Hinnant's date algorithms), with day 0 = 1899-12-30. Formatting reads only
// TFormatSettings, never the C locale.
#include "platform/core/datetime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kUnixEpochDays = -25569;

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468; // days since 1970-01-01
}

void CivilFromDays(int64_t z, int &year, int &month, int &day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

// Whole days and milliseconds of the day. The fraction is rounded to the millisecond together
// with the day, so 23:59:59.9996 is the next day's midnight rather than "24:00:00".
void Split(TDateTime dt, int64_t &days, int64_t &msOfDay) {
    // Outside the span the conversions below would overflow int64_t; NaN compares false everywhere.
    if (std::isnan(dt))
        dt = 0;
    dt = std::clamp(dt, MinDateTime, MaxDateTime);
    if (dt >= 0) {
        const int64_t total = std::llround(dt * static_cast<double>(kMSecsPerDay));
        days = total / kMSecsPerDay;
        msOfDay = total % kMSecsPerDay;
    } else {
        // Before day 0 the integral part is the day and the fraction, taken as positive, the time.
        days = static_cast<int64_t>(std::trunc(dt));
        msOfDay = std::llround(std::fabs(dt - std::trunc(dt)) * static_cast<double>(kMSecsPerDay));
        if (msOfDay >= kMSecsPerDay)
            msOfDay = kMSecsPerDay - 1;
    }
}

TDateTime FromTm(const std::tm &tm, int msec) {
    TDateTime date = 0, time = 0;
    TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
    TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, msec, time);
    return date + time;
}

AnsiString TwoDigits(int v) {
    AnsiString s = v < 10 ? "0" : "";
    s += std::to_string(v);
    return s;
}

AnsiString Digits(int v, int width) {
    AnsiString s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
    return s.size() - at >= prefix.size() && SameText(s.substr(at, prefix.size()), prefix);
}

class DateFormatter {
  public:
    DateFormatter(TDateTime dt, const TFormatSettings &settings) : FSettings(settings) {
        int64_t days, ms;
        Split(dt, days, ms);
        CivilFromDays(days + kUnixEpochDays, FYear, FMonth, FDay);
        FDayOfWeek = static_cast<int>(((days - 1) % 7 + 7) % 7); // day 0 was a Saturday; 0 = Sunday
        FHour = static_cast<int>(ms / 3600000);
        FMin = static_cast<int>(ms / 60000 % 60);
        FSec = static_cast<int>(ms / 1000 % 60);
        FMSec = static_cast<int>(ms % 1000);
        FHasTime = ms != 0;
    }

    void Append(std::string_view fmt, int depth) {
        // Formats nest (c -> short date -> ...) at most twice, so a format naming itself stops.
        if (depth > 2)
            return;
        char lastLetter = 0;
        size_t i = 0;
        while (i < fmt.size()) {
            const char c = fmt[i];
            char token = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            const bool letter = token >= 'A' && token <= 'Z';
            if (letter) {
                if (token == 'M' && lastLetter == 'H')
                    token = 'N';
                lastLetter = token;
            }
            size_t run = 1;
            while (i + run < fmt.size() && (fmt[i + run] | 0x20) == (c | 0x20))
                ++run;
            switch (token) {
            case 'Y':
                FOut += run <= 2 ? TwoDigits(FYear % 100) : Digits(FYear, 4);
                i += run;
                break;
            case 'M':
                if (run == 1)
                    FOut += std::to_string(FMonth);
                else if (run == 2)
                    FOut += TwoDigits(FMonth);
                else if (run == 3)
                    FOut += FSettings.ShortMonthNames[static_cast<size_t>(FMonth - 1)];
                else
                    FOut += FSettings.LongMonthNames[static_cast<size_t>(FMonth - 1)];
                i += std::min<size_t>(run, 4);
                break;
            case 'D':
                if (run == 1)
                    FOut += std::to_string(FDay);
                else if (run == 2)
                    FOut += TwoDigits(FDay);
                else if (run == 3)
                    FOut += FSettings.ShortDayNames[static_cast<size_t>(FDayOfWeek)];
                else if (run == 4)
                    FOut += FSettings.LongDayNames[static_cast<size_t>(FDayOfWeek)];
                else if (run == 5)
                    Append(FSettings.ShortDateFormat, depth + 1);
                else
                    Append(FSettings.LongDateFormat, depth + 1);
                i += std::min<size_t>(run, 6);
                break;
            case 'H': {
                int hour = FHour;
                if (TwelveHourClock(fmt, i + run)) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                FOut += run == 1 ? std::to_string(hour) : TwoDigits(hour);
                i += std::min<size_t>(run, 2);
                break;
            }
            case 'N':
                FOut += run == 1 ? std::to_string(FMin) : TwoDigits(FMin);
                i += std::min<size_t>(run, 2);
                break;
            case 'S':
                FOut += run == 1 ? std::to_string(FSec) : TwoDigits(FSec);
                i += std::min<size_t>(run, 2);
                break;
            case 'Z':
                FOut += run < 3 ? std::to_string(FMSec) : Digits(FMSec, 3);
                i += std::min<size_t>(run, 3);
                break;
            case 'T':
                Append(run == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1);
                i += std::min<size_t>(run, 2);
                break;
            case 'C':
                Append(FSettings.ShortDateFormat, depth + 1);
                if (FHasTime) {
                    FOut += ' ';
                    Append(FSettings.LongTimeFormat, depth + 1);
                }
                i += 1;
                break;
            case 'A':
                i += AmPm(fmt, i);
                break;
            case '/':
                FOut += FSettings.DateSeparator;
                ++i;
                break;
            case ':':
                FOut += FSettings.TimeSeparator;
                ++i;
                break;
            case '"':
            case '\'': {
                const size_t close = fmt.find(c, i + 1);
                const size_t end = close == std::string_view::npos ? fmt.size() : close;
                FOut.append(fmt.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? fmt.size() : close + 1;
                break;
            }
            default:
                FOut += c;
                ++i;
                break;
            }
        }
    }

    AnsiString Result() const { return FOut; }

  private:
    // An am/pm marker anywhere after the hour makes it a 12-hour clock.
    static bool TwelveHourClock(std::string_view fmt, size_t from) {
        for (size_t i = from; i < fmt.size(); ++i) {
            if (fmt[i] == '"' || fmt[i] == '\'') {
                const size_t close = fmt.find(fmt[i], i + 1);
                if (close == std::string_view::npos)
                    return false;
                i = close;
            } else if (StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p") ||
                       StartsWithNoCase(fmt, i, "ampm")) {
                return true;
            }
        }
        return false;
    }

    // Writes the am/pm marker at fmt[at] and returns the characters it used.
    size_t AmPm(std::string_view fmt, size_t at) {
        const bool pm = FHour >= 12;
        if (StartsWithNoCase(fmt, at, "am/pm")) {
            FOut.append(fmt.substr(at + (pm ? 3 : 0), 2)); // in the format's own letter case
            return 5;
        }
        if (StartsWithNoCase(fmt, at, "a/p")) {
            FOut += fmt[at + (pm ? 2 : 0)];
            return 3;
        }
        if (StartsWithNoCase(fmt, at, "ampm")) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            return 4;
        }
        FOut += fmt[at];
        return 1;
    }

    const TFormatSettings &FSettings;
    AnsiString FOut;
    int FYear = 0, FMonth = 0, FDay = 0, FDayOfWeek = 0;
    int FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
    bool FHasTime = false;
};

} // namespace

bool IsValidDateTime(TDateTime Value) { return Value >= MinDateTime && Value <= MaxDateTime; }

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInAMonth(int Year, int Month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
        return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime &Result) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month))
        return false;
    Result = static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) -
                                 kUnixEpochDays);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime result;
    if (!TryEncodeDate(Year, Month, Day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime &Result) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        return false;
    Result = static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / static_cast<double>(kMSecsPerDay);
    return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    TDateTime result;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

void DecodeDate(TDateTime DateTime, int &Year, int &Month, int &Day) {
    int64_t days, ms;
    Split(DateTime, days, ms);
    CivilFromDays(days + kUnixEpochDays, Year, Month, Day);
}

void DecodeTime(TDateTime DateTime, int &Hour, int &Min, int &Sec, int &MSec) {
    int64_t days, ms;
    Split(DateTime, days, ms);
    Hour = static_cast<int>(ms / 3600000);
    Min = static_cast<int>(ms / 60000 % 60);
    Sec = static_cast<int>(ms / 1000 % 60);
    MSec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime DateTime) {
    int64_t days, ms;
    Split(DateTime, days, ms);
    return static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
}

TDateTime UnixToLocalDateTime(int64_t UnixTime) {
    const std::time_t t = static_cast<std::time_t>(UnixTime);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr)
        return static_cast<double>(UnixTime) / 86400.0 - static_cast<double>(kUnixEpochDays);
    return FromTm(tm, 0);
}

int64_t LocalDateTimeToUnix(TDateTime DateTime) {
    int year, month, day, hour, min, sec, msec;
    DecodeDate(DateTime, year, month, day);
    DecodeTime(DateTime, hour, min, sec, msec);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

TDateTime Now() {
    std::timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    return FromTm(tm, static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() { return std::floor(Now()); }

TDateTime Time() {
    const TDateTime now = Now();
    return now - std::floor(now);
}

AnsiString FormatDateTime(std::string_view Format, TDateTime DateTime) {
    return FormatDateTime(Format, DateTime, FormatSettings);
}

AnsiString FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings &Settings) {
    DateFormatter formatter(DateTime, Settings);
    formatter.Append(Format.empty() ? std::string_view("c") : Format, 0);
    return formatter.Result();
}

AnsiString DateToStr(TDateTime DateTime) { return FormatDateTime("ddddd", DateTime); }
AnsiString TimeToStr(TDateTime DateTime) { return FormatDateTime("tt", DateTime); }
AnsiString DateTimeToStr(TDateTime DateTime) { return FormatDateTime("c", DateTime); }
