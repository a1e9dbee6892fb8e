// The scan window driven as the owner drives it: "Build Search" on the main window's tool bar opens
// it, the Files tab's buttons fill the ignore lists, "Scan" fetches the fixture site from a server
// on loopback, and the page database must end exactly as the golden dumps say. The steps run on
// the UI thread while the window's modal loop waits, each once its condition holds.
#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "app/windows/add_page_window.h"
#include "app/windows/scan_window.h"
#include "platform/ui/stdctrls/image_list.h"
#include "app/windows/small_windows.h"
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "controls/sx_list_box.h"
#include "controls/sx_pages.h"
#include "controls/sx_tree_view.h"
#include "label_text.h"
#include "main_window_fixture.h"
#include "platform/system/thread_dispatcher.h"
#include "platform/testing/self_signed_tls_server.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"
#include "platform/ui/stdctrls/tree_view.h"
#include "scan_fixture_server.h"

#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <set>
#include <thread>

using namespace scantest;

namespace {

class ScanWindowTest : public MainWindowTest {
  protected:
    TFixtureServer Server;
    std::vector<AnsiString> Messages; // texts of the message boxes answered, in order

    void SetUp() override {
        MainWindowTest::SetUp();
        CloseInformationWindow();
        Display.SetIdleTimeout(30000);
        // Start-up makes the Add Page window after the main window.
        Application->CreateForm(addPagewin);
    }
    void TearDown() override {
        Script.clear();
        MainWindowTest::TearDown();
        addPagewin = nullptr; // freed with the application's forms
        Display.ProcessMessages();
    }

    // ---- script: Act runs at an idle moment of the UI loop once Ready holds -----------------------
    struct TStep {
        std::function<bool()> Ready;
        std::function<void()> Act;
        std::chrono::steady_clock::time_point Since;
    };
    std::deque<TStep> Script;

    void When(std::function<bool()> Ready, std::function<void()> Act) {
        Script.push_back({std::move(Ready), std::move(Act), std::chrono::steady_clock::now()});
        if (Script.size() == 1)
            Display.Enqueue([this] { Drive(); });
    }
    void Drive() {
        if (Script.empty())
            return;
        TStep &step = Script.front();
        const bool late = std::chrono::steady_clock::now() - step.Since > std::chrono::seconds(20);
        if (!step.Ready() && !late) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Display.Enqueue([this] { Drive(); });
            return;
        }
        EXPECT_FALSE(late) << "a scripted step waited in vain; active: "
                           << (Screen->ActiveForm() ? Screen->ActiveForm()->ClassName() : AnsiString("none"));
        auto act = std::move(step.Act);
        Script.pop_front();
        if (!Script.empty()) {
            Script.front().Since = std::chrono::steady_clock::now();
            Display.Enqueue([this] { Drive(); });
        }
        act();
    }
    template <class T> static bool Active() { return dynamic_cast<T *>(Screen->ActiveForm()) != nullptr; }
    static TCustomForm *MessageBoxShown() {
        TCustomForm *f = Screen->ActiveForm();
        return f && f->FindComponent("Message") ? f : nullptr;
    }
    // Answers the next message box with Button and keeps its text.
    void AnswerBox(const AnsiString &Button) {
        When([] { return MessageBoxShown() != nullptr; },
             [this, Button] {
                 TCustomForm *box = MessageBoxShown();
                 Messages.push_back(static_cast<TControl *>(box->FindComponent("Message"))->Caption());
                 Display.ClickControl(box, Button);
             });
    }
    // The scan is held at the stalled page, and what the worker asked for ahead of it (the next page's
    // request goes out before the one in front is answered) has reached the server: its count of
    // requests has stopped moving.
    std::function<bool()> HeldAtTheStall() {
        auto seen = std::make_shared<std::pair<int, std::chrono::steady_clock::time_point>>(
            -1, std::chrono::steady_clock::now());
        return [this, seen] {
            if (!winSpider || winSpider->Scanner().CurrentUrl() != Server.Origin() + "/about/" || !Server.Stalling)
                return false;
            if (const int now = Server.Requests; now != seen->first) {
                *seen = {now, std::chrono::steady_clock::now()};
                return false;
            }
            return std::chrono::steady_clock::now() - seen->second > std::chrono::milliseconds(150);
        };
    }
    // In the scan window once it is the active form.
    void InScanWindow(std::function<void(TwinSpider *)> Act) {
        When([] { return Active<TwinSpider>(); }, [Act] { Act(winSpider); });
    }
    // Clicks Button (which opens the text prompt) and types Text into the prompt.
    void AddThroughPrompt(TSxBitBtn *TwinSpider::*Button, const AnsiString &Text) {
        InScanWindow([this, Button](TwinSpider *w) {
            w->SxPageControl1->SetActivePage(w->TabFiles);
            Display.ClickControl(w->*Button);
        });
        When([] { return Active<TwinFilePrompt>(); },
             [this, Text] {
                 winFilePrompt->SxEdit1->SetText(Text);
                 Display.ClickControl(winFilePrompt->btnOk);
             });
    }
    // Types Address into the address box, presses "Scan" and answers "Finished Scanning.".
    void ScanInWindow(const AnsiString &Address) {
        InScanWindow([this, Address](TwinSpider *w) {
            w->SxPageControl1->SetActivePage(w->TabGeneral);
            w->SxEdit1->SetText(Address);
            Display.ClickControl(w->BitBtn1);
        });
    }
    void CloseScanWindow() {
        InScanWindow([](TwinSpider *w) { w->Close(); });
    }
    // Opens the scan window with "Build Search" and runs the script queued so far until it closes.
    void BuildSearch() {
        Click(static_cast<TControl *>(Main->FindComponent("btnBuildSearch")));
        EXPECT_TRUE(Script.empty()) << "steps left over";
    }
    void ScanFixtureSite() {
        AddThroughPrompt(&TwinSpider::SxBitBtn3, Server.Origin() + "/private");
        AddThroughPrompt(&TwinSpider::SxBitBtn5, Server.Origin() + "/IGNORED.html");
        // Blanks around and no final slash: trimmed, and scanned with the slash.
        ScanInWindow("  " + Server.Origin() + " ");
        AnswerBox("OK");
    }
    SpiderDocument &Db() { return *CurrentDocument->PageDatabase(); }
    std::string Dump() { return DumpPages(Db(), Server.Origin()); }
};

TEST_F(ScanWindowTest, BuildSearchScansTheFixtureSiteIntoTheGoldenDatabase) {
    AnsiString addressShown;
    InScanWindow([&](TwinSpider *w) { addressShown = w->SxEdit1->Text(); });
    ScanFixtureSite();
    InScanWindow([&](TwinSpider *w) {
        EXPECT_EQ(w->SxEdit1->Text(), Server.Origin() + "/");
        EXPECT_EQ(w->Label3->Caption(), "");
        EXPECT_EQ(w->SxListBox2->Items()->CommaText(), Server.Origin() + "/private/");
        EXPECT_EQ(w->SxListBox3->Items()->CommaText(), Server.Origin() + "/IGNORED.html");
        // One top-level node per page, sorted by address; selecting one fills the page editor.
        ASSERT_EQ(w->tview->Items()->RootCount(), Db().PageCount());
        for (int i = 1; i < w->tview->Items()->RootCount(); ++i)
            EXPECT_LE(CompareText(w->tview->Items()->Root(i - 1)->Text(), w->tview->Items()->Root(i)->Text()), 0);
        TTreeNode *first = w->tview->Items()->Root(0);
        // A page's detail lines are made when it is opened: until then the tree holds a node a page.
        EXPECT_EQ(w->tview->Items()->Count(), Db().PageCount());
        EXPECT_TRUE(first->HasChildren());
        first->Expand(false);
        std::vector<AnsiString> lines;
        for (int i = 0; i < first->Count(); ++i)
            lines.push_back(first->Item(i)->Text());
        EXPECT_EQ(lines, static_cast<SpideredPage *>(first->Data())->TreeLines());
        // Sorting the pages leaves each page's detail lines in their own order.
        w->tview->AlphaSort(true);
        lines.clear();
        for (int i = 0; i < first->Count(); ++i)
            lines.push_back(first->Item(i)->Text());
        EXPECT_EQ(lines, static_cast<SpideredPage *>(first->Data())->TreeLines());
        w->tview->SetSelected(first);
        EXPECT_EQ(w->Label8->Caption(), first->Text());
        EXPECT_TRUE(w->SxEdit2->Enabled());
        Display.ProcessMessages();
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/scan_window.png");
        w->SxPageControl1->SetActivePage(w->TabFiles);
        Display.ProcessMessages();
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/scan_window_files.png");
        w->Close();
    });
    BuildSearch();

    EXPECT_EQ(addressShown, "http://") << "a new document has no site address";
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Finished Scanning."}));
    EXPECT_EQ(CurrentDocument->SiteUrl(), Server.Origin() + "/");
    ExpectGolden("site_scan.golden", Dump());
    EXPECT_FALSE(FileExists(SpiderFolder + "temp.html"));
}

TEST_F(ScanWindowTest, RescanOfTheChangedSiteOffersUnreachedPagesAndKeepsHandMadeOnes) {
    const AnsiString origin = Server.Origin();
    ScanFixtureSite();
    // The owner edits the first page's keywords and weight through the page editor, and enters two
    // pages by hand.
    InScanWindow([&](TwinSpider *w) {
        for (int i = 0; i < w->tview->Items()->RootCount(); ++i)
            if (TTreeNode *page = w->tview->Items()->Root(i); page->Text() == origin + "/") {
                // A detail line: the edits go to the page that owns it.
                page->Expand(false);
                w->tview->SetSelected(page->Item(0));
            }
        w->SxEdit2->SetText("sea, shop");
        w->TrackBar1->SetPosition(9);
    });
    for (auto [title, url, text] :
         {std::tuple<const char *, AnsiString, const char *>{"Made by hand", origin + "/hand-made.html", "typed text"},
          {"Elsewhere", "http://elsewhere.example/page.html", ""}}) {
        InScanWindow([this](TwinSpider *w) { Display.ClickControl(w->SpeedButton2); });
        When([] { return Active<TaddPagewin>(); },
             [this, title = title, url = url, text = text] {
                 addPagewin->SxEdit1->SetText(title);
                 addPagewin->SxEdit2->SetText(url);
                 addPagewin->SxEdit3->SetText(text);
                 Display.ClickControl(addPagewin->SxButton1);
             });
    }
    // The owner now keeps two pages out of the search; the scan cannot reach them any more.
    AddThroughPrompt(&TwinSpider::SxBitBtn5, origin + "/latin.html");
    AddThroughPrompt(&TwinSpider::SxBitBtn5, origin + "/russian.html");
    InScanWindow([&](TwinSpider *) { Server.Folders.push_back(DataDir / "site-changed"); });
    ScanInWindow(origin + "/");
    // Asked last page first: latin.html (Yes, removed), then russian.html (No: kept, questions end).
    AnswerBox("Yes");
    AnswerBox("No");
    AnswerBox("OK");
    CloseScanWindow();
    BuildSearch();

    EXPECT_EQ(Messages, (std::vector<AnsiString>{
                            "Finished Scanning.", "Do you want to remove pages that the search could not find?",
                            "Do you want to remove pages that the search could not find?", "Finished Scanning."}));
    ExpectGolden("site_rescan.golden", Dump());
}

// Another site's address asks before the pages go; an address nothing answers at says so.
TEST_F(ScanWindowTest, AnotherSiteAsksFirstAndAnUnreachableAddressIsReported) {
    ScanFixtureSite();
    int closedPort = 0;
    {
        testsupport::TLoopbackServer gone;
        closedPort = gone.Port();
    }
    const AnsiString nowhere = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    int pagesAfterNo = -1;
    ScanInWindow(nowhere);
    AnswerBox("No");
    InScanWindow([&](TwinSpider *) { pagesAfterNo = Db().PageCount(); });
    ScanInWindow(nowhere);
    AnswerBox("Yes");
    AnswerBox("OK");
    CloseScanWindow();
    BuildSearch();

    const AnsiString question = "The page list holds the pages of " + Server.Origin() + "/. Scanning " + nowhere +
                                " removes them. Do you want to scan the new address?";
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Finished Scanning.", question, question,
                                                 "The site could not be reached at " + nowhere +
                                                     ". Check the address and the connection."}));
    EXPECT_GT(pagesAfterNo, 1) << "No keeps the pages";
    EXPECT_EQ(Db().PageCount(), 0);
    EXPECT_EQ(CurrentDocument->SiteUrl(), nowhere);
}

TEST_F(ScanWindowTest, StopEndsTheScanAtOnce) {
    Server.StallPath = "/about/";
    std::chrono::steady_clock::duration stopTook{};
    int requests = 0;
    ScanInWindow(Server.Origin() + "/");
    InScanWindow([](TwinSpider *) {});
    // Stop in the middle of a transfer: the server has begun to answer and holds the rest back.
    When(HeldAtTheStall(),
         [&] {
             // The window follows the scan on its timer: at the next tick it shows the address being
             // fetched and the page read before it.
             Display.AdvanceTime(200);
             EXPECT_EQ(winSpider->Label3->Caption(), Server.Origin() + "/about/");
             ASSERT_EQ(winSpider->tview->Items()->RootCount(), 1);
             EXPECT_EQ(winSpider->tview->Items()->Root(0)->Text(), Server.Origin() + "/");
             auto before = std::chrono::steady_clock::now();
             Display.ClickControl(winSpider->Button1);
             stopTook = std::chrono::steady_clock::now() - before;
             requests = Server.Requests;
         });
    auto quietSince = std::make_shared<std::chrono::steady_clock::time_point>();
    When([] { return true; }, [quietSince] { *quietSince = std::chrono::steady_clock::now(); });
    When([quietSince] { return std::chrono::steady_clock::now() - *quietSince > std::chrono::milliseconds(300); },
         [&] {
             EXPECT_EQ(winSpider->Label3->Caption(), "Canceled");
             EXPECT_EQ(winSpider->Scanner().State(), TScanState::Stopped);
             EXPECT_EQ(MessageBoxShown(), nullptr) << "no removal question, no \"Finished Scanning.\"";
             winSpider->Close();
         });
    BuildSearch();

    EXPECT_LT(stopTook, std::chrono::seconds(1));
    EXPECT_EQ(Server.Requests, requests) << "nothing fetched after Stop";
    EXPECT_EQ(Db().PageCount(), 1);
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(FileExists(SpiderFolder + "temp.html"));
}

// The window has no Cancel button: Escape closes it from any control, and while a scan runs it
// stops the scan as the close box does, rather than leaving it running out of sight.
TEST_F(ScanWindowTest, EscapeClosesTheWindowFromAnyControlAndStopsARunningScan) {
    for (const char *focus : {"SxPageControl1", "tview", "SxEdit1"}) {
        SCOPED_TRACE(focus);
        InScanWindow([this, focus](TwinSpider *w) {
            static_cast<TWinControl *>(w->FindComponent(focus))->SetFocus();
            Display.PressKey(VK_ESCAPE);
        });
        BuildSearch();
        ASSERT_NE(winSpider, nullptr);
        EXPECT_FALSE(winSpider->Visible());
    }

    Server.StallPath = "/about/";
    int requests = 0;
    ScanInWindow(Server.Origin() + "/");
    When(HeldAtTheStall(),
         [&] {
             winSpider->SxEdit1->SetFocus();
             requests = Server.Requests;
             Display.PressKey(VK_ESCAPE);
         });
    BuildSearch();
    EXPECT_FALSE(winSpider->Visible());
    EXPECT_EQ(winSpider->Scanner().State(), TScanState::Stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Display.ProcessMessages();
    EXPECT_EQ(Server.Requests, requests) << "nothing fetched after the window closed";
    EXPECT_EQ(Db().PageCount(), 1) << "the page read before the stop is kept";
}

// A start page that the server answers with an error, or that redirects off the site, is reported
// as what happened, not as a site that could not be reached.
TEST_F(ScanWindowTest, AStartPageTheServerRefusesSaysWhatTheServerDid) {
    Server.Server.On("/missing/", [](const TSeenRequest &, TConnection &C) { return C.Respond(404, "gone"); });
    Server.Server.On("/moved/", [&](const TSeenRequest &, TConnection &C) {
        return C.Respond(301, "moved", "Location: " + Server.Other() + "/elsewhere/\r\n");
    });
    Server.Server.On("/file/", [](const TSeenRequest &, TConnection &C) {
        return C.Respond(200, "%PDF-1.4", "Content-Type: application/pdf\r\n");
    });
    const AnsiString missing = Server.Origin() + "/missing/", moved = Server.Origin() + "/moved/",
                     file = Server.Origin() + "/file/";
    ScanInWindow(missing);
    AnswerBox("OK");
    ScanInWindow(moved);
    AnswerBox("OK");
    ScanInWindow(file);
    AnswerBox("OK");
    // A server whose certificate nobody vouches for answered, but is not taken at its word.
    testsupport::TSelfSignedTlsServer unproven(std::string(TEST_BINARY_DIR) + "/scan-tls");
    const AnsiString secure = unproven.Url("/").c_str();
    if (unproven.Up()) {
        ScanInWindow(secure);
        AnswerBox("OK");
    }
    CloseScanWindow();
    BuildSearch();

    ASSERT_EQ(Messages.size(), unproven.Up() ? 4u : 3u);
    EXPECT_EQ(Messages[2], "The start page " + file +
                               " is not a web page (the server sent it as application/pdf), so nothing was scanned. "
                               "Check the address.");
    if (unproven.Up()) {
        EXPECT_EQ(Messages[3], "The certificate of the site at " + secure +
                                   " could not be verified, so the site's identity could not be confirmed and "
                                   "nothing was scanned.");
    }
    EXPECT_EQ(Messages[0], "The server at " + missing +
                               " answered the start page with the status 404 (not found), so nothing was scanned. "
                               "Check the address.");
    EXPECT_EQ(Messages[1], "The start page " + moved + " redirects to " + Server.Other() +
                               "/elsewhere/, which is not part of the site, so nothing was scanned. If that is the "
                               "site's address, scan it instead.");
    EXPECT_EQ(Db().PageCount(), 0);
}

// A 30 MiB page is read in slices between turns of the window's loop: no turn holds the loop long
// enough to be felt, and the page's record keeps the first MiB of its text and says it was cut.
TEST_F(ScanWindowTest, AHugePageNeverHoldsTheWindowAndItsTextIsCut) {
    std::string big = "<html><head><title>Huge</title></head><body><a href=\"after.html\">after</a>\n";
    while (big.size() < (30u << 20))
        big += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor caf\xC3\xA9</p>\n";
    big += "</body></html>";
    Server.Server.On("/huge/", [&](const TSeenRequest &, TConnection &C) { return C.Respond(200, big); });
    Server.Server.On("/huge/after.html", [](const TSeenRequest &, TConnection &C) {
        return C.Respond(200, "<title>After</title><p>the page after");
    });
    // A call that posts itself again measures how long the loop goes without coming back to it: on the
    // clock, and in the UI thread's own processor time, which other programs on a busy machine do
    // not stretch.
    struct TProbe {
        std::chrono::steady_clock::time_point Last = std::chrono::steady_clock::now();
        double LastCpuMs = 0;
        double LongestMs = 0;
        double LongestCpuMs = 0;
        int Turns = 0;
    };
    const auto threadCpuMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    auto probe = std::make_shared<TProbe>();
    std::function<void()> tick = [probe, &tick, &threadCpuMs] {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        probe->LongestMs =
            std::max(probe->LongestMs, std::chrono::duration<double, std::milli>(now - probe->Last).count());
        probe->LongestCpuMs = std::max(probe->LongestCpuMs, cpu - probe->LastCpuMs);
        probe->Last = now;
        probe->LastCpuMs = cpu;
        ++probe->Turns;
        if (winSpider && winSpider->Scanner().State() == TScanState::Scanning)
            TThreadDispatcher::Post(tick);
    };
    ScanInWindow(Server.Origin() + "/huge/");
    InScanWindow([&](TwinSpider *) {
        probe->Last = std::chrono::steady_clock::now();
        probe->LastCpuMs = threadCpuMs();
        TThreadDispatcher::Post(tick);
    });
    AnswerBox("OK");
    CloseScanWindow();
    const auto start = std::chrono::steady_clock::now();
    BuildSearch();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The steps above are scripted; the scan runs here, in the loop of the search.
    std::printf("30 MiB page: scan %.0f ms, longest turn of the loop %.1f ms (%.1f ms of processor time) over %d "
                "turns\n",
                seconds * 1000, probe->LongestMs, probe->LongestCpuMs, probe->Turns);
    EXPECT_GT(probe->Turns, 10);
    // Slices take a few milliseconds. Copying the page out of the download, decoding it whole before the
    // first piece, or reading it in one go took 250 to 4,000 ms in one turn. The address sanitizer's
    // instrumentation makes every turn two to three times dearer.
#if defined(__SANITIZE_ADDRESS__)
    constexpr double LongestTurnMs = 150.0;
#else
    constexpr double LongestTurnMs = 50.0;
#endif
    EXPECT_LT(probe->LongestCpuMs, LongestTurnMs);
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Finished Scanning."}));
    ASSERT_EQ(Db().PageCount(), 2);
    const SpideredPage *huge = nullptr, *after = nullptr;
    for (int i = 0; i < Db().PageCount(); ++i)
        (Db().Pages(i).Url() == Utf8ToWide(Server.Origin() + "/huge/") ? huge : after) = &Db().Pages(i);
    ASSERT_NE(huge, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(huge->TextCut());
    EXPECT_LE(huge->Content().size(), scan::MaxPageTextBytes);
    EXPECT_GT(huge->Content().size(), scan::MaxPageTextBytes - 200);
    EXPECT_EQ(huge->Content().substr(0, 11), "after Lorem");
    EXPECT_EQ(WideToUtf8(Utf8ToWide(huge->Content())), huge->Content()) << "cut inside a character";
    EXPECT_FALSE(after->TextCut());
    EXPECT_EQ(after->Content(), "the page after ");
}

// Page addresses share the site's address and folders: the tree orders them as CompareText does,
// in any letter case, also where they first differ far into the address.
TEST_F(ScanWindowTest, PagesAreOrderedWhateverTheLetterCaseOfTheirAddresses) {
    Server.StallPath = "/about/";
    const std::vector<AnsiString> paths{"/folder/Page_b", "/folder/page_a", "/folder/PAGE_C",
                                        "/folder/pag",    "/Folder/page_d", "/folder/page_a/"};
    std::vector<AnsiString> shown;
    ScanInWindow(Server.Origin() + "/");
    When([] { return winSpider && winSpider->Scanner().CurrentUrl().ends_with("/about/"); },
         [&] {
             for (const AnsiString &path : paths)
                 Db().AddOrUpdatePage(u"", AnsiToWide(Server.Origin() + path), "", u"", u"", u"", u"", 0, 1);
             winSpider->Button1Click(nullptr); // Stop: the batch is shown at once
             for (int i = 0; i < winSpider->tview->Items()->RootCount(); ++i)
                 shown.push_back(winSpider->tview->Items()->Root(i)->Text());
             winSpider->Close();
         });
    BuildSearch();
    std::vector<AnsiString> expected = shown;
    std::sort(expected.begin(), expected.end(),
              [](const AnsiString &A, const AnsiString &B) { return CompareText(A, B) < 0; });
    EXPECT_EQ(shown, expected);
    for (const AnsiString &path : paths)
        EXPECT_NE(std::find(shown.begin(), shown.end(), Server.Origin() + path), shown.end()) << path;
}

// The timer may come late while pages pour in: a batch that reaches its size limit is sorted into
// the tree at once, so one sort never grows with how late the timer is.
TEST_F(ScanWindowTest, ABatchThatReachesItsLimitIsSortedWithoutWaitingForTheTimer) {
    Server.StallPath = "/about/";
    std::vector<AnsiString> belowLimit, atLimit;
    auto roots = [] {
        std::vector<AnsiString> texts;
        for (int i = 0; i < winSpider->tview->Items()->RootCount(); ++i)
            texts.push_back(winSpider->tview->Items()->Root(i)->Text());
        return texts;
    };
    auto pageUrl = [this](int I) {
        char name[16];
        std::snprintf(name, sizeof name, "/p%04d", I);
        return Server.Origin() + name;
    };
    // Added as the scan adds them, from the last in order to the first, with no tick in between.
    auto addPages = [&](int From, int Count) {
        for (int i = From; i > From - Count; --i)
            Db().AddOrUpdatePage(u"", AnsiToWide(pageUrl(i)), "", u"", u"", u"", u"", 0, 1);
    };
    ScanInWindow(Server.Origin() + "/");
    When([] { return winSpider && winSpider->Scanner().CurrentUrl().ends_with("/about/"); },
         [&] {
             Display.AdvanceTime(200); // the batch of the first page is shown: the next starts empty
             addPages(2 * TwinSpider::MaxBatchPages, TwinSpider::MaxBatchPages - 1);
             belowLimit = roots();
             addPages(TwinSpider::MaxBatchPages + 1, 1);
             atLimit = roots();
             winSpider->Close();
         });
    BuildSearch();

    const auto inOrder = [](const std::vector<AnsiString> &Texts) {
        return std::is_sorted(Texts.begin(), Texts.end(),
                              [](const AnsiString &A, const AnsiString &B) { return CompareText(A, B) < 0; });
    };
    ASSERT_EQ(atLimit.size(), std::size_t(TwinSpider::MaxBatchPages) + 1);
    EXPECT_FALSE(inOrder(belowLimit)) << "below the limit the batch waits for the timer";
    EXPECT_TRUE(inOrder(atLimit));
    EXPECT_EQ(atLimit.front(), Server.Origin() + "/");
    EXPECT_EQ(atLimit[1], pageUrl(TwinSpider::MaxBatchPages + 1));
    EXPECT_EQ(atLimit.back(), pageUrl(2 * TwinSpider::MaxBatchPages));
}

// Pages pour in during a scan, batch after batch merged into a tree that has grown long. Their
// addresses agree far behind the site's address, differ in letter case alone or hold characters a
// sort key does not keep; some are deleted, from the tree or from a batch still waiting, and added
// again. The tree lists every page once, as CompareText orders them.
TEST_F(ScanWindowTest, BatchesMergeIntoALongTreeInCompareTextOrder) {
    Server.StallPath = "/about/";
    const char *const stems[] = {"/stem/", "/Stem/", "/stem_/", "/stem[/", "/s/"};
    const char *const chars[] = {"a", "A", "z", "Z", "_", "[", "`", "~", "{", "0", "9", ".", "-", "\xc3\xa9", "%20"};
    unsigned seed = 5;
    const auto next = [&seed](unsigned N) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % N;
    };
    std::vector<AnsiString> urls;
    std::set<AnsiString> added;
    while (urls.size() < 3 * TwinSpider::MaxBatchPages + 50) {
        AnsiString url = Server.Origin() + stems[next(5)];
        for (unsigned n = 1 + next(14); n > 0; --n)
            url += chars[next(15)];
        if (added.insert(url).second)
            urls.push_back(url);
    }
    std::vector<AnsiString> shown;
    ScanInWindow(Server.Origin() + "/");
    When([] { return winSpider && winSpider->Scanner().CurrentUrl().ends_with("/about/"); },
         [&] {
             const auto add = [this](const AnsiString &Url) {
                 Db().AddOrUpdatePage(u"", AnsiToWide(Url), "", u"", u"", u"", u"", 0, 1);
             };
             for (std::size_t i = 0; i < urls.size(); ++i) {
                 add(urls[i]);
                 if (i % 37 == 36) {
                     // One from anywhere in the list, then the newest (in the batch still open).
                     for (int at : {int(next(unsigned(Db().PageCount()))), Db().PageCount() - 1}) {
                         const AnsiString url(Db().Pages(at).UrlUtf8());
                         Db().DeletePage(at);
                         add(url);
                     }
                 }
                 if (i % 150 == 149)
                     Display.AdvanceTime(200); // the timer's tick shows the batch
             }
             winSpider->Button1Click(nullptr); // Stop: the batch is shown at once
             for (int i = 0; i < winSpider->tview->Items()->RootCount(); ++i)
                 shown.push_back(winSpider->tview->Items()->Root(i)->Text());
             winSpider->Close();
         });
    BuildSearch();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                               [](const AnsiString &A, const AnsiString &B) { return CompareText(A, B) < 0; }));
    added.insert(Server.Origin() + "/");
    EXPECT_EQ(std::set<AnsiString>(shown.begin(), shown.end()), added);
    EXPECT_EQ(shown.size(), added.size());
}

// The owner types the site's address as soon as the window opens: the keys go to the address box,
// whose "http://" they replace, and a host typed alone is scanned as a web site.
TEST_F(ScanWindowTest, TheAddressIsTypedAsTheWindowOpens) {
    const AnsiString host = Server.Origin().substr(std::string_view("http://").size());
    InScanWindow([this, host](TwinSpider *w) {
        EXPECT_EQ(w->ActiveControl(), w->SxEdit1);
        Display.Type(host);
        EXPECT_EQ(w->SxEdit1->Text(), host);
        Display.ClickControl(w->BitBtn1);
    });
    AnswerBox("OK");
    CloseScanWindow();
    BuildSearch();
    EXPECT_EQ(CurrentDocument->SiteUrl(), Server.Origin() + "/");
    EXPECT_GT(Db().PageCount(), 1);
}

TEST_F(ScanWindowTest, NextLeadsToTheResultsPageSettingsAndClosesTheWindow) {
    AnsiString next;
    InScanWindow([this](TwinSpider *w) {
        // The address being fetched goes to the clipboard on a double click.
        w->Label3->SetCaption("http://s.test/page.html");
        w->Label3DblClick(w->Label3);
        Display.ClickControl(w->SxButton1);
    });
    When([] { return Screen->ActiveForm() && !Active<TwinSpider>(); },
         [&next] {
             next = Screen->ActiveForm()->ClassName();
             Screen->ActiveForm()->SetModalResult(mrCancel);
         });
    BuildSearch();
    EXPECT_EQ(next, "TwinSearchPageSettings");
    ASSERT_NE(winSpider, nullptr);
    EXPECT_FALSE(winSpider->Visible());
    EXPECT_EQ(Display.ClipboardText(), "http://s.test/page.html");
}

// The window on its own, shown without its modal loop: handlers are called as the controls would
// call them, and only the questions they ask are scripted.
class ScanWindowAloneTest : public ScanWindowTest {
  protected:
    TwinSpider *Window = nullptr;
    void SetUp() override {
        ScanWindowTest::SetUp();
        Window = Open();
    }
    TwinSpider *Open() {
        winSpider = CreateForm<TwinSpider>(Application);
        winSpider->SetDocument(CurrentDocument);
        winSpider->Show();
        Display.ProcessMessages();
        return winSpider;
    }
    void AddPages(std::initializer_list<const char *> Urls) {
        for (const char *url : Urls)
            Db().AddOrUpdatePage(u"", AnsiToWide(url), "", u"", u"", u"", u"", 1, 1);
    }
    std::vector<AnsiString> Roots() const {
        std::vector<AnsiString> roots;
        for (int i = 0; i < Window->tview->Items()->RootCount(); ++i)
            roots.push_back(Window->tview->Items()->Root(i)->Text());
        return roots;
    }
};

TEST_F(ScanWindowAloneTest, AnAddressThatIsNoSiteStartsNothing) {
    const AnsiString none = "You must enter the URL for your site.";
    const AnsiString otherKind = "Only web sites can be scanned: the address must begin with http:// or https://.";
    const AnsiString badHost = "This address names no host that can be scanned: a host name holds only letters, "
                               "digits, \"-\" and \".\" (an IPv6 address cannot be used; give the site's host name).";
    const std::pair<const char *, AnsiString> cases[] = {{"", none},
                                                         {"http://", none},
                                                         {"   ", none},
                                                         {"ftp://example.test/", otherKind},
                                                         {"mailto:me@example.test", otherKind},
                                                         {"http:///index.html", none},
                                                         {"http://[::1]:8080/", badHost},
                                                         {"https://exa mple.test/", badHost},
                                                         {"http://user@/", badHost}};
    for (const auto &[typed, message] : cases) {
        SCOPED_TRACE(typed);
        Messages.clear();
        Window->SxEdit1->SetText(typed);
        AnswerBox("OK");
        Window->BitBtn1Click(nullptr);
        Display.ProcessMessages();
        EXPECT_EQ(Messages, (std::vector<AnsiString>{message}));
        EXPECT_EQ(Window->Scanner().State(), TScanState::Idle);
        EXPECT_EQ(CurrentDocument->SiteUrl(), "");
        EXPECT_EQ(Window->Label3->Caption(), "Scanned Files:");
    }
}

TEST_F(ScanWindowAloneTest, TheLinkTestReadsTheExtensionListBoxAndTheListIsRemembered) {
    EXPECT_TRUE(Window->ExtensionListed(".HTML"));
    EXPECT_FALSE(Window->ExtensionListed(".jpg"));
    // Add asks for the extension; Delete takes away the selected items (after a Yes).
    When([] { return Active<TwinFilePrompt>(); },
         [this] {
             winFilePrompt->SxEdit1->SetText(".jpg");
             Display.ClickControl(winFilePrompt->btnOk);
         });
    Window->SxBitBtn1Click(nullptr);
    EXPECT_TRUE(Window->ExtensionListed(".JPG"));
    TStrings *items = Window->SxListBox1->Items();
    for (int i = 0; i < items->Count(); ++i)
        Window->SxListBox1->SetSelected(i, items->Strings(i) == ".php" || items->Strings(i) == ".asp");
    AnswerBox("Yes");
    Window->SxBitBtn2Click(nullptr);
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Are you sure you want to delete the selected extension?"}));
    EXPECT_FALSE(Window->ExtensionListed(".php"));
    EXPECT_FALSE(Window->ExtensionListed(".asp"));
    const AnsiString kept = items->CommaText();

    // The next window (another document) starts with the list as it was left.
    Window->Close();
    Display.ProcessMessages();
    AnswerBox("No"); // the added extension changed the document: not saved
    Main->NewDocument(nullptr);
    Display.ProcessMessages();
    // The closed document's window went with it.
    for (int i = 0; i < Screen->FormCount(); ++i)
        EXPECT_NE(Screen->Forms(i)->ClassName(), "TwinSpider");
    TwinSpider *again = Open();
    EXPECT_EQ(again->SxListBox1->Items()->CommaText(), kept);
    EXPECT_TRUE(again->ExtensionListed(".jpg"));
}

// The page text line shows the text the database stores, also after a scan stored it anew, and the
// window lets its lines go with the database they show.
TEST_F(ScanWindowAloneTest, ThePageTextLineShowsTheStoredText) {
    const auto textLine = [this](int Page) {
        TTreeNode *page = Window->tview->Items()->Root(Page);
        page->Expand(false);
        return page->GetLastChild() ? page->GetLastChild()->Text() : AnsiString("(no lines)");
    };
    Db().AddOrUpdatePage(u"A", u"http://s.test/a.html", "first words", u"", u"", u"", u"", 0, 1);
    EXPECT_EQ(textLine(0), "Page Text: first words");
    Db().AddOrUpdatePage(u"A", u"http://s.test/a.html", "other words, and more of them", u"", u"", u"", u"", 0, 1);
    EXPECT_EQ(textLine(0), "Page Text: other words, and more of them");
    // A page not opened yet has no lines to change: opened, it shows the page as it is by then.
    Db().AddOrUpdatePage(u"B", u"http://s.test/b.html", "early words", u"", u"", u"", u"", 0, 1);
    Db().AddOrUpdatePage(u"B", u"http://s.test/b.html", "later words", u"", u"", u"", u"", 0, 1);
    Db().SetCustomKeywordsByNode(Window->tview->Items()->Root(1), "bee");
    ASSERT_EQ(Window->tview->Items()->Root(1)->Count(), 0);
    EXPECT_EQ(textLine(1), "Page Text: later words");
    std::vector<AnsiString> lines;
    for (int i = 0; i < Window->tview->Items()->Root(1)->Count(); ++i)
        lines.push_back(Window->tview->Items()->Root(1)->Item(i)->Text());
    EXPECT_EQ(lines, Db().Pages(1).TreeLines());
    Display.ProcessMessages();

    AnswerBox("No"); // the pages changed the document: not saved
    Main->NewDocument(nullptr);
    Display.ProcessMessages();
    for (int i = 0; i < Screen->FormCount(); ++i)
        EXPECT_NE(Screen->Forms(i)->ClassName(), "TwinSpider");
}

TEST_F(ScanWindowAloneTest, DeletingSelectedPagesDeletesExactlyThose) {
    AddPages({"http://s.test/a.html", "http://s.test/b.html", "http://s.test/c.html", "http://s.test/d.html",
              "http://s.test/e.html"});
    TTreeNodes *nodes = Window->tview->Items();
    ASSERT_EQ(nodes->RootCount(), 5);
    // Three pages and a detail line of a fourth: the line does not take its page along.
    for (int i : {0, 2, 4})
        nodes->Root(i)->SetSelected(true);
    nodes->Root(3)->Expand(false);
    nodes->Root(3)->Item(0)->SetSelected(true);
    AnswerBox("Yes");
    Window->SpeedButton1Click(nullptr);
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Are you sure you want to delete the selected file(s)?"}));
    EXPECT_EQ(Db().PageCount(), 2);
    EXPECT_EQ(Roots(), (std::vector<AnsiString>{"http://s.test/b.html", "http://s.test/d.html"}));
}

// A page node keeps no copy of its address: it shows the page's own, wherever the page's texts
// are kept now, sorted by it, and goes before its page does.
TEST_F(ScanWindowAloneTest, APageNodeShowsItsPagesOwnAddressThroughEveryChange) {
    AddPages({"http://s.test/c.html", "http://s.test/a.html"});
    Db().AddOrUpdatePage(u"B", u"http://s.test/B.html", "short", u"", u"", u"", u"", 0, 1);
    EXPECT_EQ(Roots(),
              (std::vector<AnsiString>{"http://s.test/a.html", "http://s.test/B.html", "http://s.test/c.html"}));
    TTreeNode *b = Window->tview->Items()->Root(1);
    const SpideredPage &page = Db().Pages(2);
    ASSERT_EQ(page.TreeNode(), b);
    EXPECT_EQ(b->TextInPlace()->data(), page.UrlUtf8().data());
    // Longer texts move the page's storage; the node follows it.
    const char *before = page.UrlUtf8().data();
    Db().AddOrUpdatePage(std::u16string(2000, u't'), u"http://s.test/B.html", std::string(100000, 'w'), u"",
                         std::u16string(3000, u'd'), u"", u"", 0, 1);
    ASSERT_NE(page.UrlUtf8().data(), before) << "the texts did not move: the case is not shown";
    EXPECT_EQ(b->TextInPlace()->data(), page.UrlUtf8().data());
    EXPECT_EQ(b->Text(), "http://s.test/B.html");
    Window->tview->SetSelected(b);
    EXPECT_EQ(Window->Label8->Caption(), "http://s.test/B.html");
    Window->tview->Repaint();
    Display.ProcessMessages();
    // Deleted, the page takes its node along; the rest still read their own pages.
    Db().DeletePageByNode(b);
    EXPECT_EQ(Roots(), (std::vector<AnsiString>{"http://s.test/a.html", "http://s.test/c.html"}));
    for (int i = 0; i < Window->tview->Items()->RootCount(); ++i)
        EXPECT_EQ(Window->tview->Items()->Root(i)->TextInPlace()->data(), Db().Pages(1 - i).UrlUtf8().data());
    Window->tview->Repaint();
    Display.ProcessMessages();
}

TEST_F(ScanWindowAloneTest, ThePageEditorFollowsTheSelectedPage) {
    AddPages({"http://s.test/a.html", "http://s.test/b.html"});
    Db().Pages(1).SetCustomKeywords("bee");
    Db().Pages(1).SetWeight(14);
    EXPECT_FALSE(Window->SxEdit2->Enabled());
    TTreeNode *b = Window->tview->Items()->Root(1);
    Window->tview->SetSelected(b);
    EXPECT_TRUE(Window->SxEdit2->Enabled());
    EXPECT_EQ(Window->SxEdit2->Text(), "bee");
    EXPECT_EQ(Window->TrackBar1->Position(), 10) << "the slider stays within 0 to 10";
    EXPECT_EQ(Db().Pages(1).Weight(), 14) << "showing a page changes nothing";
    // A detail line of the other page leaves the editor as it was; an edit goes to its page.
    Window->tview->Items()->Root(0)->Expand(false);
    Window->tview->SetSelected(Window->tview->Items()->Root(0)->Item(0));
    EXPECT_EQ(Window->SxEdit2->Text(), "bee");
    Window->TrackBar1->SetPosition(3);
    EXPECT_EQ(Db().Pages(0).Weight(), 3);
    EXPECT_EQ(Db().Pages(1).Weight(), 14);
    Window->tview->SetSelected(nullptr);
    EXPECT_FALSE(Window->TrackBar1->Enabled());
    // With no page selected, nothing names the one shown last.
    EXPECT_EQ(Window->Label8->Caption(), "");
    EXPECT_EQ(Window->SxEdit2->Text(), "");
    EXPECT_EQ(Db().Pages(1).UserKeywordsUtf8(), "bee") << "clearing the editor changes no page";
}

// Deleting the page on show, or the whole list when a scan starts on another site, leaves no
// address of a page that is gone under "Page URL:".
TEST_F(ScanWindowAloneTest, ADeletedPageIsNoLongerNamedInThePageEditor) {
    AddPages({"http://s.test/a.html"});
    Db().Pages(0).SetCustomKeywords("gone");
    Window->tview->SetSelected(Window->tview->Items()->Root(0));
    ASSERT_EQ(Window->Label8->Caption(), "http://s.test/a.html");
    AnswerBox("Yes");
    Window->SpeedButton1Click(nullptr);
    ASSERT_EQ(Db().PageCount(), 0);
    EXPECT_EQ(Window->Label8->Caption(), "");
    EXPECT_EQ(Window->SxEdit2->Text(), "");
    EXPECT_FALSE(Window->SxEdit2->Enabled());
}

// Addresses often carry "&" in their queries: the labels that show an address show every character
// of it, where a label's "&" would otherwise underline the next letter and vanish.
TEST_F(ScanWindowAloneTest, AnAddressWithAnAmpersandIsShownWhole) {
    const AnsiString url = "http://s.test/a.php?x=1&y=2";
    AddPages({"http://s.test/a.php?x=1&y=2"});
    Window->tview->SetSelected(Window->tview->Items()->Root(0));
    // The fetching line shows the address being read the same way.
    Window->Label3->SetCaption(url);
    for (TLabel *label : {Window->Label8, Window->Label3})
        ExpectShownWhole(label, url);
    Display.ProcessMessages();
}

TEST_F(ScanWindowAloneTest, PageNodesAndDetailLinesCarryTheirPictures) {
    ASSERT_NE(Window->tview->Images(), nullptr);
    EXPECT_EQ(Window->tview->Images()->Count(), 3);
    Db().AddOrUpdatePage(u"A", u"http://s.test/a.html", "words", u"", u"", u"", u"", 0, 1);
    TTreeNode *page = Window->tview->Items()->Root(0);
    EXPECT_EQ(page->ImageIndex(), 0);
    page->Expand(false);
    ASSERT_GT(page->Count(), 0);
    for (int i = 0; i < page->Count(); ++i)
        EXPECT_EQ(page->Item(i)->ImageIndex(), 2) << page->Item(i)->Text();
    Display.ProcessMessages();
    Display.SaveSnapshot(Window->tview->Handle(), TEST_BINARY_DIR "/scan_window_tree.png");
}

// Two addresses that agree in their first From bytes (in any case): where their sort keys differ,
// they differ as CompareText orders the addresses; addresses that differ in one of their first ten
// characters behind From, where those are the usual characters of an address, get different keys.
TEST(AddressSortKeyTest, KeysFollowCompareTextAndTellTheUsualAddressesApart) {
    const std::string site = "http://example.test/dir/";
    struct TCase {
        const char *A, *B;
        int Keys; // how key(A) compares with key(B)
    };
    const TCase cases[] = {
        {"page1.html", "page2.html", -1},
        {"Page1.HTML", "page1.html", 0}, // letter case alone
        {"page", "page1", -1},           // the shorter first
        {"pageZ", "page_", -1},          // '_' after the capitals, so after every letter
        {"page_", "pagea", 1},
        {"pageZ", "page[", -1}, // a byte the key does not keep ends it, in its place
        {"page[", "page_", -1},
        {"page[b", "page\\a", 0}, // the key ends at either, in the same gap
        {"page~", "page\x7f", -1},
        {"page\xc3\xa9", "page\xc3\xa8", 0}, // bytes above ASCII: one gap
        {"page~", "page\xc3\xa9", -1},
        {"012345678a", "012345678b", -1},  // the tenth character counts
        {"0123456789a", "0123456789b", 0}, // the eleventh does not
        {"a/b%20c-d.e", "a/b%20c-d.f", 0},
        {"a/b%20c-d.", "a/b%20c-d-", 1},
    };
    for (const TCase &c : cases) {
        const std::uint64_t a = AddressSortKey(site + c.A, site.size()), b = AddressSortKey(site + c.B, site.size());
        EXPECT_EQ(a < b ? -1 : a > b ? 1 : 0, c.Keys) << c.A << " / " << c.B;
        EXPECT_NE(a, 0u) << c.A;
    }
    EXPECT_EQ(AddressSortKey(site, site.size()), 0u);
    // The prefix is the caller's: "HTTP://EXAMPLE.TEST/DIR/" keys as the site does.
    EXPECT_EQ(AddressSortKey("HTTP://EXAMPLE.TEST/DIR/x", site.size()), AddressSortKey(site + "x", site.size()));

    // Every pair of a few thousand addresses made of the awkward characters.
    const char alphabet[] = "aAzZ_[`~{/.-09%?\x7f \xc3\xa9";
    unsigned seed = 3;
    std::vector<std::string> tails;
    for (int i = 0; i < 1500; ++i) {
        std::string tail;
        for (int n = int(seed % 14); n > 0; --n) {
            seed = seed * 1103515245 + 12345;
            tail += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        seed = seed * 1103515245 + 12345;
        tails.push_back(tail);
    }
    std::vector<std::uint64_t> keys;
    for (const std::string &tail : tails)
        keys.push_back(AddressSortKey(site + tail, site.size()));
    int wrong = 0;
    for (std::size_t i = 0; i < tails.size(); ++i)
        for (std::size_t j = 0; j < tails.size(); ++j)
            if (keys[i] != keys[j] && (keys[i] < keys[j]) != (CompareText(tails[i], tails[j]) < 0) && ++wrong <= 5)
                ADD_FAILURE() << "keys against the order: " << tails[i] << " / " << tails[j];
    EXPECT_EQ(wrong, 0);
}

TEST_F(ScanWindowAloneTest, ThePageTreeIsTheFramedTreeAndItsLabelsStay) {
    auto *tree = dynamic_cast<TSxTreeView *>(Window->tview);
    ASSERT_NE(tree, nullptr);
    for (TListBox *list : {Window->SxListBox1, Window->SxListBox2, Window->SxListBox3})
        EXPECT_NE(dynamic_cast<TSxListBox *>(list), nullptr) << list->Name();
    AddPages({"http://s.test/a.html", "http://s.test/b.html"});
    TTreeNode *b = tree->Items()->Root(1);
    tree->SetFocus();
    tree->SetSelected(b);
    Display.ProcessMessages();
    EXPECT_EQ(tree->GetSelected(), b);
    // The tree shows the database's addresses: F2 starts no renaming there.
    Display.PressKey(VK_F2);
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(b->Text(), "http://s.test/b.html");
    // The extension list finds an entry as it is typed.
    for (TControl *c = Window->SxListBox1; c; c = c->Parent())
        if (auto *sheet = dynamic_cast<TSxTabSheet *>(c))
            sheet->PageControl()->SetActivePage(sheet);
    Display.ProcessMessages();
    Window->SxListBox1->SetFocus();
    Display.ProcessMessages();
    Display.Type(".ph");
    EXPECT_EQ(static_cast<TSxListBox *>(Window->SxListBox1)->GetSelectedItem(), ".php");
}

} // namespace
