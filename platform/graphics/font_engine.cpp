// Fonts on fontconfig and FreeType. A requested family first goes through the program's own alias
// table (the families its forms name), then fontconfig picks the installed file. Metrics follow the
// system's rules for TrueType fonts: ascent and descent from the OS/2 "win" values, the cell height
// is their sum, and a negative TFont height is the em size in pixels.
#include "platform/graphics/font_engine.h"

#include "platform/graphics/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

namespace graphics {

namespace {

std::mutex Lock;
std::atomic<bool> Antialias{false};

AnsiString Lower(const AnsiString &s) {
    AnsiString r = s;
    for (auto &c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

struct TAlias {
    const char *Name;
    const char *Family;
    bool Symbol;
    bool TrueType;
};

// The families the program's forms and controls name, and what draws them here. "MS Sans Serif" was
// a bitmap font, so it reports itself as not TrueType (controls switch rotated text to "Verdana").
constexpr TAlias Aliases[] = {
    {"MS Sans Serif", "Liberation Sans", false, false},
    {"Microsoft Sans Serif", "Liberation Sans", false, true},
    {"Tahoma", "Liberation Sans", false, true},
    {"Arial", "Liberation Sans", false, true},
    {"Verdana", "DejaVu Sans", false, true},
    {"Times New Roman", "Liberation Serif", false, true},
    {"Courier New", "Liberation Mono", false, true},
    {"Marlett", "DejaVu Sans", true, true},
    {"Wingdings", "DejaVu Sans", true, true},
    {"Symbol", "DejaVu Sans", true, true},
};

const TAlias *FindAlias(const AnsiString &name) {
    AnsiString l = Lower(name);
    for (const auto &a : Aliases)
        if (Lower(a.Name) == l)
            return &a;
    return nullptr;
}

// The glyphs the caption and control font draws for its letters.
char32_t MarlettGlyph(char32_t c) {
    switch (c) {
    case U'r':
        return U'\u2715'; // close
    case U'0':
        return U'\u2013'; // minimise
    case U'1':
        return U'\u25A1'; // maximise
    case U'2':
        return U'\u2750'; // restore
    case U'3':
        return U'\u25C0'; // left
    case U'4':
        return U'\u25B6'; // right
    case U'5':
        return U'\u25B2'; // up
    case U'6':
        return U'\u25BC'; // down
    case U'a':
        return U'\u2713'; // check
    case U'h':
    case U'n':
        return U'\u25CF'; // bullet
    default:
        return c;
    }
}

// fontconfig keeps its configuration for the process; handing it back at exit keeps leak checkers quiet.
void FontconfigNeeded() {
    static const bool once = [] {
        FcInit();
        std::atexit([] { FcFini(); });
        return true;
    }();
    (void)once;
}

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

struct TFaceKey {
    AnsiString Family;
    int Height;
    bool Bold, Italic, Underline, StrikeOut;
    int Orientation;
    bool Antialias;
    auto operator<=>(const TFaceKey &) const = default;
};

// What fontconfig is asked for a family in a style.
FcPattern *FontPattern(const AnsiString &Family, bool Bold, bool Italic) {
    FontconfigNeeded();
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(Family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    return pat;
}

// The installed fonts in fontconfig's order of preference for a family and style, each one only
// when it holds characters the ones before it lack; kept for the process. Called under Lock.
const FcFontSet *RankedFonts(const AnsiString &Family, bool Bold, bool Italic) {
    // Made after fontconfig's own start, so handed back before it ends at exit.
    FontconfigNeeded();
    static struct TRanked {
        std::map<std::tuple<AnsiString, bool, bool>, FcFontSet *> Sets;
        ~TRanked() {
            for (auto &[style, set] : Sets)
                if (set)
                    FcFontSetDestroy(set);
        }
    } ranked;
    auto [it, added] = ranked.Sets.try_emplace({Family, Bold, Italic}, nullptr);
    if (added) {
        FcPattern *pat = FontPattern(Family, Bold, Italic);
        FcResult result;
        it->second = FcFontSort(nullptr, pat, FcTrue, nullptr, &result);
        FcPatternDestroy(pat);
    }
    return it->second;
}

// A turn by Angle (radians) and, when Slant is set, the slant of a synthetic italic, as one transform.
FT_Matrix TurnAndSlant(double Angle, bool Slant) {
    const double shear = Slant ? 0.2 : 0.0;
    FT_Matrix mtx;
    mtx.xx = FT_Fixed(std::lround(std::cos(Angle) * 65536));
    mtx.xy = FT_Fixed(std::lround((-std::sin(Angle) + shear * std::cos(Angle)) * 65536));
    mtx.yx = FT_Fixed(std::lround(std::sin(Angle) * 65536));
    mtx.yy = FT_Fixed(std::lround((std::cos(Angle) + shear * std::sin(Angle)) * 65536));
    return mtx;
}

class TFreeTypeFace : public TFontFace {
  public:
    TFreeTypeFace(const TFaceKey &key, const TAlias *alias) : FAlias(alias) {
        FMarlett = alias && Lower(alias->Name) == "marlett";
        AnsiString family = alias ? alias->Family : key.Family;
        Open(family, key);
        if (!FFace && family != "Liberation Sans")
            Open("Liberation Sans", key);
        ComputeMetrics(key);
    }
    ~TFreeTypeFace() override {
        if (FFace)
            FT_Done_Face(FFace);
        for (auto &[file, fallback] : FFallbacks)
            if (fallback.Face)
                FT_Done_Face(fallback.Face);
    }

    const TTextMetric &Metrics() const override { return FMetrics; }
    int UnderlinePosition() const override { return FUnderlinePos; }
    int UnderlineThickness() const override { return FUnderlineThickness; }
    int StrikeoutPosition() const override { return FStrikeoutPos; }

    const TGlyph &Glyph(char32_t ch) override {
        // Most text is ASCII: once made, those glyphs are found without the lock or the map.
        if (ch < FAscii.size())
            if (const TGlyph *made = FAscii[ch].load(std::memory_order_acquire))
                return *made;
        std::lock_guard guard(Lock);
        auto it = FGlyphs.find(ch);
        if (it != FGlyphs.end())
            return it->second;
        TGlyph &g = FGlyphs[ch];
        Render(ch, g);
        if (ch < FAscii.size())
            FAscii[ch].store(&g, std::memory_order_release);
        return g;
    }

  private:
    void Render(char32_t ch, TGlyph &g) {
        if (!FFace)
            return;
        char32_t mapped = FMarlett ? MarlettGlyph(ch) : ch;
        // A line break or tab inside a line is blank room, as wide as a space: most faces have no
        // glyph for it and would draw the box of a missing character.
        if (!FMarlett && ch < U' ')
            mapped = U' ';
        FT_Face face = FFace;
        bool embolden = FEmbolden;
        FT_UInt index = FT_Get_Char_Index(FFace, mapped);
        if (index == 0 && mapped > U' ')
            if (const TFallback *fallback = FallbackFor(mapped)) {
                face = fallback->Face;
                embolden = fallback->Embolden;
                index = FT_Get_Char_Index(face, mapped);
            }
        FT_Int32 flags = FAntialias ? FT_LOAD_DEFAULT : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        if (FT_Load_Glyph(face, index, flags) != 0)
            return;
        FT_GlyphSlot slot = face->glyph;
        if (embolden)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FAntialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return;
        const FT_Bitmap &bm = slot->bitmap;
        g.Width = int(bm.width);
        g.Height = int(bm.rows);
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        // Advances along the baseline, before any rotation: the caller turns the pen itself.
        g.AdvanceX = int(std::lround(slot->metrics.horiAdvance / 64.0));
        g.AdvanceY = 0;
        g.Coverage.assign(size_t(g.Width) * size_t(g.Height), 0);
        for (int y = 0; y < g.Height; ++y) {
            const unsigned char *src = bm.buffer + ptrdiff_t(y) * bm.pitch;
            for (int x = 0; x < g.Width; ++x) {
                uint8_t v =
                    bm.pixel_mode == FT_PIXEL_MODE_MONO ? (((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0) : src[x];
                g.Coverage[size_t(y) * size_t(g.Width) + size_t(x)] = v;
            }
        }
    }

    const TAlias *FAlias;
    bool FMarlett = false;
    bool FAntialias = false;
    bool FEmbolden = false;
    FT_Face FFace = nullptr;
    TTextMetric FMetrics;
    int FUnderlinePos = 1, FUnderlineThickness = 1, FStrikeoutPos = 3;
    std::unordered_map<char32_t, TGlyph> FGlyphs; // nodes: a glyph stays where it was made
    std::array<std::atomic<const TGlyph *>, 128> FAscii{};

    // A character the face has no glyph for is drawn from the next installed font that fontconfig
    // ranks for the same family and style and that holds it, at the same em size, style and turn,
    // as the desktop's own text does; only a character no installed font holds shows the face's box.
    struct TFallback {
        FT_Face Face = nullptr;
        bool Embolden = false;
    };
    std::map<std::pair<AnsiString, int>, TFallback> FFallbacks; // by file and face index
    AnsiString FFamily;
    bool FWantBold = false, FWantItalic = false;
    int FEmPixels = 0;
    double FAngle = 0;

    const TFallback *FallbackFor(char32_t ch) {
        const FcFontSet *ranked = RankedFonts(FFamily, FWantBold, FWantItalic);
        for (int i = 0; ranked && i < ranked->nfont; ++i) {
            FcCharSet *chars = nullptr;
            FcChar8 *file = nullptr;
            if (FcPatternGetCharSet(ranked->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, FcChar32(ch)) ||
                FcPatternGetString(ranked->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            int index = 0;
            FcPatternGetInteger(ranked->fonts[i], FC_INDEX, 0, &index);
            TFallback &fallback = FFallbacks[{reinterpret_cast<const char *>(file), index}];
            if (!fallback.Face) {
                if (FT_New_Face(Library(), reinterpret_cast<const char *>(file), index, &fallback.Face) != 0) {
                    fallback.Face = nullptr;
                    continue;
                }
                FT_Set_Pixel_Sizes(fallback.Face, 0, FT_UInt(FEmPixels));
                const bool shear = FWantItalic && !(fallback.Face->style_flags & FT_STYLE_FLAG_ITALIC);
                fallback.Embolden = FWantBold && !(fallback.Face->style_flags & FT_STYLE_FLAG_BOLD);
                if (FAngle != 0 || shear) {
                    FT_Matrix mtx = TurnAndSlant(FAngle, shear);
                    FT_Set_Transform(fallback.Face, &mtx, nullptr);
                }
            }
            if (FT_Get_Char_Index(fallback.Face, FT_ULong(ch)) != 0)
                return &fallback;
        }
        return nullptr;
    }

    void Open(const AnsiString &family, const TFaceKey &key) {
        FFamily = family;
        FWantBold = key.Bold;
        FWantItalic = key.Italic;
        FcPattern *pat = FontPattern(family, key.Bold, key.Italic);
        FcResult result;
        FcPattern *match = FcFontMatch(nullptr, pat, &result);
        FcPatternDestroy(pat);
        if (!match)
            return;
        FcChar8 *file = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
            if (FT_New_Face(Library(), reinterpret_cast<const char *>(file), index, &FFace) != 0)
                FFace = nullptr;
        }
        FcPatternDestroy(match);
        FEmbolden = embolden == FcTrue;
        FAntialias = key.Antialias;
        if (FFace && key.Italic && !(FFace->style_flags & FT_STYLE_FLAG_ITALIC))
            FItalicShear = true;
        if (FFace && key.Bold && !(FFace->style_flags & FT_STYLE_FLAG_BOLD))
            FEmbolden = true;
    }
    bool FItalicShear = false;

    void ComputeMetrics(const TFaceKey &key) {
        TTextMetric &m = FMetrics;
        m.tmWeight = key.Bold ? 700 : 400;
        m.tmItalic = key.Italic;
        m.tmUnderlined = key.Underline;
        m.tmStruckOut = key.StrikeOut;
        m.tmPitchAndFamily = uint8_t((FAlias && !FAlias->TrueType) ? 0 : TMPF_TRUETYPE | TMPF_VECTOR);
        m.tmCharSet = FAlias && FAlias->Symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
        if (!FFace) {
            m.tmHeight = std::abs(key.Height);
            m.tmAscent = m.tmHeight * 4 / 5;
            m.tmDescent = m.tmHeight - m.tmAscent;
            m.tmAveCharWidth = m.tmMaxCharWidth = std::max(1, m.tmHeight / 2);
            return;
        }
        const double upem = FFace->units_per_EM ? FFace->units_per_EM : 2048;
        double asc = FFace->ascender, desc = -FFace->descender, gap = 0;
        auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
        auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(FFace, FT_SFNT_HHEA));
        if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
        if (hhea)
            gap = std::max(0.0, double(hhea->Line_Gap) - ((asc + desc) - (hhea->Ascender - hhea->Descender)));
        // A positive height asks for the cell (ascent + descent), a negative one for the em.
        double em = key.Height < 0 ? -key.Height : key.Height * upem / (asc + desc);
        if (key.Height == 0)
            em = 16;
        int emPixels = std::max(1, int(std::lround(em)));
        FT_Set_Pixel_Sizes(FFace, 0, FT_UInt(emPixels));
        const double scale = emPixels / upem;
        m.tmAscent = int(std::ceil(asc * scale - 0.01));
        m.tmDescent = int(std::ceil(desc * scale - 0.01));
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = std::max(0, m.tmHeight - emPixels);
        m.tmExternalLeading = int(std::lround(gap * scale));
        double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : FFace->max_advance_width / 2.0;
        m.tmAveCharWidth = std::max(1, int(std::lround(avg * scale)));
        m.tmMaxCharWidth = std::max(1, int(std::lround(FFace->max_advance_width * scale)));
        if (FFace->face_flags & FT_FACE_FLAG_FIXED_WIDTH)
            m.tmAveCharWidth = m.tmMaxCharWidth;
        else
            m.tmPitchAndFamily |= TMPF_FIXED_PITCH; // the system's bit means "variable pitch"
        FUnderlineThickness = std::max(1, int(std::lround(FFace->underline_thickness * scale)));
        FUnderlinePos = std::max(1, int(std::lround(-FFace->underline_position * scale)));
        FStrikeoutPos = std::max(1, int(std::lround((os2 ? os2->yStrikeoutPosition : upem / 4) * scale)));
        // Rotation and synthetic italics are one transform applied to every glyph.
        FEmPixels = emPixels;
        FAngle = key.Orientation / 10.0 * M_PI / 180.0;
        FT_Matrix mtx = TurnAndSlant(FAngle, FItalicShear);
        if (key.Orientation != 0 || FItalicShear)
            FT_Set_Transform(FFace, &mtx, nullptr);
    }
};

} // namespace

TFontFace &RealizeFont(const TFont &Font) {
    TFaceKey key{Lower(Font.Name()),
                 Font.Height(),
                 Font.Style().Contains(fsBold),
                 Font.Style().Contains(fsItalic),
                 Font.Style().Contains(fsUnderline),
                 Font.Style().Contains(fsStrikeOut),
                 Font.Orientation() % 3600,
                 Antialias.load()};
    static std::map<TFaceKey, std::unique_ptr<TFreeTypeFace>> faces;
    std::lock_guard guard(Lock);
    auto &slot = faces[key];
    if (!slot)
        slot = std::make_unique<TFreeTypeFace>(key, FindAlias(Font.Name()));
    return *slot;
}

std::u32string DecodeUtf8(const AnsiString &Text) {
    std::u32string out;
    out.reserve(Text.size());
    const auto *s = reinterpret_cast<const unsigned char *>(Text.data());
    size_t n = Text.size(), i = 0;
    while (i < n) {
        unsigned c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((s[i + size_t(k)] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

} // namespace graphics

using namespace graphics;

std::vector<AnsiString> ScreenFontNames() {
    std::set<AnsiString, bool (*)(const AnsiString &, const AnsiString &)> names(
        [](const AnsiString &a, const AnsiString &b) { return Lower(a) < Lower(b); });
    for (const auto &a : Aliases)
        names.insert(a.Name);
    std::lock_guard guard(Lock);
    FontconfigNeeded();
    FcPattern *pat = FcPatternCreate();
    FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *set = FcFontList(nullptr, pat, os);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                names.insert(reinterpret_cast<const char *>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return {names.begin(), names.end()};
}

std::vector<TFontFamilyInfo> ScreenFontFamilies() {
    struct TKind {
        bool AnyScalable = false, AllMono = true, AnyLatin = false;
    };
    std::map<AnsiString, TKind> kinds; // by lower-case family
    {
        std::lock_guard guard(Lock);
        FontconfigNeeded();
        FcPattern *pat = FcPatternCreate();
        FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_SPACING, FC_CHARSET, nullptr);
        FcFontSet *set = FcFontList(nullptr, pat, os);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern *font = set->fonts[i];
            FcChar8 *family = nullptr;
            if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
                continue;
            const AnsiString name = reinterpret_cast<const char *>(family);
            TKind &k = kinds[Lower(name)];
            FcBool scalable = FcFalse;
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
                k.AnyScalable = true;
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            if (spacing < FC_MONO)
                k.AllMono = false;
            FcCharSet *chars = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 'A') &&
                FcCharSetHasChar(chars, 'z'))
                k.AnyLatin = true;
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
    }
    std::vector<TFontFamilyInfo> out;
    for (const AnsiString &name : ScreenFontNames()) {
        TFontFamilyInfo info;
        info.Name = name;
        if (const TAlias *a = FindAlias(name)) {
            info.TrueType = a->TrueType;
            info.Symbol = a->Symbol;
            auto k = kinds.find(Lower(a->Family));
            info.FixedPitch = k != kinds.end() && k->second.AllMono;
        } else if (auto k = kinds.find(Lower(name)); k != kinds.end()) {
            info.TrueType = k->second.AnyScalable;
            info.FixedPitch = k->second.AllMono;
            info.Symbol = !k->second.AnyLatin;
        }
        out.push_back(info);
    }
    return out;
}

bool IsSymbolFont(const AnsiString &Family) {
    const TAlias *a = FindAlias(Family);
    return a && a->Symbol;
}

AnsiString ResolveFontFamily(const AnsiString &Family) {
    if (const TAlias *a = FindAlias(Family))
        return a->Family;
    return Family;
}

void SetFontAntialiasing(bool Value) { Antialias = Value; }
bool FontAntialiasing() { return Antialias; }
