#include "app/startup.h"

#include "app/common/program_folders.h"
#include "app/document/flash_movie.h"
#include "app/windows/add_page_window.h"
#include "app/windows/main_window.h"
#include "app/windows/search_page_windows.h"
#include "app/windows/small_windows.h"
#include "controls/register_styled_controls.h"
#include "controls/shell/register_shell_controls.h"
#include "gif/gif_picture.h"
#include "image/core/bitmap/file_buffer.h"
#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/net/net_global.h"
#include "support/register_support.h"

#include "platform/system/thread_dispatcher.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

namespace {

// Set by the signal watcher. Opening the display empties the message queue, so a request that
// came before it is also looked at once the loop is about to start.
std::atomic<bool> GEndRequested{false};

// Unsaved changes go into a recovery copy, which the next start offers.
void KeepUnsavedChanges() {
    if (CurrentDocument && CurrentDocument->AnyModified() && !SpiderFolder.empty())
        CurrentDocument->SaveRecoveryCopy(UserDataFolder(), RecoveryListFile());
}

// The desktop gone, the program ends where it stands, its windows not given back: the unsaved
// changes are kept as above, and the files of its pictures deleted.
void EndWithoutDesktop() {
    KeepUnsavedChanges();
    RemoveImageTempFiles();
}

// Modal windows and message boxes end their loops when the application terminates. Nobody may be
// there to answer the question about unsaved changes: they are kept as above.
void EndOnRequest() {
    if (Application->Terminated())
        return;
    KeepUnsavedChanges();
    Application->Terminate();
}

sigset_t EndSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

TSurface ProgramIcon() {
    // A white magnifier on a blue rounded square: the program searches sites.
    constexpr int Size = 32;
    TSurface icon(Size, Size, 0x00000000u);
    auto inRoundedSquare = [](double X, double Y) {
        double dx = std::max(std::abs(X - 15.5) - 11.5, 0.0), dy = std::max(std::abs(Y - 15.5) - 11.5, 0.0);
        return dx * dx + dy * dy <= 16.0;
    };
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            double cx = x + 0.5, cy = y + 0.5;
            if (!inRoundedSquare(cx, cy))
                continue;
            double ring = std::hypot(cx - 13.0, cy - 13.0);
            // Distance to the handle, a segment from the ring to the lower right corner.
            double t = std::clamp(((cx - 19.0) + (cy - 19.0)) / 14.0, 0.0, 1.0);
            double handle = std::hypot(cx - (19.0 + 7.0 * t), cy - (19.0 + 7.0 * t));
            bool white = (ring >= 5.5 && ring <= 8.5) || handle <= 2.0;
            icon.Pixels()[y * Size + x] = white ? 0xFFFFFFFFu : 0xFF2F6DB5u;
        }
    return icon;
}

TEndSignals::TEndSignals() {
    sigset_t set = EndSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    FWatcher = std::thread([this] { Watch(); });
}

TEndSignals::~TEndSignals() {
    FStopping = true;
    pthread_kill(FWatcher.native_handle(), SIGHUP);
    FWatcher.join();
}

void TEndSignals::Watch() {
    sigset_t set = EndSignalSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || FStopping)
            return;
        if (FReceived.exchange(signal) != 0)
            _exit(128 + signal); // asked twice: the first request is stuck
        GEndRequested = true;
        TThreadDispatcher::Post(EndOnRequest);
    }
}

void RegisterProgramClasses() {
    // The styled controls and the shell layer; the suite's file dialogs show the suite's window.
    RegisterShellControls();
    RegisterSupportComponents();
    RegisterGIFPicture();
    RegisterClasses({&TwMain::StaticClass, &TwinTips::StaticClass, &TwinStupid::StaticClass, &TwinAbout::StaticClass,
                     &TwinFilePrompt::StaticClass, &TwinSearchPageSettings::StaticClass, &TwinAdbrite::StaticClass});
}

namespace {

// Why the program cannot start, on its error output and in a box on the desktop.
void CannotStart(const AnsiString &Why) {
    std::fprintf(stderr, "%s\n", Why.c_str());
    MessageBox(nullptr, Why + ".\n\nThe program cannot start.", "Error", MB_OK | MB_ICONERROR);
}

} // namespace

int RunProgram(const AnsiString &ExeFolder) {
    net::NetGlobalInit(); // on the main thread, before any worker starts
    RegisterProgramClasses();
    Application->Initialize();
    TSurface icon = ProgramIcon();
    CurrentDisplay()->SetApplicationIcon(icon.View());
    // The desktop gone (its server ended, a forwarded display dropped): the program ends at once, and
    // its unsaved changes go into the recovery copy that the next start offers, as on a signal.
    CurrentDisplay()->WhenLost(EndWithoutDesktop);
    try {
        PrepareProgramFolders(DefaultProgramFolderRoots(ExeFolder));
    } catch (const Exception &E) {
        // Nothing can work without the folders: say why, where a user started from a menu sees it too.
        CannotStart(E.Message());
        return 1;
    }
    TwMain *main = nullptr;
    try {
        Application->CreateForm(main);
    } catch (const Exception &E) {
        CannotStart("The main window cannot be made: " + E.Message());
        return 1;
    }
    // A second start hands over to the first and ends here, giving back what its windows hold (the
    // temporary files of their pictures among it, which stayed behind in the temporary folder).
    if (Application->Terminated()) {
        Application->DestroyComponents();
        return 0;
    }
    // The preview set of an earlier run must not linger.
    ClearPreviewFolder();
    Application->CreateForm(addPagewin);
    if (GEndRequested)
        EndOnRequest();
    Application->Run();
    return 0;
}
