#include "stream_helpers.h"
#include "webread/containers/tree.h"
#include "webread/containers/vector.h"

#include "platform/core/text_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An item handler that records what it was asked to do, for checking which routine runs when.
struct Recorder {
    static std::string Log;
    static void Init(void *Item) {
        *static_cast<std::uint32_t *>(Item) = 0xAB;
        Log += "i";
    }
    static void Free(void *Item) { Log += "f" + std::to_string(*static_cast<std::uint32_t *>(Item)); }
    static void Copy(const void *S, void *T) {
        *static_cast<std::uint32_t *>(T) = *static_cast<const std::uint32_t *>(S);
    }
};
std::string Recorder::Log;

std::unique_ptr<TWrItemHandler> RecordingHandler() {
    auto H = std::make_unique<TWrItemHandler>(4);
    H->SetOnInitItem(Recorder::Init);
    H->SetOnFreeItem(Recorder::Free);
    H->SetOnCopyItem(Recorder::Copy);
    Recorder::Log.clear();
    return H;
}

std::uint32_t &U(void *Item) { return *static_cast<std::uint32_t *>(Item); }

TEST(WrCapacity, FollowsTheQuarterStepRule) {
    const std::pair<int, int> Cases[] = {{0, 0},  {1, 1},   {2, 2},   {3, 4},   {5, 6},     {7, 8},    {8, 8},
                                         {9, 10}, {16, 16}, {17, 20}, {33, 40}, {100, 112}, {129, 160}};
    for (auto [N, Cap] : Cases)
        EXPECT_EQ(VectorCapacityFor(N), Cap) << N;
}

TEST(WrVectorCount, BlockFollowsCountBothWays) {
    TWrWideStringVector V;
    V.SetCount(5);
    EXPECT_EQ(V.Capacity(), 6);
    V.SetCount(9);
    EXPECT_EQ(V.Capacity(), 10);
    V.SetCount(8);
    EXPECT_EQ(V.Capacity(), 8);
    V.SetCount(0);
    EXPECT_EQ(V.Capacity(), 0);
}

TEST(WrVectorCount, GrowingInitsInOrderShrinkingFreesFromTheLastDown) {
    auto H = RecordingHandler();
    {
        TWrVector V(H.get());
        V.SetCount(3);
        EXPECT_EQ(Recorder::Log, "iii");
        U(V.Items(0)) = 0;
        U(V.Items(1)) = 1;
        U(V.Items(2)) = 2;
        V.SetCount(1);
        EXPECT_EQ(Recorder::Log, "iiif2f1");
        Recorder::Log.clear();
    }
    EXPECT_EQ(Recorder::Log, "f0"); // destruction clears
}

TEST(WrVectorCount, WideStringItemsStartEmptyAndSurviveReallocation) {
    TWrWideStringVector V;
    V.SetCount(3);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(V.Text(I), u"");
    // Long and short strings across many block moves.
    for (int I = 0; I < 300; ++I)
        V.AddWideText(WideString(static_cast<std::size_t>(I % 40), u'a' + I % 26));
    ASSERT_EQ(V.Count(), 303);
    for (int I = 0; I < 300; ++I)
        ASSERT_EQ(V.Text(3 + I), WideString(static_cast<std::size_t>(I % 40), u'a' + I % 26));
    V.SetCount(1);
    EXPECT_EQ(V.Count(), 1);
}

TEST(WrVectorInsert, FirstAndLastKeepOrderAndRawSkipsInit) {
    auto H = RecordingHandler();
    TWrVector V(H.get());
    U(V.InsertLast()) = 2;
    U(V.InsertFirst()) = 1;
    U(V.InsertLast()) = 3;
    EXPECT_EQ(Recorder::Log, "iii");
    void *Raw = V.InsertFirstRaw();
    EXPECT_EQ(Recorder::Log, "iii");
    EXPECT_EQ(U(Raw), 1u); // still the bytes of the former first item
    U(Raw) = 0;
    ASSERT_EQ(V.Count(), 4);
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(U(V.Items(I)), static_cast<std::uint32_t>(I));
    EXPECT_EQ(U(V.First()), 0u);
    EXPECT_EQ(U(V.Last()), 3u);
}

TEST(WrVectorErrors, MessagesNameTheClass) {
    TWrWideStringVector V;
    auto H = RecordingHandler();
    TWrItemHandler NoCopy(4);
    struct Case {
        const char *What;
        std::function<void()> Body;
        std::string Message;
    } Cases[] = {
        {"First of empty", [&] { V.First(); }, "Class TWrWideStringVector: List index out of bounds (0)"},
        {"Last of empty", [&] { V.Last(); }, "Class TWrWideStringVector: List index out of bounds (0)"},
        {"negative count", [&] { V.SetCount(-2); }, "Class TWrWideStringVector: List index out of bounds (-2)"},
        {"index past end", [&] { V.Items(0); }, "Class TWrWideStringVector: List index out of bounds (0)"},
        {"no test", [&] { V.FindForward(nullptr, nullptr); }, "Class TWrWideStringVector: SameItems not assigned"},
        {"no test backward", [&] { V.ExistsBackward(nullptr, nullptr); },
         "Class TWrWideStringVector: SameItems not assigned"},
        {"no routine", [&] { V.Iterate(nullptr, nullptr); }, "Class TWrWideStringVector: IterateItems not assigned"},
        {"nil handler", [&] { TWrVector X(nullptr); }, "Class TWrContainer: ItemHandler is nil"},
        {"other handler",
         [&] {
             TWrVector Other(H.get());
             V.Assign(&Other);
         },
         "Class TWrWideStringVector: Itemhandlers do not match"},
        {"no copy routine",
         [&] {
             TWrVector A(&NoCopy), B(&NoCopy);
             A.Assign(&B);
         },
         "Class TWrVector: OnCopyItems not assigned"},
        {"read without routine",
         [&] {
             TWrVector A(&NoCopy);
             ReadBytes(A, {});
         },
         "Class TWrVector: OnReadItem not assigned"},
        {"write without routine",
         [&] {
             TWrVector A(&NoCopy);
             WrittenBytes(A);
         },
         "Class TWrVector: OnWriteItem not assigned"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ErrorOf(C.Body), C.Message) << C.What;
}

TEST(WrHandlerUse, SettersRefuseWhileAContainerHoldsTheHandler) {
    TWrItemHandler H(4);
    H.SetItemSize(8); // free to change while unused
    {
        TWrVector V(&H);
        EXPECT_EQ(H.UseCount(), 1);
        EXPECT_EQ(ErrorOf([&] { H.SetItemSize(4); }),
                  "Class TWrItemHandler: ItemHandler in use while setting ItemSize");
        EXPECT_EQ(ErrorOf([&] { H.SetOnFreeItem(nullptr); }),
                  "Class TWrItemHandler: ItemHandler in use while assigning OnFreeItem");
    }
    EXPECT_EQ(H.UseCount(), 0);
    TWrKeyHandler K(4);
    K.AddUse();
    EXPECT_EQ(ErrorOf([&] { K.SetKeySize(2); }), "Class TWrKeyHandler: ItemHandler in use while setting KeySize");
    EXPECT_EQ(ErrorOf([&] { K.SetOnSameKeyBuf(nullptr); }),
              "Class TWrKeyHandler: ItemHandler in use while assigning OnSameKeyBuf");
    K.ReleaseUse();
}

TEST(WrHandlerUseDeathTest, DestroyingAHandlerInUseStopsTheProgram) {
    EXPECT_DEATH(
        {
            auto *H = new TWrItemHandler(4);
            TWrVector V(H);
            delete H;
        },
        "ItemHandler in use during destruction");
}

TEST(WrVectorWalk, ForwardBackwardAndIterate) {
    TWrWideStringVector V;
    for (const char16_t *S : {u"x", u"match", u"y", u"match"})
        V.AddWideText(S);
    auto IsMatch = [](const void *Item, void *) { return static_cast<const TWrWideStr *>(Item)->Get() == u"match"; };
    EXPECT_EQ(V.FindForward(nullptr, IsMatch), V.Items(1));
    EXPECT_EQ(V.FindBackward(nullptr, IsMatch), V.Items(3));
    EXPECT_TRUE(V.ExistsForward(nullptr, IsMatch));
    WideString Joined;
    V.Iterate(
        [](void *Data, void *Item) { *static_cast<WideString *>(Data) += static_cast<TWrWideStr *>(Item)->Get(); },
        &Joined);
    EXPECT_EQ(Joined, u"xmatchymatch");
    EXPECT_TRUE(V.ContainsWideText(u"y"));
    EXPECT_FALSE(V.ContainsWideText(u"Y"));
}

TEST(WrTypedVectors, PairsAndTriples) {
    TWrWideString2CardinalVector V;
    auto Add = [&](const char16_t *Name, const char16_t *Value, std::uint32_t N) {
        V.AddWideText(Name);
        V.Pair(V.Count() - 1).Value.Set(Value);
        V.Pair(V.Count() - 1).Number = N;
    };
    Add(u"http-equiv", u"refresh", 0);
    Add(u"content", u"text/html", 33);
    Add(u"CONTENT", u"second", 33);
    EXPECT_EQ(V.ValueOfName(u"CONTENT"), u"text/html");
    EXPECT_EQ(V.ValueOfName(u"missing"), u"");
    ASSERT_NE(V.FindByCardinal(33), nullptr);
    EXPECT_EQ(V.FindByCardinal(33)->Value.Get(), u"text/html");
    EXPECT_EQ(V.FindByCardinal(7), nullptr);
}

TEST(WrVectorAssign, FromVectorAndFromTreeInPreOrder) {
    TWrWideStringVector Source;
    Source.AddWideText(u"one");
    Source.AddWideText(u"two");
    TWrWideStringVector Target;
    Target.SetCount(5);
    Target.Assign(&Source);
    ASSERT_EQ(Target.Count(), 2);
    EXPECT_EQ(Target.Text(1), u"two");
    Source.Clear();
    EXPECT_EQ(Target.Text(0), u"one"); // deep copies

    TWrCardinalTree Tree;
    void *A = Tree.AddNumber(1);
    Tree.AddChildNumber(A, 2);
    Tree.AddNumber(3);
    TWrVector Numbers(CardinalItemHandler());
    Numbers.Assign(&Tree);
    ASSERT_EQ(Numbers.Count(), 3);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(U(Numbers.Items(I)), static_cast<std::uint32_t>(I + 1));
}

TEST(WrVectorStream, GoldenBytesOfTwoWideStrings) {
    TWrWideStringVector V;
    V.AddWideText(u"a");
    V.AddWideText(u"bc");
    const Bytes Expected = {
        0x44, 0x49, 0x56, 0x43,             // marker "DIVC"
        0x02, 0x01,                         // version 1
        0x02, 0x04,                         // item size 4 (a wide string)
        0x02, 0x02,                         // count 2
        0x23, 0x02, 0x61, 0x00,             // "a": tag 35, 2 bytes of UTF-16LE
        0x23, 0x04, 0x62, 0x00, 0x63, 0x00, // "bc"
    };
    EXPECT_EQ(WrittenBytes(V), Expected);
    EXPECT_EQ(WrittenBytes(V, 0), Bytes(Expected.begin() + 8, Expected.end())); // body only

    TWrWideStringVector Back;
    Back.AddWideText(u"old");
    ReadBytes(Back, Expected);
    ASSERT_EQ(Back.Count(), 2);
    EXPECT_EQ(Back.Text(0), u"a");
    EXPECT_EQ(Back.Text(1), u"bc");
}

TEST(WrVectorStream, TriplesAndOversizedItemsRoundTrip) {
    // A triple handler twice the standard size: the extra bytes travel raw after the fields.
    TWrItemHandler Wide(static_cast<int>(sizeof(TWrWideString2CardinalItem)) + 4);
    const TWrItemHandler *Std = WideString2CardinalItemHandler();
    Wide.SetOnInitItem(Std->OnInitItem());
    Wide.SetOnFreeItem(Std->OnFreeItem());
    Wide.SetOnReadItem(Std->OnReadItem());
    Wide.SetOnWriteItem(Std->OnWriteItem());
    Wide.SetOnReadHeader(Std->OnReadHeader());
    Wide.SetOnWriteHeader(Std->OnWriteHeader());
    Bytes Data;
    {
        TWrWideString2CardinalVector V(&Wide);
        V.AddWideText(u"n");
        V.Pair(0).Number = 300;
        std::memcpy(reinterpret_cast<unsigned char *>(&V.Pair(0)) + sizeof(TWrWideString2CardinalItem), "XYZW", 4);
        Data = WrittenBytes(V);
    }
    const Bytes Expected = {
        0x44, 0x49, 0x56, 0x43, 0x02, 0x01, // marker, version
        0x02, 0x10,                         // item size 12 + 4 extra
        0x02, 0x01,                         // count 1
        0x23, 0x02, 0x6E, 0x00,             // name "n"
        0x22,                               // empty value
        0x05, 0x2C, 0x01,                   // number 300
        'X',  'Y',  'Z',  'W',              // extra bytes, raw
    };
    EXPECT_EQ(Data, Expected);
    TWrWideString2CardinalVector Back(&Wide);
    ReadBytes(Back, Data);
    ASSERT_EQ(Back.Count(), 1);
    EXPECT_EQ(Back.Pair(0).Name.Get(), u"n");
    EXPECT_EQ(Back.Pair(0).Number, 300u);
    EXPECT_EQ(
        std::memcmp(reinterpret_cast<unsigned char *>(&Back.Pair(0)) + sizeof(TWrWideString2CardinalItem), "XYZW", 4),
        0);
    // The standard handler refuses the oversized header.
    TWrWideString2CardinalVector Plain;
    EXPECT_EQ(ErrorOf([&] { ReadBytes(Plain, Data); }), "Class TWrItemHandler: Invalid ItemSize (16)");
}

TEST(WrVectorStream, BadHeadersChangeNothingAndCutDataKeepsWhatWasRead) {
    TWrWideStringVector V;
    V.AddWideText(u"kept");
    EXPECT_EQ(ErrorOf([&] {
                  ReadBytes(V, {'D', 'I', 'V', 'X', 0x02, 0x01});
              }),
              "Class TWrWideStringVector: Invalid stream format");
    EXPECT_EQ(ErrorOf([&] {
                  ReadBytes(V, {'D', 'I', 'V', 'C', 0x02, 0x02});
              }),
              "Class TWrWideStringVector: Invalid stream format");
    ASSERT_EQ(V.Count(), 1);
    EXPECT_EQ(V.Text(0), u"kept");

    // Announces 1000 items, holds one and a half.
    const Bytes Cut = {'D',  'I',  'V',  'C',  0x02, 0x01, 0x02, 0x04, 0x06,
                       0xE8, 0x03, 0x23, 0x02, 0x61, 0x00, 0x23, 0x04};
    EXPECT_THROW(ReadBytes(V, Cut), EReadError);
    ASSERT_GE(V.Count(), 1);
    EXPECT_EQ(V.Text(0), u"a");
}

} // namespace

namespace {

// Captures what a container declares to component streaming.
class CapturingFiler : public TFiler {
  public:
    void DefineProperty(const AnsiString &, const TReaderProc &, const TWriterProc &, bool) override {}
    void DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override {
        this->Name = Name;
        Read = ReadData;
        Write = WriteData;
        this->HasData = HasData;
    }
    AnsiString Name;
    TStreamProc Read, Write;
    bool HasData = false;
};

TEST(WrContainerComponentStreams, BinaryPropertyNamedAfterTheClassCarriesTheFullStream) {
    TWrWideStringVector Empty;
    CapturingFiler F0;
    Empty.DefineProperties(&F0);
    EXPECT_EQ(F0.Name, "TWrWideStringVector");
    EXPECT_FALSE(F0.HasData);

    TWrWideStringVector V;
    V.AddWideText(u"a");
    V.AddWideText(u"bc");
    CapturingFiler F;
    V.DefineProperties(&F);
    ASSERT_TRUE(F.HasData);
    TMemoryStream Stream;
    F.Write(&Stream);
    EXPECT_EQ(StreamBytes(Stream), WrittenBytes(V, wsfAll));

    TWrWideStringVector Back;
    CapturingFiler FB;
    Back.DefineProperties(&FB);
    Stream.SetPosition(0);
    FB.Read(&Stream);
    ASSERT_EQ(Back.Count(), 2);
    EXPECT_EQ(Back.Text(1), u"bc");
    EXPECT_EQ(ErrorOf([&] { Back.LoadFromStream(nullptr); }), "Class TWrWideStringVector: Stream is nil");
}

} // namespace
