#include "image/views/dialogs/dialog_texts.h"

#include "image/formats/format_registry.h"
#include "platform/core/sysutils.h"

#include <vector>

namespace {

std::vector<AnsiString> SplitBars(const AnsiString &Filter) {
    std::vector<AnsiString> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = Filter.find('|', start);
        parts.push_back(Filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
        if (bar == AnsiString::npos)
            return parts;
        start = bar + 1;
    }
}

AnsiString SizeWithUnit(int64_t Bytes) {
    return Bytes >= 1024 ? IntToStr(Bytes / 1024) + " Kb" : IntToStr(Bytes) + " bytes";
}

} // namespace

AnsiString BuildImageFilter(bool ForSave, TMsgLanguage Language) {
    UpdateGIFFormatAvailability();
    AnsiString all = GetDialogWord(124, Language) + "|", entries;
    const int count = FormatRecordCount();
    for (int i = 0; i < count; ++i) {
        const FormatRecord &r = FormatRecordAt(i);
        if (ForSave ? r.WriteProc == nullptr : r.ReadProc == nullptr)
            continue;
        std::vector<AnsiString> exts;
        size_t start = 0;
        for (;;) {
            size_t semi = r.Extensions.find(';', start);
            exts.push_back(r.Extensions.substr(start, semi == AnsiString::npos ? AnsiString::npos : semi - start));
            if (semi == AnsiString::npos)
                break;
            start = semi + 1;
        }
        AnsiString patterns, upper;
        for (size_t k = 0; k < exts.size(); ++k) {
            patterns += (k ? ";*." : "*.") + LowerCase(exts[k]);
            upper += (k ? ";" : "") + UpperCase(exts[k]);
        }
        all += patterns + (i + 1 < count ? ";" : "");
        entries += "|" + r.Description + " (" + upper + ")|" + patterns;
    }
    all += ";*.avi";
    entries += "|" + GetDialogWord(125, Language) + " (AVI)|*.avi";
    return ForSave ? entries.substr(1) : all + entries;
}

AnsiString FixedSaveFilter() {
    UpdateGIFFormatAvailability();
    const FormatRecord *gif = FindFormatByType(ioGIF);
    return AnsiString("JPEG Bitmap (JPG)|*.jpg") + (gif && gif->WriteProc ? "|CompuServe Bitmap (GIF)|*.gif" : "") +
           "|TIFF Bitmap (TIF)|*.tif|PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png"
           "|Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Targa Bitmap (TGA)|*.tga"
           "|Portable PixMap (PXM)|*.pxm|Portable PixMap (PPM)|*.ppm|Portable GreyMap (PGM)|*.pgm"
           "|Portable Bitmap (PBM)|*.pbm|JPEG2000 (JP2)|*.jp2|JPEG2000 Code Stream (J2K)|*.j2k"
           "|Multipage PCX (DCX)|*.dcx";
}

int FilterIndexFromFileName(const AnsiString &Filter, const AnsiString &FileName) {
    AnsiString name = LowerCase(FileName);
    if (!name.empty() && name[0] == '.')
        name.erase(0, 1);
    size_t dot = name.rfind('.');
    if (dot == AnsiString::npos)
        return 1;
    size_t at = Filter.find(name.substr(dot));
    if (at == AnsiString::npos)
        return 1;
    int bars = 0;
    for (size_t i = 0; i < at; ++i)
        bars += Filter[i] == '|';
    return bars / 2 + 1;
}

AnsiString FilterPattern(const AnsiString &Filter, int Index) {
    std::vector<AnsiString> parts = SplitBars(Filter);
    size_t at = size_t(Index) * 2 - 1;
    return Index >= 1 && at < parts.size() ? parts[at] : AnsiString();
}

AnsiString FirstPatternExtension(const AnsiString &Patterns) {
    size_t dot = Patterns.find('.');
    if (dot == AnsiString::npos)
        return AnsiString();
    size_t semi = Patterns.find(';', dot);
    return Patterns.substr(dot, semi == AnsiString::npos ? AnsiString::npos : semi - dot);
}

AnsiString TrimInitialDir(const AnsiString &Folder) {
    if (Folder.size() > 1 && Folder.back() == '/')
        return Folder.substr(0, Folder.size() - 1);
    return Folder;
}

AnsiString PictureSizeText(int Width, int Height, int Frames) {
    AnsiString s = IntToStr(Width) + " x " + IntToStr(Height) + " pixel";
    if (Frames > 1)
        s += " , " + IntToStr(Frames) + " frames";
    return s;
}

AnsiString ResolutionText(int DpiX, int DpiY) { return IntToStr(DpiX) + " x " + IntToStr(DpiY) + " dpi"; }

AnsiString ColourCountText(int Samples, int BitsPerSample, TMsgLanguage Language) {
    const int bits = Samples * BitsPerSample;
    AnsiString count;
    if (Samples == 4 && BitsPerSample == 8)
        count = "16777216";
    else if (bits >= 32 || bits < 0)
        count = "2^" + IntToStr(bits);
    else
        count = IntToStr(int64_t(1) << bits);
    return count + " " + GetDialogWord(58, Language) + " (" + IntToStr(bits) + " bit)";
}

AnsiString FileMemoryText(int64_t FileSize, int Width, int Height, int Samples, int BitsPerSample, int Frames,
                          TMsgLanguage Language) {
    const int64_t bpp = Samples == 1 && BitsPerSample == 1 ? 1 : 24;
    const int64_t row = (int64_t(Width) * bpp + 31) / 32 * 4;
    const int64_t total = int64_t(Frames) * Height * row;
    return GetDialogWord(126, Language) + ": " + SizeWithUnit(FileSize) + "   " + GetDialogWord(127, Language) + ": " +
           SizeWithUnit(total);
}
