// TGraphic basics, the picture-format registry and TPicture.
#include "platform/graphics/graphic.h"

#include "platform/core/streams.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

AnsiString Lower(AnsiString s) {
    for (auto &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct TRegistered {
    TFileFormat Format;
    TGraphicFactory Factory;
};

// Registrations happen at start-up; the lock only guards against a late registration on another thread.
std::mutex RegistryLock;

std::vector<TRegistered> &Registry() {
    static std::vector<TRegistered> formats = [] {
        std::vector<TRegistered> f;
        auto bmp = [] { return std::unique_ptr<TGraphic>(new TBitmap); };
        auto jpg = [] { return std::unique_ptr<TGraphic>(new TJPEGImage); };
        auto ico = [] { return std::unique_ptr<TGraphic>(new TIcon); };
        f.push_back({{"bmp", "Bitmaps", "TBitmap"}, bmp});
        f.push_back({{"jpg", "JPEG Image File", "TJPEGImage"}, jpg});
        f.push_back({{"jpeg", "JPEG Image File", "TJPEGImage"}, jpg});
        f.push_back({{"ico", "Icons", "TIcon"}, ico});
        return f;
    }();
    return formats;
}

AnsiString ExtensionOf(const AnsiString &FileName) {
    size_t slash = FileName.find_last_of('/');
    size_t dot = FileName.find_last_of('.');
    if (dot == AnsiString::npos || (slash != AnsiString::npos && dot < slash))
        return "";
    return Lower(FileName.substr(dot + 1));
}

// A new, empty graphic of a registered class.
std::unique_ptr<TGraphic> CreateGraphic(const AnsiString &ClassName) {
    std::lock_guard guard(RegistryLock);
    for (const auto &r : Registry())
        if (r.Format.ClassName == ClassName)
            return r.Factory();
    return nullptr;
}

} // namespace

void TGraphic::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    Changed();
}

void TGraphic::Changed() {
    FModified = true;
    if (OnChange)
        OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString &FileName) {
    TMemoryStream s;
    try {
        s.LoadFromFile(FileName);
    } catch (const EStreamError &) {
        throw EInvalidGraphic("Cannot open file \"" + FileName + "\"");
    }
    LoadFromStream(&s);
}

void TGraphic::SaveToFile(const AnsiString &FileName) {
    TMemoryStream s;
    SaveToStream(&s);
    // Through a temporary name, so that a failed save keeps the previous file.
    try {
        s.SaveToFile(FileName);
    } catch (const EStreamError &) {
        throw EInvalidGraphic("Cannot create file \"" + FileName + "\"");
    }
}

void RegisterFileFormat(const AnsiString &Extension, const AnsiString &Description, const AnsiString &ClassName,
                        TGraphicFactory Factory) {
    std::lock_guard guard(RegistryLock);
    auto &reg = Registry();
    const AnsiString ext = Lower(Extension);
    std::erase_if(reg, [&](const TRegistered &r) { return r.Format.Extension == ext; });
    reg.push_back({{ext, Description, ClassName}, std::move(Factory)});
}

void UnregisterGraphicClass(const AnsiString &ClassName) {
    std::lock_guard guard(RegistryLock);
    std::erase_if(Registry(), [&](const TRegistered &r) { return r.Format.ClassName == ClassName; });
}

std::vector<TFileFormat> GraphicFileFormats() {
    std::lock_guard guard(RegistryLock);
    std::vector<TFileFormat> out;
    for (const auto &r : Registry())
        out.push_back(r.Format);
    return out;
}

AnsiString GraphicFilter(const AnsiString &ClassName) {
    AnsiString all, each;
    for (const auto &f : GraphicFileFormats()) {
        if (!ClassName.empty() && f.ClassName != ClassName)
            continue;
        const AnsiString mask = "*." + f.Extension;
        all += (all.empty() ? "" : ";") + mask;
        each += "|" + f.Description + " (" + mask + ")|" + mask;
    }
    return "All (" + all + ")|" + all + each;
}

void TGraphic::DefineProperties(TFiler *Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data", [this](TStream *Stream) { LoadFromStream(Stream); }, [this](TStream *Stream) { SaveToStream(Stream); },
        !Empty());
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange)
        OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) {
    FGraphic = std::move(Value);
    if (FGraphic)
        FGraphic->OnChange = [this](TObject *) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic *Value) {
    if (!Value) {
        SetGraphic(std::unique_ptr<TGraphic>());
        return;
    }
    std::unique_ptr<TGraphic> copy = CreateGraphic(Value->ClassName());
    if (!copy)
        throw EInvalidGraphic("Unknown picture class " + Value->ClassName());
    copy->Assign(Value);
    SetGraphic(std::move(copy));
}

void TPicture::Assign(const TPersistent *Source) {
    if (!Source) {
        SetGraphic(std::unique_ptr<TGraphic>());
        return;
    }
    if (auto p = dynamic_cast<const TPicture *>(Source)) {
        if (p != this)
            SetGraphic(p->FGraphic.get());
        return;
    }
    if (auto g = dynamic_cast<const TGraphic *>(Source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent *Dest) const {
    if (auto g = dynamic_cast<TGraphic *>(Dest); g && FGraphic) {
        g->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TPicture::DefineProperties(TFiler *Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream *Stream) {
            uint8_t length = 0;
            Stream->ReadBuffer(&length, 1);
            AnsiString name(length, '\0');
            Stream->ReadBuffer(name.data(), length);
            std::unique_ptr<TGraphic> graphic = CreateGraphic(name);
            if (!graphic)
                throw EInvalidGraphic("Unknown picture class " + name);
            graphic->LoadFromStream(Stream);
            SetGraphic(std::move(graphic));
        },
        [this](TStream *Stream) {
            const AnsiString name = FGraphic->ClassName();
            const auto length = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
            Stream->WriteBuffer(&length, 1);
            Stream->WriteBuffer(name.data(), length);
            FGraphic->SaveToStream(Stream);
        },
        FGraphic && !FGraphic->Empty());
}

TBitmap *TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap *>(FGraphic.get()))
        SetGraphic(std::unique_ptr<TGraphic>(new TBitmap));
    return static_cast<TBitmap *>(FGraphic.get());
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const AnsiString &FileName) {
    const AnsiString ext = ExtensionOf(FileName);
    TGraphicFactory factory;
    {
        std::lock_guard guard(RegistryLock);
        for (const auto &r : Registry())
            if (r.Format.Extension == ext)
                factory = r.Factory;
    }
    if (!factory)
        throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    std::unique_ptr<TGraphic> g = factory();
    g->LoadFromFile(FileName);
    SetGraphic(std::move(g));
}

void TPicture::SaveToFile(const AnsiString &FileName) {
    if (FGraphic)
        FGraphic->SaveToFile(FileName);
}
