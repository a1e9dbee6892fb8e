// The stages of a transfer that need no network: the address taken apart, the request built from
// the settings, the local file source, the sink the body goes to, and the progress figures.
#include "webread/http/http_transfer.h"

#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace webread::http;

std::string HeaderLines(const net::TRequestOptions &O) {
    std::string out;
    for (const AnsiString &line : O.HeaderLines)
        out += (out.empty() ? "" : " | ") + line;
    return out;
}

TEST(HttpTransfer, AddressesAreTakenApart) {
    TCrackedUrl c = CrackUrl("HTTP://us%40er:p%3Ass@example.test:8080/a/b?q=1#f");
    EXPECT_EQ(c.Scheme, "http");
    EXPECT_EQ(c.Url, "HTTP://example.test:8080/a/b?q=1#f") << "the login is taken out of the address";
    EXPECT_EQ(c.Username, "us@er");
    EXPECT_EQ(c.Password, "p:ss");
    EXPECT_EQ(CrackUrl("example.test/x").Url, "http://example.test/x");
    EXPECT_EQ(CrackUrl("file:///tmp/a%20b.html?x").Path, "/tmp/a b.html");
}

TEST(HttpTransfer, TheRequestFollowsTheSettings) {
    struct Case {
        const char *Name;
        std::function<void(TTransfer &)> Set;
        uint32_t Offset;
        const char *Method;
        const char *Headers;
        bool Login;
        bool AutoRedirect;
    } cases[] = {
        {"Plain", [](TTransfer &) {}, 0, "GET", "X-One: 1", true, true},
        {"ConfiguredRange",
         [](TTransfer &t) {
             t.StartRange = 10;
             t.EndRange = 20;
         },
         0, "GET", "X-One: 1 | Range: bytes=10-20", true, true},
        {"ResumeBeatsTheRange",
         [](TTransfer &t) {
             t.StartRange = 10;
             t.EndRange = 20;
         },
         100, "GET", "X-One: 1 | Range: bytes=100-", true, true},
        {"ResumeToAnEnd", [](TTransfer &t) { t.RangeEnd = 500; }, 100, "GET", "X-One: 1 | Range: bytes=100-500", true,
         true},
        {"NoCache", [](TTransfer &t) { t.CacheOptions = TCacheOptions{coPragmaNoCache}; }, 0, "GET",
         "X-One: 1 | Pragma: no-cache", true, true},
        {"Post",
         [](TTransfer &t) {
             t.Post = true;
             t.PostData = "a=1";
         },
         0, "POST", "X-One: 1", true, true},
        {"NoAuthentication", [](TTransfer &t) { t.InternetOptions = TInternetOptions{ioNoAuthentication}; }, 0, "GET",
         "X-One: 1", false, true},
        {"NoAutoRedirect", [](TTransfer &t) { t.InternetOptions = TInternetOptions{ioNoAutoRedirect}; }, 0, "GET",
         "X-One: 1", true, false},
    };
    const TCrackedUrl url = CrackUrl("http://me:secret@example.test/page");
    for (const Case &c : cases) {
        TTransfer t;
        t.AddHeaders = {"X-One: 1"};
        c.Set(t);
        net::TRequestOptions o = RequestOptionsFor(t, url, c.Offset);
        EXPECT_EQ(o.Url, "http://example.test/page") << c.Name;
        EXPECT_EQ(o.Method, c.Method) << c.Name;
        EXPECT_EQ(HeaderLines(o), c.Headers) << c.Name;
        EXPECT_EQ(o.Username, c.Login ? "me" : "") << c.Name;
        EXPECT_EQ(o.Password, c.Login ? "secret" : "") << c.Name;
        EXPECT_EQ(o.AutoRedirect, c.AutoRedirect) << c.Name;
    }
}

class HttpTransferFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = AnsiString(TEST_BINARY_DIR) + "/transfer_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    static std::string Read(const AnsiString &Path) {
        std::string bytes;
        ReadWholeFile(Path, bytes);
        return bytes;
    }
    AnsiString Dir;
};

TEST_F(HttpTransferFiles, ALocalFileIsTheSourceFromItsOffset) {
    WriteFileAtomic(Dir + "page.html", "0123456789");
    TTransfer t;
    int fd = OpenFileSource(t, Dir + "page.html", 4);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(t.Status, 200);
    EXPECT_EQ(t.Announced, 10);
    char first = 0;
    EXPECT_EQ(::read(fd, &first, 1), 1);
    EXPECT_EQ(first, '4');
    ::close(fd);

    TTransfer missing;
    EXPECT_EQ(OpenFileSource(missing, Dir + "none.html", 0), -1);
    EXPECT_EQ(missing.Status, 404);
}

TEST_F(HttpTransferFiles, TheSinkIsTheOutputFileOnlyForASuccess) {
    WriteFileAtomic(Dir + "out.html", "old contents");
    bool dropped = false;

    TTransfer error;
    error.Status = 404;
    error.OutputFileName = Dir + "out.html";
    EXPECT_EQ(OpenSink(error, 0, dropped), TStep::Go);
    EXPECT_FALSE(error.FileStream) << "an error answer goes to memory";
    EXPECT_EQ(Read(Dir + "out.html"), "old contents");

    TTransfer fresh;
    fresh.Status = 200;
    fresh.OutputFileName = Dir + "out.html";
    EXPECT_EQ(OpenSink(fresh, 0, dropped), TStep::Go);
    EXPECT_TRUE(fresh.FileStream);
    fresh.Stream.reset();
    EXPECT_EQ(Read(Dir + "out.html"), "") << "a new download starts the file afresh";

    WriteFileAtomic(Dir + "out.html", "0123");
    TTransfer resumed;
    resumed.Status = 206;
    resumed.OutputFileName = Dir + "out.html";
    EXPECT_EQ(OpenSink(resumed, 4, dropped), TStep::Go);
    EXPECT_EQ(resumed.Stream->Position(), 4);
    resumed.Stream->WriteBuffer("45", 2);
    resumed.Stream.reset();
    EXPECT_EQ(Read(Dir + "out.html"), "012345");

    TTransfer unwritable;
    unwritable.Status = 200;
    unwritable.OutputFileName = Dir + "missing/out.html";
    EXPECT_EQ(OpenSink(unwritable, 0, dropped), TStep::End);
    EXPECT_TRUE(unwritable.OutputFileFailed);
    EXPECT_FALSE(dropped);
}

TEST(HttpTransfer, ProgressFiguresCountTheResumedPart) {
    struct Case {
        const char *Name;
        int64_t Announced;
        uint32_t Offset;
        int64_t BytesRead;
        int64_t ElapsedMs;
        TProgressFigures Expected;
    } cases[] = {
        {"HalfWay", 2048, 0, 1024, 2000, {2048, 1024, 2, 2, 50, 0.5f}},
        {"Resumed", 1000, 1000, 500, 1000, {2000, 1500, 1, 1, 75, 500 / 1024.0f}},
        {"LengthUnknown", 0, 0, 4096, 4500, {0, 4096, 4, 0, 0, 1.0f}},
        {"UnderASecond", 100, 0, 10, 300, {100, 10, 0, 0, 10, 10 / 1024.0f}},
    };
    for (const Case &c : cases) {
        TProgressFigures f = ProgressFigures(c.Announced, c.Offset, c.BytesRead, c.ElapsedMs);
        EXPECT_EQ(f.Total, c.Expected.Total) << c.Name;
        EXPECT_EQ(f.Done, c.Expected.Done) << c.Name;
        EXPECT_EQ(f.Elapsed, c.Expected.Elapsed) << c.Name;
        EXPECT_EQ(f.Left, c.Expected.Left) << c.Name;
        EXPECT_EQ(f.Percent, c.Expected.Percent) << c.Name;
        EXPECT_FLOAT_EQ(f.Rate, c.Expected.Rate) << c.Name;
    }
}

} // namespace
