// The project's files: the exact text of each written file (golden files), reading the set back,
// a second save giving the same bytes, opening damaged or hand-written project files, media names
// from outside, the overwrite question, missing templates and failed writes.
#include "document_fixture.h"

#include "platform/testing/damaged_copies.h"

#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every setting away from its default, and pages whose texts need escaping.
void MakeBusyProject(FflashMovie *D, const AnsiString &MediaFolder) {
    D->SetBounds(D->Left(), D->Top(), 320, 64);
    D->SetSiteUrl("https://shop.example/?a=1&b=<2>");
    D->SetResultsPerPage(25);
    D->SetGradientFill(true);
    D->SetFillColor(TColor(RGB(0x12, 0x34, 0x56)));
    D->SetGradientColor(TColor(RGB(0xAB, 0xCD, 0xEF)));
    D->SetFillAlpha(80);
    D->SetGradientAlpha(60);
    D->SetGradientAngle(45);
    D->SetShowBorder(false);
    D->SetBorderSolid(false);
    D->SetBorderColor(clRed);
    D->SetShowDateUrl(false);
    D->SetShowDefinition(false);
    D->SetShowRelevance(false);
    D->SetLanguage("Deutsch");
    D->SetHighlightColor(TColor(RGB(255, 255, 0)));
    D->SetAdHtml("<a href=\"https://ads.example/?x=1&y=2\">Ad</a>\r\nline two\ttab");
    D->SetAdPosition("left");
    D->SetDateFontName("Times New Roman");
    D->SetDateFontSize(9);
    D->SetDateFontStyle(pfsItalic);
    D->SetDateFontColor(clBlue);
    D->SetRelevanceFontName("Courier \"New\"");
    D->SetRelevanceFontSize(11);
    D->SetRelevanceFontStyle(pfsBold);
    D->SetRelevanceFontColor(clRed);
    D->SetDefinitionFontName("Verdana");
    D->SetDefinitionFontSize(14);
    D->SetDefinitionFontStyle(pfsBoldItalic);
    D->SetDefinitionFontColor(clBlack);
    D->SetPageBackColor(TColor(RGB(1, 2, 3)));
    D->SetPageTextColor(TColor(RGB(4, 5, 6)));
    D->SetPageLinkColor(TColor(RGB(7, 8, 9)));
    D->SetPageVisitedLinkColor(TColor(RGB(10, 11, 12)));
    D->SetPageFontName("Georgia");
    D->SetPageFontSize(15);
    D->SetPageBold(true);
    D->SetPageItalic(true);
    D->SetPageHeader("<h1>Caf\xC3\xA9 & \"Bar\"</h1>");
    D->SetPageFooter("&amp; stays &amp;");
    FflashTextField *tf = D->TextField();
    tf->SetX(12);
    tf->SetY(14);
    tf->SetWidth(140);
    tf->SetHeight(22);
    tf->SetAlpha(90);
    tf->SetText("Suche \xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA");
    tf->SetBackColor(TColor(RGB(240, 240, 240)));
    tf->SetFontColor(TColor(RGB(50, 60, 70)));
    tf->SetFontWeight("bold");
    tf->SetFontStyle("italic");
    tf->SetFontName("Tahoma");
    tf->SetMaxChars(40);
    FflashButton *b = D->Button();
    b->SetX(160);
    b->SetY(16);
    b->SetWidth(80);
    b->SetHeight(24);
    b->SetAlpha(70);
    b->SetText("Go <now>");
    b->SetBackColor(TColor(RGB(200, 100, 0)));
    b->SetFontColor(clWhite);
    b->SetFontWeight("bold");
    b->SetFontStyle("normal");
    b->SetFontSize(14);
    b->SetFontName("Verdana");
    b->SetSoundFile(MediaFolder + "ding.mp3");
    SpiderDocument *pages = D->PageDatabase();
    pages->AddOrUpdatePage(
        u"Fish & Chips <Menu>", u"https://shop.example/menu?a=1&b=2",
        WideToUtf8(u"Line one\r\nline two \"quoted\" 'single' \u0001bell \u65E5\u672C\u8A9E \u00E9t\u00E9"),
        u"fish, chips", u"The \"best\" <fish>", u"Aug 16, 2005", u"custom & more", 0, 5);
    pages->AddOrUpdatePage(u"\u041F\u0440\u0438\u0432\u0435\u0442", u"https://shop.example/ru",
                           WideToUtf8(u"\u0442\u0435\u043A\u0441\u0442"), u"", u"", u"Aug 17, 2005", u"", 1, -1);
    pages->AddIgnoredFile("private&secret.html");
    pages->AddIgnoredFolder("/cgi-bin/");
}

AnsiString Golden(const char *Name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + Name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DocumentFileTest : public DocumentTest {
  protected:
    void SaveBusyProject() {
        WriteFile(Root + "media/ding.mp3", "ID3-sound");
        MakeBusyProject(Doc, Root + "media/");
        ASSERT_TRUE(SaveAs(Doc, Root + "project/", "shop.v2"));
    }
    FflashMovie *Reopen(const AnsiString &Path) {
        auto *d = new FflashMovie(Form);
        d->SetParent(Form);
        d->LoadFromFile(Path);
        return d;
    }
};

TEST_F(DocumentFileTest, WrittenFilesMatchTheGoldenTexts) {
    SaveBusyProject();
    EXPECT_FALSE(Doc->AnyModified());
    EXPECT_EQ(Doc->ProjectName(), "shop");
    const AnsiString p = Root + "project/";
    struct {
        const char *File, *Golden;
    } files[] = {
        {"shop.xml", "document_shop.xml"}, {"shop.html", "document_shop.html"}, {"shop.txt", "document_shop.txt"}};
    for (auto &f : files) {
        const AnsiString written = ReadFile(p + f.File);
        if (getenv("UPDATE_GOLDEN"))
            WriteFile(std::string(TEST_DATA_DIR) + "/" + f.Golden, written);
        EXPECT_EQ(written, Golden(f.Golden)) << f.File;
    }
    EXPECT_EQ(ReadFile(p + "shop.swf"), "FWS-movie-template");
    EXPECT_EQ(ReadFile(p + "shop.php"), "<?php // search script ?>");
    EXPECT_EQ(ReadFile(p + "ding.mp3"), "ID3-sound");
}

TEST_F(DocumentFileTest, ReadingTheSetBackGivesTheSameDocumentAndTheSameBytes) {
    SaveBusyProject();
    const AnsiString p = Root + "project/";
    const std::string xml = ReadFile(p + "shop.xml"), txt = ReadFile(p + "shop.txt"), html = ReadFile(p + "shop.html");
    FflashMovie *again = Reopen(p + "shop.xml");
    EXPECT_FALSE(again->AnyModified());
    EXPECT_EQ(again->ProjectName(), "shop");
    EXPECT_EQ(again->ProjectFolder(), p);
    EXPECT_EQ(again->SiteUrl(), Doc->SiteUrl());
    EXPECT_EQ(again->AdHtml(), Doc->AdHtml());
    EXPECT_EQ(again->PageHeader(), Doc->PageHeader());
    EXPECT_EQ(again->PageFooter(), "&amp; stays &amp;");
    EXPECT_EQ(again->RelevanceFontName(), Doc->RelevanceFontName());
    EXPECT_EQ(again->TextField()->Text(), Doc->TextField()->Text());
    EXPECT_EQ(again->Button()->SoundFile(), p + "ding.mp3");
    EXPECT_TRUE(again->GradientFill());
    EXPECT_EQ(again->Width(), 320);
    ASSERT_EQ(again->PageDatabase()->PageCount(), 2);
    // The control character is the one thing XML cannot carry: it is dropped on writing.
    EXPECT_EQ(Utf8ToWide(again->PageDatabase()->Pages(0).Content()),
              u"Line one\r\nline two \"quoted\" 'single' bell \u65E5\u672C\u8A9E \u00E9t\u00E9");
    EXPECT_EQ(again->PageDatabase()->Pages(1).Title(), u"\u041F\u0440\u0438\u0432\u0435\u0442");

    // Saving the reopened project into its own folder changes no byte.
    ASSERT_TRUE(again->SaveFiles());
    EXPECT_EQ(ReadFile(p + "shop.xml"), xml);
    EXPECT_EQ(ReadFile(p + "shop.txt"), txt);
    EXPECT_EQ(ReadFile(p + "shop.html"), html);
}

// Reading or writing a large site's pages takes seconds in which the window cannot answer: the
// pointer says so meanwhile, and is itself again after.
TEST_F(DocumentFileTest, ThePointerShowsBusyWhileThePagesAreReadOrWritten) {
    SaveBusyProject();
    Display.ClearCursorShapes();
    FflashMovie *again = Reopen(Root + "project/shop.xml");
    EXPECT_GT(again->PageDatabase()->PageCount(), 0);
    const std::vector<int> &shapes = Display.CursorShapes();
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), int(IDC_WAIT)), shapes.end());
    EXPECT_NE(Display.Cursor(), int(IDC_WAIT));
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // So does writing them, but not while a question waits for the owner.
    again->SetResultsPerPage(40);
    Display.ClearCursorShapes();
    TCursor duringQuestion = crHourGlass;
    Display.Enqueue([&] {
        duringQuestion = Screen->Cursor();
        Display.ClickControl(Screen->ActiveForm(), "Yes");
    });
    ASSERT_TRUE(again->SaveFiles());
    EXPECT_EQ(duringQuestion, crDefault);
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), int(IDC_WAIT)), shapes.end());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    delete again;
}

TEST_F(DocumentFileTest, DamagedProjectFilesLeaveAFreshUntitledDocument) {
    const AnsiString p = Root + "project/";
    struct {
        const char *Name, *Text;
    } cases[] = {
        {"cut.xml", "<?xml version=\"1.0\"?>\r\n<quillvanesearch siteurl=\"https://a.example/\" mainwidth=\"300\""},
        {"other.xml", "<?xml version=\"1.0\"?><somethingelse/>"},
        {"badcolour.xml", "<quillvanesearch siteurl=\"https://a.example/\" bkfillclr=\"purple-ish\"/>"},
    };
    for (auto &c : cases) {
        WriteFile(p + c.Name, c.Text);
        AnsiString message;
        Answer("OK", &message);
        FflashMovie *d = new FflashMovie(Form);
        d->SetParent(Form);
        EXPECT_FALSE(d->LoadFromFile(p + c.Name)) << c.Name;
        EXPECT_NE(message.find("This file cannot be opened in Quillvane Flash Farrowdex!"), AnsiString::npos) << c.Name;
        EXPECT_EQ(d->ProjectName(), "") << c.Name;
        EXPECT_EQ(d->SiteUrl(), "") << c.Name;
        EXPECT_EQ(d->Width(), 235) << c.Name;
        EXPECT_FALSE(d->AnyModified()) << c.Name;
        EXPECT_FALSE(UpdatingUI) << c.Name;
        delete d;
    }
}

TEST_F(DocumentFileTest, MissingAttributesTakeTheirDefaults) {
    const AnsiString p = Root + "project/";
    WriteFile(p + "hand.xml", "<quillvanesearch bkdobk=\"TRUE\" bkdogradient=\"True\" tfw=\"not a number\"/>");
    FflashMovie *d = Reopen(p + "hand.xml");
    EXPECT_EQ(d->Width(), 400);
    EXPECT_EQ(d->Height(), 300);
    EXPECT_TRUE(d->GradientFill());
    EXPECT_FALSE(d->SolidFill());
    EXPECT_FALSE(d->ShowBorder());
    EXPECT_EQ(d->FillColor(), clWhite); // empty colours keep the new document's
    EXPECT_EQ(d->Language(), "English");
    EXPECT_EQ(d->AdPosition(), "");
    EXPECT_EQ(d->DateFontName(), "");
    EXPECT_EQ(d->PageFontSize(), 0);
    EXPECT_EQ(d->TextField()->FieldWidth(), 0);
    EXPECT_EQ(d->TextField()->MaxChars(), 255);
    EXPECT_EQ(d->Button()->FontSize(), 10);
    EXPECT_EQ(d->ProjectName(), "hand");
    EXPECT_FALSE(d->AnyModified());
}

TEST_F(DocumentFileTest, MediaNamesMustBeBareAndSizesAreClamped) {
    const AnsiString p = Root + "project/";
    WriteFile(p + "media.xml", "<quillvanesearch mainwidth=\"99999\" mainheight=\"-5\" tfalpha=\"250\""
                               " sound=\"../../etc/passwd\" btnimage=\"/etc/hosts\" bkimg=\"ok.jpg\"/>");
    AnsiString warning;
    Answer("OK", &warning);
    FflashMovie *d = Reopen(p + "media.xml");
    EXPECT_EQ(d->Width(), 1000);
    EXPECT_EQ(d->Height(), 0);
    EXPECT_EQ(d->TextField()->Alpha(), 100);
    EXPECT_EQ(d->Button()->SoundName(), "");
    EXPECT_EQ(d->Button()->ImageName(), "");
    EXPECT_EQ(d->BackgroundImageName(), "ok.jpg");
    EXPECT_NE(warning.find("../../etc/passwd"), AnsiString::npos);
    EXPECT_NE(warning.find("/etc/hosts"), AnsiString::npos);
}

TEST_F(DocumentFileTest, ExistingFilesAreReplacedOnlyAfterOneQuestion) {
    SaveBusyProject();
    const AnsiString p = Root + "project/";
    const std::string before = ReadFile(p + "shop.xml");
    Doc->SetResultsPerPage(30);
    AnsiString question;
    Answer("No", &question);
    EXPECT_FALSE(Doc->SaveFiles());
    EXPECT_TRUE(Doc->Modified());
    EXPECT_EQ(ReadFile(p + "shop.xml"), before);
    EXPECT_NE(question.find("shop.xml"), AnsiString::npos);
    EXPECT_EQ(question.find("shop.php"), AnsiString::npos); // unchanged files are not in question
    Answer("Yes");
    EXPECT_TRUE(Doc->SaveFiles());
    EXPECT_NE(ReadFile(p + "shop.xml"), before);
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

// The page database is compared with the file on disk as it is made, never held whole.
TEST_F(DocumentFileTest, ThePageDatabaseCountsAsChangedOnlyWhenItsBytesDiffer) {
    SaveBusyProject();
    const AnsiString txt = Root + "project/shop.txt";
    const std::string saved = ReadFile(txt);
    ASSERT_GT(saved.size(), 100u);
    std::string otherLast = saved;
    otherLast.back() ^= 1;
    const struct {
        const char *name;
        std::string onDisk;
        bool asked;
    } cases[] = {
        {"same bytes", saved, false},
        {"one byte more", saved + "x", true},
        {"one byte less", saved.substr(0, saved.size() - 1), true},
        {"last byte differs", otherLast, true},
    };
    Doc->SetResultsPerPage(30); // the project file changes every time, so there is always a question
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(txt, c.onDisk);
        AnsiString question;
        Answer("No", &question);
        EXPECT_FALSE(Doc->SaveFiles());
        EXPECT_NE(question.find("shop.xml"), AnsiString::npos);
        EXPECT_EQ(question.find("shop.txt") != AnsiString::npos, c.asked);
        EXPECT_EQ(ReadFile(txt), c.onDisk);
    }
}

TEST_F(DocumentFileTest, AMissingTemplateIsReportedAndTheRestIsSaved) {
    DeleteFile(SwfFolder + MovieTemplateName);
    AnsiString message;
    Answer("OK", &message);
    ASSERT_TRUE(SaveAs(Doc, Root + "project/", "shop"));
    EXPECT_NE(message.find("sitesearch.swf"), AnsiString::npos);
    EXPECT_NE(message.find(SwfFolder), AnsiString::npos);
    EXPECT_FALSE(Doc->AnyModified());
    EXPECT_TRUE(FileExists(Root + "project/shop.xml"));
    EXPECT_TRUE(FileExists(Root + "project/shop.php"));
    EXPECT_FALSE(FileExists(Root + "project/shop.swf"));
    EXPECT_NE(message.find("save again"), AnsiString::npos);
    EXPECT_NE(message.find("The other files of the project were saved."), AnsiString::npos);
    // A preview saves nothing of the project, and does not say it did.
    Doc->SetFillColor(clRed);
    Answer("OK", &message);
    Doc->Preview();
    EXPECT_NE(message.find("sitesearch.swf"), AnsiString::npos);
    EXPECT_NE(message.find("preview again"), AnsiString::npos) << message;
    EXPECT_EQ(message.find("were saved"), AnsiString::npos) << message;
    EXPECT_TRUE(Doc->AnyModified());
}

TEST_F(DocumentFileTest, AFailedWriteNamesTheFileAndKeepsTheFlag) {
    std::filesystem::create_directories(Root + "project/shop.html"); // a folder where the page goes
    Doc->SetFillColor(clRed);
    AnsiString message;
    Answer("OK", &message);
    EXPECT_FALSE(SaveAs(Doc, Root + "project/", "shop"));
    EXPECT_NE(message.find("Error 22"), AnsiString::npos);
    EXPECT_NE(message.find(Root + "project/shop.html"), AnsiString::npos);
    EXPECT_TRUE(Doc->Modified());
}

// The name and folder chosen for a save that did not happen hold no project: the document keeps
// the ones it had, and the page code still asks for a save.
TEST_F(DocumentFileTest, ASaveAsThatFailsOrIsDeclinedLeavesTheProjectWhereItWas) {
    std::filesystem::create_directories(Root + "other/shop.html"); // a folder where the page goes
    Doc->SetFillColor(clRed);
    Answer("OK");
    EXPECT_FALSE(SaveAs(Doc, Root + "other/", "shop"));
    EXPECT_EQ(Doc->ProjectName(), "");
    EXPECT_EQ(Doc->ProjectFolder(), "");
    AnsiString message;
    Answer("No"); // the scan question of a save the code asks for
    Answer("OK", &message);
    EXPECT_EQ(Doc->GetCode(), "");
    EXPECT_NE(message.find("You must save"), AnsiString::npos) << message;

    SaveBusyProject();
    WriteFile(Root + "other/kept.xml", "another project");
    Doc->SetFillColor(clBlue);
    Answer("No");
    EXPECT_FALSE(SaveAs(Doc, Root + "other/", "kept"));
    EXPECT_EQ(Doc->ProjectName(), "shop");
    EXPECT_EQ(Doc->ProjectFolder(), Root + "project/");
    EXPECT_EQ(ReadFile(Root + "other/kept.xml"), "another project");
    EXPECT_TRUE(Doc->AnyModified());
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

// A folder whose path a project cannot keep (too long, or with a character that is dropped) is
// refused by name: a save went into the last project's folder, and a project opened from there
// read its pages from another folder.
TEST_F(DocumentFileTest, AFolderAProjectCannotKeepIsRefusedNotSwappedForAnother) {
    SaveBusyProject();
    AnsiString deep = Root + "deep/";
    while (deep.size() < 300)
        deep += "a-rather-long-folder-name/";
    const AnsiString odd = Root + "what?/";
    for (const AnsiString &folder : {deep, odd}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(folder.c_str());
        Doc->SetFillColor(Doc->FillColor() == clRed ? clBlue : clRed);
        AnsiString message;
        Answer("OK", &message);
        EXPECT_FALSE(SaveAs(Doc, folder, "elsewhere"));
        EXPECT_NE(message.find(folder), AnsiString::npos) << message;
        EXPECT_FALSE(FileExists(Root + "project/elsewhere.xml")) << "saved into the last project's folder";
        EXPECT_FALSE(FileExists(Root + "what/elsewhere.xml"));
        EXPECT_EQ(Doc->ProjectName(), "shop");
        EXPECT_EQ(Doc->ProjectFolder(), Root + "project/");
        EXPECT_TRUE(Doc->AnyModified());

        // A project found in such a folder: its page database was looked for elsewhere.
        for (const char *file : {"shop.xml", "shop.txt"})
            std::filesystem::copy_file((Root + "project/" + file).c_str(), (folder + file).c_str(),
                                       std::filesystem::copy_options::overwrite_existing);
        Answer("OK", &message);
        FflashMovie *opened = Reopen(folder + "shop.xml");
        EXPECT_NE(message.find("cannot be opened"), AnsiString::npos) << message;
        EXPECT_NE(message.find(folder), AnsiString::npos) << message;
        EXPECT_EQ(opened->ProjectName(), "");
        delete opened;
    }
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

TEST_F(DocumentFileTest, AProjectWithoutNameOrFolderIsRefused) {
    AnsiString message;
    Answer("OK", &message);
    EXPECT_FALSE(Doc->SaveFiles());
    EXPECT_NE(message.find("name and a folder"), AnsiString::npos);
}

TEST_F(DocumentFileTest, SnippetAndStyleSheetEscapeWhatTheyCarry) {
    Doc->SetPageFontName("z4\"</style><script>");
    Doc->SetRelevanceFontName("Arial");
    const AnsiString css = WideToUtf8(Doc->BuildResultsCss());
    EXPECT_EQ(css.find("</style><script>"), AnsiString::npos);
    EXPECT_NE(css.find("font-family:      \"z4\\22 \\3C \\2F style\\3E \\3C script\\3E \";"), AnsiString::npos);
    EXPECT_NE(css.find("font-size:        12;;"), AnsiString::npos);
    EXPECT_NE(css.find("font-family:Arial;"), AnsiString::npos);
    EXPECT_NE(css.find("background-color:#FFFFFF;"), AnsiString::npos);
    const AnsiString snippet = Doc->Snippet("a\"b<c>.swf");
    EXPECT_NE(snippet.find("value=\"a&quot;b&lt;c&gt;.swf\""), AnsiString::npos);
    EXPECT_NE(Doc->BuildSnippetPage("m.swf").find("content=\"text/html; charset=utf-8\""), AnsiString::npos);
}

TEST_F(DocumentFileTest, PreviewWritesTheTempSetLeavingTheDocumentUnmodified) {
    Doc->SetPageHeader("<h1>Shop & Co</h1>\r\n<p>Find it</p>");
    Doc->SetPageFooter("<p class=\"foot\">(c) Shop</p>");
    Doc->Preview();
    const AnsiString page = TempFolder + "temp.html";
    const AnsiString text = ReadFile(page);
    // The owner's header and footer frame the sample results, as typed.
    const size_t header = text.find("<div id=\"results\"><h1>Shop & Co</h1>\r\n<p>Find it</p><h3>");
    const size_t footer = text.find("Relevance: 100.00%</span></p><p class=\"foot\">(c) Shop</p></div></body>");
    EXPECT_NE(header, AnsiString::npos);
    EXPECT_NE(footer, AnsiString::npos);
    EXPECT_LT(header, footer);
    EXPECT_NE(text.find("Sample Results"), AnsiString::npos);
    EXPECT_NE(ReadFile(page).find("value=\"temp.swf\""), AnsiString::npos);
    EXPECT_TRUE(FileExists(TempFolder + "temp.xml"));
    EXPECT_TRUE(FileExists(TempFolder + "temp.swf"));
    EXPECT_FALSE(Doc->AnyModified());
}

// A preview folder that is a symbolic link is replaced by a folder of its own, not written through.
TEST_F(DocumentFileTest, APreviewFolderThatIsALinkIsNotWrittenThrough) {
    namespace fs = std::filesystem;
    const fs::path temp = std::string(TempFolder).substr(0, TempFolder.size() - 1), elsewhere = std::string(Root) + "elsewhere";
    fs::remove_all(temp);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, temp);
    Doc->Preview();
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "written through the link";
    EXPECT_FALSE(fs::is_symlink(temp));
    EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(ReadFile(TempFolder + "temp.html").find("Sample Results"), AnsiString::npos);
}

} // namespace

namespace {

// Project files come from outside: every damaged copy of one opens, or leaves a fresh untitled
// document after its message, never anything worse.
TEST_F(DocumentFileTest, DamagedCopiesOfAProjectFileOpenOrLeaveAFreshDocument) {
    const std::string good = "<?xml version=\"1.0\"?>\r\n<quillvanesearch siteurl=\"https://a.example/?q=1&amp;r\"\r\n"
                             "  mainwidth=\"300\" bkdogradient=\"true\" bkfillclr=\"0x123456\" bkgradangle=\"45\"\r\n"
                             "  tfinittext=\"Suche &#10;\" tffntname=\"Tahoma\" btnx=\"160\" sound=\"ding.mp3\"\r\n"
                             "  htmlheader=\"&lt;b&gt;\" htmlfontsize=\"12\" addhtml=\"x\">\r\n</quillvanesearch>";
    const AnsiString path = Root + "project/damaged.xml";
    auto *d = new FflashMovie(Form);
    d->SetParent(Form);
    // Every message box the loads show is closed; a step left over when no box came waits for the next.
    auto closeBox = [this] {
        if (TCustomForm *box = Screen->ActiveForm(); box && box->FindComponent("OK"))
            Display.ClickControl(box, "OK");
    };
    int opened = 0, refused = 0;
    testsupport::ReplayDamagedCopies(good, [&](const std::string &Bytes) {
        WriteFile(path, Bytes);
        if (Display.PendingSteps() == 0)
            Display.Enqueue(closeBox);
        if (d->LoadFromFile(path)) {
            ++opened;
        } else {
            ++refused;
            EXPECT_EQ(d->SiteUrl(), "");
            EXPECT_EQ(d->Width(), 235);
        }
        EXPECT_FALSE(d->AnyModified());
        EXPECT_FALSE(UpdatingUI);
    });
    delete d;
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

} // namespace

namespace {

// ---- a save killed between its renames ----------------------------------------------------------

const char *const KilledSaveFolder = "KILLED_SAVE_FOLDER";

// Run only as the child of the test below: opens the project in the named folder, changes a setting
// and the pages, and saves over the old set.
TEST_F(DocumentFileTest, KilledSaveChild) {
    const char *folder = std::getenv(KilledSaveFolder);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of ASaveKilledAtAnyRenameOpensAsAPairThatBelongsTogether";
    ASSERT_TRUE(Doc->LoadFromFile(AnsiString(folder) + "shop.xml"));
    Doc->SetResultsPerPage(30);
    Doc->SetBounds(Doc->Left(), Doc->Top(), 330, 64); // the HTML page changes too
    Doc->PageDatabase()->AddOrUpdatePage(u"New", u"https://shop.example/new", "fresh words", u"", u"", u"Jan 01, 2026",
                                         u"", 1, -1);
    Answer("Yes"); // the files of the old set are replaced
    EXPECT_TRUE(Doc->SaveFiles());
}

// The save is killed at its first, second, ... rename until one runs through. Whatever the kill
// left, opening it gives a project file and a page database that were saved together, or says so.
TEST_F(DocumentFileTest, ASaveKilledAtAnyRenameOpensAsAPairThatBelongsTogether) {
    const char *const strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0)
        GTEST_SKIP() << strace << " is not installed";
    SaveBusyProject();
    namespace fs = std::filesystem;
    const fs::path pristine = std::string(Root) + "project", killed = std::string(Root) + "killed";
    const AnsiString xml = killed.string() + "/shop.xml";
    int mismatches = 0;
    bool finished = false;
    for (int when = 1; when <= 20 && !finished; ++when) {
        SCOPED_TRACE("killed at rename " + std::to_string(when));
        fs::remove_all(killed);
        fs::copy(pristine, killed);
        const std::string inject = "inject=rename,renameat,renameat2:signal=SIGKILL:when=" + std::to_string(when);
        // The leak checker of sanitizer builds cannot run under strace and would end the child with 1.
        const std::string cmd =
            std::string(KilledSaveFolder) + "='" + killed.string() + "/' ASAN_OPTIONS=detect_leaks=0 " + strace +
            " -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e " + inject + " /proc/" +
            std::to_string(::getpid()) + "/exe --gtest_filter=DocumentFileTest.KilledSaveChild >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(finished || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            << "status " << status;
        // The question, when it comes, is answered Yes: the two files that belong together.
        AnsiString question;
        Display.Enqueue([this, &question] {
            if (TCustomForm *box = Screen->ActiveForm(); box && box->FindComponent("Yes")) {
                question = static_cast<TControl *>(box->FindComponent("Message"))->Caption();
                Display.ClickControl(box, "Yes");
            }
        });
        FflashMovie *d = Reopen(xml);
        Display.WaitForEvents(0); // a step left over when no question came
        const bool newSettings = d->ResultsPerPage() == 30;
        bool newPages = false;
        for (int i = 0; i < d->PageDatabase()->PageCount(); ++i)
            newPages |= d->PageDatabase()->Pages(i).Url() == u"https://shop.example/new";
        EXPECT_EQ(newSettings, newPages) << "settings and pages of different saves, question: " << question;
        if (!question.empty()) {
            ++mismatches;
            EXPECT_NE(question.find("were not saved together"), AnsiString::npos) << question;
            EXPECT_TRUE(newSettings); // the killed save's own pair, completed
        }
        delete d;
    }
    EXPECT_TRUE(finished) << "no run got through all its renames";
    EXPECT_GT(mismatches, 0) << "no kill fell between the page database and the project file";
}

// A project file of an earlier version records no fingerprint and opens with any page database;
// one that records another page database's says so.
TEST_F(DocumentFileTest, APageDatabaseOfAnotherSaveIsNamedWhenOpened) {
    SaveBusyProject();
    const AnsiString p = Root + "project/";
    std::string project = ReadFile(p + "shop.xml");
    const size_t at = project.find("  pagedatadigest=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string older = project.substr(0, at) + project.substr(project.find('\n', at) + 1);
    std::string pages = ReadFile(p + "shop.txt");
    pages.insert(pages.rfind("</quillvanesearchdata>"), "<ifile>extra.html</ifile>\r\n");
    WriteFile(p + "shop.txt", pages);
    const struct {
        const char *name;
        std::string project;
        bool warned;
    } cases[] = {{"earlier version, no fingerprint", older, false}, {"fingerprint of another save", project, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(p + "shop.xml", c.project);
        AnsiString warning;
        Display.Enqueue([this, &warning] {
            if (TCustomForm *box = Screen->ActiveForm(); box && box->FindComponent("OK")) {
                warning = static_cast<TControl *>(box->FindComponent("Message"))->Caption();
                Display.ClickControl(box, "OK");
            }
        });
        FflashMovie *d = Reopen(p + "shop.xml");
        Display.WaitForEvents(0);
        EXPECT_EQ(d->ResultsPerPage(), 25);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        if (c.warned) {
            EXPECT_NE(warning.find("shop.txt"), AnsiString::npos) << warning;
        }
        delete d;
    }
}

} // namespace

namespace {

// Ending on a signal keeps the changes in a recovery copy beside the project; the next start offers
// it once: Yes opens it as the project it came from, still to save; No deletes it.
TEST_F(DocumentFileTest, ARecoveryCopyKeepsUnsavedChangesUntilTheNextStartOffersIt) {
    SaveBusyProject();
    const AnsiString p = Root + "project/", list = Root + "recovery.lst";
    const std::string saved = ReadFile(p + "shop.xml");
    for (const char *answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        Doc->SetResultsPerPage(30);
        Doc->PageDatabase()->AddOrUpdatePage(u"New", u"https://shop.example/new", "fresh", u"", u"", u"", u"", 1, -1);
        ASSERT_TRUE(Doc->SaveRecoveryCopy(Root, list));
        EXPECT_EQ(ReadFile(p + "shop.xml"), saved) << "the project itself is not touched";
        ASSERT_TRUE(FileExists(p + "shop-recovery.xml"));
        auto *d = new FflashMovie(Form);
        d->SetParent(Form);
        AnsiString question;
        Answer(answer, &question);
        d->OfferRecoveryCopies(list);
        EXPECT_NE(question.find(p + "shop.xml"), AnsiString::npos) << question;
        const bool yes = std::string(answer) == "Yes";
        EXPECT_EQ(d->ResultsPerPage(), yes ? 30 : 10);
        EXPECT_EQ(d->PageDatabase()->PageCount() > 0, yes);
        if (yes) {
            EXPECT_EQ(d->ProjectName(), "shop");
            EXPECT_EQ(d->ProjectFolder(), p);
            EXPECT_TRUE(d->AnyModified());
        }
        EXPECT_FALSE(FileExists(p + "shop-recovery.xml"));
        EXPECT_FALSE(FileExists(p + "shop-recovery.txt"));
        EXPECT_FALSE(FileExists(list));
        delete d;
    }
    // An untitled document's copy goes to the fallback folder.
    auto *untitled = new FflashMovie(Form);
    untitled->SetParent(Form);
    untitled->SetResultsPerPage(40);
    ASSERT_TRUE(untitled->SaveRecoveryCopy(Root, list));
    EXPECT_TRUE(FileExists(Root + "Untitled-recovery.xml"));
    delete untitled;
}

// Pictures and a sound picked since the last save are not in the project folder yet (the save copies
// them in): the recovery copy takes them from where they were picked, and a save then copies them in.
TEST_F(DocumentFileTest, ARecoveryCopyKeepsThePicturesAndSoundPickedSinceTheSave) {
    SaveBusyProject();
    const AnsiString p = Root + "project/", list = Root + "recovery.lst", picked = Root + "picked/";
    std::filesystem::create_directories(picked.c_str());
    const AnsiString pictures = AnsiString(TEST_DATA_DIR) + "/pictures/";
    WriteFile(picked + "sky.jpg", ReadFile(pictures + "photo.jpg"));
    WriteFile(picked + "knob.jpg", ReadFile(pictures + "sof1.jpg"));
    WriteFile(picked + "click.mp3", ReadFile(pictures + "chime.mp3"));
    Doc->SetImageFill(true);
    Doc->SetBackgroundImage(picked + "sky.jpg");
    Doc->Button()->SetImageFile(picked + "knob.jpg");
    Doc->Button()->SetSoundFile(picked + "click.mp3");
    const int width = Doc->Button()->Width(), height = Doc->Button()->Height();
    ASSERT_TRUE(Doc->SaveRecoveryCopy(Root, list));

    auto *d = new FflashMovie(Form);
    d->SetParent(Form);
    Answer("Yes");
    d->OfferRecoveryCopies(list);
    EXPECT_EQ(d->BackgroundImageFile(), picked + "sky.jpg");
    EXPECT_EQ(d->Button()->ImageFile(), picked + "knob.jpg");
    EXPECT_EQ(d->Button()->SoundFile(), picked + "click.mp3");
    EXPECT_EQ(d->Button()->Width(), width);
    EXPECT_EQ(d->Button()->Height(), height);
    EXPECT_FALSE(FileExists(p + "shop-recovery.media"));
    Answer("Yes"); // the saved project's files are replaced
    ASSERT_TRUE(d->SaveFiles());
    EXPECT_EQ(ReadFile(p + "knob.jpg"), ReadFile(picked + "knob.jpg"));
    EXPECT_EQ(ReadFile(p + "sky.jpg"), ReadFile(picked + "sky.jpg"));
    EXPECT_EQ(ReadFile(p + "click.mp3"), ReadFile(picked + "click.mp3"));
    delete d;
}

} // namespace
