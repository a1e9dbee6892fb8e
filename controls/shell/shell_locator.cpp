#include "controls/shell/shell_locator.h"

#include "platform/core/streams.h"
#include "platform/core/text_form.h"

namespace sxshell {
namespace {
constexpr size_t SizeBytes = 4;
} // namespace
} // namespace sxshell

const TMetaClass TSxShellLocator::StaticClass("TSxShellLocator", &TPersistent::StaticClass, nullptr, nullptr);

const TItemIdList &TSxShellLocator::IdList() const {
    if (FKind == TKind::Special && !FLookedUp) {
        FLookedUp = true;
        // A number our namespace lacks stands for the desktop.
        FIdList = GetSpecialFolderLocation(FSpecialFolder).value_or(TItemIdList{});
    }
    return FIdList;
}

void TSxShellLocator::Changed() {
    if (OnChange)
        OnChange(nullptr);
}

void TSxShellLocator::SetIdList(const TItemIdList &Value) {
    const bool changed = FKind == TKind::Special || CompareIdLists(&FIdList, &Value) != 0;
    FKind = TKind::IdList;
    FSpecialFolder = sfNone;
    FLookedUp = false;
    FIdList = IdListCount(&Value) > 0 ? Value : TItemIdList{};
    if (changed)
        Changed();
}

void TSxShellLocator::SetSpecialFolder(int Value) {
    const bool changed = FKind != TKind::Special || FSpecialFolder != Value;
    FKind = TKind::Special;
    FSpecialFolder = Value;
    FLookedUp = false;
    FIdList = TItemIdList{};
    if (changed)
        Changed();
}

bool TSxShellLocator::SetPathName(const AnsiString &Value) {
    const std::optional<TItemIdList> list = PathToIdList(Value);
    SetIdList(list ? *list : TItemIdList{});
    return list.has_value();
}

bool TSxShellLocator::IsSameAs(const TSxShellLocator &Other) const {
    if (&Other == this)
        return true;
    if (FKind != Other.FKind)
        return false;
    return FKind == TKind::Special ? FSpecialFolder == Other.FSpecialFolder
                                   : CompareIdLists(&FIdList, &Other.FIdList) == 0;
}

void TSxShellLocator::Assign(const TSxShellLocator &Source) {
    if (IsSameAs(Source))
        return;
    if (Source.FKind == TKind::Special)
        SetSpecialFolder(Source.FSpecialFolder);
    else
        SetIdList(Source.FIdList);
}

void TSxShellLocator::Assign(const TPersistent *Source) {
    if (!Source) {
        if (FKind == TKind::IdList && IdListCount(&FIdList) == 0)
            return;
        FKind = TKind::Special; // makes SetIdList notify
        SetIdList(TItemIdList{});
        return;
    }
    if (auto *other = dynamic_cast<const TSxShellLocator *>(Source)) {
        Assign(*other);
        return;
    }
    TPersistent::Assign(Source);
}

std::vector<std::uint8_t> TSxShellLocator::WritePidl() const {
    std::vector<std::uint8_t> out{std::uint8_t(FKind)};
    if (FKind == TKind::Special) {
        out.push_back(std::uint8_t(FSpecialFolder));
        return out;
    }
    const std::uint32_t size = std::uint32_t(FIdList.Bytes.size());
    for (size_t i = 0; i < sxshell::SizeBytes; ++i)
        out.push_back(std::uint8_t(size >> (8 * i)));
    out.insert(out.end(), FIdList.Bytes.begin(), FIdList.Bytes.end());
    return out;
}

bool TSxShellLocator::ReadPidl(std::span<const std::uint8_t> Bytes) {
    if (Bytes.size() >= 2 && Bytes[0] != 0) {
        SetSpecialFolder(Bytes[1]);
        return true;
    }
    std::optional<TItemIdList> list;
    if (Bytes.size() >= 1 + sxshell::SizeBytes) {
        std::uint32_t size = 0;
        for (size_t i = 0; i < sxshell::SizeBytes; ++i)
            size |= std::uint32_t(Bytes[1 + i]) << (8 * i);
        const auto body = Bytes.subspan(1 + sxshell::SizeBytes);
        if (size == 0) {
            // An empty list is stored as the desktop folder.
            SetSpecialFolder(sfDesktop);
            return true;
        }
        // The stated size must be exactly the list's own.
        if (size <= body.size()) {
            list = IdListFromBytes(body.first(size));
            if (list && list->Bytes.size() != size)
                list.reset();
        }
    }
    SetIdList(list ? *list : TItemIdList{});
    return list.has_value();
}

void TSxShellLocator::DefineProperties(TFiler *Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Pidl",
        [this](TStream *Stream) {
            std::vector<std::uint8_t> bytes(size_t(Stream->Size()));
            Stream->SetPosition(0);
            if (!bytes.empty())
                Stream->ReadBuffer(bytes.data(), std::int64_t(bytes.size()));
            ReadPidl(bytes);
        },
        [this](TStream *Stream) {
            const std::vector<std::uint8_t> bytes = WritePidl();
            Stream->WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
        },
        HasPidl());
}
