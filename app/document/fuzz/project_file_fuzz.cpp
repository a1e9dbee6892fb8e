// Project files of any shape, opened as the owner opens them: the document reads them or falls back
// to a fresh untitled one (after a message box), never a crash; what opened saves to a text that
// opens again to the same text.
#include "app/document/flash_movie.h"
#include "platform/display/headless_display.h"
#include "platform/testing/fuzz_check.h"
#include "platform/ui/forms.h"
#include "platform/testing/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TSession {
    THeadlessDisplay Display;
    fs::path Folder;
    TForm *Form = nullptr;

    explicit TSession(const fs::path &Scratch) : Folder(Scratch) {
        fs::create_directories(Folder / "a");
        fs::create_directories(Folder / "b");
        Application->Initialize();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 500, 300);
        Form->Show();
        Display.SetIdleTimeout(1000);
    }

    // Opens Text as <folder>/project.xml in a new document and gives what the document would save;
    // Opened tells whether the file was read.
    AnsiString OpenAndBuild(const char *Sub, const std::string &Text, bool &Opened) {
        const fs::path path = Folder / Sub / "project.xml";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << Text;
        // A failed open or dropped media names end in one message box: its answer waits in the script
        // until a box shows (a step left over answers the next one).
        if (Display.PendingSteps() == 0)
            Display.Enqueue([this] {
                if (TCustomForm *box = Screen->ActiveForm(); box != nullptr && box->FindComponent("OK") != nullptr)
                    Display.ClickControl(box, "OK");
            });
        auto *doc = new FflashMovie(Form);
        doc->SetParent(Form);
        CurrentDocument = doc;
        Opened = doc->LoadFromFile(path.string());
        AnsiString built = doc->BuildXml();
        CurrentDocument = nullptr;
        delete doc;
        Display.ProcessMessages();
        return built;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The session lives as long as the run, past the end of everything it might reach at exit; its
    // folder goes at exit.
    static testsupport::TScratchFolder scratch{"project_file_fuzz"};
    static TSession *session = new TSession(scratch.Path());
    bool opened = false;
    const AnsiString once = session->OpenAndBuild("a", std::string(reinterpret_cast<const char *>(data), size), opened);
    if (!opened)
        return 0;
    const AnsiString twice = session->OpenAndBuild("b", once, opened);
    FuzzCheck(opened && once == twice);
    return 0;
}
