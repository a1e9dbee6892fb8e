#include "webread/html/charset_tables.h"

#include "webread/containers/hash.h"
#include "webread/html/html_tables.h"
#include "webread/unicode/single_byte_codecs.h"

#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

struct TCharsetGroup {
    const TWrDecoder *Decoder;
    std::initializer_list<const char16_t *> Names; // the charset first, then its aliases
};

// 72 groups, 261 names; no name is in two groups.
const TCharsetGroup CharsetGroups[] = {
    {&DecodeUsAscii,
     {u"US-ASCII", u"ASCII", u"ISO646-US", u"ISO_646.IRV:1991", u"ISO-IR-6", u"ANSI_X3.4-1968", u"ANSI_X3.4-1986",
      u"CP367", u"IBM367", u"US", u"csASCII"}},
    {&DecodeUtf8, {u"UTF-8"}},
    {&DecodeUcs2BE, {u"UCS-2BE", u"UNICODEBIG", u"UNICODE-1-1", u"csUnicode11"}},
    {&DecodeUcs2LE, {u"UCS-2LE", u"UNICODELITTLE"}},
    {&DecodeUcs4BE, {u"UCS-4BE"}},
    {&DecodeUcs4LE, {u"UCS-4LE"}},
    {&DecodeUtf16BE, {u"UTF-16BE"}},
    {&DecodeUtf16LE, {u"UTF-16LE"}},
    {&DecodeUtf32BE, {u"UTF-32BE"}},
    {&DecodeUtf32LE, {u"UTF-32LE"}},
    {&DecodeUtf7, {u"UTF-7", u"UNICODE-1-1-UTF-7", u"csUnicode11UTF7"}},
    {&DecodeLatin1,
     {u"ISO-8859-1", u"ISO_8859-1", u"ISO_8859-1:1987", u"ISO-IR-100", u"CP819", u"IBM819", u"LATIN1", u"L1",
      u"csISOLatin1", u"ISO8859-1"}},
    {&DecodeIso8859_2,
     {u"ISO-8859-2", u"ISO_8859-2", u"ISO_8859-2:1987", u"ISO-IR-101", u"LATIN2", u"L2", u"csISOLatin2", u"ISO8859-2"}},
    {&DecodeIso8859_3,
     {u"ISO-8859-3", u"ISO_8859-3", u"ISO_8859-3:1988", u"ISO-IR-109", u"LATIN3", u"L3", u"csISOLatin3", u"ISO8859-3"}},
    {&DecodeIso8859_4,
     {u"ISO-8859-4", u"ISO_8859-4", u"ISO_8859-4:1988", u"ISO-IR-110", u"LATIN4", u"L4", u"csISOLatin4", u"ISO8859-4"}},
    {&DecodeIso8859_5,
     {u"ISO-8859-5", u"ISO_8859-5", u"ISO_8859-5:1988", u"ISO-IR-144", u"CYRILLIC", u"csISOLatinCyrillic",
      u"ISO8859-5"}},
    {&DecodeIso8859_6,
     {u"ISO-8859-6", u"ISO_8859-6", u"ISO_8859-6:1987", u"ISO-IR-127", u"ECMA-114", u"ASMO-708", u"ARABIC",
      u"csISOLatinArabic", u"ISO8859-6"}},
    {&DecodeIso8859_7,
     {u"ISO-8859-7", u"ISO_8859-7", u"ISO_8859-7:1987", u"ISO-IR-126", u"ECMA-118", u"ELOT_928", u"GREEK8", u"GREEK",
      u"csISOLatinGreek", u"ISO8859-7"}},
    {&DecodeIso8859_8,
     {u"ISO-8859-8", u"ISO_8859-8", u"ISO_8859-8:1988", u"ISO-IR-138", u"HEBREW", u"csISOLatinHebrew", u"ISO8859-8"}},
    {&DecodeIso8859_9,
     {u"ISO-8859-9", u"ISO_8859-9", u"ISO_8859-9:1989", u"ISO-IR-148", u"LATIN5", u"L5", u"csISOLatin5", u"ISO8859-9"}},
    {&DecodeIso8859_10,
     {u"ISO-8859-10", u"ISO_8859-10", u"ISO_8859-10:1992", u"ISO-IR-157", u"LATIN6", u"L6", u"csISOLatin6",
      u"ISO8859-10"}},
    {&DecodeIso8859_13, {u"ISO-8859-13", u"ISO_8859-13", u"ISO-IR-179", u"LATIN7", u"L7", u"ISO8859-13"}},
    {&DecodeIso8859_14,
     {u"ISO-8859-14", u"ISO_8859-14", u"ISO_8859-14:1998", u"ISO-IR-199", u"LATIN8", u"L8", u"ISO-CELTIC",
      u"ISO8859-14"}},
    {&DecodeIso8859_15,
     {u"ISO-8859-15", u"ISO_8859-15", u"ISO_8859-15:1998", u"ISO-IR-203", u"Latin-9", u"ISO8859-15"}},
    {&DecodeIso8859_16,
     {u"ISO-8859-16", u"ISO_8859-16", u"ISO_8859-16:2001", u"ISO-IR-226", u"LATIN10", u"L10", u"ISO8859-16"}},
    {&DecodeKoi8R, {u"KOI8-R", u"csKOI8R"}},
    {&DecodeKoi8U, {u"KOI8-U"}},
    {&DecodeKoi8RU, {u"KOI8-RU"}},
    {&DecodeWindows1250, {u"CP1250", u"WINDOWS-1250", u"MS-EE", u"x-cp1250"}},
    {&DecodeWindows1251, {u"CP1251", u"WINDOWS-1251", u"MS-CYRL", u"x-cp1251"}},
    {&DecodeWindows1252, {u"CP1252", u"WINDOWS-1252", u"MS-ANSI"}},
    {&DecodeWindows1253, {u"CP1253", u"WINDOWS-1253", u"MS-GREEK"}},
    {&DecodeWindows1254, {u"CP1254", u"WINDOWS-1254", u"MS-TURK"}},
    {&DecodeWindows1255, {u"CP1255", u"WINDOWS-1255", u"MS-HEBR"}},
    {&DecodeWindows1256, {u"CP1256", u"WINDOWS-1256", u"MS-ARAB"}},
    {&DecodeWindows1257, {u"CP1257", u"WINDOWS-1257", u"WINBALTRIM"}},
    {&DecodeWindows1258, {u"CP1258", u"WINDOWS-1258"}},
    {&DecodeCp874, {u"CP874", u"WINDOWS-874"}},
    {&DecodeIbm424, {u"IBM424", u"cp424"}},
    {&DecodeCp437, {u"CP437", u"IBM437", u"437", u"csPC8CodePage437"}},
    {&DecodeCp737, {u"CP737"}},
    {&DecodeCp775, {u"CP775", u"IBM775", u"csPC775Baltic"}},
    {&DecodeCp850, {u"CP850", u"IBM850", u"850", u"csPC850Multilingual"}},
    {&DecodeCp852, {u"CP852", u"IBM852", u"852", u"csPCp852"}},
    {&DecodeCp855, {u"CP855", u"IBM855", u"855", u"csIBM855"}},
    {&DecodeCp856, {u"CP856"}},
    {&DecodeCp857, {u"CP857", u"IBM857", u"857", u"csIBM857"}},
    {&DecodeCp860, {u"CP860", u"IBM860", u"860", u"csIBM860"}},
    {&DecodeCp861, {u"CP861", u"IBM861", u"861", u"CP-IS", u"csIBM861"}},
    {&DecodeCp862, {u"CP862", u"IBM862", u"862", u"csPC862LatinHebrew"}},
    {&DecodeCp863, {u"CP863", u"IBM863", u"863", u"csIBM863"}},
    {&DecodeCp864, {u"CP864", u"IBM864", u"csIBM864"}},
    {&DecodeCp865, {u"CP865", u"IBM865", u"865", u"csIBM865"}},
    {&DecodeCp866, {u"CP866", u"IBM866", u"866", u"csIBM866"}},
    {&DecodeCp869, {u"CP869", u"IBM869", u"869", u"CP-GR", u"csIBM869"}},
    {&DecodeMacRoman, {u"MacRoman", u"MACINTOSH", u"MAC", u"csMacintosh"}},
    {&DecodeMacCentralEurope, {u"MacCentralEurope"}},
    {&DecodeMacIceland, {u"MacIceland"}},
    {&DecodeMacCroatian, {u"MacCroatian"}},
    {&DecodeMacRomania, {u"MacRomania"}},
    {&DecodeMacCyrillic, {u"MacCyrillic", u"MacUkraine"}},
    {&DecodeMacDingbats, {u"MacDingbats"}},
    {&DecodeMacFarsi, {u"MacFarsi"}},
    {&DecodeMacGreek, {u"MacGreek"}},
    {&DecodeMacTurkish, {u"MacTurkish"}},
    {&DecodeMacHebrew, {u"MacHebrew"}},
    {&DecodeMacArabic, {u"MacArabic"}},
    {&DecodeMacThai, {u"MacThai"}},
    {&DecodeNextStep, {u"NEXTSTEP"}},
    {&DecodeTis620,
     {u"TIS-620", u"TIS620", u"TIS620-0", u"TIS620.2529-1", u"TIS620.2533-0", u"TIS620.2533-1", u"ISO-IR-166"}},
    {&DecodeJisX0201, {u"JIS_X0201", u"JISX0201-1976", u"X0201", u"csHalfWidthKatakana"}},
    {&DecodeGb18030, {u"GB18030"}},
};

} // namespace

TWrItemHandler *CharsetItemHandler() {
    static TWrItemHandler *handler = [] {
        auto *h = new TWrItemHandler(sizeof(TWrDecoder));
        h->SetOnInitItem([](void *item) { std::memset(item, 0, sizeof(TWrDecoder)); });
        h->SetOnCopyItem([](const void *source, void *target) { std::memcpy(target, source, sizeof(TWrDecoder)); });
        return h;
    }();
    return handler;
}

TWrHash *CharsetNameTable() {
    static const std::unique_ptr<TWrHash> table =
        std::make_unique<TWrHash>(CharsetItemHandler(), WideStringKeyHandlerCI());
    return table.get();
}

void BuildCharsetNameTable() {
    TWrHash *table = CharsetNameTable();
    for (const auto &group : CharsetGroups)
        for (const char16_t *name : group.Names) {
            WideString key(name);
            *static_cast<TWrDecoder *>(table->FindOrInsert(&key)) = *group.Decoder;
        }
}

const TWrDecoder *FindCharsetDecoder(std::u16string_view Name) {
    return static_cast<const TWrDecoder *>(CharsetNameTable()->FindBuffer(Name.data(), static_cast<int>(Name.size())));
}

TWrWideStringHash *EntityCharTable() {
    static const std::unique_ptr<TWrWideStringHash> table = NewWideStringHash(WideCharKeyHandler());
    return table.get();
}

void BuildEntityCharTable() {
    TWrWideStringHash *table = EntityCharTable();
    if (table->HashCount() < 253)
        table->SetHashCount(253);
    for (auto [records, count] : {std::pair{EntitiesLatin1, 96}, {EntitiesSpecial, 33}, {EntitiesSymbols, 124}})
        for (int i = 0; i < count; ++i)
            static_cast<TWrWideStr *>(table->FindOrInsert(&records[i].Value))->Set(records[i].Name);
}

const WideString *FindEntityNameOfChar(char16_t C) {
    auto *item = static_cast<TWrWideStr *>(EntityCharTable()->Find(&C));
    return item ? &item->Get() : nullptr;
}
