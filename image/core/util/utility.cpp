#include "image/core/util/utility.h"

#include "image/core/util/image_limits.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_manager.h"

#include <cmath>
#include <fcntl.h>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

std::function<bool(HWND)> DialogPositionHook;
int ScreenBitsPerPixel = 24;
bool RemoteSessionActive = false;
int ScreenDPIX = 96, ScreenDPIY = 96;
int DefaultDPIX = 300, DefaultDPIY = 300;
bool MMXAvailable = false;
const char *const PdfBooleanText[2] = {"false", "true"};
const uint8_t PxBitMask[8] = {128, 64, 32, 16, 8, 4, 2, 1};

namespace {

struct TTables {
    TTables() {
        for (int i = 0; i < 256; ++i)
            PxCosineTable[i] = int32_t(std::nearbyint(64 - 64 * std::cos(i * std::numbers::pi / 255)));
    }
};

constexpr uint8_t Reverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            r |= uint8_t(0x80 >> i);
    return r;
}

template <size_t... I> constexpr std::array<uint8_t, 256> ReverseTable(std::index_sequence<I...>) {
    return {Reverse(uint8_t(I))...};
}

} // namespace

int32_t PxCosineTable[256];
static const TTables BuildCosineTable;
static constexpr auto ReverseTableValues = ReverseTable(std::make_index_sequence<256>());
const uint8_t PxBitReverseTable[256] = {
#define R(i) ReverseTableValues[i]
#define R4(i) R(i), R(i + 1), R(i + 2), R(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
#define R64(i) R16(i), R16(i + 16), R16(i + 32), R16(i + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R16
#undef R4
#undef R
};

int BitMaskWidth(uint32_t Mask) {
    if (Mask == 0)
        return 0;
    int low = 31;
    for (int i = 0; i <= 30; ++i)
        if (Mask & (1u << i)) {
            low = i;
            break;
        }
    int n = 0;
    for (int i = low; i <= 31 && (Mask & (1u << i)); ++i)
        ++n;
    if (low == 31 && !(Mask & 0x80000000u))
        return 0;
    return n;
}

int CeilLog2(uint32_t N) {
    if (N == 0)
        return -1;
    const int high = 31 - __builtin_clz(N);
    return (N & (N - 1)) == 0 ? high : high + 1;
}

int PxRowLength(int Width, int BitsPerPixel, int AlignmentBits) {
    const int64_t bits = int64_t(Width) * BitsPerPixel;
    if (Width < 0 || BitsPerPixel < 0 || bits > pximage::MaxRowBits)
        throw EPxImageLimit("Image row too long: " + IntToStr(Width) + " pixels of " + IntToStr(BitsPerPixel) +
                            " bits do not fit 32 bits");
    return int(pximage::RowBytes64(Width, BitsPerPixel, AlignmentBits));
}

int TBitmapRowLength(int Width, TPixelFormat Format) {
    const int bits = Format == pfDevice || Format == pfCustom ? 0 : PixelFormatBits(Format);
    return PxRowLength(Width, bits, 32);
}

void ReverseBitsInByte(uint8_t &Byte) { Byte = PxBitReverseTable[Byte]; }

void ReverseBits32(uint32_t &Value) {
    Value = (uint32_t(PxBitReverseTable[Value & 0xFF]) << 24) |
            (uint32_t(PxBitReverseTable[(Value >> 8) & 0xFF]) << 16) |
            (uint32_t(PxBitReverseTable[(Value >> 16) & 0xFF]) << 8) | PxBitReverseTable[Value >> 24];
}

int32_t PowerOfTwoN(int Bits, int Count) {
    if (Count <= 0)
        return 1;
    return int32_t(uint32_t(uint64_t(1) << std::min<int64_t>(int64_t(Bits) * Count, 63)));
}

long double PxIntPower(long double Base, int64_t N) {
    const bool negative = N < 0;
    uint64_t e = negative ? uint64_t(-(N + 1)) + 1 : uint64_t(N);
    long double result = 1, b = Base;
    while (e != 0) {
        if (e & 1)
            result *= b;
        b *= b;
        e >>= 1;
    }
    return negative ? 1 / result : result;
}

long double PxPower(long double Base, long double Exponent) {
    if (Exponent == 0)
        return 1;
    if (Base == 0 && Exponent > 0)
        return 0;
    if (std::trunc(Exponent) == Exponent && std::fabs(Exponent) <= 2147483647)
        return PxIntPower(Base, int64_t(Exponent));
    if (Base < 0)
        throw EConvertError("Invalid floating point operation");
    return std::exp(Exponent * std::log(Base));
}

long double PxStrToFloat(const AnsiString &Text, long double Default) {
    double v;
    if (TryStrToFloat(Text, v))
        return v;
    AnsiString t = Text;
    const auto comma = t.find(',');
    if (comma != AnsiString::npos)
        t[comma] = '.';
    else if (const auto dot = t.find('.'); dot != AnsiString::npos)
        t[dot] = ',';
    if (TryStrToFloat(t, v))
        return v;
    return Default;
}

bool PxDirectoryExists(const AnsiString &Path) { return DirectoryExists(Path); }

void PxForceDirectories(const AnsiString &Path) {
    if (Path.empty())
        throw Exception("Cannot Create Directory");
    AnsiString p = Path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.size() <= 1 || PxDirectoryExists(p))
        return;
    const auto slash = p.rfind('/');
    if (slash != AnsiString::npos && slash > 0) {
        const AnsiString parent = p.substr(0, slash);
        if (parent != p)
            PxForceDirectories(parent);
    }
    ::mkdir(p.c_str(), 0777); // a failure is not reported; the caller finds the folder missing
}

int64_t PxFileSize(const AnsiString &FileName) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int64_t size = ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
    ::close(fd);
    return size;
}

// The open dialog's larger record is what every current system takes.
bool IsNT5OrME() { return true; }

// A desktop reached over a remote-display protocol announces itself in the environment.
bool IsRemoteSession() {
    const char *ssh = std::getenv("SSH_CONNECTION");
    return ssh != nullptr && *ssh != 0 && std::getenv("DISPLAY") != nullptr &&
           AnsiString(std::getenv("DISPLAY")).find("localhost:") == 0;
}

bool IsMMXPresent() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}

void SnapToAxis(int StartX, int StartY, int &X, int &Y) {
    const int dx = std::abs(StartX - X), dy = std::abs(StartY - Y);
    if (dy > dx + 30) {
        X = StartX;
        return;
    }
    if (dy < dx - 30) {
        Y = StartY;
        return;
    }
    const int d = std::abs(dx - dy);
    const bool right = X > StartX, below = Y > StartY, left = X < StartX, above = Y < StartY;
    if (right && below) {
        if (dy > dx)
            X += d;
        else
            Y += d;
    } else if (left && above) {
        if (dy > dx)
            Y += d;
        else
            X += d;
    } else if (left && !above) {
        if (dy > dx)
            X -= d;
        else
            Y += d;
    } else if (above && !left) {
        if (dy > dx)
            X += d;
        else
            Y -= d;
    }
}

bool RectsIntersect(int AX1, int AY1, int AX2, int AY2, int BX1, int BY1, int BX2, int BY2) {
    return !(std::max(AX1, AX2) < BX1 || std::min(AX1, AX2) > BX2 || std::max(AY1, AY2) < BY1 ||
             std::min(AY1, AY2) > BY2);
}

int RectOverlapKind(int AX1, int AY1, int AX2, int AY2, int BX1, int BY1, int BX2, int BY2) {
    const bool L = AX1 <= BX1 && BX1 <= AX2, R = AX1 <= BX2 && BX2 <= AX2;
    const bool T = AY1 <= BY1 && BY1 <= AY2, B = AY1 <= BY2 && BY2 <= AY2;
    if (((L != R) && (T || B)) || ((L || R) && (T != B)))
        return 1;
    if (L && R && T && B)
        return 2;
    return 0;
}

double PointLineDistance(int PX, int PY, int X1, int Y1, int X2, int Y2) {
    const double a = double(Y1) - Y2, b = double(X2) - X1;
    return std::fabs(a * PX + b * PY + double(X1) * Y2 - double(X2) * Y1) / std::sqrt(a * a + b * b);
}

double PointSegmentDistance(int PX, int PY, int X1, int Y1, int X2, int Y2) {
    constexpr double Failed = 1000000;
    auto dist = [&](int x, int y) -> double {
        const int64_t dx = int64_t(PX) - x, dy = int64_t(PY) - y;
        if (std::llabs(dx) > 45000 || std::llabs(dy) > 45000)
            return Failed;
        return std::sqrt(double(dx * dx + dy * dy));
    };
    if (X1 == X2 && Y1 == Y2)
        return dist(X1, Y1);
    // Products of 32-bit values: a result that would not fit is the arithmetic failure.
    const int64_t sx = int64_t(X2) - X1, sy = int64_t(Y2) - Y1;
    const int64_t len2 = sx * sx + sy * sy;
    const int64_t dot = (int64_t(PX) - X1) * sx + (int64_t(PY) - Y1) * sy;
    if (len2 > INT32_MAX || std::llabs(dot) > INT32_MAX)
        return Failed;
    const double t = double(dot) / double(len2);
    if (t > 1)
        return dist(X2, Y2);
    if (t < 0)
        return dist(X1, Y1);
    return PointLineDistance(PX, PY, X1, Y1, X2, Y2);
}

void BezierPoints(TPoint P0, TPoint P1, TPoint P2, TPoint P3, TPoint *Points, int N) {
    for (int i = 1; i <= N; ++i) {
        const double t = double(i) / N, u = 1 - t;
        auto coord = [&](int a, int b, int c, int d) {
            return int(std::nearbyint(u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d));
        };
        Points[i - 1] = {coord(P0.x, P1.x, P2.x, P3.x), coord(P0.y, P1.y, P2.y, P3.y)};
    }
}

void Base64EncodeTriple(const uint8_t *Source, char *Out, int Count) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint32_t v =
        (uint32_t(Source[0]) << 16) | (uint32_t(Count > 1 ? Source[1] : 0) << 8) | (Count > 2 ? Source[2] : 0);
    Out[0] = Alphabet[(v >> 18) & 63];
    Out[1] = Alphabet[(v >> 12) & 63];
    Out[2] = Count == 1 ? '=' : Alphabet[(v >> 6) & 63];
    Out[3] = Count < 3 ? '=' : Alphabet[v & 63];
}

void SaveStreamAsBase64Text(TStream *Stream, TStream *Text, int LineLength) {
    const int groups = std::max(LineLength / 4, 1);
    AnsiString line;
    int inLine = 0;
    uint8_t buf[3];
    for (;;) {
        buf[0] = buf[1] = buf[2] = 0;
        const int64_t n = Stream->Read(buf, 3);
        if (n <= 0)
            break;
        char out[4];
        Base64EncodeTriple(buf, out, int(n));
        line.append(out, 4);
        if (++inLine == groups) {
            line += '\n';
            Text->WriteBuffer(line.data(), int64_t(line.size()));
            line.clear();
            inLine = 0;
        }
        if (n < 3)
            break;
    }
    if (inLine > 0) {
        line += '\n';
        Text->WriteBuffer(line.data(), int64_t(line.size()));
    }
}

void CenterDialogOnScreen(HWND Window) {
    if (DialogPositionHook) {
        DialogPositionHook(Window);
        return;
    }
    TRect r;
    if (Window == nullptr || !GetWindowRect(Window, r))
        return;
    const TPoint p = CenteredDialogPosition(r.Right - r.Left, r.Bottom - r.Top, GetSystemMetrics(SM_CXSCREEN),
                                            GetSystemMetrics(SM_CYSCREEN));
    SetWindowPos(Window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND OwnerWindowHandle(TComponent *Component) {
    for (TComponent *c = Component; c != nullptr; c = c->Owner())
        if (auto *w = dynamic_cast<TWinControl *>(c))
            return w->HandleAllocated() ? w->Handle() : nullptr;
    return nullptr;
}

bool SetScrollRangeEx(HWND Window, int Bar, int Min, int Max, bool Redraw, bool) {
    return SetScrollRange(Window, Bar, Min, Max, Redraw);
}

int SetScrollInfoEx(HWND Window, int Bar, const SCROLLINFO &Info, bool Redraw, bool) {
    return SetScrollInfo(Window, Bar, Info, Redraw);
}

int SetScrollPosEx(HWND Window, int Bar, int Pos, bool Redraw, bool) { return SetScrollPos(Window, Bar, Pos, Redraw); }

bool ShowScrollBarEx(HWND Window, int Bar, bool Show, bool) { return ShowScrollBar(Window, Bar, Show); }

bool EnableScrollBarEx(HWND Window, int Bar, unsigned Arrows, bool) { return EnableScrollBar(Window, Bar, Arrows); }

int SetScrollPageEx(HWND Window, int Bar, int Page, bool Redraw, bool Flat) {
    SCROLLINFO info;
    info.fMask = SIF_PAGE;
    info.nPage = UINT(std::max(Page, 0));
    return SetScrollInfoEx(Window, Bar, info, Redraw, Flat);
}

void SafeStreamWrite(TStream *Stream, bool &Error, const void *Buffer, int64_t Count) {
    if (Stream->Write(Buffer, Count) < Count)
        Error = true;
}

int64_t AvailablePhysicalMemory() {
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    return int64_t(pages) * int64_t(size);
}

void FitSizeInBox(int Width, int Height, int BoxWidth, int BoxHeight, int &NewWidth, int &NewHeight) {
    if (Width == 0 || Height == 0)
        return;
    const double f = std::min(double(BoxWidth) / Width, double(BoxHeight) / Height);
    NewWidth = std::max(1, int(Width * f));
    NewHeight = std::max(1, int(Height * f));
}

TPoint CenteredDialogPosition(int WindowWidth, int WindowHeight, int ScreenWidth, int ScreenHeight) {
    return TPoint{(ScreenWidth - WindowWidth) / 2, (ScreenHeight - WindowHeight) / 3};
}
