// Clipboard and drop blocks from other programs, damaged: every cut-off copy of a good block is
// refused (a block is built to its exact size, so a shorter one is cut short), and every copy with
// one bit flipped is refused or read into items that lie inside the block.
#include "controls/shell/shell_clipboard_blocks.h"
#include "controls/shell/shell_id_list.h"
#include "platform/testing/damaged_copies.h"

#include <gtest/gtest.h>

namespace {

std::span<const std::uint8_t> Bytes(const std::string &Text) {
    return {reinterpret_cast<const std::uint8_t *>(Text.data()), Text.size()};
}

std::string Text(const std::vector<std::uint8_t> &Block) { return {Block.begin(), Block.end()}; }

} // namespace

TEST(DamagedBlocks, IdListArraysAreRefusedOrReadFromInside) {
    const TItemIdList parent = MakeIdItem(sikFolder, "site");
    const std::string good =
        Text(BuildIdListArray(&parent, {MakeIdItem(sikFile, "a.xml"), MakeIdItem(sikFolder, "images")}));
    for (const testsupport::TDamagedCopy &copy : testsupport::DamagedCopies(good)) {
        SCOPED_TRACE(copy.What);
        const auto read = ReadIdListArray(Bytes(copy.Bytes));
        if (copy.Bytes.size() < good.size()) {
            EXPECT_FALSE(read.has_value());
        } else if (read) {
            // Each list is bytes of the block (lists may overlap when an offset is off).
            EXPECT_LE(read->Children.size(), copy.Bytes.size() / 4);
            EXPECT_NE(copy.Bytes.find(Text(read->Parent.Bytes)), std::string::npos);
            for (const TItemIdList &child : read->Children)
                EXPECT_NE(copy.Bytes.find(Text(child.Bytes)), std::string::npos);
        }
    }
}

TEST(DamagedBlocks, FileDropBlocksAreRefusedOrReadFromInside) {
    const std::string good = Text(BuildFileDropBlock({"/site/a.xml", "/site/images/b c.png"}));
    for (const testsupport::TDamagedCopy &copy : testsupport::DamagedCopies(good)) {
        SCOPED_TRACE(copy.What);
        const auto read = ReadFileDropBlock(Bytes(copy.Bytes));
        if (copy.Bytes.size() < good.size()) {
            EXPECT_FALSE(read.has_value());
        } else if (read) {
            for (const AnsiString &name : *read)
                EXPECT_NE(copy.Bytes.find(name + '\0', 20), std::string::npos) << name;
        }
    }
}
