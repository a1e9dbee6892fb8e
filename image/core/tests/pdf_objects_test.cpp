#include "image/core/document/pdf_objects.h"
#include "image/core/document/ps_encoders.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

std::string Text(TMemoryStream &S) { return {static_cast<const char *>(S.Memory()), size_t(S.Size())}; }

std::string Written(TPxPDFObject &Object) {
    TMemoryStream s;
    Object.Write(&s);
    return Text(s);
}

std::string A85(const std::vector<uint8_t> &Data, int64_t *Count = nullptr) {
    std::string out(size_t(ASCII85EncodedMax(int64_t(Data.size()))), '\0');
    const uint8_t *src = Data.data();
    char *dst = out.data();
    int64_t running = 0;
    int64_t n = ASCII85EncodeBuffer(src, int64_t(Data.size()), dst, running);
    EXPECT_EQ(dst - out.data(), n);
    EXPECT_EQ(src, Data.data() + Data.size());
    if (Count)
        *Count = running;
    out.resize(size_t(n));
    return out;
}

std::vector<uint8_t> RLE(const std::vector<uint8_t> &Data) {
    std::vector<uint8_t> out(Data.size() * 2 + 1);
    out.resize(size_t(RunLengthEncode(Data.data(), int64_t(Data.size()), out.data())));
    return out;
}

TEST(PdfObjects, ObjectsWriteTheirSyntax) {
    TPxPDFNameObject name("A B");
    EXPECT_EQ(Written(name), "/A#20B");
    TPxPDFNameObject high("\xE9#");
    EXPECT_EQ(Written(high), "/#E9#");
    TPxPDFStringObject str("a(b)\n\\c\r\t");
    EXPECT_EQ(Written(str), "(a\\(b\\)\\n\\\\c\\r\\t)");
    TPxPDFRefObject ref(5, 0);
    EXPECT_EQ(Written(ref), "5 0 R");
    TPxPDFBooleanObject yes(1), no(0);
    EXPECT_EQ(Written(yes) + Written(no), "truefalse");
    for (auto [value, text] : {std::pair{595.0, "595"}, {-3.0, "-3"}, {0.5, "0.5"}, {-1.25, "-1.25"}, {1e300, "0"}}) {
        TPxPDFNumericObject n(value == 1e300 ? INFINITY : value);
        EXPECT_EQ(Written(n), text);
    }
    TPxPDFArrayObject box;
    for (double v : {0.0, 0.0, 595.0, 842.0})
        box.Add(new TPxPDFNumericObject(v));
    EXPECT_EQ(Written(box), "[0 0 595 842 ]");
    TPxPDFDictionaryObject dict;
    dict.Add("Type", new TPxPDFNameObject("Page"));
    dict.Add("Count", new TPxPDFNumericObject(3));
    EXPECT_EQ(Written(dict), "<< /Type /Page\n/Count 3\n>>");
    EXPECT_EQ(dict.IndexOf("Count"), 1);
    EXPECT_EQ(dict.IndexOf("Kids"), -1);
}

TEST(PdfObjects, StreamLengthFollowsTheData) {
    const char data[] = "0123456789";
    TPxPDFStreamObject stream(data, 10);
    stream.Dictionary->Replace(0, new TPxPDFNumericObject(99));
    stream.Dictionary->Add("Filter", new TPxPDFNameObject("RunLengthDecode"));
    EXPECT_EQ(Written(stream), "<< /Length 10\n/Filter /RunLengthDecode\n>>\nstream\n0123456789\nendstream");
}

TEST(PdfObjects, SharedObjectsOutliveTheirContainer) {
    TPxPDFNameObject shared("Kept");
    shared.Shared = true;
    {
        TPxPDFArrayObject array;
        array.Add(&shared);
        TPxPDFDictionaryObject dict;
        dict.Add("K", &shared);
        dict.Replace(0, new TPxPDFNumericObject(1)); // the shared value is not freed
    }
    EXPECT_EQ(Written(shared), "/Kept"); // still alive (ASan would see a use after free)
}

TEST(PdfObjects, XRefEntriesAreTwentyBytes) {
    TMemoryStream s;
    TPxPDFObjectList list;
    AddPDFObject(list, new TPxPDFNumericObject(1));
    list[0]->Offset = 9;
    WritePDFXRefAndTrailer(&s, list, list[0]);
    EXPECT_EQ(Text(s), "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2\n/Root 1 0 R\n"
                       "/Info 1 0 R\n>>\nstartxref\n0\n%%EOF\n");
    EXPECT_EQ(PadLeftChar("12345678901", 10, '0'), "12345678901");
}

TEST(PsEncoders, Ascii85) {
    struct Case {
        std::vector<uint8_t> Data;
        std::string Text;
        int64_t Count;
    } cases[] = {
        {{}, "~>\r\n", 0},
        {{0, 0, 0, 0}, "z~>\r\n", 1},
        {{0}, "!!~>\r\n", 2},
        {{'M', 'a', 'n', ' '}, "9jqo^~>\r\n", 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1}, "s8W-!!<~>\r\n", 7},
        {{0, 0, 0}, "!!!!~>\r\n", 4}, // a short group of zeros is no "z"
    };
    for (const Case &c : cases) {
        int64_t count = 0;
        EXPECT_EQ(A85(c.Data, &count), c.Text);
        EXPECT_EQ(count, c.Count);
    }
    // Lines break once they hold 75 characters: 15 groups of 5.
    std::vector<uint8_t> data(80, 1);
    std::string text = A85(data);
    EXPECT_EQ(text.find("\r\n"), 75u);
    EXPECT_EQ(text.size(), 100u + 2 + 4);
    // "z" groups make lines of up to 79 characters; the room estimate covers the worst case.
    std::vector<uint8_t> mixed;
    for (int i = 0; i < 40; ++i)
        for (uint8_t b : {1, 1, 1, 1, 0, 0, 0, 0})
            mixed.push_back(b);
    EXPECT_LE(int64_t(A85(mixed).size()), ASCII85EncodedMax(int64_t(mixed.size())));
}

TEST(PsEncoders, RunLength) {
    struct Case {
        std::vector<uint8_t> Data, Coded;
    } cases[] = {
        {{7, 7, 7, 7, 7}, {252, 7, 128}},
        {{1, 2, 3}, {2, 1, 2, 3, 128}},
        {{1, 2, 2}, {0, 1, 255, 2, 128}},
        {{9}, {0, 9, 128}},
        {{}, {128}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RLE(c.Data), c.Coded);
    std::vector<uint8_t> b200(200, 'b'), coded = RLE(b200);
    EXPECT_EQ(coded, (std::vector<uint8_t>{129, 'b', 185, 'b', 128}));
    // 130 distinct bytes: a literal piece of 128, then one of 2.
    std::vector<uint8_t> distinct(130);
    for (int i = 0; i < 130; ++i)
        distinct[size_t(i)] = uint8_t(i);
    coded = RLE(distinct);
    ASSERT_EQ(coded.size(), 130u + 3);
    EXPECT_EQ(coded[0], 127);
    EXPECT_EQ(coded[129], 1);
}

// A whole document through the object model; qpdf checks its structure and decodes a stream written
// with both encoders back to the original bytes.
TEST(PdfObjects, DocumentPassesQpdf) {
    if (std::system("command -v qpdf >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "qpdf is not installed";
    std::vector<uint8_t> payload(5000);
    std::mt19937 rng(3);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = i % 300 < 100 ? 0 : i % 300 < 140 ? uint8_t(i / 300) : uint8_t(rng());
    std::vector<uint8_t> rle = RLE(payload);
    std::string a85 = A85(rle);

    TPxPDFObjectList list;
    std::vector<TPxPDFDictionaryObject *> pages;
    AddPDFCatalog(list);
    auto *resources = new TPxPDFDictionaryObject;
    AddPDFObject(list, resources);
    const char contents[] = "0 0 m 100 100 l S";
    auto *content = new TPxPDFStreamObject(contents, int64_t(sizeof(contents) - 1));
    AddPDFObject(list, content);
    auto *data = new TPxPDFStreamObject(a85.data(), int64_t(a85.size()));
    auto *filters = new TPxPDFArrayObject;
    filters->Add(new TPxPDFNameObject("ASCII85Decode"));
    filters->Add(new TPxPDFNameObject("RunLengthDecode"));
    data->Dictionary->Add("Filter", filters);
    AddPDFObject(list, data);
    auto *box = new TPxPDFArrayObject;
    for (double v : {0.0, 0.0, 595.0, 842.0})
        box->Add(new TPxPDFNumericObject(v));
    AddPDFPage(list, pages, resources, content->ObjectNumber, box);
    AddPDFPages(list, pages);
    auto *info = new TPxPDFDictionaryObject;
    info->Add("Title", new TPxPDFStringObject("Test (page)\n"));
    AddPDFObject(list, info);

    TMemoryStream s;
    WritePDFHeader(&s);
    WritePDFObjects(&s, list);
    WritePDFXRefAndTrailer(&s, list, info);
    const std::string dir = TEST_BINARY_DIR, pdf = dir + "/objects.pdf", raw = dir + "/objects.bin";
    s.SaveToFile(pdf);
    EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
    std::remove(raw.c_str());
    ASSERT_EQ(std::system(("qpdf --show-object=" + std::to_string(data->ObjectNumber) + " --filtered-stream-data '" +
                           pdf + "' > '" + raw + "' 2>/dev/null")
                              .c_str()),
              0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> decoded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(decoded == payload) << "decoded " << decoded.size() << " bytes";
}

} // namespace
