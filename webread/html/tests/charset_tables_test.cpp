#include "webread/html/charset_tables.h"

#include "webread/containers/hash.h"
#include "webread/unicode/single_byte_codecs.h"

#include <gtest/gtest.h>

namespace {

void EnsureBuilt() {
    static const bool built = [] {
        BuildCharsetNameTable();
        BuildEntityCharTable();
        return true;
    }();
    (void)built;
}

// Decodes Bytes with the decoder registered under Name.
std::string DecodeWith(const char16_t *name, std::string_view bytes) {
    const TWrDecoder *decoder = FindCharsetDecoder(name);
    if (!decoder)
        return "<unknown>";
    TWrUnicodeReader reader;
    reader.SetDecoder(*decoder);
    reader.AttachSourceText(bytes);
    WideString out;
    while (reader.AdvanceChar())
        out += reader.CurrentChar();
    return WideToUtf8(out);
}

TEST(CharsetNames, NamesAndAliasesFindTheirDecoder) {
    EnsureBuilt();
    EXPECT_EQ(CharsetNameTable()->Count(), 261);
    struct {
        const char16_t *name;
        const TWrDecoder *decoder;
    } const cases[] = {
        {u"utf-8", &DecodeUtf8},
        {u"Utf-8", &DecodeUtf8},
        {u"UTF-8", &DecodeUtf8},
        {u"latin1", &DecodeLatin1},
        {u"L1", &DecodeLatin1},
        {u"CP819", &DecodeLatin1},
        {u"windows-1252", &DecodeWindows1252},
        {u"csascii", &DecodeUsAscii},
        {u"cp-is", &DecodeCp861},
        {u"tis620.2533-1", &DecodeTis620},
        {u"macukraine", &DecodeMacCyrillic},
        {u"gb18030", &DecodeGb18030},
        {u"x-cp1251", &DecodeWindows1251},
        {u"iso-ir-166", &DecodeTis620},
        {u"unicodelittle", &DecodeUcs2LE},
    };
    for (const auto &c : cases) {
        const TWrDecoder *found = FindCharsetDecoder(c.name);
        ASSERT_NE(found, nullptr) << WideToUtf8(c.name);
        EXPECT_EQ(found->ReadChar, c.decoder->ReadChar) << WideToUtf8(c.name);
    }
    for (const char16_t *unknown : {u"UTF8", u"latin-1", u"", u"windows-1252 "})
        EXPECT_EQ(FindCharsetDecoder(unknown), nullptr) << WideToUtf8(unknown);
}

TEST(CharsetNames, RegisteredDecodersDecode) {
    EnsureBuilt();
    EXPECT_EQ(DecodeWith(u"utf-8", "\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(DecodeWith(u"latin1", "\xC3\xA9"), "\xC3\x83\xC2\xA9");
    EXPECT_EQ(DecodeWith(u"cp1252", "\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(DecodeWith(u"koi8-r", "\xC1"), "\xD0\xB0");
}

TEST(EntityChars, CharacterToName) {
    EnsureBuilt();
    EXPECT_EQ(EntityCharTable()->Count(), 253);
    struct {
        char16_t c;
        const char *name;
    } const cases[] = {{0x00A0, "nbsp"},  {0x0027, "apos"}, {0x20AC, "euro"}, {0x00E9, "eacute"},
                       {0x03A9, "Omega"}, {0x0026, "amp"},  {0x0041, nullptr}};
    for (const auto &c : cases) {
        const WideString *name = FindEntityNameOfChar(c.c);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr) << c.name;
            EXPECT_EQ(WideToUtf8(*name), c.name);
        }
    }
}

} // namespace
