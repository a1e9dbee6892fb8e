#include "image/formats/format_registry.h"

#include "image/formats/jpeg_codec.h"
#include "image/formats/png_codec.h"
#include "image/formats/raw_codec.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <cstring>
#include <memory>
#include <vector>

void *GIFDecodeProc = nullptr;
void *GIFEncodeProc = nullptr;

namespace {

// The built-in rows carry placeholders: they show which abilities a format has, the real codecs are
// reached through the I/O component's fixed dispatch.
void PlaceholderRead(TStream &, TPxBitmap &, TIOParamsVals &, TProgressRecord &, bool) {}
void PlaceholderWrite(TStream &, TPxBitmap &, TIOParamsVals &, TProgressRecord &) {}

std::vector<FormatRecord> &Registry() {
    static std::vector<FormatRecord> registry = [] {
        struct Row {
            int code;
            const char *desc, *exts;
            uint16_t pages;
            bool read, write;
        };
        static const Row rows[] = {
            {1, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F", 8, true, true},
            {2, "CompuServe Bitmap", "GIF", 16, true, true},
            {3, "JPEG Bitmap", "JPG;JPEG;JPE", 4, true, true},
            {4, "PaintBrush", "PCX", 64, true, true},
            {5, "Windows Bitmap", "BMP;DIB;RLE", 32, true, true},
            {6, "Windows Icon", "ICO", 0, true, true},
            {7, "Windows Cursor", "CUR", 0, true, false},
            {8, "Portable Network Graphics", "PNG", 128, true, true},
            {9, "Windows Metafile", "WMF", 0, true, false},
            {10, "Enhanced Windows Metafile", "EMF", 0, true, false},
            {11, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", 256, true, true},
            {12, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", 0, true, true},
            {16, "Wireless Bitmap", "WBMP", 0, true, true},
            {13, "JPEG2000", "JP2", 512, true, true},
            {14, "JPEG2000 Code Stream", "J2K;JPC;J2C", 512, true, true},
            {17, "PostScript Level 2", "PS;EPS", 0, false, true},
            {18, "Adobe PDF", "PDF", 0, false, true},
            {19, "Multipage PCX", "DCX", 0, true, true},
            {20, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;MRW;SRF;MRW", 0, true, false},
        };
        std::vector<FormatRecord> r;
        for (const Row &row : rows)
            r.push_back({row.code, row.desc, row.exts, row.pages, row.read ? PlaceholderRead : nullptr,
                         row.write ? PlaceholderWrite : nullptr, nullptr});
        return r;
    }();
    return registry;
}

// Reads up to N bytes at the current position and puts the position back.
std::vector<uint8_t> Peek(TStream &s, int64_t n) {
    const int64_t pos = s.Position();
    std::vector<uint8_t> buf(size_t(n), 0);
    const int64_t got = s.Read(buf.data(), n);
    buf.resize(size_t(got < 0 ? 0 : got));
    s.SetPosition(pos);
    return buf;
}

// The bytes as text up to the first 0 within the first Limit bytes.
std::string Tag(const std::vector<uint8_t> &b, size_t Limit) {
    std::string t;
    for (size_t i = 0; i < b.size() && i < Limit && b[i]; ++i)
        t += char(b[i]);
    return t;
}

uint32_t Le32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Be32(const uint8_t *p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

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
        const uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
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
    const auto b = Peek(s, 12);
    return b.size() == 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "AVI ", 4) == 0;
}

bool IsICOStream(TStream &s) { return IsIconStream(s, 1); }
bool IsCURStream(TStream &s) { return IsIconStream(s, 2); }

bool IsTGAStream(TStream &s) {
    const auto b = Peek(s, 18);
    if (b.size() < 18)
        return false;
    const int type = b[2], depth = b[16], mapType = b[1];
    const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthOk = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    return typeOk && depthOk && mapType <= 1;
}

bool IsPXMStream(TStream &s) {
    const auto b = Peek(s, 4096);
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
    const auto b = Peek(s, 12);
    return b.size() == 12 && Be32(b.data()) == 12 && Be32(b.data() + 4) == 0x6A502020 &&
           Be32(b.data() + 8) == 0x0D0A870A;
}

bool IsJ2KStream(TStream &s) {
    const auto b = Peek(s, 4);
    return b.size() == 4 && b[0] == 0xFF && b[1] == 0x4F && b[2] == 0xFF && b[3] == 0x51;
}

bool IsDCXStream(TStream &s) {
    const int64_t size = s.Size();
    const auto b = Peek(s, 4 + 4 * 1024);
    if (b.size() < 8 || Le32(b.data()) != 987654321u)
        return false;
    int pages = 0;
    for (size_t i = 4; i + 4 <= b.size() && pages < 1024; i += 4, ++pages) {
        const uint32_t off = Le32(b.data() + i);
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
        const int64_t size = Stream.Size();
        const auto head = Peek(Stream, 128);
        const size_t n = head.size();
        const uint8_t *b = head.data();
        if (size > 12 && n >= 12 && Tag(head, 5) == "JFIF")
            result = ioJPEG;
        else if (size > 13 && n >= 13 && std::memcmp(b, "GIF", 3) == 0)
            result = ioGIF;
        else if (size > 12 && n >= 12 && Tag(head, 5) == "PCX2")
            result = ioPCX;
        else if (size > 4 && n >= 4 && Tag(head, 4) == "PCX")
            result = ioPCX;
        else if (size > 14 && n >= 14 && b[0] == 'B' && b[1] == 'M')
            result = ioBMP;
        else if (size > 128 && n >= 128 && b[0] == 10 && b[1] <= 5)
            result = ioPCX;
        else if (size > 12 && n >= 12 && Tag(head, 5) == "TIFF")
            result = ioTIFF;
        else if (size > 8 && n >= 9 && b[0] == 'I' && b[1] == 'I' && int64_t(Le32(b + 4)) < size)
            result = ioTIFF;
        else if (size > 8 && n >= 9 && b[0] == 'M' && b[1] == 'M' && int64_t(Be32(b + 4)) < size && b[8] != 0xBA)
            result = ioTIFF;
        else if (size > 8 && IsPNGStream(Stream))
            result = ioPNG;
        else if (IsICOStream(Stream))
            result = ioICO;
        else if (IsCURStream(Stream))
            result = ioCUR;
        else if (IsTGAStream(Stream))
            result = ioTGA;
        else if (IsPXMStream(Stream))
            result = ioPXM;
        else if (FindJPEGStart(Stream) >= 0)
            result = ioJPEG;
        else if (IsJP2Stream(Stream))
            result = ioJP2;
        else if (IsJ2KStream(Stream))
            result = ioJ2K;
        else if (IsAVIStream(Stream))
            result = ioAVI;
        else if (IsDCXStream(Stream))
            result = ioDCX;
        // The RAW decoder reads the whole stream: ask it only when the first bytes look like RAW.
        else if (HasRAWSignature(Stream) && IsRAWStream(Stream))
            result = ioRAW;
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
