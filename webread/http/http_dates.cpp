// The HTTP date reader works by cutting the text at blanks (or at dashes in the RFC 850 form), so that
// one routine takes all three forms: the day and month may come in either order, and a year that is
// not where RFC 1123 puts it is looked for at the end, where asctime puts it.
#include "webread/http/http_dates.h"

#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"

#include <ctime>

namespace {

const char *const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void TrimLeftInPlace(AnsiString &Text) { Text = TrimLeft(Text); }

} // namespace

void SplitAtText(AnsiString &Text, std::string_view Separator, bool Remove, AnsiString &Part) {
    std::size_t p = Separator.empty() ? AnsiString::npos : Text.find(Separator);
    if (p == AnsiString::npos) {
        Part = Text;
        if (Remove)
            Text.clear();
        return;
    }
    Part = Text.substr(0, p);
    if (Remove)
        Text.erase(0, p + Separator.size());
}

int IndexOfNameCI(std::string_view Text, const char *const *Names, int LastIndex) {
    for (int i = 0; i <= LastIndex; ++i)
        if (SameText(Text, Names[i]))
            return i;
    return -1;
}

int DayNameIndex(std::string_view Text) { return IndexOfNameCI(Text, DayNames, 6) + 1; }

int MonthNameIndex(std::string_view Text) { return IndexOfNameCI(Text, MonthNames, 11) + 1; }

double ParseZoneOffset(std::string_view Text) {
    AnsiString zone = Trim(Text).substr(0, 5);
    if (zone.size() < 5 || (zone[0] != '+' && zone[0] != '-'))
        return 0;
    for (int i = 1; i < 5; ++i)
        if (zone[i] < '0' || zone[i] > '9')
            return 0;
    TDateTime offset = 0;
    if (!TryEncodeTime(StrToIntDef(zone.substr(1, 2), -1), StrToIntDef(zone.substr(3, 2), -1), 0, 0, offset))
        return 0;
    return zone[0] == '-' ? -offset : offset;
}

double LocalTimeBias() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return -static_cast<double>(local.tm_gmtoff) / 86400.0;
}

TDateTime UtcToLocalTime(TDateTime DateTime) { return DateTime - LocalTimeBias(); }

TDateTime ParseHttpDate(std::string_view Source) {
    AnsiString text = Trim(Source);
    if (text.empty())
        return 0;
    TDateTime date = 0;
    AnsiString part;
    try {
        if (DayNameIndex(text.substr(0, 3)) > 0) {
            SplitAtText(text, " ", true, part);
            TrimLeftInPlace(text);
        }
        std::size_t dash = text.find('-', 1);
        std::string_view sep = " ";
        if (dash != AnsiString::npos && dash < text.find(' '))
            sep = "-";
        int day = 1, month = 0;
        auto readDay = [&] {
            SplitAtText(text, sep, true, part);
            day = StrToIntDef(part, 1);
            TrimLeftInPlace(text);
        };
        auto readMonth = [&] {
            SplitAtText(text, sep, true, part);
            month = MonthNameIndex(part);
            TrimLeftInPlace(text);
        };
        SplitAtText(text, sep, false, part);
        if (MonthNameIndex(part) > 0) {
            readMonth();
            readDay();
        } else {
            readDay();
            readMonth();
        }
        SplitAtText(text, " ", true, part);
        int year = StrToIntDef(part, 1900);
        if (year == 1900) {
            // asctime: the year ends the text, and what was taken is the time.
            year = StrToIntDef(Trim(text), 1900);
            text = part;
        }
        if (year < 80)
            year += 2000;
        else if (year < 100)
            year += 1900;
        date = EncodeDate(year, month, day);
        if (text.find(':') != AnsiString::npos) {
            AnsiString time;
            SplitAtText(text, " ", true, time);
            AnsiString h, m;
            SplitAtText(time, ":", true, h);
            SplitAtText(time, ":", true, m);
            date += (StrToIntDef(h, 0) * 3600.0 + StrToIntDef(m, 0) * 60.0 + StrToIntDef(time, 0)) / 86400.0;
        }
    } catch (const Exception &) {
        date = 0;
    }
    TrimLeftInPlace(text);
    if (text.size() > 4)
        date -= ParseZoneOffset(text);
    return UtcToLocalTime(date);
}
