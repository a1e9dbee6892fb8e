// The line between the scan's worker and the UI thread: pages read and not yet taken by the UI thread
// count against the line's room as bodies waiting for the reader do, so that the downloads the scan
// keeps ahead cannot pile read pages up in memory while the UI thread is busy.
#include "app/scan/scan_reading_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TLine = TScanDownloads::TReadingLine;

// A page of about 8 KB of text.
std::string PageBody(int I) {
    std::string body = "<html><head><title>Page " + std::to_string(I) + "</title></head><body>";
    while (body.size() < 8 * 1024)
        body += "<p>harbour lantern granite meadow copper willow northern ferry</p>";
    return body + "<a href=\"next.html\">next</a></body></html>";
}

TScanDownloads::TEnded Ended(int I, bool More) {
    TScanDownloads::TEnded ended;
    ended.Final = std::make_shared<TScanDownloads::TFinalUrl>();
    ended.Final->Url = "http://site.example/page" + std::to_string(I) + ".html";
    ended.Ok = true;
    ended.Status = 200;
    ended.ContentType = "text/html";
    ended.Body = PageBody(I);
    ended.More = More;
    return ended;
}

// Waits until Count has not moved for a while: the threads have done what they can.
void AwaitStill(const std::atomic<int> &Count) {
    int last = -1;
    auto stillSince = std::chrono::steady_clock::now();
    const auto limit = stillSince + 10s;
    while (std::chrono::steady_clock::now() < limit) {
        const int now = Count.load();
        if (now != last) {
            last = now;
            stillSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - stillSince > 300ms) {
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

TEST(ScanReadingLine, ReadPagesTheUiThreadHasNotTakenHoldTheWorkerBack) {
    constexpr int Pages = 40;
    std::atomic<int> wakes{0};
    auto line = std::make_shared<TLine>([&] { ++wakes; }, 64 * 1024);
    line->Start();
    std::atomic<int> sent{0};
    std::thread worker([&] {
        for (int i = 0; i < Pages; ++i) {
            line->Send(Ended(i, i + 1 < Pages), true);
            ++sent;
        }
    });
    // Nobody takes the pages: the reader reads what it is given, and the worker stops once the pages
    // read fill the room (about eight of 8 KB in 64 KB), though no body waits for the reader.
    AwaitStill(sent);
    const int before = sent.load();
    EXPECT_LT(before, Pages / 2) << "the worker went on past the room while every page read waited";
    EXPECT_GT(wakes.load(), 0) << "the UI thread was not told of the pages waiting";

    // Taking the pages makes room: every page arrives, read, in the order sent.
    std::vector<AnsiString> urls;
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (urls.size() < std::size_t(Pages) && std::chrono::steady_clock::now() < limit) {
        if (std::optional<TScanDownloads::TEnded> ended = line->Take()) {
            ASSERT_TRUE(ended->Page.has_value());
            EXPECT_EQ(ended->Page->Title, "Page " + std::to_string(urls.size()));
            urls.push_back(ended->Final->Url);
        } else {
            std::this_thread::sleep_for(1ms);
        }
    }
    worker.join();
    line->Quit();
    ASSERT_EQ(urls.size(), std::size_t(Pages));
    for (int i = 0; i < Pages; ++i)
        EXPECT_EQ(urls[i], "http://site.example/page" + std::to_string(i) + ".html");
}

TEST(ScanReadingLine, AClearedLineLetsAWaitingWorkerGoAndDropsWhatItSent) {
    auto line = std::make_shared<TLine>([] {}, 16 * 1024);
    line->Start();
    std::atomic<int> sent{0};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            line->Send(Ended(i, true), true);
            ++sent;
        }
    });
    AwaitStill(sent);
    ASSERT_LT(sent.load(), 20);
    // A stop: the worker's later pages belong to the stopped scan and go nowhere.
    line->Clear(1);
    worker.join();
    EXPECT_EQ(sent.load(), 20);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(line->Take().has_value());
    line->Quit();
}

} // namespace
