#include "image/formats/format_registry.h"

#include "image/formats/codec_support.h"
#include "image/formats/codec_table.h"
#include "image/formats/pcx_codec.h"
#include "image/formats/raw_codec.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <cstring>
#include <memory>
#include <vector>

void *GIFDecodeProc = nullptr;
void *GIFEncodeProc = nullptr;

namespace {

// The built-in rows carry placeholders: they show which abilities a format has; the real codecs are
// the codec table's, reached through the I/O component's roads.
void PlaceholderRead(TStream &, TPxBitmap &, TIOParamsVals &, TProgressRecord &, bool) {}
void PlaceholderWrite(TStream &, TPxBitmap &, TIOParamsVals &, TProgressRecord &) {}

std::vector<FormatRecord> &Registry() {
    static std::vector<FormatRecord> registry = [] {
        std::vector<FormatRecord> r;
        for (const TCodec &c : CodecTable())
            if (c.Description)
                r.push_back({c.Code, c.Description, c.Extensions, c.DialogPages,
                             c.Read || c.ReadParams ? PlaceholderRead : nullptr, c.Write ? PlaceholderWrite : nullptr,
                             nullptr});
        return r;
    }();
    return registry;
}

bool IsIconStream(TStream &s, int Type) {
    const int64_t start = s.Position();
    if (s.Size() < 23)
        return false;
    struct Restore {
        TStream &s;
        int64_t p;
        ~Restore() { s.SetPosition(p); }
    } restore{s, start};
    uint8_t head[6];
    if (s.Read(head, 6) != 6)
        return false;
    const int count = head[4] | (head[5] << 8);
    if (head[0] || head[1] || (head[2] | (head[3] << 8)) != Type || count == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        uint8_t e[16];
        if (s.Read(e, 16) != 16)
            return false;
        const uint32_t bytes = Le32At(e, 8), offset = Le32At(e, 12);
        if (e[3] != 0 || bytes == 0 || int64_t(offset) < s.Position())
            return false;
    }
    return true;
}

} // namespace

const FormatRecord *FindFormatByType(int Code) {
    for (const FormatRecord &r : Registry())
        if (r.Code == Code)
            return &r;
    return nullptr;
}

AnsiString GetFormatExtension(int Code, int Index) {
    const FormatRecord *r = FindFormatByType(Code);
    if (!r || Index < 0)
        return {};
    std::string_view rest = r->Extensions;
    for (int i = 0;; ++i) {
        if (rest.empty())
            return {};
        const size_t semi = rest.find(';');
        const std::string_view ext = rest.substr(0, semi);
        if (i == Index)
            return AnsiString(ext);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    }
}

int CountFormatExtensions(int Code) {
    int n = 0;
    while (!GetFormatExtension(Code, n).empty())
        ++n;
    return n;
}

const FormatRecord *FindFormatByExtension(const AnsiString &Extension) {
    const AnsiString wanted = LowerCase(Extension);
    if (wanted.empty())
        return nullptr;
    for (const FormatRecord &r : Registry())
        for (int i = 0, n = CountFormatExtensions(r.Code); i < n; ++i)
            if (LowerCase(GetFormatExtension(r.Code, i)) == wanted)
                return &r;
    return nullptr;
}

int AddFormatRecord(const FormatRecord &Record) {
    Registry().push_back(Record);
    return int(Registry().size()) - 1;
}

int FormatRecordCount() { return int(Registry().size()); }
const FormatRecord &FormatRecordAt(int Index) { return Registry().at(size_t(Index)); }

void UpdateGIFFormatAvailability() {
    for (FormatRecord &r : Registry())
        if (r.Code == ioGIF) {
            r.ReadProc = GIFDecodeProc ? PlaceholderRead : nullptr;
            r.WriteProc = GIFEncodeProc ? PlaceholderWrite : nullptr;
            return;
        }
}

bool IsAVIStream(TStream &s) {
    const auto b = pxcodec::Peek(s, 12);
    return b.size() == 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "AVI ", 4) == 0;
}

bool IsICOStream(TStream &s) { return IsIconStream(s, 1); }
bool IsCURStream(TStream &s) { return IsIconStream(s, 2); }

bool IsTGAStream(TStream &s) {
    const auto b = pxcodec::Peek(s, 18);
    if (b.size() < 18)
        return false;
    const int type = b[2], depth = b[16], mapType = b[1];
    const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthOk = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    return typeOk && depthOk && mapType <= 1;
}

bool IsPXMStream(TStream &s) {
    const auto b = pxcodec::Peek(s, 4096);
    size_t i = 0;
    auto token = [&]() -> std::string {
        for (;;) {
            while (i < b.size() && std::isspace(b[i]))
                ++i;
            if (i < b.size() && b[i] == '#') {
                while (i < b.size() && b[i] != '\n' && b[i] != '\r')
                    ++i;
                continue;
            }
            break;
        }
        std::string t;
        while (i < b.size() && !std::isspace(b[i]) && b[i] != '#' && t.size() < 32)
            t += char(b[i++]);
        return t;
    };
    auto number = [](const std::string &t) -> long {
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stol(t);
    };
    const std::string magic = token();
    if (magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
        return false;
    const long w = number(token()), h = number(token());
    return w > 0 && h > 0;
}

bool IsJP2Stream(TStream &s) {
    const auto b = pxcodec::Peek(s, 12);
    // The signature box: length 12, type "jP  ", contents CR LF 0x87 LF.
    return b.size() == 12 && Be32At(b, 0) == 12 && Be32At(b, 4) == 0x6A502020 && Be32At(b, 8) == 0x0D0A870A;
}

bool IsJ2KStream(TStream &s) {
    const auto b = pxcodec::Peek(s, 4);
    return b.size() == 4 && b[0] == 0xFF && b[1] == 0x4F && b[2] == 0xFF && b[3] == 0x51;
}

bool IsDCXStream(TStream &s) {
    const int64_t size = s.Size();
    const auto b = pxcodec::Peek(s, 4 + 4 * MaxDCXPages);
    if (b.size() < 8 || Le32At(b, 0) != DCXMagic)
        return false;
    int pages = 0;
    for (size_t i = 4; i + 4 <= b.size() && pages < MaxDCXPages; i += 4, ++pages) {
        const uint32_t off = Le32At(b, i);
        if (off == 0)
            break;
        if (int64_t(off) >= size)
            return false;
    }
    return true;
}

int DetectStreamFormat(TStream &Stream) {
    int result = 0;
    int64_t start = 0;
    try {
        start = Stream.Position();
        for (const FormatRecord &r : Registry()) {
            if (!r.ProbeProc)
                continue;
            Stream.SetPosition(start);
            const bool hit = r.ProbeProc(Stream);
            Stream.SetPosition(start);
            if (hit)
                return r.Code;
        }
        result = DetectCodec(Stream);
        Stream.SetPosition(start);
    } catch (...) {
        try {
            Stream.SetPosition(start);
        } catch (...) {
        }
    }
    return result;
}

int DetectFileFormat(const AnsiString &FileName, bool Verify) {
    int result = 0;
    try {
        TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
        result = DetectStreamFormat(f);
    } catch (...) {
        result = 0;
    }
    AnsiString ext = LowerCase(ExtractFileExt(FileName));
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    const FormatRecord *byExt = FindFormatByExtension(ext);
    if (byExt && byExt->Code == ioRAW && result == ioTIFF)
        result = ioRAW;
    // A name that says RAW is worth asking the decoder about, whatever the first bytes are.
    if (byExt && byExt->Code == ioRAW && result == 0) {
        try {
            TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
            if (IsRAWStream(f))
                result = ioRAW;
        } catch (...) {
        }
    }
    if (Verify && result != 0) {
        if (!byExt)
            result = 0;
        else if (result == ioICO || result == ioCUR)
            result = byExt->Code;
        else if (byExt->Code != result)
            result = 0;
    }
    return result;
}
