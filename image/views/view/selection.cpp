#include "image/views/view/selection.h"

#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <algorithm>

// --- records ---------------------------------------------------------------------------------------------

void TPxSelectionRecord::AddPoint(int X, int Y) {
    Points.push_back({X, Y});
    if (Points.size() == 2) {
        BoxLeft = std::min(Points[0].x, X);
        BoxRight = std::max(Points[0].x, X);
        BoxTop = std::min(Points[0].y, Y);
        BoxBottom = std::max(Points[0].y, Y);
    } else if (Points.size() > 2 && !IsSeparator(Points.back())) {
        BoxLeft = std::min(BoxLeft, X);
        BoxRight = std::max(BoxRight, X);
        BoxTop = std::min(BoxTop, Y);
        BoxBottom = std::max(BoxBottom, Y);
    }
}

void TPxSelectionRecord::AddSeparator() {
    if (Points.empty() || !IsSeparator(Points.back()))
        Points.push_back({PxPolygonSeparator, PxPolygonSeparator});
}

void TPxSelectionRecord::RemoveLastPoint() {
    if (!Points.empty())
        Points.pop_back();
    while (!Points.empty() && IsSeparator(Points.back()))
        Points.pop_back();
}

void TPxSelectionRecord::TrimLastShape() {
    auto last = std::find_if(Points.rbegin(), Points.rend(), IsSeparator);
    Points.erase(last == Points.rend() ? Points.begin() : std::prev(last.base()), Points.end());
}

void TPxSelectionRecord::ClearPoints() { Points.clear(); }

bool IsRectangle(const std::vector<TPoint> &P) {
    if (P.size() != 4)
        return false;
    auto alternate = [&](bool StartWithY) {
        for (size_t i = 0; i < 4; ++i) {
            const TPoint &a = P[i], &b = P[(i + 1) % 4];
            bool sameY = (i % 2 == 0) == StartWithY;
            if (sameY ? a.y != b.y : a.x != b.x)
                return false;
        }
        return true;
    };
    return alternate(true) || alternate(false);
}

// --- the stream -------------------------------------------------------------------------------------------

namespace {

void Put32(TStream &S, int32_t V) {
    uint8_t b[4] = {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(uint32_t(V) >> 24)};
    S.WriteBuffer(b, 4);
}

void Put8(TStream &S, bool V) {
    uint8_t b = V ? 1 : 0;
    S.WriteBuffer(&b, 1);
}

// Reads from the stream without ever passing its end: every read says whether it got its bytes.
class TBoundedReader {
  public:
    explicit TBoundedReader(TStream &S) : FStream(S), FLeft(S.Size() - S.Position()) {}
    int64_t Left() const { return FLeft; }
    bool Bytes(void *To, int64_t N) {
        if (N < 0 || N > FLeft || FStream.Read(To, N) != N)
            return false;
        FLeft -= N;
        return true;
    }
    bool I32(int32_t &V) {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        V = int32_t(Le32At(b, 0));
        return true;
    }
    bool Flag(bool &V) {
        uint8_t b;
        if (!Bytes(&b, 1))
            return false;
        V = b != 0;
        return true;
    }

  private:
    TStream &FStream;
    int64_t FLeft;
};

} // namespace

void WriteSelectionState(TStream &S, const TPxSelectionState &State) {
    Put32(S, State.Width);
    Put32(S, State.Height);
    Put32(S, int32_t(State.Points.size()));
    for (const TPoint &p : State.Points) {
        Put32(S, p.x);
        Put32(S, p.y);
    }
    for (int v : {State.BoxLeft, State.BoxTop, State.BoxRight, State.BoxBottom})
        Put32(S, v);
    Put8(S, State.Present);
    Put32(S, State.BitsPerPixel);
    for (int v : {State.MaskX1, State.MaskY1, State.MaskX2, State.MaskY2})
        Put32(S, v);
    Put8(S, State.Full);
    if (!State.Rows.empty())
        S.WriteBuffer(State.Rows.data(), int64_t(State.Rows.size()));
}

bool ReadSelectionState(TStream &Stream, TPxSelectionState &State) {
    const int64_t start = Stream.Position();
    TBoundedReader r(Stream);
    TPxSelectionState s;
    int32_t n = 0;
    bool ok = r.I32(s.Width) && r.I32(s.Height) && r.I32(n);
    ok = ok && s.Width >= 0 && s.Height >= 0 && s.Width <= MaxSelectionSide && s.Height <= MaxSelectionSide &&
         int64_t(s.Width) * s.Height <= MaxSelectionPixels;
    // Each point takes 8 bytes: a count the stream cannot hold is a lie.
    ok = ok && n >= 0 && int64_t(n) * 8 <= r.Left();
    if (ok) {
        s.Points.resize(size_t(n));
        for (TPoint &p : s.Points)
            ok = ok && r.I32(p.x) && r.I32(p.y);
    }
    ok = ok && r.I32(s.BoxLeft) && r.I32(s.BoxTop) && r.I32(s.BoxRight) && r.I32(s.BoxBottom) && r.Flag(s.Present) &&
         r.I32(s.BitsPerPixel) && (s.BitsPerPixel == 1 || s.BitsPerPixel == 8) && r.I32(s.MaskX1) && r.I32(s.MaskY1) &&
         r.I32(s.MaskX2) && r.I32(s.MaskY2) && r.Flag(s.Full);
    // The mask's box lies inside the mask, or is the empty box.
    ok = ok && (s.MaskX1 == TPxMask::EmptyLeft || (s.MaskX1 >= 0 && s.MaskY1 >= 0 && s.MaskX1 <= s.MaskX2 &&
                                                   s.MaskY1 <= s.MaskY2 && s.MaskX2 < s.Width && s.MaskY2 < s.Height));
    if (ok) {
        const int64_t rowLength = (int64_t(s.Width) * s.BitsPerPixel + 31) / 32 * 4;
        const int64_t bytes = rowLength * s.Height;
        ok = bytes <= r.Left();
        if (ok) {
            s.Rows.resize(size_t(bytes));
            ok = r.Bytes(s.Rows.data(), bytes);
        }
    }
    if (!ok) {
        Stream.SetPosition(start);
        return false;
    }
    State = std::move(s);
    return true;
}
