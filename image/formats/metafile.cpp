#include "image/formats/metafile.h"

#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr uint32_t EnhancedSignature = 0x464D4520; // " EMF"

uint16_t U16(const std::vector<uint8_t> &D, size_t At) {
    return At + 2 <= D.size() ? uint16_t(D[At] | D[At + 1] << 8) : 0;
}
int16_t I16(const std::vector<uint8_t> &D, size_t At) { return int16_t(U16(D, At)); }
uint32_t U32(const std::vector<uint8_t> &D, size_t At) { return uint32_t(U16(D, At)) | uint32_t(U16(D, At + 2)) << 16; }
int32_t I32(const std::vector<uint8_t> &D, size_t At) { return int32_t(U32(D, At)); }

struct TGdiObject {
    enum { Pen, Brush, Other } Kind = Other;
    TColor Color = clBlack;
    bool Null = false;
    int Width = 0;
};

// The device context the records change and the shapes are drawn with.
class TPlayer {
  public:
    TPlayer(TCanvas &Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
        : FCanvas(Canvas), FScaleX(ScaleX), FScaleY(ScaleY), FOffsetX(OffsetX), FOffsetY(OffsetY) {
        FPen.Kind = TGdiObject::Pen;
        FBrush.Kind = TGdiObject::Brush;
        FBrush.Color = clWhite;
    }

    // Logical mapping: device = (logical - window origin) x viewport extent / window extent + viewport origin.
    double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
    double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
    bool Scaled = false; // the isotropic and anisotropic map modes use the extents

    TPoint Map(double X, double Y) const {
        double dx = X - WinOrgX, dy = Y - WinOrgY;
        if (Scaled && WinExtX != 0 && WinExtY != 0) {
            dx = dx * VpExtX / WinExtX;
            dy = dy * VpExtY / WinExtY;
        }
        const double ox = (dx + VpOrgX) * FScaleX + FOffsetX, oy = (dy + VpOrgY) * FScaleY + FOffsetY;
        return {int(std::lround(std::clamp(ox, -1e6, 1e6))), int(std::lround(std::clamp(oy, -1e6, 1e6)))};
    }

    void Create(size_t Slot, const TGdiObject &Object) {
        if (Slot >= FObjects.size())
            FObjects.resize(Slot + 1);
        FObjects[Slot] = Object;
    }
    // The lowest free slot, as the WMF object table hands them out.
    size_t FreeSlot() const {
        size_t i = 0;
        while (i < FObjects.size() && FObjects[i])
            ++i;
        return i;
    }
    void Select(size_t Slot) {
        if (Slot < FObjects.size() && FObjects[Slot])
            SelectObject(*FObjects[Slot]);
    }
    void SelectObject(const TGdiObject &O) {
        if (O.Kind == TGdiObject::Pen)
            FPen = O;
        else if (O.Kind == TGdiObject::Brush)
            FBrush = O;
    }
    void Delete(size_t Slot) {
        if (Slot < FObjects.size())
            FObjects[Slot].reset();
    }

    void Rectangle(double L, double T, double R, double B, bool Ellipse) {
        Prepare(true);
        const TPoint a = Map(L, T), b = Map(R, B);
        if (Ellipse)
            FCanvas.Ellipse(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        else
            FCanvas.Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }
    void Poly(const std::vector<TPoint> &Points, bool Closed) {
        if (Points.size() < 2)
            return;
        Prepare(Closed);
        if (Closed)
            FCanvas.Polygon(Points);
        else
            FCanvas.Polyline(Points);
    }
    void MoveTo(double X, double Y) { FAt = Map(X, Y); }
    void LineTo(double X, double Y) {
        Prepare(false);
        const TPoint to = Map(X, Y);
        FCanvas.MoveTo(FAt.x, FAt.y);
        FCanvas.LineTo(to.x, to.y);
        FAt = to;
    }

  private:
    void Prepare(bool Filled) {
        TPen *pen = FCanvas.Pen();
        pen->SetStyle(FPen.Null ? psClear : psSolid);
        pen->SetColor(FPen.Color);
        double scale = std::fabs(FScaleX);
        if (Scaled && WinExtX != 0)
            scale *= std::fabs(VpExtX / WinExtX);
        pen->SetWidth(std::clamp(int(std::lround(FPen.Width * scale)), 1, 1000));
        TBrush *brush = FCanvas.Brush();
        if (Filled && !FBrush.Null) {
            brush->SetStyle(bsSolid);
            brush->SetColor(FBrush.Color);
        } else {
            brush->SetStyle(bsClear);
        }
    }

    TCanvas &FCanvas;
    double FScaleX, FScaleY, FOffsetX, FOffsetY;
    std::vector<std::optional<TGdiObject>> FObjects;
    TGdiObject FPen, FBrush;
    TPoint FAt{};
};

TColor ColorRef(uint32_t V) { return TColor(V & 0xFFFFFF); }

TGdiObject MakePen(int Style, int Width, uint32_t Color) {
    TGdiObject o;
    o.Kind = TGdiObject::Pen;
    o.Null = (Style & 0xF) == 5; // PS_NULL
    o.Width = Width;
    o.Color = ColorRef(Color);
    return o;
}
TGdiObject MakeBrush(int Style, uint32_t Color) {
    TGdiObject o;
    o.Kind = TGdiObject::Brush;
    o.Null = Style == 1; // BS_NULL; hatched brushes fill solid
    o.Color = ColorRef(Color);
    return o;
}

// --- WMF ---

struct TWmfLayout {
    size_t Records = 0; // first record
    bool Placeable = false;
    int Left = 0, Top = 0, Right = 0, Bottom = 0, Inch = 0;
};

std::optional<TWmfLayout> WmfLayout(const std::vector<uint8_t> &D) {
    TWmfLayout l;
    size_t at = 0;
    if (D.size() >= 22 && U32(D, 0) == PlaceableKey) {
        l.Placeable = true;
        l.Left = I16(D, 6);
        l.Top = I16(D, 8);
        l.Right = I16(D, 10);
        l.Bottom = I16(D, 12);
        l.Inch = U16(D, 14);
        at = 22;
    }
    if (D.size() < at + 18)
        return std::nullopt;
    const uint16_t type = U16(D, at), words = U16(D, at + 2), version = U16(D, at + 4);
    if ((type != 1 && type != 2) || words != 9 || (version != 0x0300 && version != 0x0100))
        return std::nullopt;
    l.Records = at + 18;
    return l;
}

// Walks the records: Visit(function, parameter offset, parameter bytes).
template <class F> void WalkWmf(const std::vector<uint8_t> &D, size_t At, F Visit) {
    while (At + 6 <= D.size()) {
        const uint64_t bytes = uint64_t(U32(D, At)) * 2;
        const uint16_t fn = U16(D, At + 4);
        if (fn == 0 || bytes < 6 || At + bytes > D.size())
            return;
        Visit(fn, At + 6, size_t(bytes - 6));
        At += size_t(bytes);
    }
}

void PlayWmf(const std::vector<uint8_t> &D, const TWmfLayout &L, TCanvas &Canvas, int W, int H, int ExtX, int ExtY,
             int OrgX, int OrgY) {
    TPlayer p(Canvas, double(W) / ExtX, double(H) / ExtY, 0, 0);
    p.WinOrgX = OrgX;
    p.WinOrgY = OrgY;
    std::vector<TPoint> pts;
    auto points = [&](size_t At, size_t N) {
        pts.clear();
        for (size_t i = 0; i < N; ++i)
            pts.push_back(p.Map(I16(D, At + 4 * i), I16(D, At + 4 * i + 2)));
    };
    WalkWmf(D, L.Records, [&](uint16_t Fn, size_t A, size_t N) {
        switch (Fn) {
        case 0x020B: // SetWindowOrg
            if (N >= 4)
                p.WinOrgY = I16(D, A), p.WinOrgX = I16(D, A + 2);
            break;
        case 0x02FA: // CreatePenIndirect
            if (N >= 10)
                p.Create(p.FreeSlot(), MakePen(U16(D, A), I16(D, A + 2), U32(D, A + 6)));
            break;
        case 0x02FC: // CreateBrushIndirect
            if (N >= 8)
                p.Create(p.FreeSlot(), MakeBrush(U16(D, A), U32(D, A + 2)));
            break;
        case 0x00F7: // objects we do not draw with still take their slot
        case 0x01F9:
        case 0x02FB:
        case 0x06FF:
        case 0x0142:
            p.Create(p.FreeSlot(), TGdiObject{});
            break;
        case 0x012D:
            if (N >= 2)
                p.Select(U16(D, A));
            break;
        case 0x01F0:
            if (N >= 2)
                p.Delete(U16(D, A));
            break;
        case 0x041B: // Rectangle: bottom, right, top, left
        case 0x0418: // Ellipse
            if (N >= 8)
                p.Rectangle(I16(D, A + 6), I16(D, A + 4), I16(D, A + 2), I16(D, A), Fn == 0x0418);
            break;
        case 0x0324: // Polygon
        case 0x0325: // Polyline
            if (N >= 2) {
                const size_t n = std::min<size_t>(U16(D, A), (N - 2) / 4);
                points(A + 2, n);
                p.Poly(pts, Fn == 0x0324);
            }
            break;
        case 0x0538: { // PolyPolygon
            if (N < 2)
                break;
            const size_t polys = U16(D, A);
            size_t at = A + 2 + 2 * polys;
            for (size_t i = 0; i < polys && at <= A + N; ++i) {
                const size_t n = std::min<size_t>(U16(D, A + 2 + 2 * i), (A + N - at) / 4);
                points(at, n);
                p.Poly(pts, true);
                at += 4 * n;
            }
            break;
        }
        case 0x0214: // MoveTo: y, x
            if (N >= 4)
                p.MoveTo(I16(D, A + 2), I16(D, A));
            break;
        case 0x0213: // LineTo
            if (N >= 4)
                p.LineTo(I16(D, A + 2), I16(D, A));
            break;
        default:
            break;
        }
    });
}

// The window a WMF sets up (origin and extent), as the size of a metafile without placeable header.
void WmfWindow(const std::vector<uint8_t> &D, const TWmfLayout &L, int &OrgX, int &OrgY, int &ExtX, int &ExtY) {
    WalkWmf(D, L.Records, [&](uint16_t Fn, size_t A, size_t N) {
        if (Fn == 0x020B && N >= 4)
            OrgY = I16(D, A), OrgX = I16(D, A + 2);
        else if (Fn == 0x020C && N >= 4 && ExtX == 0)
            ExtY = I16(D, A), ExtX = I16(D, A + 2);
    });
}

// --- EMF ---

struct TEmfHeader {
    int32_t BoundsL, BoundsT, BoundsR, BoundsB;
    int32_t FrameL, FrameT, FrameR, FrameB; // 0.01 mm
    int32_t DevX, DevY, MmX, MmY;
};

std::optional<TEmfHeader> EmfHeader(const std::vector<uint8_t> &D) {
    if (D.size() < 88 || U32(D, 0) != 1 || U32(D, 40) != EnhancedSignature)
        return std::nullopt;
    TEmfHeader h{I32(D, 8),  I32(D, 12), I32(D, 16), I32(D, 20), I32(D, 24), I32(D, 28),
                 I32(D, 32), I32(D, 36), I32(D, 72), I32(D, 76), I32(D, 80), I32(D, 84)};
    return h;
}

void PlayEmf(const std::vector<uint8_t> &D, const TEmfHeader &H, TCanvas &Canvas, int W, int H2) {
    // The frame in reference-device pixels is what fills the output.
    double fl = H.BoundsL, ft = H.BoundsT, fw = double(H.BoundsR) - H.BoundsL + 1, fh = double(H.BoundsB) - H.BoundsT + 1;
    if (H.FrameR > H.FrameL && H.FrameB > H.FrameT && H.DevX > 0 && H.DevY > 0 && H.MmX > 0 && H.MmY > 0) {
        const double kx = double(H.DevX) / (H.MmX * 100.0), ky = double(H.DevY) / (H.MmY * 100.0);
        fl = H.FrameL * kx;
        ft = H.FrameT * ky;
        fw = (double(H.FrameR) - H.FrameL) * kx;
        fh = (double(H.FrameB) - H.FrameT) * ky;
    }
    if (fw <= 0 || fh <= 0)
        return;
    const double sx = W / fw, sy = H2 / fh;
    TPlayer p(Canvas, sx, sy, -fl * sx, -ft * sy);
    std::vector<TPoint> pts;
    const TGdiObject stock[] = {MakeBrush(0, 0xFFFFFF), MakeBrush(0, 0xC0C0C0), MakeBrush(0, 0x808080),
                                MakeBrush(0, 0x404040), MakeBrush(0, 0),        MakeBrush(1, 0),
                                MakePen(0, 0, 0xFFFFFF), MakePen(0, 0, 0),      MakePen(5, 0, 0)};
    size_t at = 0;
    while (at + 8 <= D.size()) {
        const uint32_t type = U32(D, at), size = U32(D, at + 4);
        if (size < 8 || size % 4 != 0 || size > D.size() - at)
            break;
        const size_t a = at + 8, n = size - 8;
        switch (type) {
        case 14: // EOF
            return;
        case 9: // SetWindowExtEx
        case 11: // SetViewportExtEx
            if (n >= 8 && I32(D, a) != 0 && I32(D, a + 4) != 0)
                (type == 9 ? p.WinExtX : p.VpExtX) = I32(D, a), (type == 9 ? p.WinExtY : p.VpExtY) = I32(D, a + 4);
            break;
        case 10: // SetWindowOrgEx
        case 12: // SetViewportOrgEx
            if (n >= 8)
                (type == 10 ? p.WinOrgX : p.VpOrgX) = I32(D, a), (type == 10 ? p.WinOrgY : p.VpOrgY) = I32(D, a + 4);
            break;
        case 17: // SetMapMode: only the isotropic and anisotropic modes scale here
            if (n >= 4)
                p.Scaled = U32(D, a) == 7 || U32(D, a) == 8;
            break;
        case 38: // CreatePen: index, style, width, colour
            if (n >= 20)
                p.Create(U32(D, a), MakePen(int(U32(D, a + 4)), I32(D, a + 8), U32(D, a + 16)));
            break;
        case 39: // CreateBrushIndirect
            if (n >= 16)
                p.Create(U32(D, a), MakeBrush(int(U32(D, a + 4)), U32(D, a + 8)));
            break;
        case 37: // SelectObject
            if (n >= 4) {
                const uint32_t ih = U32(D, a);
                if (ih & 0x80000000u) {
                    if ((ih & 0x7FFFFFFF) < std::size(stock))
                        p.SelectObject(stock[ih & 0x7FFFFFFF]);
                } else {
                    p.Select(ih);
                }
            }
            break;
        case 40: // DeleteObject
            if (n >= 4)
                p.Delete(U32(D, a));
            break;
        case 42: // Ellipse
        case 43: // Rectangle
            if (n >= 16)
                p.Rectangle(I32(D, a), I32(D, a + 4), I32(D, a + 8), I32(D, a + 12), type == 42);
            break;
        case 3:  // Polygon
        case 4:  // Polyline
        case 86: // Polygon16
        case 87: // Polyline16
            if (n >= 20) {
                const bool small = type >= 86;
                const size_t each = small ? 4 : 8;
                const size_t count = std::min<size_t>(U32(D, a + 16), (n - 20) / each);
                pts.clear();
                for (size_t i = 0; i < count; ++i) {
                    const size_t q = a + 20 + i * each;
                    pts.push_back(small ? p.Map(I16(D, q), I16(D, q + 2)) : p.Map(I32(D, q), I32(D, q + 4)));
                }
                p.Poly(pts, type == 3 || type == 86);
            }
            break;
        case 27: // MoveToEx
        case 54: // LineTo
            if (n >= 8)
                type == 27 ? p.MoveTo(I32(D, a), I32(D, a + 4)) : p.LineTo(I32(D, a), I32(D, a + 4));
            break;
        default:
            break;
        }
        at += size;
    }
}

} // namespace

bool ReadMetafile(std::vector<uint8_t> Data, TMetafilePicture &Picture) {
    Picture = {};
    if (const auto h = EmfHeader(Data)) {
        Picture.Enhanced = true;
        if (h->FrameR > h->FrameL && h->FrameB > h->FrameT) {
            Picture.Width = int(std::lround((double(h->FrameR) - h->FrameL) * 96 / 2540));
            Picture.Height = int(std::lround((double(h->FrameB) - h->FrameT) * 96 / 2540));
        } else {
            Picture.Width = int(std::clamp<int64_t>(int64_t(h->BoundsR) - h->BoundsL + 1, 0, 1 << 30));
            Picture.Height = int(std::clamp<int64_t>(int64_t(h->BoundsB) - h->BoundsT + 1, 0, 1 << 30));
        }
    } else if (const auto l = WmfLayout(Data)) {
        if (l->Placeable) {
            const int inch = l->Inch > 0 ? l->Inch : 1440;
            Picture.Width = int(std::lround(std::abs(double(l->Right) - l->Left) * 96 / inch));
            Picture.Height = int(std::lround(std::abs(double(l->Bottom) - l->Top) * 96 / inch));
        } else {
            int ox = 0, oy = 0, ex = 0, ey = 0;
            WmfWindow(Data, *l, ox, oy, ex, ey);
            Picture.Width = std::abs(ex);
            Picture.Height = std::abs(ey);
        }
    } else {
        return false;
    }
    if (Picture.Width <= 0 || Picture.Height <= 0)
        return false;
    Picture.Data = std::move(Data);
    return true;
}

bool LoadMetafileFile(const AnsiString &FileName, TMetafilePicture &Picture) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    const int64_t size = f.Size();
    if (size <= 0 || size > (int64_t(1) << 30))
        return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    f.ReadBuffer(data.data(), size);
    return ReadMetafile(std::move(data), Picture);
}

void PlayMetafile(const TMetafilePicture &Picture, TCanvas &Canvas, int Width, int Height) {
    const std::vector<uint8_t> &d = Picture.Data;
    if (Width <= 0 || Height <= 0)
        return;
    if (Picture.Enhanced) {
        if (const auto h = EmfHeader(d))
            PlayEmf(d, *h, Canvas, Width, Height);
        return;
    }
    const auto l = WmfLayout(d);
    if (!l)
        return;
    int ox = 0, oy = 0, ex = 0, ey = 0;
    WmfWindow(d, *l, ox, oy, ex, ey);
    if (l->Placeable && ex == 0) {
        ox = l->Left;
        oy = l->Top;
        ex = l->Right - l->Left;
        ey = l->Bottom - l->Top;
    }
    if (ex == 0 || ey == 0)
        return;
    PlayWmf(d, *l, Canvas, Width, Height, ex, ey, ox, oy);
}
