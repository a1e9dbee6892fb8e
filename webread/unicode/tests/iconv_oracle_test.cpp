// The decoders checked against the system's iconv: every byte of every single-byte code page
// iconv knows, the GB18030 tables, and the multi-byte forms on text iconv produces.
#include "decode_helpers.h"
#include "webread/unicode/single_byte_codecs.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <optional>

namespace {

// iconv's reading of Bytes as UTF-16 units; nullopt when it refuses them.
std::optional<WideString> IconvDecode(const char *Charset, const std::string &Bytes) {
    iconv_t Cd = iconv_open("UTF-16LE", Charset);
    if (Cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string In = Bytes;
    std::string Out(In.size() * 4 + 16, '\0');
    char *InP = In.data();
    char *OutP = Out.data();
    size_t InLeft = In.size(), OutLeft = Out.size();
    size_t R = iconv(Cd, &InP, &InLeft, &OutP, &OutLeft);
    // Some converters hold a base letter back until they know no combining mark follows.
    if (R != static_cast<size_t>(-1))
        R = iconv(Cd, nullptr, nullptr, &OutP, &OutLeft);
    iconv_close(Cd);
    if (R == static_cast<size_t>(-1) || InLeft != 0)
        return std::nullopt;
    WideString Units;
    for (const char *P = Out.data(); P + 1 < OutP; P += 2)
        Units += static_cast<char16_t>(static_cast<unsigned char>(P[0]) | static_cast<unsigned char>(P[1]) << 8);
    return Units;
}

std::string IconvEncode(const char *Charset, std::u16string_view Text) {
    iconv_t Cd = iconv_open(Charset, "UTF-16LE");
    if (Cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string In(reinterpret_cast<const char *>(Text.data()), Text.size() * 2);
    std::string Out(In.size() * 4 + 16, '\0');
    char *InP = In.data();
    char *OutP = Out.data();
    size_t InLeft = In.size(), OutLeft = Out.size();
    iconv(Cd, &InP, &InLeft, &OutP, &OutLeft);
    iconv(Cd, nullptr, nullptr, &OutP, &OutLeft);
    iconv_close(Cd);
    return Out.substr(0, OutP - Out.data());
}

// Our code page names to the names glibc's iconv uses, where it knows the code page.
const std::map<std::string, const char *> IconvNames = {
    {"WINDOWS-1250", "CP1250"},
    {"WINDOWS-1251", "CP1251"},
    {"WINDOWS-1252", "CP1252"},
    {"WINDOWS-1253", "CP1253"},
    {"WINDOWS-1254", "CP1254"},
    {"WINDOWS-1255", "CP1255"},
    {"WINDOWS-1256", "CP1256"},
    {"WINDOWS-1257", "CP1257"},
    {"WINDOWS-1258", "CP1258"},
    {"MacRoman", "MACINTOSH"},
    {"MacCentralEurope", "MAC-CENTRALEUROPE"},
    {"MacIceland", "MAC-IS"},
    {"MacCyrillic", "MAC-CYRILLIC"},
};

// Code pages not checked: glibc's iconv does not carry them (their tables come from Perl's Encode),
// or, for MacIceland, carries an older variant under that name (MAC-IS: dagger at 0xA0, currency
// sign at 0xDB) rather than the vendor's current table.
const char *const NotInIconv[] = {"MacCroatian", "MacRomania", "MacDingbats", "MacGreek", "MacTurkish", "MacHebrew",
                                  "MacArabic",   "MacThai",    "MacFarsi",    "NEXTSTEP", "MacIceland"};

// Bytes where the vendor tables we follow and glibc differ, by rule.
struct KnownDifference {
    const char *Page;
    int Byte;
    char16_t Ours, Iconv;
};
const KnownDifference KnownDifferences[] = {
    // Vendor revisions glibc has not taken: INCREMENT for the old GREEK CAPITAL DELTA, the vendor
    // logo in the vendor's private-use slot, the euro sign in place of the currency sign.
    {"MacRoman", 0xC6, 0x2206, 0x0394},
    {"MacRoman", 0xF0, 0xF8FF, 0xE01E},
    {"MacCyrillic", 0xFF, 0x20AC, 0x00A4},
    // IBM's table: double low line at 0x78 and plus-minus at 0x8F.
    {"IBM424", 0x78, 0x2017, 0x21D4},
    {"IBM424", 0x8F, 0x00B1, 0xFFFD},
    // glibc rotates three controls the IBM PC way (0x1A, 0x1C, 0x7F) and takes other forms of the
    // macron and the middle dot.
    {"CP856", 0x1A, 0x001A, 0x001C},
    {"CP856", 0x1C, 0x001C, 0x007F},
    {"CP856", 0x7F, 0x007F, 0x001A},
    {"CP856", 0xEE, 0x00AF, 0x203E},
    {"CP856", 0xFA, 0x00B7, 0x2022},
};

char16_t IconvExpectation(const char *Page, int Byte, char16_t IconvUnit) {
    for (const auto &D : KnownDifferences)
        if (std::string(D.Page) == Page && D.Byte == Byte && D.Iconv == IconvUnit)
            return D.Ours;
    return IconvUnit;
}

bool Unchecked(const std::string &Name) {
    for (const char *N : NotInIconv)
        if (Name == N)
            return true;
    return false;
}

TEST(WrSingleByteTables, EveryByteAgreesWithIconv) {
    int Checked = 0;
    for (const auto &Page : WrSingleByteCodePages) {
        if (Unchecked(Page.Name))
            continue;
        const auto Mapped = IconvNames.find(Page.Name);
        const char *Charset = Mapped != IconvNames.end() ? Mapped->second : Page.Name;
        SCOPED_TRACE(Page.Name);
        ASSERT_TRUE(IconvDecode(Charset, "a").has_value()) << "iconv lacks " << Charset;
        std::string All;
        for (int B = 0; B < 256; ++B) {
            const auto Expected = IconvDecode(Charset, std::string(1, static_cast<char>(B)));
            const char16_t Want =
                IconvExpectation(Page.Name, B, Expected && Expected->size() == 1 ? (*Expected)[0] : char16_t(0xFFFD));
            if (Page.Table[B] != Want)
                ADD_FAILURE() << "DIFF " << Page.Name << " " << std::hex << B << " ours " << int(Page.Table[B])
                              << " iconv " << int(Want);
            All += static_cast<char>(B);
        }
        // And through the reader, all bytes in one text.
        const WideString Decoded = DecodeAll(All, *Page.Decoder);
        ASSERT_EQ(Decoded.size(), 256u);
        EXPECT_EQ(Decoded, WideString(Page.Table, Page.Table + 256));
        ++Checked;
    }
    EXPECT_EQ(Checked + static_cast<int>(std::size(NotInIconv)), static_cast<int>(std::size(WrSingleByteCodePages)));
}

TEST(WrSingleByteTables, OtherSingleByteDecodersAgreeWithIconv) {
    // glibc splits JIS X 0201 in its Roman half and (inside Shift_JIS) its katakana half.
    struct Case {
        const char *Charset;
        const TWrDecoder *Decoder;
        int From, To;
    } Cases[] = {{"ISO-8859-1", &DecodeLatin1, 0, 255},
                 {"TIS-620", &DecodeTis620, 0, 255},
                 {"ASCII", &DecodeUsAscii, 0, 255},
                 {"JIS_C6220-1969-RO", &DecodeJisX0201, 0, 0x7F},
                 {"SHIFT_JIS", &DecodeJisX0201, 0xA1, 0xDF}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Charset);
        for (int B = C.From; B <= C.To; ++B) {
            const auto Expected = IconvDecode(C.Charset, std::string(1, static_cast<char>(B)));
            const WideString Got = DecodeAll(std::string(1, static_cast<char>(B)), *C.Decoder);
            const WideString Want = Expected ? *Expected : WideString(1, 0xFFFD);
            if (Got != Want)
                ADD_FAILURE() << "DIFF " << C.Charset << " " << std::hex << B << " ours " << int(Got[0]) << " iconv "
                              << (Want.empty() ? -1 : int(Want[0]));
        }
    }
}

TEST(WrGb18030, TwoAndFourByteFormsAgreeWithIconv) {
    int Differ = 0;
    std::string FirstDifference;
    for (int Lead = 0x81; Lead <= 0xFE; ++Lead)
        for (int Trail = 0x40; Trail <= 0xFE; ++Trail) {
            if (Trail == 0x7F)
                continue;
            const std::string Bytes{static_cast<char>(Lead), static_cast<char>(Trail)};
            const auto Expected = IconvDecode("GB18030", Bytes);
            const WideString Want = Expected && Expected->size() == 1 ? *Expected : WideString(1, 0xFFFD);
            if (DecodeAll(Bytes, DecodeGb18030) != Want && ++Differ == 1)
                FirstDifference = std::to_string(Lead) + "," + std::to_string(Trail);
        }
    EXPECT_EQ(Differ, 0) << "first at " << FirstDifference;

    // Every BMP character iconv writes in four bytes reads back as itself.
    Differ = 0;
    for (char32_t U = 0x80; U <= 0xFFFF; ++U) {
        if (U >= 0xD800 && U <= 0xDFFF)
            continue;
        const std::u16string_view Text(reinterpret_cast<const char16_t *>(&U), 1);
        const char16_t Unit = static_cast<char16_t>(U);
        const std::string Bytes = IconvEncode("GB18030", std::u16string_view(&Unit, 1));
        if (Bytes.size() == 4 && DecodeAll(Bytes, DecodeGb18030) != WideString(1, Unit) && ++Differ == 1)
            FirstDifference = std::to_string(U);
        (void)Text;
    }
    EXPECT_EQ(Differ, 0) << "first at U+" << FirstDifference;
}

TEST(WrUnicodeForms, TextThatIconvEncodesDecodesBack) {
    const std::u16string Sample = u"Plain ASCII, caf\u00E9, \u20AC 5, \u0416\u0443\u043A, \u65E5\u672C, \uFF21, "
                                  u"+tilde~ back\\slash \uFFFD end";
    struct Case {
        const char *Charset;
        const TWrDecoder *Decoder;
        bool BmpOnly;
    } Cases[] = {{"UTF-8", &DecodeUtf8, true},       {"UTF-16BE", &DecodeUtf16BE, true},
                 {"UTF-16LE", &DecodeUtf16LE, true}, {"UCS-2BE", &DecodeUcs2BE, true},
                 {"UCS-2LE", &DecodeUcs2LE, true},   {"UTF-32BE", &DecodeUtf32BE, true},
                 {"UTF-32LE", &DecodeUtf32LE, true}, {"UCS-4BE", &DecodeUcs4BE, true},
                 {"UCS-4LE", &DecodeUcs4LE, true},   {"GB18030", &DecodeGb18030, true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Charset);
        EXPECT_EQ(DecodeAll(IconvEncode(C.Charset, Sample), *C.Decoder), Sample);
    }
    // UTF-7 leaves '~' and '\' to base64 runs in iconv's output, which we decode like any run.
    EXPECT_EQ(DecodeAll(IconvEncode("UTF-7", Sample), DecodeUtf7), Sample);
}

} // namespace
