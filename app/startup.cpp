#include "app/startup.h"

#include "app/add_page_window.h"
#include "app/main_window.h"
#include "app/program_folders.h"
#include "app/search_page_windows.h"
#include "app/small_windows.h"
#include "controls/register_styled_controls.h"
#include "gif/gif_picture.h"
#include "platform/core/exceptions.h"
#include "platform/core/text_form.h"
#include "platform/net/net_global.h"
#include "support/register_support.h"

#include <cstdio>

void RegisterProgramClasses() {
    RegisterStyledControls();
    RegisterSupportComponents();
    RegisterGIFPicture();
    RegisterClasses({&TwMain::StaticClass, &TwinTips::StaticClass, &TwinStupid::StaticClass, &TwinAbout::StaticClass,
                     &TwinFilePrompt::StaticClass, &TwinSearchPageSettings::StaticClass, &TwinAdbrite::StaticClass});
}

int RunProgram(const AnsiString &ExeFolder) {
    net::NetGlobalInit(); // on the main thread, before any worker starts
    RegisterProgramClasses();
    Application->Initialize();
    try {
        PrepareProgramFolders(DefaultProgramFolderRoots(ExeFolder));
    } catch (const Exception &E) {
        // Nothing can work without the folders: say why and show no window.
        std::fprintf(stderr, "%s\n", E.Message().c_str());
        return 1;
    }
    TwMain *main = nullptr;
    try {
        Application->CreateForm(main);
    } catch (const Exception &E) {
        std::fprintf(stderr, "The main window cannot be made: %s\n", E.Message().c_str());
        return 1;
    }
    // A second start hands over to the first and ends here.
    if (Application->Terminated())
        return 0;
    Application->CreateForm(addPagewin);
    Application->Run();
    return 0;
}
