// HTTP dates in every allowed form, zones, two-digit years and unreadable texts; the scrambled
// login property.
#include "webread/http/http_dates.h"
#include "webread/http/win_login.h"

#include "platform/core/streams.h"
#include "platform/core/text_form.h"
#include "platform/testing/damaged_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Runs each test in a zone three hours east of UTC, so that a missing local-time step shows.
class HttpDates : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *tz = std::getenv("TZ");
        FHadTz = tz != nullptr;
        if (tz)
            FOldTz = tz;
        setenv("TZ", "UTC-3", 1);
        tzset();
    }
    void TearDown() override {
        if (FHadTz)
            setenv("TZ", FOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static TDateTime Utc(int Y, int M, int D, int h, int m, int s) {
        return EncodeDate(Y, M, D) + EncodeTime(h, m, s, 0);
    }
    static constexpr double ThreeHours = 3.0 / 24;
    static constexpr double Second = 1.0 / 86400;

  private:
    bool FHadTz = false;
    std::string FOldTz;
};

} // namespace

TEST_F(HttpDates, EveryFormGivesTheSameLocalInstant) {
    const TDateTime expected = Utc(1994, 11, 6, 8, 49, 37) + ThreeHours;
    EXPECT_NEAR(LocalTimeBias(), -ThreeHours, 1e-9);
    for (const char *text : {
             "Sun, 06 Nov 1994 08:49:37 GMT",  // RFC 1123
             "Sunday, 06-Nov-94 08:49:37 GMT", // RFC 850
             "Sun Nov  6 08:49:37 1994",       // asctime
             "  sun, 06 nov 1994 08:49:37 gmt  ",
             "06 Nov 1994 08:49:37 GMT", // no day name
         }) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(ParseHttpDate(text), expected, Second / 10);
    }
}

TEST_F(HttpDates, ZonesAndYears) {
    struct Case {
        const char *Text;
        TDateTime Utc;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 +0100", Utc(1994, 11, 6, 7, 49, 37)},
        {"Sun, 06 Nov 1994 08:49:37 -0230", Utc(1994, 11, 6, 11, 19, 37)},
        {"Sun, 06 Nov 1994 08:49:37 +9999", Utc(1994, 11, 6, 8, 49, 37)}, // not a time: no offset
        {"Thu, 01-Jun-79 00:00:00 GMT", Utc(2079, 6, 1, 0, 0, 0)},
        {"Sun, 01-Jun-80 00:00:00 GMT", Utc(1980, 6, 1, 0, 0, 0)},
        {"Tue, 29 Feb 2000 23:59:59 GMT", Utc(2000, 2, 29, 23, 59, 59)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_NEAR(ParseHttpDate(c.Text), c.Utc + ThreeHours, Second / 10);
    }
}

TEST_F(HttpDates, UnreadableDatesStillGetTheLocalBias) {
    EXPECT_EQ(ParseHttpDate(""), 0);
    EXPECT_EQ(ParseHttpDate("   "), 0);
    for (const char *text : {"garbage", "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Foo 1994"}) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(ParseHttpDate(text), ThreeHours, 1e-9);
    }
    // The zone still applies to an unreadable date.
    EXPECT_NEAR(ParseHttpDate("31 Feb 1994 +0100"), ThreeHours - 1.0 / 24, 1e-9);
}

TEST(HttpDateHelpers, SplittingAndNames) {
    AnsiString text = "a--b--c", part;
    SplitAtText(text, "--", false, part);
    EXPECT_EQ(part, "a");
    EXPECT_EQ(text, "a--b--c");
    SplitAtText(text, "--", true, part);
    EXPECT_EQ(text, "b--c");
    text = "last";
    SplitAtText(text, "--", true, part);
    EXPECT_EQ(part, "last");
    EXPECT_EQ(text, "");
    EXPECT_EQ(MonthNameIndex("dec"), 12);
    EXPECT_EQ(MonthNameIndex("Dece"), 0);
    EXPECT_EQ(DayNameIndex("SAT"), 7);
    EXPECT_EQ(DayNameIndex(""), 0);
}

// --- the login property -------------------------------------------------------------------------

TEST(LoginInfo, RoundTripsExactlyAndRefusesWhatDoesNotFit) {
    struct Case {
        AnsiString User, Password;
    } cases[] = {{"", ""},
                 {"user", "secret"},
                 {"", "only password"},
                 {"name:with@signs", "p\x01\xff"},
                 {AnsiString(200, 'u'), AnsiString(54, 'p')}}; // 255 bytes with the length byte
    for (const Case &c : cases) {
        TMemoryStream s;
        WriteLoginInfo(&s, c.User, c.Password);
        EXPECT_EQ(s.Size(), static_cast<int64_t>(2 + c.User.size() + c.Password.size()));
        s.SetPosition(0);
        AnsiString user = "x", password = "y";
        ReadLoginInfo(&s, user, password);
        EXPECT_EQ(user, c.User);
        EXPECT_EQ(password, c.Password);
    }
    TMemoryStream s;
    EXPECT_THROW(WriteLoginInfo(&s, AnsiString(200, 'u'), AnsiString(55, 'p')), Exception);
    EXPECT_EQ(s.Size(), 0);
}

TEST(LoginInfo, ScrambledBytesAndDamagedData) {
    // N = 4, each byte xor (4 xor 0x5A = 0x5E): length 2, "ab", "c".
    const unsigned char good[] = {0x04, 0x5C, 0x3F, 0x3C, 0x3D};
    TMemoryStream s;
    WriteLoginInfo(&s, "ab", "c");
    ASSERT_EQ(s.Size(), 5);
    EXPECT_EQ(std::memcmp(s.Memory(), good, 5), 0);

    const unsigned char lengthPastEnd[] = {0x02, 0x5A ^ 0x02 ^ 0x05, 0x00}; // claims a 5-byte name in 1 byte
    const unsigned char cutShort[] = {0x04, 0x5C, 0x3F};
    const unsigned char empty[] = {0x00};
    for (auto [bytes, size] : {std::pair{lengthPastEnd, sizeof lengthPastEnd}, std::pair{cutShort, sizeof cutShort},
                               std::pair{empty, sizeof empty}}) {
        TMemoryStream d;
        d.WriteBuffer(bytes, static_cast<int64_t>(size));
        d.SetPosition(0);
        AnsiString user, password;
        EXPECT_THROW(ReadLoginInfo(&d, user, password), EReadError);
    }
}

TEST(LoginInfo, FormsReadButNeverWriteCredentials) {
    TWinLoginComponent c(nullptr);
    c.SetName("Login1");
    c.SetUsername("user");
    c.SetPassword("secret");
    AnsiString text = WriteComponentText(&c);
    EXPECT_EQ(text.find("LInfo"), AnsiString::npos) << text;

    TWinLoginComponent read(nullptr);
    ReadComponentText(&read, "object Login1: TWinLoginComponent\n  LInfo = {045C3F3C3D}\nend\n", "login.form");
    EXPECT_EQ(read.Username(), "ab");
    EXPECT_EQ(read.Password(), "c");
}

namespace {

// Dates come from answer headers: each damaged copy gives a date or none, never worse.
TEST(HttpDatesDamaged, DamagedDatesParseOrGiveNone) {
    testsupport::ReplayDamagedCopies("Sun, 06 Nov 1994 08:49:37 GMT",
                                     [](const std::string &Bytes) { ParseHttpDate(Bytes); });
    testsupport::ReplayDamagedCopies("Sunday, 06-Nov-94 08:49:37 GMT",
                                     [](const std::string &Bytes) { ParseHttpDate(Bytes); });
}

} // namespace
