// The JPEG marker list and the IPTC list with its block format.
#include "image/formats/marker_list.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(IPTCInfoList, RecordVersionAloneAndHeaderSize) {
    TPxIPTCInfoList l;
    const uint8_t version[2] = {0, 2};
    l.AddRecord(2, 0, version, 2);
    EXPECT_EQ(l.SaveToBuffer(false), (std::vector<uint8_t>{0x1C, 2, 0, 0, 2, 0, 2, 0}));
    const auto withHeader = l.SaveToBuffer(true);
    ASSERT_EQ(withHeader.size(), 26u);
    EXPECT_EQ(std::memcmp(withHeader.data(), "Photoshop 3.0\0008BIM\x04\x04", 20), 0);
    EXPECT_EQ(withHeader[22] | withHeader[23] | withHeader[24] | withHeader[25], 0);
    EXPECT_TRUE(TPxIPTCInfoList().SaveToBuffer(true).empty());
}

TEST(IPTCInfoList, ExtendedLengthAndOddPaddingRoundTrip) {
    TPxIPTCInfoList l;
    std::vector<uint8_t> big(40000, 0xAB);
    l.AddRecord(2, 120, big.data(), int(big.size()));
    l.AddRecord(2, 25, "abc", 3);
    const auto block = l.SaveToBuffer(true);
    // 26 header + 9 + 40000 + 5 + 3 = 40043: odd, one pad byte; the size field leaves it out.
    ASSERT_EQ(block.size(), 40044u);
    EXPECT_EQ(block.back(), 0);
    EXPECT_EQ((block[22] << 24) | (block[23] << 16) | (block[24] << 8) | block[25], 40017);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 26, block.begin() + 35),
              (std::vector<uint8_t>{0x1C, 2, 120, 0x80, 0x04, 0x00, 0x00, 0x9C, 0x40}));

    TPxIPTCInfoList back;
    back.LoadFromBuffer(block.data(), int64_t(block.size()));
    EXPECT_FALSE(back.Edited);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.DataLengthAt(0), 40000);
    EXPECT_EQ(back.DatasetNumberAt(1), 25);
    EXPECT_EQ(std::memcmp(back.DataAt(1), "abc", 3), 0);
}

TEST(IPTCInfoList, ParseStopsAtTheEndOfTheData) {
    struct Case {
        const char *name;
        std::vector<uint8_t> data;
        int count;
    } cases[] = {
        {"no tag byte at all", {1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"data running past the end", {0x1C, 2, 5, 0, 9, 'a', 'b'}, 0},
        {"final empty dataset at the very end", {0x1C, 2, 5, 0, 1, 'a', 0x1C, 2, 6, 0, 0}, 1},
        {"extended head cut short", {0x1C, 2, 5, 0x80, 4, 0, 0}, 0},
        {"leading bytes skipped", {9, 9, 0x1C, 2, 5, 0, 1, 'z'}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPxIPTCInfoList l;
        l.AddRecord(1, 1, "x", 1);
        l.LoadFromBuffer(c.data.data(), int64_t(c.data.size()));
        EXPECT_EQ(l.Count(), c.count);
        EXPECT_FALSE(l.Edited);
    }
}

TEST(MarkerList, OrderLookUpAndReplace) {
    TPxMarkerList m;
    m.AddMarker(0xE1, "one", 3);
    m.AddMarker(0xFE, "c", 1);
    m.AddMarker(0xE1, "two", 3);
    EXPECT_EQ(m.IndexOf(0xE1), 0);
    EXPECT_EQ(m.IndexOf(0xED), -1);
    m.SetMarker(0, 0xED, "iptc!", 5);
    EXPECT_EQ(m.MarkerType(0), 0xED);
    EXPECT_EQ(m.MarkerLength(0), 5);
    EXPECT_EQ(m.IndexOf(0xE1), 2);
    m.DeleteMarker(1);
    EXPECT_EQ(m.Count(), 2);
    EXPECT_THROW(m.MarkerType(2), EListError);
    TPxMarkerList copy;
    copy.Assign(&m);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(std::memcmp(copy.MarkerData(1), "two", 3), 0);
}
