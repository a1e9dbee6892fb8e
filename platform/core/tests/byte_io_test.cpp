// Numbers in bytes: both byte orders, and the bounds that keep a reader of outside data inside its block.
#include "platform/core/byte_io.h"

#include <gtest/gtest.h>

TEST(ByteIO, BothByteOrdersFromOneBlock) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    TByteReader r(bytes);
    EXPECT_EQ(r.Le16(), 0x3412);
    EXPECT_EQ(r.Seek(0).Be16(), 0x1234);
    EXPECT_EQ(r.Seek(1).Le32(), 0x9A785634u);
    EXPECT_EQ(r.Seek(1).Be32(), 0x3456789Au);
    EXPECT_EQ(U32At(bytes, 0, true), 0x78563412u);
    EXPECT_EQ(U32At(bytes, 0, false), 0x12345678u);
    EXPECT_EQ(U16At(bytes, 3, false), 0x789A);
}

TEST(ByteIO, ReadsPastTheEndGiveZerosAndTellHowMuchWasMissing) {
    const uint8_t bytes[] = {0xFF, 0xEE, 0xDD};
    TByteReader r(bytes);
    r.Seek(2);
    EXPECT_EQ(r.Le32(), 0xDDu); // one byte from the block, three missing
    EXPECT_EQ(r.Pos(), 6u);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.Left(), 0u);
    uint8_t to[4] = {1, 1, 1, 1};
    EXPECT_EQ(r.Seek(1).Read(to, 4), 2u);
    EXPECT_EQ(to[0], 0xEE);
    EXPECT_EQ(to[2], 0);
    // Point reads far past the end, and an offset near the top of the range, stay inside.
    EXPECT_EQ(Le32At(bytes, 100), 0u);
    EXPECT_EQ(Be32At(bytes, SIZE_MAX - 1), 0u);
    r.Seek(1);
    r.Skip(SIZE_MAX);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.U8(), 0);
}

TEST(ByteIO, WriterGathersAndPatchesInsideWhatItWrote) {
    TByteWriter w;
    w.Le16(0x0102);
    w.Be16(0x0102);
    w.Le32(0);
    w.PatchLe32(4, 0xA1B2C3D4);
    EXPECT_EQ(w.Bytes, (std::vector<uint8_t>{0x02, 0x01, 0x01, 0x02, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_THROW(w.PatchLe32(6, 0), std::out_of_range);
    EXPECT_THROW(w.PatchLe16(SIZE_MAX, 0), std::out_of_range);
    uint8_t field[6] = {};
    PutLe16At(field, 4, 0xBEEF);
    EXPECT_EQ(field[4], 0xEF);
    EXPECT_THROW(PutLe32At(field, 3, 0), std::out_of_range);
}
