#include "image/core/view_services.h"

#include "image/core/util/utility.h"

#include <algorithm>

std::function<std::unique_ptr<IPxPreviewsDialog>(TObject *Owner)> PreviewsDialogFactory;

bool RunPreviewsDialog(TObject *Owner, const TPxPreviewsSetup &Setup, unsigned Pages,
                       const std::function<void(IPxPreviewsDialog *)> &BeforeShow) {
    if (!PreviewsDialogFactory)
        return false;
    std::unique_ptr<IPxPreviewsDialog> dialog = PreviewsDialogFactory(Owner);
    if (!dialog)
        return false;
    dialog->SetOptions(Setup.PreviewsParams & (1u << ioppDefaultLockPreview),
                       Setup.PreviewsParams & (1u << ioppApplyButton), Setup.Simplified, Setup.Font);
    dialog->SetLanguage(Setup.Language);
    dialog->SetParams(Setup.Params);
    dialog->SetPreviewImage(Setup.Image);
    if (!dialog->SetPages(Pages))
        return false;
    if (BeforeShow)
        BeforeShow(dialog.get());
    return dialog->ShowModal() == 1;
}

TPxLinkHandle TPxViewLinks::Attach(TPxViewCallback Callback, TObject *Component) {
    const TPxLinkHandle h = FNext++;
    FLinks.push_back({h, std::move(Callback), Component});
    return h;
}

void TPxViewLinks::Detach(TPxLinkHandle Handle) {
    if (Handle < 0)
        return;
    std::erase_if(FLinks, [Handle](const TLink &l) { return l.Handle == Handle; });
}

void TPxViewLinks::Notify(IPxView *View, bool Destroying) {
    // Handles first: a callback may detach links while the list is walked.
    std::vector<TPxLinkHandle> handles;
    for (const TLink &l : FLinks)
        handles.push_back(l.Handle);
    for (TPxLinkHandle h : handles) {
        auto it = std::find_if(FLinks.begin(), FLinks.end(), [h](const TLink &l) { return l.Handle == h; });
        if (it == FLinks.end())
            continue;
        TPxViewCallback cb = it->Callback;
        TObject *component = it->Component;
        if (cb)
            cb(component, View, Destroying);
    }
    if (Destroying)
        FLinks.clear();
}

void InitScreenMetrics(int BitsPerPixel, int DpiX, int DpiY) {
    ScreenBitsPerPixel = BitsPerPixel;
    RemoteSessionActive = IsRemoteSession();
    ScreenDPIX = DpiX;
    ScreenDPIY = DpiY;
    DefaultDPIX = 300;
    DefaultDPIY = 300;
    MMXAvailable = IsMMXPresent();
}
