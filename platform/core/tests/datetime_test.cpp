#include "platform/core/datetime.h"

#include "foreign_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DateTime, EncodeAndDecodeAroundTheEpoch) {
    struct Case {
        int y, m, d;
        double serial;
        int dayOfWeek; // 1 = Sunday
    } cases[] = {
        {1899, 12, 30, 0, 7},    {1899, 12, 31, 1, 1},    {1900, 1, 1, 2, 2},    {1900, 3, 1, 61, 5},
        {2000, 2, 29, 36585, 3}, {2026, 12, 5, 46361, 7}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
        {1970, 1, 1, 25569, 5},  {1800, 1, 1, -36522, 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
        // Before day 0 the time is added away from zero: day -2 at 18:00 is -2.75.
        EXPECT_EQ(DayOfWeek(c.serial + (c.serial < 0 ? -0.75 : 0.75)), c.dayOfWeek) << c.serial;
    }
    for (auto bad : {std::array<int, 3>{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {0, 1, 1}, {2024, 4, 31}})
        EXPECT_THROW(EncodeDate(bad[0], bad[1], bad[2]), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
}

TEST(DateTime, TimeRoundsToTheMillisecond) {
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    int h, n, s, z;
    const TDateTime t = EncodeDate(2026, 12, 5) + EncodeTime(23, 59, 59, 999);
    DecodeTime(t, h, n, s, z);
    EXPECT_EQ((std::array<int, 4>{h, n, s, z}), (std::array<int, 4>{23, 59, 59, 999}));
    // A hair before midnight rounds into the next day in both parts, never "24:00".
    const TDateTime almost = EncodeDate(2026, 12, 5) + 1 - 1e-10;
    int y, m, d;
    DecodeDate(almost, y, m, d);
    DecodeTime(almost, h, n, s, z);
    EXPECT_EQ(d, 6);
    EXPECT_EQ(h, 0);
    // Before day 0 the fraction is still the time of day.
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(h, 6);
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);
}

TEST(FormatDateTime, Tokens) {
    const TDateTime dt = EncodeDate(2026, 12, 5) + EncodeTime(14, 7, 9, 45);
    const TDateTime morning = EncodeDate(2026, 3, 1) + EncodeTime(0, 5, 0, 0);
    struct Case {
        const char *format;
        TDateTime when;
        const char *expected;
    } cases[] = {
        {"mmm dd, yyyy", dt, "Dec 05, 2026"},
        {"d/m/yy", dt, "5/12/26"},
        {"dddd mmmm", dt, "Saturday December"},
        {"ddd", morning, "Sun"},
        {"hh:nn:ss.zzz", dt, "14:07:09.045"},
        {"h:n:s z", dt, "14:7:9 45"},
        {"hh:mm", dt, "14:07"}, // m after an hour is the minute
        {"h:mm am/pm", dt, "2:07 pm"},
        {"h:mm AM/PM", morning, "12:05 AM"},
        {"h a/p", dt, "2 p"},
        {"hh ampm", morning, "12 AM"},
        {"yyyy-mm-dd\"T\"hh", dt, "2026-12-05T14"},
        {"'d' d", dt, "d 5"},
        {"c", dt, "12/5/2026 2:07:09 PM"},
        {"c", EncodeDate(2026, 12, 5), "12/5/2026"},
        {"ddddd", dt, "12/5/2026"},
        {"dddddd", dt, "Saturday, December 5, 2026"},
        {"t|tt", morning, "12:05 AM|12:05:00 AM"},
        {"yy", EncodeDate(2005, 1, 1), "05"},
        {"x@#", dt, "x@#"},
        {"\"unterminated", dt, "unterminated"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.when), c.expected) << c.format;
}

TEST(FormatDateTime, FollowsSettingsNotTheLocale) {
    const TDateTime dt = EncodeDate(2026, 12, 5);
    TFormatSettings settings;
    settings.DateSeparator = '.';
    settings.ShortDateFormat = "dd/mm/yyyy";
    settings.ShortMonthNames[11] = "Dez";
    EXPECT_EQ(FormatDateTime("ddddd", dt, settings), "05.12.2026");
    EXPECT_EQ(FormatDateTime("mmm", dt, settings), "Dez");
    // A short date format that names itself stops instead of recursing forever.
    settings.ShortDateFormat = "ddddd";
    EXPECT_EQ(FormatDateTime("ddddd", dt, settings), "");

    core_test::GermanLocale german;
    if (!german.active)
        GTEST_SKIP() << "no German locale could be built";
    char buf[32];
    std::tm tm{};
    tm.tm_mon = 2;
    std::strftime(buf, sizeof buf, "%b", &tm);
    ASSERT_STREQ(buf, "M\xC3\xA4r") << "the test needs a locale with other month names";
    EXPECT_EQ(FormatDateTime("mmm dd, yyyy", dt), "Dec 05, 2026");
}

TEST(DateTime, ClockAndUnixTime) {
    const TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_DOUBLE_EQ(Date(), std::floor(Date()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_DOUBLE_EQ(UnixToLocalDateTime(0), EncodeDate(1970, 1, 1));
    EXPECT_EQ(LocalDateTimeToUnix(EncodeDate(2026, 12, 5) + EncodeTime(1, 0, 0, 0)), 1796432400);
    EXPECT_EQ(LocalDateTimeToUnix(UnixToLocalDateTime(1234567890)), 1234567890);
}

// Former fault: a stored date outside the calendar went through a double-to-int64 conversion that
// is undefined there, and came out as text such as "5/15/-292275125 -7:0-12:0-55 AM".
TEST(DateTimeFormerFaults, DatesOutsideTheCalendarReadAsItsEnds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {-inf, "0001-01-01 23:59:59.999"},        {-1e300, "0001-01-01 23:59:59.999"},
        {-693594.5, "0001-01-01 23:59:59.999"},   {inf, "9999-12-31 23:59:59.999"},
        {1e300, "9999-12-31 23:59:59.999"},       {2958466.5, "9999-12-31 23:59:59.999"},
        {nan, "1899-12-30 00:00:00.000"},         {-nan, "1899-12-30 00:00:00.000"},
        {MaxDateTime, "9999-12-31 23:59:59.999"}, {MinDateTime, "0001-01-01 23:59:59.999"},
        {-693593.0, "0001-01-01 00:00:00.000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.value), c.expected) << c.value;
        int y, m, d, h, n, s, z;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, z);
        EXPECT_TRUE(y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24) << c.value;
        const int dow = DayOfWeek(c.value);
        EXPECT_TRUE(dow >= 1 && dow <= 7) << c.value;
        EXPECT_FALSE(DateTimeToStr(c.value).empty());
    }
    for (double bad : {-inf, inf, nan, -1e300, 1e300, MinDateTime - 1, MaxDateTime + 1e-6})
        EXPECT_FALSE(IsValidDateTime(bad)) << bad;
    for (double good : {MinDateTime, -693593.0, 0.0, -1.25, 46361.5, MaxDateTime})
        EXPECT_TRUE(IsValidDateTime(good)) << good;
}
