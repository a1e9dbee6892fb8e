#include "controls/shell/shell_locator.h"

namespace shelllocator {
namespace {
constexpr size_t SizeBytes = 4;
} // namespace
} // namespace shelllocator

void TSxShellLocator::SetIdList(const TItemIdList &Value) {
    if (FIdList == Value)
        return;
    FIdList = Value;
    if (OnChange)
        OnChange(nullptr);
}

bool TSxShellLocator::SetPathName(const AnsiString &Value) {
    const std::optional<TItemIdList> list = PathToIdList(Value);
    if (!list)
        return false;
    SetIdList(*list);
    return true;
}

std::vector<std::uint8_t> TSxShellLocator::WritePidl() const {
    const std::uint32_t size = std::uint32_t(FIdList.Bytes.size());
    std::vector<std::uint8_t> out;
    for (size_t i = 0; i < shelllocator::SizeBytes; ++i)
        out.push_back(std::uint8_t(size >> (8 * i)));
    out.insert(out.end(), FIdList.Bytes.begin(), FIdList.Bytes.end());
    return out;
}

bool TSxShellLocator::ReadPidl(std::span<const std::uint8_t> Bytes) {
    std::optional<TItemIdList> list;
    if (Bytes.size() >= shelllocator::SizeBytes) {
        std::uint32_t size = 0;
        for (size_t i = 0; i < shelllocator::SizeBytes; ++i)
            size |= std::uint32_t(Bytes[i]) << (8 * i);
        const auto body = Bytes.subspan(shelllocator::SizeBytes);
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
