// Lists by value, the byte array's growth rule, the measuring stream and the key set.
#include "image/core/util/containers.h"
#include "image/core/util/image_limits.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PxContainers, ListsKeepItemsByValue) {
    TPxRecordList l(3);
    const char a[3] = {'a', 'b', 'c'}, b[3] = {'d', 'e', 'f'};
    EXPECT_EQ(l.Add(a), 0);
    EXPECT_EQ(l.Add(b), 1);
    EXPECT_TRUE(l.ItemsChanged());
    EXPECT_EQ(std::memcmp(l.Get(1), "def", 3), 0);
    l.Delete(-1);
    l.Delete(2);
    EXPECT_EQ(l.Count(), 2);
    l.Delete(0);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(std::memcmp(l.Get(0), "def", 3), 0);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_FALSE(l.ItemsChanged());
    EXPECT_THROW(l.SetCount(-1), EPxImageLimit);
    EXPECT_THROW(l.SetCount(INT32_MAX), EPxImageLimit);
}

TEST(PxContainers, ValueListsCopyTheirExtrasAndRefuseOtherKinds) {
    TPxIntegerList ints;
    ints.SetCount(2);
    ints[0] = 7;
    ints[1] = -3;
    ints.Extra[2] = 42;
    TPxIntegerList copy;
    copy.Assign(&ints);
    EXPECT_EQ(copy[1], -3);
    EXPECT_EQ(copy.Extra[2], 42);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 2);
    copy.Clear();
    EXPECT_EQ(copy.Extra[2], 0);
    EXPECT_EQ(copy.ItemSize(), 4);
    TPxDoubleList doubles;
    doubles.SetCount(1);
    doubles[0] = 1.5;
    EXPECT_THROW(ints.Assign(&doubles), EConvertError);
}

TEST(PxContainers, ByteArrayGrowsInBlocks) {
    TPxByteArray a;
    for (int i = 0; i < 8192; ++i)
        a.AppendByte(uint8_t(i));
    EXPECT_EQ(a.Capacity(), 8192);
    a.AppendByte(1);
    EXPECT_EQ(a.Capacity(), 8193 + 8192);
    EXPECT_EQ(a.Data()[100], 100);

    TPxByteArray big;
    big.SetSize(40000 - 8192);
    EXPECT_EQ(big.Capacity(), 40000);
    big.Data()[99] = 5;
    big.SetSize(31808);
    EXPECT_EQ(big.Capacity(), 40000) << "one growth block unused: kept";
    big.SetSize(100);
    EXPECT_EQ(big.Capacity(), 8292);
    EXPECT_EQ(big.Data()[99], 5);
    EXPECT_THROW(big.SetSize(-5), EPxImageLimit);
}

TEST(PxContainers, AppendFromAShortStream) {
    TPxByteArray a;
    a.AppendByte(9);
    TStringStream s("0123456789");
    EXPECT_EQ(a.AppendFromStream(&s, 100000), 10);
    EXPECT_EQ(a.Size(), 11);
    EXPECT_EQ(a.Data()[0], 9);
    EXPECT_EQ(a.Data()[10], '9');
}

TEST(PxContainers, NulStreamMeasures) {
    TNulStream s;
    char buf[16] = {};
    s.Write(buf, 10);
    s.Write(buf, 5);
    EXPECT_EQ(s.Position(), 15);
    EXPECT_EQ(s.Size(), 15);
    s.Seek(4, soBeginning);
    s.Read(buf, 3);
    EXPECT_EQ(s.Position(), 7);
    EXPECT_EQ(s.Size(), 15);
    EXPECT_EQ(s.Seek(2, soEnd), 13);
}

TEST(PxContainers, KeySetCountsDistinctKeys) {
    THash1 h(13);
    EXPECT_EQ(h.KeyToBucket(1), h.KeyToBucket(8193));
    EXPECT_TRUE(h.AddKey(1));
    EXPECT_TRUE(h.AddKey(8193));
    EXPECT_FALSE(h.AddKey(1));
    EXPECT_EQ(h.Count(), 2);
}
