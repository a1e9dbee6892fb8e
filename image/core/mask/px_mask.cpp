#include "image/core/mask/px_mask.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/image_limits.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TPxMask::~TPxMask() = default;

void TPxMask::AllocateMask(int AWidth, int AHeight, int ABitsPerPixel) {
    const int64_t bytes = pximage::CheckImageSize(AWidth, AHeight, ABitsPerPixel);
    FreeMask();
    Width = AWidth;
    Height = AHeight;
    BitsPerPixel = ABitsPerPixel;
    RowLength = int(pximage::RowBytes64(AWidth, ABitsPerPixel));
    FBits.reset(new uint8_t[size_t(std::max<int64_t>(bytes, 1))]());
    EmptyBox();
    Full = false;
}

void TPxMask::FreeMask() {
    FBits.reset();
    FScaled.clear();
    FScaledW = FScaledH = 0;
    Width = Height = BitsPerPixel = RowLength = 0;
}

void TPxMask::LimitBox() {
    X1 = std::clamp(X1, 0, std::max(Width - 1, 0));
    X2 = std::clamp(X2, 0, std::max(Width - 1, 0));
    Y1 = std::clamp(Y1, 0, std::max(Height - 1, 0));
    Y2 = std::clamp(Y2, 0, std::max(Height - 1, 0));
}

void TPxMask::Resize(int NewWidth, int NewHeight) {
    const int64_t bytes = pximage::CheckImageSize(NewWidth, NewHeight, BitsPerPixel);
    const int newLen = int(pximage::RowBytes64(NewWidth, BitsPerPixel));
    std::unique_ptr<uint8_t[]> bits(new uint8_t[size_t(std::max<int64_t>(bytes, 1))]());
    const int rows = std::min(Height, NewHeight), len = std::min(RowLength, newLen);
    for (int y = 0; y < rows; ++y)
        std::memcpy(bits.get() + size_t(NewHeight - 1 - y) * size_t(newLen), ScanLine(y), size_t(len));
    FBits = std::move(bits);
    Width = NewWidth;
    Height = NewHeight;
    RowLength = newLen;
    if (X1 < X2) {
        X1 = std::min(X1, Width - 1);
        X2 = std::min(X2, Width - 1);
        Y1 = std::min(Y1, Height - 1);
        Y2 = std::min(Y2, Height - 1);
    }
}

void TPxMask::SetPixel(int X, int Y, int Value) {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height || !FBits)
        return;
    if (Value != 0) {
        X1 = std::min(X1, X);
        Y1 = std::min(Y1, Y);
        X2 = std::max(X2, X);
        Y2 = std::max(Y2, Y);
        LimitBox();
    }
    uint8_t *row = ScanLine(Y);
    if (BitsPerPixel == 1) {
        SetBit(row, X, Value != 0);
        Full = Full && Value != 0;
    } else {
        row[X] = uint8_t(Value);
        Full = Full && Value == 255;
    }
}

int TPxMask::GetPixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height || !FBits)
        return 0;
    const uint8_t *row = FBits.get() + size_t(Height - 1 - Y) * size_t(RowLength);
    return BitsPerPixel == 1 ? (GetBit(row, X) ? 1 : 0) : row[X];
}

void TPxMask::Fill(uint8_t Value) {
    if (FBits)
        std::memset(FBits.get(), Value, size_t(RowLength) * size_t(Height));
    Full = Value == 255;
}

void TPxMask::Clear() {
    Fill(0);
    EmptyBox();
}

int TPxMask::FillRange(int Value, int XFrom, int XTo, int Y) {
    XFrom = std::max(XFrom, 0);
    XTo = std::min(XTo, Width - 1);
    if (Y < 0 || Y >= Height || XFrom > XTo || !FBits)
        return 0;
    uint8_t *row = ScanLine(Y);
    if (BitsPerPixel == 1) {
        for (int x = XFrom; x <= XTo; ++x)
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else {
        std::memset(row + XFrom, Value, size_t(XTo - XFrom + 1));
        Full = Full && Value == 255;
    }
    return XTo - XFrom + 1;
}

void TPxMask::DrawPolygon(int Value, const TPoint *Points, int Count) {
    if (Count < 1)
        return;
    if (Value != 0) {
        for (int i = 0; i < Count; ++i) {
            X1 = std::min(X1, Points[i].x);
            Y1 = std::min(Y1, Points[i].y);
            X2 = std::max(X2, Points[i].x - 1);
            Y2 = std::max(Y2, Points[i].y - 1);
        }
        LimitBox();
    }
    struct TEdge {
        int X, Upper, Lower, Dx, Dy, Err;
    };
    std::vector<TEdge> edges;
    int minY = Points[0].y, maxY = Points[0].y;
    for (int i = 0; i < Count; ++i) {
        TPoint a = Points[i], b = Points[(i + 1) % Count];
        minY = std::min(minY, a.y);
        maxY = std::max(maxY, a.y);
        if (a.y == b.y)
            continue;
        if (b.y < a.y)
            std::swap(a, b);
        edges.push_back({a.x, a.y, b.y, b.x - a.x, b.y - a.y, 0});
    }
    std::stable_sort(edges.begin(), edges.end(), [](const TEdge &l, const TEdge &r) { return l.Upper < r.Upper; });
    std::vector<TEdge> active;
    size_t next = 0;
    int64_t filled = 0;
    for (int y = minY; y <= maxY; ++y) {
        std::erase_if(active, [y](const TEdge &e) { return e.Lower == y; });
        for (TEdge &e : active) {
            if (e.Dx == 0)
                continue;
            const int q = e.Dx / e.Dy;
            e.X += q;
            e.Err += 2 * (e.Dx - q * e.Dy);
            if (e.Err > e.Dy || e.Err < -e.Dy) {
                if (e.Dx <= 0) {
                    e.X -= 1;
                    e.Err += 2 * e.Dy;
                } else {
                    e.X += 1;
                    e.Err -= 2 * e.Dy;
                }
            }
        }
        while (next < edges.size() && edges[next].Upper == y) {
            const TEdge &n = edges[next++];
            auto pos = active.begin();
            // Ordered by x, equal x by increasing slope: the new edge goes before the first edge
            // whose slope is at least its own (new dy x old dx >= new dx x old dy).
            while (pos != active.end() &&
                   (pos->X < n.X || (pos->X == n.X && int64_t(n.Dy) * pos->Dx < int64_t(n.Dx) * pos->Dy)))
                ++pos;
            active.insert(pos, n);
        }
        for (size_t i = 0; i + 1 < active.size(); i += 2)
            if (active[i].X <= active[i + 1].X - 1)
                filled += FillRange(Value, active[i].X, active[i + 1].X - 1, y);
    }
    if (filled == 0)
        EmptyBox();
}

void TPxMask::DrawPolygons(int Value, const TPoint *Points, int Count) {
    int start = 0;
    for (int i = 0; i <= Count; ++i) {
        if (i == Count || Points[i].x == PxPolygonSeparator) {
            if (i > start)
                DrawPolygon(Value, Points + start, i - start);
            start = i + 1;
        }
    }
    UpdateAllSetFlag();
}

void TPxMask::UpdateAllSetFlag() {
    Full = true;
    if (BitsPerPixel != 1 && BitsPerPixel != 8)
        return;
    for (int y = 0; y < Height; ++y) {
        const uint8_t *row = ScanLine(y);
        if (BitsPerPixel == 8) {
            for (int x = 0; x < Width; ++x)
                if (row[x] != 255) {
                    Full = false;
                    return;
                }
        } else {
            for (int i = 0; i < Width / 8; ++i)
                if (row[i] != 255) {
                    Full = false;
                    return;
                }
            for (int x = Width / 8 * 8; x < Width; ++x)
                if (!GetBit(row, x)) {
                    Full = false;
                    return;
                }
        }
    }
}

void TPxMask::Translate(int &Dx, int &Dy, bool Clip) {
    if (IsEmpty() || !FBits)
        return;
    if (Clip) {
        if (X1 + Dx < 0)
            X1 = -Dx;
        if (Y1 + Dy < 0)
            Y1 = -Dy;
        if (X2 + Dx >= Width)
            X2 = Width - Dx - 1;
        if (Y2 + Dy >= Height)
            Y2 = Height - Dy - 1;
    } else {
        if (X1 + Dx < 0)
            Dx = -X1;
        if (X2 + Dx >= Width)
            Dx = Width - X2 - 1;
        if (Y1 + Dy < 0)
            Dy = -Y1;
        if (Y2 + Dy >= Height)
            Dy = Height - Y2 - 1;
    }
    if (Dx == 0 && Dy == 0)
        return;
    // Copy of the box's pixels, then the mask cleared and the pixels written at their new place.
    const size_t total = size_t(RowLength) * size_t(Height);
    std::unique_ptr<uint8_t[]> copy(new uint8_t[total]);
    std::memcpy(copy.get(), FBits.get(), total);
    std::memset(FBits.get(), 0, total);
    auto srcRow = [&](int y) { return copy.get() + size_t(Height - 1 - y) * size_t(RowLength); };
    for (int y = std::max(Y1, 0); y <= std::min(Y2, Height - 1); ++y) {
        const int ty = y + Dy;
        if (ty < 0 || ty >= Height)
            continue;
        const uint8_t *s = srcRow(y);
        uint8_t *d = ScanLine(ty);
        for (int x = std::max(X1, 0); x <= std::min(X2, Width - 1); ++x) {
            const int tx = x + Dx;
            if (tx < 0 || tx >= Width)
                continue;
            if (BitsPerPixel == 1) {
                if (GetBit(s, x))
                    SetBit(d, tx, true);
            } else {
                d[tx] = s[x];
            }
        }
    }
    X1 += Dx;
    X2 += Dx;
    Y1 += Dy;
    Y2 += Dy;
    LimitBox();
    Full = false;
}

void TPxMask::CopyThroughMask(TPxBitmap &Dest, TPxBitmap &Source, bool DestHoldsBox, bool SourceHoldsBox,
                              bool WithAlpha) {
    if (IsEmpty())
        return;
    const TPxPixelFormat df = Dest.PixelFormat(), sf = Source.PixelFormat();
    const bool same8 = (df == px8g && sf == px8g) || (df == px8p && sf == px8p);
    if (df == sf && (df == px24RGB || df == px1g || same8)) {
        TPxRowAccessScope readSrc(Source, pxaRead);
        for (int y = Y1; y <= Y2; ++y) {
            const int sy = SourceHoldsBox ? y - Y1 : y, dy = DestHoldsBox ? y - Y1 : y;
            if (sy < 0 || sy >= Source.Height() || dy < 0 || dy >= Dest.Height())
                continue;
            const uint8_t *m = ScanLine(y);
            // The source row is copied out first: Dest may be the same file-held picture.
            const auto *srow = static_cast<const uint8_t *>(Source.ScanLine(sy));
            std::vector<uint8_t> s(srow, srow + Source.RowLength());
            auto *d = static_cast<uint8_t *>(Dest.ScanLine(dy));
            for (int x = X1; x <= X2; ++x) {
                const int sx = SourceHoldsBox ? x - X1 : x, dx = DestHoldsBox ? x - X1 : x;
                if (sx < 0 || sx >= Source.Width() || dx < 0 || dx >= Dest.Width())
                    continue;
                const int mv = BitsPerPixel == 1 ? (GetBit(m, x) ? 255 : 0) : m[x];
                if (mv == 0)
                    continue;
                auto blend = [&](uint8_t &dv, uint8_t sv) {
                    if (BitsPerPixel == 1)
                        dv = sv;
                    else
                        dv = uint8_t(dv + int(std::floor((int(sv) - int(dv)) * mv / 256.0)));
                };
                if (df == px1g)
                    SetBit(d, dx, GetBit(s.data(), sx));
                else if (df == px24RGB)
                    for (int k = 0; k < 3; ++k)
                        blend(d[3 * dx + k], s[size_t(3 * sx + k)]);
                else
                    blend(d[dx], s[size_t(sx)]);
            }
        }
        Dest.UnmapAllRows();
        Source.UnmapAllRows();
    }
    if (WithAlpha)
        CopyAlphaThroughMask(Dest, Source, DestHoldsBox, SourceHoldsBox);
}

void TPxMask::CopyAlphaThroughMask(TPxBitmap &Dest, TPxBitmap &Source, bool DestHoldsBox, bool SourceHoldsBox) {
    if (IsEmpty())
        return;
    TPxBitmap *da = Dest.AlphaChannel();
    if (da == nullptr)
        return;
    for (int y = Y1; y <= Y2; ++y) {
        const int sy = SourceHoldsBox ? y - Y1 : y, dy = DestHoldsBox ? y - Y1 : y;
        if (dy < 0 || dy >= da->Height())
            continue;
        for (int x = X1; x <= X2; ++x) {
            const int sx = SourceHoldsBox ? x - X1 : x, dx = DestHoldsBox ? x - X1 : x;
            if (dx < 0 || dx >= da->Width())
                continue;
            const int mv = GetPixel(x, y);
            int sa = 255;
            if (Source.HasAlphaChannel() && sx >= 0 && sy >= 0 && sx < Source.Width() && sy < Source.Height())
                sa = Source.GetAlpha(sx, sy);
            int v;
            if (BitsPerPixel == 1)
                v = mv != 0 ? sa : 0;
            else
                v = mv != 0 ? std::min(sa, mv) : 0;
            static_cast<uint8_t *>(da->ScanLine(dy))[dx] = uint8_t(v);
        }
    }
    da->UnmapAllRows();
    da->SetOpaque(false);
}

void TPxMask::StretchDraw(TCanvas *Canvas, int X, int Y, int W, int H, int SrcX, int SrcY, int SrcW, int SrcH) {
    if (BitsPerPixel != 1 || IsEmpty() || Canvas == nullptr || !FBits)
        return;
    // The mask rows as a 1-bit bitmap (0 black, 1 white), inverted onto the canvas.
    TBitmap bits(Width, Height, pf1bit);
    bits.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    for (int y = 0; y < Height; ++y)
        std::memcpy(bits.ScanLine(y), ScanLine(y), size_t(RowLength));
    StretchBlt(Canvas, X, Y, W, H, bits.Canvas(), SrcX, SrcY, SrcW, SrcH, SRCINVERT);
}

void TPxMask::BuildScaledRows(int W, int H, int SrcX, int SrcY, int SrcW, int SrcH) {
    if (W != FScaledW || H != FScaledH) {
        FScaled.assign(size_t(W) * size_t(H), 0);
        FScaledW = W;
        FScaledH = H;
    } else {
        std::fill(FScaled.begin(), FScaled.end(), 0);
    }
    FStepY = int(std::trunc(double(SrcH) / H * 16384));
    FStepX = int(std::trunc(double(SrcW) / W * 16384));
    const int r0 = std::max(int(std::trunc(double(Y1 - SrcY) * H / SrcH)), 0);
    const int r1 = std::min(int(std::trunc(double(H) / SrcH * (Y2 - SrcY + 1))), H - 1);
    const int c0 = std::max(int(std::trunc(double(X1 - SrcX) * W / SrcW)), 0);
    const int c1 = std::min(int(std::trunc(double(W) / SrcW * (X2 - SrcX + 1))), W - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            FScaled[size_t(r) * size_t(W) + size_t(c)] =
                uint8_t(GetPixel(SrcX + int((int64_t(c) * FStepX) >> 14), SrcY + int((int64_t(r) * FStepY) >> 14)));
}

void TPxMask::DrawToBitmap(TBitmap *Bitmap, int X, int Y, int W, int H, int SrcX, int SrcY, int SrcW, int SrcH) {
    if (IsEmpty() || Bitmap == nullptr || W <= 0 || H <= 0 || SrcW <= 0 || SrcH <= 0)
        return;
    BuildScaledRows(W, H, SrcX, SrcY, SrcW, SrcH);
    if (FStepX <= 0 || FStepY <= 0)
        return;
    const int r0 = std::max(int(-int64_t(SrcY) * 16384 / FStepY), 0);
    const int r1 = std::min({int((int64_t(Height - SrcY) * 16384) / FStepY + 1), H - 1, Bitmap->Height() - 1 - Y});
    const int c0 = std::max(int(-int64_t(SrcX) * 16384 / FStepX), 0);
    const int c1 = std::min({int((int64_t(Width - SrcX) * 16384) / FStepX + 1), W - 1, Bitmap->Width() - 1 - X});
    if (Bitmap->PixelFormat() != pf24bit)
        Bitmap->SetPixelFormat(pf24bit);
    for (int r = r0; r <= r1; ++r) {
        if (Y + r < 0)
            continue;
        auto *row = static_cast<uint8_t *>(Bitmap->ScanLine(Y + r));
        for (int c = c0; c <= c1; ++c)
            if (X + c >= 0 && FScaled[size_t(r) * size_t(W) + size_t(c)] == 0 && (c + r) % 2 == 0)
                std::memset(row + 3 * (X + c), 97, 3);
    }
}

void TPxMask::DrawOutline(TCanvas *Canvas, int X, int Y, int W, int H, int SrcX, int SrcY, int SrcW, int SrcH,
                          int Phase, TColor Colour1, TColor Colour2) {
    if (IsEmpty() || Canvas == nullptr || W <= 0 || H <= 0 || SrcW <= 0 || SrcH <= 0)
        return;
    BuildScaledRows(W, H, SrcX, SrcY, SrcW, SrcH);
    if (FStepX <= 0 || FStepY <= 0)
        return;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetMode(pmCopy);
    const TColor c1 = ColorToRGB(Colour1), c2 = ColorToRGB(Colour2);
    const int r0 = std::max(int((int64_t(Y1 - SrcY) * 16384) / FStepY), 0);
    const int r1 = std::min(int((int64_t(Y2 - SrcY + 1) * 16384) / FStepY + 1), H - 1);
    const int cs = std::max(int((int64_t(X1 - SrcX) * 16384) / FStepX), 0);
    const int ce = std::min(int((int64_t(X2 - SrcX + 1) * 16384) / FStepX + 1), W - 1);
    auto at = [&](int c, int r) { return FScaled[size_t(r) * size_t(W) + size_t(c)]; };
    for (int r = r0; r <= r1; ++r)
        for (int c = cs; c <= ce; ++c) {
            if (at(c, r) == 0)
                continue;
            bool edge;
            if (c == 0)
                edge = SrcX <= X1;
            else if (c == ce)
                edge = SrcX + int((int64_t(c) * FStepX) >> 14) >= X2 || SrcW == Width;
            else if (r == 0)
                edge = SrcY <= Y1;
            else if (r == r1)
                edge = SrcY + int((int64_t(r) * FStepY) >> 14) >= Y2 || SrcH == Height;
            else {
                edge = false;
                for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, H - 1) && !edge; ++rr)
                    for (int cc = c - 1; cc <= c + 1; ++cc)
                        if (at(cc, rr) == 0) {
                            edge = true;
                            break;
                        }
            }
            if (edge)
                Canvas->SetPixels(X + c, Y + r, (((X + c) + (Y + r) + Phase) % 8 + 8) % 8 < 4 ? c2 : c1);
        }
}
