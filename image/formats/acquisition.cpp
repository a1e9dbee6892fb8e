#include "image/formats/acquisition.h"

#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/ui/window_manager.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::atomic<bool> OleInitializedByImage{false};
AnsiString TWAINLogFileName;

// There is no component system to start; the flag keeps the once-per-process contract visible.
void PxImageOleInitialize() { OleInitializedByImage.store(true); }

TPxWia::TPxWia(TComponent *Owner) : FOwner(Owner) { PxImageOleInitialize(); }

TPxWia::~TPxWia() { ClearItems(); }

void PxTWLog(const AnsiString &Message) {
    if (TWAINLogFileName.empty())
        return;
    std::FILE *f = std::fopen(TWAINLogFileName.c_str(), "ae");
    if (!f)
        throw EInOutError("Cannot open the TWAIN log \"" + TWAINLogFileName + "\"", errno);
    const TDateTime now = Now();
    const AnsiString line = DateToStr(now) + " " + TimeToStr(now) + " : " + Message + "\n";
    const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (std::fclose(f) != 0 || !ok)
        throw EInOutError("Cannot write the TWAIN log \"" + TWAINLogFileName + "\"", errno);
}

void PxTWInitIdentity(TPxTWContext &Context) {
    Context.State = 1;
    Context.Parent = GetActiveWindow();
    Context.Modal = Context.Cancelled = Context.Transferred = false;
    TW_IDENTITY &id = Context.AppId;
    id = TW_IDENTITY{};
    id.MajorNum = 1;
    id.MinorNum = 0;
    id.Language = 13;
    id.Country = 1;
    id.Info.Text[0] = ' ';
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 9;
    id.SupportedGroups = 3; // control and image
    id.Manufacturer.Text[0] = id.ProductFamily.Text[0] = id.ProductName.Text[0] = ' ';
}

bool PxTW_UnloadSourceManager(TPxTWContext &Context, bool Force) {
    PxTWLog("PxTW_UnloadSourceManager");
    if (Force && Context.Shared && Context.Shared->Library) {
        ::dlclose(Context.Shared->Library);
        Context.Shared->Library = Context.Shared->EntryPoint = nullptr;
        Context.State = 1;
        PxTWLog("  PxTW_UnloadSourceManager : Unload OK");
    } else if (Context.State == 2) {
        Context.Library = Context.EntryPoint = nullptr;
        Context.State = 1;
        PxTWLog("  PxTW_UnloadSourceManager not Unloaded, for future uses");
    }
    return Context.State == 1;
}

void DestroyProxyWindow(TPxTWContext &Context, bool Force) {
    PxTWLog("DestroyProxyWindow");
    if (!Force) {
        PxTWLog("  DestroyProxyWindow : not destroyed, for future uses");
        return;
    }
    if (Context.Shared && IsWindow(Context.Shared->ProxyWindow))
        DestroyWindow(Context.Shared->ProxyWindow);
    if (Context.Shared)
        Context.Shared->ProxyWindow = nullptr;
    PxTWLog("  DestroyProxyWindow : destroyed");
}

void PxTWFreeResources(TPxTWainShared &Shared, HWND OwnerWindow) {
    TPxTWContext context;
    PxTWInitIdentity(context);
    context.Shared = &Shared;
    context.Owner = OwnerWindow;
    if (Shared.ProxyWindow)
        DestroyProxyWindow(context, true);
    if (Shared.Library)
        PxTW_UnloadSourceManager(context, true);
}

TPxTWainParams::~TPxTWainParams() {
    try {
        PxTWFreeResources(Shared, FOwnerWindow);
    } catch (const Exception &e) {
        std::fprintf(stderr, "TWAIN clean-up: %s\n", e.Message().c_str());
    }
}
