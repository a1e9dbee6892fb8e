#include "controls/shell/shell_clipboard_blocks.h"

#include "platform/core/byte_io.h"

namespace sxshell {
namespace {
constexpr size_t DropHeaderBytes = 20;
// Far more items than a selection holds; it bounds what a block from outside may claim.
constexpr std::uint32_t MaxItems = 1u << 20;
} // namespace
} // namespace sxshell

using namespace sxshell;

std::vector<std::uint8_t> BuildIdListArray(const TItemIdList *Parent, const std::vector<TItemIdList> &Children) {
    const TItemIdList parent = CopyIdList(Parent);
    const size_t table = 4 + 4 * (Children.size() + 1);
    size_t size = table + parent.Bytes.size();
    for (const TItemIdList &c : Children)
        size += c.Bytes.size();
    TByteWriter block;
    block.Bytes.reserve(size);
    block.Le32(std::uint32_t(Children.size()));
    block.Zeros(table - 4);
    auto place = [&](size_t Slot, const TItemIdList &List) {
        block.PatchLe32(4 + 4 * Slot, std::uint32_t(block.Pos()));
        block.Put(List.Bytes.data(), List.Bytes.size());
    };
    place(0, parent);
    for (size_t i = 0; i < Children.size(); ++i)
        place(i + 1, Children[i]);
    return std::move(block.Bytes);
}

std::optional<TShellIdListArray> ReadIdListArray(std::span<const std::uint8_t> Block) {
    if (Block.size() < 4)
        return std::nullopt;
    const std::uint32_t count = Le32At(Block, 0);
    if (count > MaxItems || 4 + 4 * (std::uint64_t(count) + 1) > Block.size())
        return std::nullopt;
    TShellIdListArray result;
    for (std::uint32_t i = 0; i <= count; ++i) {
        const std::uint32_t offset = Le32At(Block, 4 + 4 * size_t(i));
        if (offset >= Block.size())
            return std::nullopt;
        std::optional<TItemIdList> list = IdListFromBytes(Block.subspan(offset));
        if (!list)
            return std::nullopt;
        if (i == 0)
            result.Parent = std::move(*list);
        else
            result.Children.push_back(std::move(*list));
    }
    return result;
}

std::vector<std::uint8_t> BuildFileDropBlock(const std::vector<AnsiString> &Names) {
    size_t size = DropHeaderBytes + 1;
    for (const AnsiString &n : Names)
        size += n.size() + 1;
    TByteWriter block;
    block.Bytes.reserve(size);
    block.Le32(std::uint32_t(DropHeaderBytes)); // drop point, non-client and wide stay 0
    block.Zeros(DropHeaderBytes - 4);
    for (const AnsiString &n : Names) {
        block.Str(n);
        block.U8(0);
    }
    block.U8(0);
    return std::move(block.Bytes);
}

std::optional<std::vector<AnsiString>> ReadFileDropBlock(std::span<const std::uint8_t> Block) {
    if (Block.size() < DropHeaderBytes + 1)
        return std::nullopt;
    const std::uint32_t first = Le32At(Block, 0);
    if (first < DropHeaderBytes || first >= Block.size() || Le32At(Block, 16) != 0)
        return std::nullopt;
    std::vector<AnsiString> names;
    size_t at = first;
    while (true) {
        size_t end = at;
        while (end < Block.size() && Block[end] != 0)
            ++end;
        if (end >= Block.size())
            return std::nullopt; // a name without its zero, or no closing zero
        if (end == at)
            break;
        names.emplace_back(reinterpret_cast<const char *>(Block.data() + at), end - at);
        at = end + 1;
    }
    return names;
}
