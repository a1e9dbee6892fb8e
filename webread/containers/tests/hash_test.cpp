#include "stream_helpers.h"
#include "webread/containers/hash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

std::uint32_t *Insert(TWrHash &H, const WideString &Key, std::uint32_t Value) {
    auto *Item = static_cast<std::uint32_t *>(H.FindOrInsert(&Key));
    *Item = Value;
    return Item;
}

std::uint32_t ValueOf(TWrHash &H, const WideString &Key) {
    const auto *Item = static_cast<const std::uint32_t *>(H.Find(&Key));
    return Item != nullptr ? *Item : 0;
}

TEST(WrHashBuckets, GrowAsCountReachesTheBucketCount) {
    TWrCardinalHash H(WideStringKeyHandlerCS());
    std::vector<int> Seen;
    for (int I = 0; I < 24; ++I) {
        Insert(H, u"k" + Utf8ToWide(std::to_string(I)), I);
        Seen.push_back(H.HashCount());
    }
    EXPECT_EQ(Seen[5], 7);
    EXPECT_EQ(Seen[6], 15); // the seventh key
    EXPECT_EQ(Seen[13], 15);
    EXPECT_EQ(Seen[14], 23);
    EXPECT_EQ(Seen[22], 31);
    for (int I = 0; I < 24; ++I)
        EXPECT_EQ(ValueOf(H, u"k" + Utf8ToWide(std::to_string(I))), static_cast<std::uint32_t>(I));
}

TEST(WrHashBuckets, SetHashCountRulesAndErrors) {
    TWrCardinalHash H(WideStringKeyHandlerCS());
    H.SetHashCount(16);
    EXPECT_EQ(H.HashCount(), 23);
    H.SetHashCount(0);
    EXPECT_EQ(H.HashCount(), 7);
    for (int I = 0; I < 10; ++I)
        Insert(H, Utf8ToWide(std::to_string(I)), I + 100);
    EXPECT_EQ(ErrorOf([&] { H.SetHashCount(3); }), "Class TWrCardinalHash: Invalid HashCount (3)");
    H.SetHashCount(100);
    EXPECT_EQ(H.HashCount(), 103);
    EXPECT_EQ(ValueOf(H, u"7"), 107u); // rehashed entries are still found
}

TEST(WrHashInsert, PresentKeysAndCaseRules) {
    TWrCardinalHash CI(WideStringKeyHandlerCI());
    const WideString Title = u"Title", Upper = u"TITLE";
    *static_cast<std::uint32_t *>(CI.InsertIfAbsent(&Title)) = 102;
    EXPECT_EQ(CI.InsertIfAbsent(&Upper), nullptr);
    EXPECT_EQ(CI.Count(), 1);
    EXPECT_EQ(*static_cast<std::uint32_t *>(CI.FindOrInsert(&Upper)), 102u);
    EXPECT_EQ(CI.LookupIdByText(u"tItLe", 5), 102u);
    EXPECT_EQ(CI.LookupIdByText(u"titles", 6), 0u);

    TWrCardinalHash CS(WideStringKeyHandlerCS());
    Insert(CS, Title, 1);
    EXPECT_EQ(CS.Find(&Upper), nullptr);
    EXPECT_EQ(CS.LookupIdByText(u"Title", 5), 1u);
}

TEST(WrHashDelete, FreeSlotsAreReusedAndClearEmptiesTheFreeList) {
    TWrCardinalHash H(WideStringKeyHandlerCS());
    // Six entries fill a block of six; five still need it, so one deletion does not compact.
    for (const char16_t *K : {u"a", u"b", u"c", u"d", u"e", u"g"})
        Insert(H, K, 1);
    const int Slots = H.SlotCount();
    const WideString B = u"b";
    H.Delete(&B);
    EXPECT_TRUE(H.IsDeletedSlot(1));
    EXPECT_EQ(ErrorOf([&] { H.ItemOfSlot(1); }), "Class TWrCardinalHash: Item is deleted");
    Insert(H, u"f", 6);
    EXPECT_EQ(H.SlotCount(), Slots);
    EXPECT_FALSE(H.IsDeletedSlot(1));
    EXPECT_EQ(*static_cast<std::uint32_t *>(H.ItemOfSlot(1)), 6u);
    H.Delete(&B); // absent: nothing happens
    EXPECT_EQ(H.Count(), 6);

    const WideString C = u"c";
    H.Delete(&C);
    H.Clear();
    EXPECT_EQ(H.HashCount(), 7);
    EXPECT_EQ(H.SlotCount(), 0);
    Insert(H, u"x", 9);
    EXPECT_EQ(ValueOf(H, u"x"), 9u);
    EXPECT_EQ(H.SlotCount(), 1);
    EXPECT_EQ(ErrorOf([&] { H.IsDeletedSlot(1); }), "Class TWrCardinalHash: List index out of bounds (1)");
}

TEST(WrHashDelete, CompactsWhenACapacityStepFallsEmpty) {
    TWrWideStringHash H(CardinalKeyHandler());
    for (std::uint32_t K = 0; K < 40; ++K)
        static_cast<TWrWideStr *>(H.FindOrInsert(&K))->Set(u"v" + Utf8ToWide(std::to_string(K)));
    for (std::uint32_t K = 0; K < 40; K += 2)
        H.Delete(&K);
    EXPECT_EQ(H.Count(), 20);
    EXPECT_LT(H.SlotCount(), 40);
    for (int S = 0; S < H.SlotCount(); ++S)
        EXPECT_FALSE(H.IsDeletedSlot(S) && S < H.Count()) << S;
    for (std::uint32_t K = 1; K < 40; K += 2)
        EXPECT_EQ(static_cast<TWrWideStr *>(H.Find(&K))->Get(), u"v" + Utf8ToWide(std::to_string(K)));
}

// A naive twin: random inserts and deletes against std::map.
TEST(WrHashTwin, AgreesWithAMapUnderRandomChurn) {
    std::mt19937 Rng(7);
    TWrCardinalHash H(WideStringKeyHandlerCI());
    std::map<WideString, std::uint32_t> Twin;
    for (int Step = 0; Step < 20000; ++Step) {
        const WideString Key = u"K" + Utf8ToWide(std::to_string(Rng() % 300));
        const WideString Lower = u"k" + Key.substr(1);
        if (Rng() % 3 == 0) {
            H.Delete(&Lower); // same key, other case
            Twin.erase(Key);
        } else {
            Insert(H, Key, static_cast<std::uint32_t>(Step));
            Twin[Key] = static_cast<std::uint32_t>(Step);
        }
        ASSERT_EQ(H.Count(), static_cast<int>(Twin.size()));
        ASSERT_LE(H.Count(), H.HashCount());
    }
    for (int I = 0; I < 300; ++I) {
        const WideString Key = u"K" + Utf8ToWide(std::to_string(I));
        const auto It = Twin.find(Key);
        EXPECT_EQ(ValueOf(H, Key), It == Twin.end() ? 0u : It->second) << I;
    }
}

TEST(WrHashErrors, MissingHandlersAndRoutines) {
    TWrKeyHandler Bare(4);
    TWrItemHandler NoStream(4);
    TWrHash H(CardinalItemHandler(), &Bare);
    const std::uint32_t K = 1;
    struct Case {
        const char *What;
        std::function<void()> Body;
        std::string Message;
    } Cases[] = {
        {"nil key handler", [] { TWrCardinalHash X(nullptr); }, "Class TWrHash: KeyHandler is nil"},
        {"nil item handler", [] { TWrHash X(nullptr, CardinalKeyHandler()); },
         "Class TWrContainer: ItemHandler is nil"},
        {"no hash routine", [&] { H.Find(&K); }, "Class TWrHash: OnHashKey not assigned"},
        {"no store routine", [&] { H.InsertIfAbsent(&K); }, "Class TWrHash: OnStoreKey not assigned"},
        {"no buffer hash", [&] { H.FindBuffer(u"a", 1); }, "Class TWrHash: OnHashKeyBuf not assigned"},
        {"no key writer", [&] { WrittenBytes(H); }, "Class TWrHash: OnWriteKey not assigned"},
        {"no key reader", [&] { ReadBytes(H, {}); }, "Class TWrHash: OnReadKey not assigned"},
        {"no item writer",
         [&] {
             TWrHash X(&NoStream, CardinalKeyHandler());
             WrittenBytes(X);
         },
         "Class TWrHash: OnWriteItem not assigned"},
        {"no test", [&] { H.FindBackward(nullptr, nullptr); }, "Class TWrHash: SameItems not assigned"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ErrorOf(C.Body), C.Message) << C.What;
    TWrKeyHandler HalfKey(4);
    HalfKey.SetOnHashKey([](const void *) { return 0u; });
    TWrHash Half(CardinalItemHandler(), &HalfKey);
    EXPECT_EQ(ErrorOf([&] { Half.Find(&K); }), "Class TWrHash: OnSameKeys not assigned");
}

TEST(WrHashStream, GoldenBytesOfACardinalHash) {
    TWrCardinalHash H(WideStringKeyHandlerCI());
    Insert(H, u"a", 1);
    Insert(H, u"x", 0);
    Insert(H, u"bc", 300);
    const WideString X = u"x";
    H.Delete(&X); // deleted entries are not written
    const Bytes Expected = {
        0x44, 0x49, 0x48, 0x43,             // marker "DIHC"
        0x02, 0x01,                         // version 1
        0x02, 0x04,                         // item size 4 (a cardinal)
        0x02, 0x02,                         // count 2, as a cardinal element
        0x23, 0x02, 0x61, 0x00,             // key "a"
        0x02, 0x01,                         // item 1
        0x23, 0x04, 0x62, 0x00, 0x63, 0x00, // key "bc"
        0x05, 0x2C, 0x01,                   // item 300
    };
    EXPECT_EQ(WrittenBytes(H), Expected);

    TWrCardinalHash Back(WideStringKeyHandlerCI());
    Insert(Back, u"old", 5);
    ReadBytes(Back, Expected);
    EXPECT_EQ(Back.Count(), 2);
    EXPECT_EQ(ValueOf(Back, u"A"), 1u);
    EXPECT_EQ(ValueOf(Back, u"BC"), 300u);
    EXPECT_EQ(ValueOf(Back, u"old"), 0u);
}

TEST(WrHashStream, WideCharKeysToWideStringsRoundTrip) {
    TWrWideStringHash H(WideCharKeyHandler());
    const std::pair<char16_t, const char16_t *> Entries[] = {{0x00A0, u"nbsp"}, {0x0027, u"apos"}, {0x20AC, u"euro"}};
    for (auto [C, Name] : Entries)
        static_cast<TWrWideStr *>(H.FindOrInsert(&C))->Set(Name);
    const Bytes Data = WrittenBytes(H);
    const Bytes Start = {'D',  'I',  'H', 'C', 0x02, 0x01, 0x02, 0x04, 0x02, 0x03, 0x03, 0xA0, // key U+00A0 as a word
                         0x23, 0x08, 'n', 0,   'b',  0,    's',  0,    'p',  0};               // "nbsp"
    ASSERT_GE(Data.size(), Start.size());
    EXPECT_EQ(Bytes(Data.begin(), Data.begin() + Start.size()), Start);
    TWrWideStringHash Back(WideCharKeyHandler());
    ReadBytes(Back, Data);
    for (auto [C, Name] : Entries) {
        ASSERT_NE(Back.Find(&C), nullptr);
        EXPECT_EQ(static_cast<TWrWideStr *>(Back.Find(&C))->Get(), Name);
    }
    const char16_t A = u'A';
    EXPECT_EQ(Back.Find(&A), nullptr);
}

TEST(WrHashStream, ManyEntriesReadBackIntoEnoughBucketsAndCutDataKeepsWhatWasRead) {
    TWrCardinalHash H(CardinalKeyHandler());
    for (std::uint32_t K = 0; K < 50; ++K)
        *static_cast<std::uint32_t *>(H.FindOrInsert(&K)) = K * 3;
    const Bytes Data = WrittenBytes(H);
    TWrCardinalHash Back(CardinalKeyHandler());
    ReadBytes(Back, Data);
    EXPECT_EQ(Back.Count(), 50);
    EXPECT_GE(Back.HashCount(), 50);
    for (std::uint32_t K = 0; K < 50; ++K)
        EXPECT_EQ(*static_cast<std::uint32_t *>(Back.Find(&K)), K * 3);

    EXPECT_THROW(ReadBytes(Back, Bytes(Data.begin(), Data.begin() + Data.size() / 2)), EReadError);
    EXPECT_GT(Back.Count(), 0);
    EXPECT_LT(Back.Count(), 50);
    std::uint32_t Zero = 0;
    EXPECT_NE(Back.Find(&Zero), nullptr); // what was read stays usable
    EXPECT_EQ(ErrorOf([&] {
                  ReadBytes(Back, {'D', 'I', 'V', 'C', 2, 1});
              }),
              "Class TWrCardinalHash: Invalid stream format");
}

TEST(WrKeyHashes, DefinedArithmetic) {
    EXPECT_EQ(HashWideStringCS(u"ab", 2), 97u * 31 + 98);
    EXPECT_EQ(HashWideStringCI(u"AB", 2), HashWideStringCS(u"ab", 2));
    EXPECT_EQ(HashWideStringCS(u"", 0), 0u);
    EXPECT_EQ(HashCardinal(0), 0u);
    // One step by hand for 1: 1+4096=4097; ^>>22: 4097; +<<4: 69649; ^>>9: 69649^136=69785; ...
    std::uint32_t A = 1;
    A += A << 12;
    A ^= A >> 22;
    A += A << 4;
    A ^= A >> 9;
    A += A << 10;
    A ^= A >> 2;
    A += A << 7;
    A ^= A >> 12;
    EXPECT_EQ(HashCardinal(1), A);
    EXPECT_NE(HashWideChar(1), HashCardinal(1)); // differs in its second step
}

} // namespace
