// Saving and reopening a project whose page database holds 10,000 pages of 5 KB text each: the
// whole file set written into a folder, then read back into a new document. Both must stay under
// a second; the page database is the bulk of the work.
#include "app/document/flash_movie.h"
#include "app/document/output_files.h"
#include "app/document/page_database.h"
#include "platform/core/files.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr int PageCount = 10000;
constexpr size_t PageText = 5 * 1024;

struct TProject {
    THeadlessDisplay Display;
    AnsiString Folder;
    FflashMovie *Doc = nullptr;
    TProject() {
        Application->Initialize();
        Folder = GetTempDir() + "project_save_bench/";
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder + "swf");
        std::filesystem::create_directories(Folder + "php");
        SwfFolder = Folder + "swf/";
        PhpFolder = Folder + "php/";
        TempFolder = Folder;
        std::ofstream(SwfFolder + MovieTemplateName) << "movie";
        std::ofstream(PhpFolder + ScriptTemplateName) << "script";
        Doc = new FflashMovie(Application);
        Doc->SetSiteUrl("https://shop.example/");
        WideString text;
        while (text.size() < PageText)
            text += u"Fish & chips <fresh> \"daily\" caf\u00E9 \u65E5\u672C ";
        text.resize(PageText);
        for (int i = 0; i < PageCount; ++i)
            Doc->PageDatabase()->AddOrUpdatePage(
                u"Page " + Utf8ToWide(std::to_string(i)), u"https://shop.example/p" + Utf8ToWide(std::to_string(i)),
                WideToUtf8(text), u"fish, chips", u"About fish", u"Aug 16, 2005", u"", 0, -1);
        Doc->SetProjectFolder(Folder);
        Doc->SetProjectName("shop");
    }
    ~TProject() {
        Application->DestroyComponents();
        std::filesystem::remove_all(Folder);
    }
};

TProject &Project() {
    static TProject p;
    return p;
}

void BM_SaveProject(benchmark::State &State) {
    TProject &p = Project();
    for (auto _ : State) {
        // Remove the set first so no overwrite question is asked and every file is written.
        for (const char *ext : {".xml", ".html", ".txt", ".swf", ".php"})
            DeleteFile(p.Folder + "shop" + ext);
        p.Doc->SetModified(true);
        if (!p.Doc->SaveFiles())
            State.SkipWithError("save failed");
    }
    State.counters["MB"] = double(FileSize(p.Folder + "shop.txt")) / (1024 * 1024);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenProject(benchmark::State &State) {
    TProject &p = Project();
    if (!FileExists(p.Folder + "shop.xml"))
        p.Doc->SaveFiles();
    for (auto _ : State) {
        auto *doc = new FflashMovie(Application);
        if (!doc->LoadFromFile(p.Folder + "shop.xml") || doc->PageDatabase()->PageCount() != PageCount)
            State.SkipWithError("open failed");
        delete doc;
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
