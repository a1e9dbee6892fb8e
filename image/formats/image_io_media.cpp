// The I/O component's roads to images on the web and to the frames of AVI files.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/formats/acquisition.h"
#include "image/formats/avi_reader.h"
#include "image/core/view_services.h"
#include "image/formats/capture.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/net/internet_request.h"
#include "platform/ui/controls.h"

#include <vector>

// --- loading from a URL ---

namespace {
bool HasPrefix(const AnsiString &Text, const char *Prefix) {
    return LowerCase(Text.substr(0, std::char_traits<char>::length(Prefix))) == Prefix;
}
} // namespace

bool IsURLFileName(const AnsiString &FileName) {
    return HasPrefix(FileName, "http://") || HasPrefix(FileName, "https://");
}

void TPxImageIO::LoadFromURL(const AnsiString &URL) {
    if (Gate([this, URL] { LoadFromURL(URL); }))
        return;
    Aborting = false;
    if (!IsURLFileName(URL)) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    FetchURL(URL);
}

// Only a complete 200 answer within the size cap is loaded; everything else ends in Aborting and the
// finish event, except a stop asked for by the caller, which ends quietly.
void TPxImageIO::FetchURL(const AnsiString &URL) {
    TMemoryStream body;
    bool ok = false;
    try {
        net::TSessionOptions so;
        so.Agent = "Mozilla/4.*";
        so.Proxy = ProxyAddress.empty() ? net::TProxyMode::Direct : net::TProxyMode::UseProxy;
        so.ProxyServer = ProxyAddress;
        so.ProxyUsername = ProxyUser;
        so.ProxyPassword = ProxyPassword;
        net::TInternetSession session(so);
        net::TRequestOptions ro;
        // An address with nothing after the host names the site's root.
        ro.Url = URL;
        const size_t hostEnd = URL.find_first_of("/?#", URL.find("//") + 2);
        if (hostEnd == AnsiString::npos)
            ro.Url += "/";
        else if (URL[hostEnd] != '/')
            ro.Url.insert(hostEnd, "/");
        ro.ConnectTimeoutMs = URLConnectTimeoutMs;
        ro.StallTimeoutMs = URLStallTimeoutMs;
        ro.SendTimeoutMs = URLStallTimeoutMs;
        ro.KeepConnection = false;
        net::THttpRequest request(session, ro);
        if (request.Send() && request.StatusCode() == 200) {
            int64_t length = 0;
            AnsiString text;
            if (request.QueryHeader("Content-Length", text))
                length = StrToInt64Def(Trim(text), 0);
            if (length <= URLMaxBodyBytes) {
                std::vector<uint8_t> buffer(65536);
                ok = true;
                for (;;) {
                    if (Aborting) {
                        return; // the caller stopped the transfer: no load, no finish event
                    }
                    const int64_t n = request.Read(buffer.data(), int64_t(buffer.size()));
                    if (n < 0) {
                        ok = false;
                        break;
                    }
                    if (n == 0)
                        break;
                    if (body.Size() + n > URLMaxBodyBytes) {
                        ok = false;
                        break;
                    }
                    body.WriteBuffer(buffer.data(), n);
                    if (length > 0 && OnProgress)
                        OnProgress(this, int(body.Size() * 100 / length));
                }
            }
        }
    } catch (const Exception &) {
        ok = false;
    }
    if (!ok || body.Size() == 0) {
        Aborting = true;
        DoFinishWork();
        return;
    }
    body.SetPosition(0);
    LoadFromStream(body);
}

// --- AVI frames ---

int TPxImageIO::OpenAVIFile(const AnsiString &FileName) {
    CloseAVIFile();
    FParams->AVIFrameCount = 0;
    FParams->FileName = FileName;
    FParams->FileType = 0;
    try {
        AVIFile = std::make_unique<TPxAVIReader>(FileName);
    } catch (const Exception &) {
        Aborting = true;
        return 0;
    }
    FParams->AVIFrameCount = int(AVIFile->FrameCount());
    FParams->AVIFrameDelay = 0;
    return FParams->AVIFrameCount;
}

void TPxImageIO::CloseAVIFile() { AVIFile.reset(); }

void TPxImageIO::LoadAVIFrame(uint32_t Index) {
    if (Gate([this, Index] { LoadAVIFrame(Index); }))
        return;
    Aborting = false;
    FinishAfter([&] {
        if (!PrepareBitmap() || !AVIFile || Index >= AVIFile->FrameCount())
            return;
        TIOParamsVals &p = *FParams;
        p.AVIFrameCount = int(AVIFile->FrameCount());
        p.AVIFrameDelay = AVIFile->FrameDelay();
        if (!AVIFile->ReadFrame(Index, *FPxBitmap))
            return;
        switch (AVIFile->BitCount()) {
        case 1:
        case 4:
        case 8:
            p.BitsPerSample = AVIFile->BitCount();
            p.SamplesPerPixel = 1;
            break;
        case 15:
            p.BitsPerSample = 5;
            p.SamplesPerPixel = 3;
            break;
        case 16:
        case 24:
        case 32:
            p.BitsPerSample = 8;
            p.SamplesPerPixel = 3;
            break;
        default:
            break;
        }
        p.SetDPIX(DefaultDPIX);
        p.SetDPIY(DefaultDPIY);
        p.Width = FPxBitmap->Width();
        p.Height = FPxBitmap->Height();
        p.ColorMap.clear();
        p.ColorMapCount = 0;
        UpdateView();
    });
}

// --- acquisition ---

TPxWia *TPxImageIO::GetWia() {
    if (!FWia) {
        FWia = std::make_unique<TPxWia>(this);
        FWia->ProgressCallback = [this](int Percent) { return DoProgress(Percent); };
    }
    return FWia.get();
}

TPxDirectShow *TPxImageIO::GetDirectShow() {
    if (!FDirectShow)
        FDirectShow = std::make_unique<TPxDirectShow>();
    // An attached image view hears of new frames and graph events through its window. A view that is not
    // placed yet gets no window made for it here; asking again once it is placed tells it.
    auto *view = dynamic_cast<TWinControl *>(dynamic_cast<IPxImageView *>(FAttachedPxImage));
    if (view && (view->HandleAllocated() || view->Parent()))
        FDirectShow->SetNotifyWindow(view->Handle(), PXM_DSHOWNEWFRAME, PXM_DSHOWEVENT);
    return FDirectShow.get();
}
