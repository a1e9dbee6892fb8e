#include "image/core/proc/render.h"

#include "image/core/bitmap/pixel_rows.h"
#include "image/core/util/utility.h"
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

inline int Clamp255(int v) { return std::clamp(v, 0, 255); }

int Channel(int s, int d, int op) {
    switch (op) {
    case 0:
        return s;
    case 1:
        return Clamp255(d + s);
    case 2:
        return std::abs(d - s);
    case 3:
        return Clamp255(d / std::clamp(s, 1, 255));
    case 4:
        return (s * d) >> 8;
    case 5:
        return d | s;
    case 6:
        return d & s;
    case 7:
        return d ^ s;
    case 8:
        return std::max(d, s);
    case 9:
        return std::min(d, s);
    case 10:
        return (d + s) >> 1;
    case 11:
        return 255 - (((255 - d) * (255 - s)) >> 8);
    case 12:
        return 255 - std::abs(255 - s - d);
    case 13:
        return (d + s - (s * d) / 128) & 255;
    case 14:
        return d < 128 ? (s * d) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7);
    case 15:
        return s < 128 ? (s * d) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7);
    case 16: {
        const double c = s / 255.0, e = d / 255.0;
        const double r = c < 0.5 ? e * e * (1 - 2 * c) + 2 * c * e : std::sqrt(e) * (2 * c - 1) + 2 * e * (1 - c);
        return int(std::trunc(r * 255));
    }
    case 17: {
        const int m = (s * d) >> 8, n = 255 - (((255 - d) * (255 - s)) >> 8) - m;
        return m + ((d * n) >> 8);
    }
    case 18:
        return s == 255 ? 255 : std::min((d * 256) / (255 - s), 255);
    case 19:
        return s == 0 ? 0 : std::max(255 - ((255 - d) * 256) / s, 0);
    case 20:
        return Channel(d, s, 18);
    case 21:
        return Channel(d, s, 19);
    case 22:
        if (s + d < 256)
            return s == 255 ? 255 : std::min((d * 128) / (255 - s), 255);
        return std::max(255 - ((255 - s) * 128) / d, 0);
    case 23:
        return Channel(d, s, 22);
    case 24:
        return s == 255 ? 255 : std::min((d * d) / (255 - s), 255);
    case 25:
        return Channel(d, s, 24);
    case 26:
        return s == 0 ? 0 : std::max(255 - ((255 - d) * (255 - d)) / s, 0);
    case 27:
        return Channel(d, s, 26);
    case 28:
        return Clamp255(d + s - 256);
    case 29:
        return std::min(PxCosineTable[s] + PxCosineTable[d], 255);
    case 30:
        return Clamp255(d + 2 * s - 256);
    default:
        return d;
    }
}

// Source colours of one row for the drawn columns, by format.
struct TRowColours {
    TPxBitmap &S;
    double Min, Max;
    bool Range;
    int Factor;
    bool Adjust;
    explicit TRowColours(TPxBitmap &s, uint8_t Op) : S(s), Min(s.DisplayRangeMin), Max(s.DisplayRangeMax) {
        Range = Max - Min != 0;
        const int c = s.Contrast;
        Factor = c >= 0 ? int(std::trunc((c / 10.0 + 1) * 65536)) : int(std::trunc((1 - std::sqrt(-c) / 10.0) * 65536));
        Adjust = s.RenderFlag != 0 || c != 0 || Op != 0;
    }
    uint8_t Ranged(double v) const {
        if (!Range)
            return 0;
        if (S.PixelFormat() == px32f) {
            v = std::clamp(v, Min, Max);
            return uint8_t(int(std::trunc((v - Min) / (Max - Min) * 255)));
        }
        v = std::clamp(v, std::trunc(Min), std::trunc(Max));
        return uint8_t(int(std::trunc((v - std::trunc(Min)) / (Max - Min) * 255)));
    }
    TRGB Pixel(const uint8_t *row, int x) const {
        switch (S.PixelFormat()) {
        case px8g: {
            const uint8_t v = Range ? Ranged(row[x]) : row[x];
            return {v, v, v};
        }
        case px16g: {
            const unsigned raw = pxrows::Read16(row + 2 * x);
            const uint8_t v = Range ? Ranged(raw) : uint8_t(raw >> 8);
            return {v, v, v};
        }
        case px32f: {
            const double f = pxrows::ReadFloat(row + 4 * x);
            const uint8_t v = Range ? Ranged(f) : uint8_t(int64_t(std::trunc(f * 255)));
            return {v, v, v};
        }
        case px24RGB: {
            TRGB c = reinterpret_cast<const TRGB *>(row)[x];
            if (Adjust) {
                auto adj = [&](int v, int off) {
                    return uint8_t(Clamp255(((v + off - 128) * int64_t(Factor)) / 65536 + 128));
                };
                c = {adj(c.b, S.BlueOffset), adj(c.g, S.GreenOffset), adj(c.r, S.RedOffset)};
            }
            return c;
        }
        case pxRGB48: {
            const uint8_t *p = row + 6 * x;
            unsigned v[3] = {pxrows::Read16(p), pxrows::Read16(p + 2), pxrows::Read16(p + 4)}; // red, green, blue
            if (!Adjust)
                return MakeRGB(uint8_t(v[0] >> 8), uint8_t(v[1] >> 8), uint8_t(v[2] >> 8));
            const double f = S.Contrast >= 0 ? S.Contrast / 10.0 + 1 : 1 - std::sqrt(-S.Contrast) / 10.0;
            auto adj = [&](unsigned c, int off) {
                return uint8_t(std::clamp(int64_t(std::trunc((double(c) + off - 32768) * f + 32768)) >> 8, int64_t(0),
                                          int64_t(255)));
            };
            return MakeRGB(adj(v[0], S.RedOffset), adj(v[1], S.GreenOffset), adj(v[2], S.BlueOffset));
        }
        default:
            return pxrows::PixelRGB(row, x, S.PixelFormat(), S.Palette());
        }
    }
    bool Combines() const { return (S.PixelFormat() == px24RGB || S.PixelFormat() == pxRGB48) && Adjust; }
};

// Narrows the drawn range [First, Last] to the destination positions a caller's map covers, then
// drops trailing positions whose source lies past the source's edge.
void TrimToMap(const std::vector<int> &Map, int Origin, int SourceSize, int &First, int &Last) {
    First = std::max(First, Origin);
    Last = int(std::min<int64_t>(Last, int64_t(Origin) + int64_t(Map.size()) - 1));
    while (Last >= First && Map[size_t(Last - Origin)] >= SourceSize)
        --Last;
}

// The part of a caller's map for [First, Last], each entry limited to the source, so that a map with
// stray entries never makes the drawing read outside the source.
std::vector<int> MapPart(const std::vector<int> &Map, int Origin, int SourceSize, int First, int Last) {
    std::vector<int> part(size_t(Last - First + 1));
    for (int i = First; i <= Last; ++i)
        part[size_t(i - First)] = std::clamp(Map[size_t(i - Origin)], 0, SourceSize - 1);
    return part;
}

} // namespace

void CombinePixel(TRGB S, TRGB &D, int Op) {
    if (Op >= 0 && Op <= 30) {
        D = {uint8_t(Channel(S.b, D.b, Op)), uint8_t(Channel(S.g, D.g, Op)), uint8_t(Channel(S.r, D.r, Op))};
        return;
    }
    switch (Op) {
    case 31:
        D.r = S.r;
        return;
    case 32:
        D.g = S.g;
        return;
    case 33:
        D.b = S.b;
        return;
    case 34:
    case 35:
    case 36:
    case 37: {
        double hs, ss, ls, hd, sd, ld;
        RGBToHSL(S, hs, ss, ls);
        RGBToHSL(D, hd, sd, ld);
        if (Op == 34)
            D = HSLToRGB(hs, sd, ld);
        else if (Op == 35)
            D = HSLToRGB(hd, ss, ld);
        else if (Op == 36)
            D = HSLToRGB(hs, ss, ld);
        else
            D = HSLToRGB(hs, sd, ls);
        return;
    }
    default:
        return;
    }
}

void DrawToTPxBitmap(TPxBitmap &Source, TPxBitmap &Dest, const TRect *Clip, int DX, int DY, int DW, int DH, int SX,
                     int SY, int SW, int SH, bool UseAlpha, bool RowReuse, int Transparency, TResampleFilter Filter,
                     uint8_t Operation, TPxDrawMaps *Maps) {
    TPxRowAccessScope readSource(Source, pxaRead);
    if (SW == 0 || SH == 0 || DW == 0 || DH == 0 || DY > Dest.Height() - 1 || DX > Dest.Width() - 1 ||
        Dest.PixelFormat() != px24RGB || Dest.Location() == pxFile)
        return;
    const double fy = double(SH) / DH, fx = double(SW) / DW;
    if (DY < 0) {
        SY += int(std::trunc(-DY * fy));
        SH -= int(std::trunc(-DY * fy));
        DH += DY;
        DY = 0;
    }
    if (DX < 0) {
        SX += int(std::trunc(-DX * fx));
        SW -= int(std::trunc(-DX * fx));
        DW += DX;
        DX = 0;
    }
    if (DY + DH > Dest.Height()) {
        SH -= int(std::trunc((DY + DH - Dest.Height()) * fy));
        DH = Dest.Height() - DY;
    }
    if (DX + DW > Dest.Width()) {
        SW -= int(std::trunc((DX + DW - Dest.Width()) * fx));
        DW = Dest.Width() - DX;
    }
    DX = std::clamp(DX, 0, std::max(Dest.Width() - 1, 0));
    DY = std::clamp(DY, 0, std::max(Dest.Height() - 1, 0));
    DW = std::clamp(DW, 0, Dest.Width());
    DH = std::clamp(DH, 0, Dest.Height());
    SX = std::clamp(SX, 0, std::max(Source.Width() - 1, 0));
    SY = std::clamp(SY, 0, std::max(Source.Height() - 1, 0));
    SW = std::clamp(SW, 0, Source.Width());
    SH = std::clamp(SH, 0, Source.Height());
    if (SW == 0 || SH == 0 || DW == 0 || DH == 0)
        return;
    const TPxPixelFormat sf = Source.PixelFormat();
    const bool alphaPresent = UseAlpha && Source.HasAlphaChannel();
    if (Filter != rfNone && (sf == px1g || sf == px24RGB) && (SW != DW || SH != DH)) {
        // Resample the rectangle to the destination size, then draw that 1:1.
        TPxBitmap scaled;
        scaled.Allocate(DW, DH, px24RGB);
        if (sf == px24RGB || SW < DW || alphaPresent || Filter == rfProjectBW || Filter == rfProjectWB) {
            TPxBitmap part;
            part.Allocate(SW, SH, sf);
            Source.CopyRectInto(part, SX, SY, 0, 0, SW, SH);
            if (alphaPresent) {
                Source.CopyAlphaRectInto(part, SX, SY, 0, 0, SW, SH);
                part.AlphaChannel()->SetOpaque(Source.AlphaChannel()->Opaque());
            }
            if (sf == px1g)
                Resample1bit(part, scaled, Filter);
            else
                Resample24bit(part, scaled, Filter, nullptr, nullptr);
            if (alphaPresent) {
                TPxBitmap *a = scaled.AlphaChannel();
                Resample8bit(*part.AlphaChannel(), *a, Filter);
                a->SetOpaque(part.AlphaChannel()->Opaque());
            }
        } else {
            Shrink1bitAveraged(Source, SX, SY, SX + SW - 1, SY + SH - 1, scaled);
        }
        scaled.RedOffset = Source.RedOffset;
        scaled.GreenOffset = Source.GreenOffset;
        scaled.BlueOffset = Source.BlueOffset;
        scaled.RenderFlag = Source.RenderFlag;
        scaled.Contrast = Source.Contrast;
        DrawToTPxBitmap(scaled, Dest, Clip, DX, DY, DW, DH, 0, 0, DW, DH, UseAlpha, RowReuse, Transparency, rfNone,
                        Operation);
        return;
    }
    // The drawn area.
    int left = std::max(Clip != nullptr ? Clip->Left : DX, DX);
    int right = std::min({Clip != nullptr ? Clip->Right : DX + DW - 1, DX + DW - 1, Dest.Width() - 1});
    int top = std::max(Clip != nullptr ? Clip->Top : DY, DY);
    int bottom = std::min({Clip != nullptr ? Clip->Bottom : DY + DH - 1, DY + DH - 1, Dest.Height() - 1});
    const bool suppliedColumns = Maps != nullptr && !Maps->Columns.empty();
    const bool suppliedRows = Maps != nullptr && !Maps->Rows.empty();
    if (suppliedColumns)
        TrimToMap(Maps->Columns, Maps->ColumnOrigin, Source.Width(), left, right);
    if (suppliedRows)
        TrimToMap(Maps->Rows, Maps->RowOrigin, Source.Height(), top, bottom);
    if (left > right || top > bottom)
        return;
    const bool blend = alphaPresent && !Source.AlphaChannel()->Opaque();
    const bool alpha = blend || Transparency < 255;
    TRowColours colours(Source, Operation);
    try {
        // Entry 0 of each belongs to the first drawn column or row.
        std::vector<int> cols, rows;
        if (suppliedColumns) {
            cols = MapPart(Maps->Columns, Maps->ColumnOrigin, Source.Width(), left, right);
        } else {
            cols.resize(size_t(right - left + 1));
            for (int c = left; c <= right; ++c)
                cols[size_t(c - left)] = std::min(int(std::trunc((c - DX) * fx + SX)), Source.Width() - 1);
        }
        if (suppliedRows) {
            rows = MapPart(Maps->Rows, Maps->RowOrigin, Source.Height(), top, bottom);
        } else {
            rows.resize(size_t(bottom - top + 1));
            for (int r = top; r <= bottom; ++r)
                rows[size_t(r - top)] = std::min(int(std::trunc((r - DY) * fy + SY)), Source.Height() - 1);
        }
        const bool oneToOne =
            SW == DW && SH == DH && sf == px24RGB && !alpha && !colours.Adjust && !suppliedColumns && !suppliedRows;
        int previous = -1;
        for (int r = top; r <= bottom; ++r) {
            const int sy = rows[size_t(r - top)];
            auto *d = static_cast<TRGB *>(Dest.ScanLine(r));
            if (oneToOne) {
                std::memcpy(d + left, static_cast<const TRGB *>(Source.ScanLine(sy)) + cols[0],
                            size_t(right - left + 1) * 3);
                continue;
            }
            if (RowReuse && sy == previous && (sf == px1g || sf == px24RGB) && r > top) {
                std::memcpy(Dest.ScanLine(r), Dest.ScanLine(r - 1), size_t(Dest.RowLength()));
                continue;
            }
            previous = sy;
            const auto *s = static_cast<const uint8_t *>(Source.ScanLine(sy));
            std::vector<uint8_t> alphaRow;
            if (blend) {
                const auto *a = static_cast<const uint8_t *>(Source.AlphaChannel()->ScanLine(sy));
                alphaRow.assign(a, a + Source.Width());
            }
            if (sf == px24RGB && !alpha && !colours.Adjust) {
                const auto *src = reinterpret_cast<const TRGB *>(s);
                for (int c = left; c <= right; ++c)
                    d[c] = src[cols[size_t(c - left)]];
                continue;
            }
            for (int c = left; c <= right; ++c) {
                const int sx = cols[size_t(c - left)];
                TRGB v = colours.Pixel(s, sx);
                if (colours.Combines()) {
                    TRGB out = d[c];
                    CombinePixel(v, out, Operation);
                    v = out;
                }
                if (!alpha) {
                    d[c] = v;
                    continue;
                }
                const int a = std::min(Transparency, blend ? int(alphaRow[size_t(sx)]) : 255);
                auto mix = [a](uint8_t dv, uint8_t cv) { return uint8_t(dv + int(std::floor(a * (cv - dv) / 256.0))); };
                d[c] = {mix(d[c].b, v.b), mix(d[c].g, v.g), mix(d[c].r, v.r)};
            }
        }
        // Maps made here go back to a caller who asked for them.
        if (Maps != nullptr && !suppliedColumns) {
            Maps->Columns = std::move(cols);
            Maps->ColumnOrigin = left;
        }
        if (Maps != nullptr && !suppliedRows) {
            Maps->Rows = std::move(rows);
            Maps->RowOrigin = top;
        }
    } catch (const Exception &) {
        // A row that cannot be read (a file-held source) leaves the rest of the destination as it was.
    }
    Dest.UnmapAllRows();
}

void DrawToTBitmap(TPxBitmap &Source, TBitmap &Dest, const TRect *Clip, int DX, int DY, int DW, int DH, int SX, int SY,
                   int SW, int SH, bool UseAlpha, bool RowReuse, int Transparency, TResampleFilter Filter,
                   uint8_t Operation, TPxDrawMaps *Maps) {
    TPxBitmap wrapper;
    wrapper.WrapTBitmap(&Dest, false);
    DrawToTPxBitmap(Source, wrapper, Clip, DX, DY, DW, DH, SX, SY, SW, SH, UseAlpha, RowReuse, Transparency, Filter,
                    Operation, Maps);
}

void DrawToTBitmapEx(TPxBitmap &Source, TBitmap &Dest, int DX, int DY, int DW, int DH, int SX, int SY, int SW, int SH,
                     int Transparency, TResampleFilter Filter, uint8_t Operation) {
    DrawToTBitmap(Source, Dest, nullptr, DX, DY, DW, DH, SX, SY, SW, SH, true, false, Transparency, Filter, Operation);
}
