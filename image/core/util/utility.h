// Utility routines of the image library: its global values, bit and number routines, byte-order
// swaps, files and folders, system tests, geometry and base64 text output.
#pragma once

#include "platform/core/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/types.h"
#include "platform/ui/messages.h"

#include <cstdint>
#include <functional>

class TObject;
// Progress of a long operation in whole percent.
using TPxProgressEvent = std::function<void(TObject *Sender, int Percent)>;

class TComponent;

// When set, CenterDialogOnScreen calls it with the window instead of centring.
extern std::function<bool(HWND)> DialogPositionHook;
// Entry i = round(64 - 64 cos(i pi / 255)).
extern int32_t PxCosineTable[256];
// Screen values recorded by the image views' start-up (InitScreenMetrics).
extern int ScreenBitsPerPixel;
extern bool RemoteSessionActive;
extern int ScreenDPIX, ScreenDPIY;
extern int DefaultDPIX, DefaultDPIY;
extern bool MMXAvailable;
// "false", "true", indexed by the boolean.
extern const char *const PdfBooleanText[2];
extern const uint8_t PxBitMask[8];
extern const uint8_t PxBitReverseTable[256];

int BitMaskWidth(uint32_t Mask);
int CeilLog2(uint32_t N);
// Bytes per row; raises EPxImageLimit when Width x Bits does not fit 32 bits or is negative.
int PxRowLength(int Width, int BitsPerPixel, int AlignmentBits);
int TBitmapRowLength(int Width, TPixelFormat Format);
void ReverseBitsInByte(uint8_t &Byte);
void ReverseBits32(uint32_t &Value);
int32_t PowerOfTwoN(int Bits, int Count);
long double PxIntPower(long double Base, int64_t N);
long double PxPower(long double Base, long double Exponent);
long double PxStrToFloat(const AnsiString &Text, long double Default);
inline int PxIfThenInt(bool Flag, int A, int B) { return Flag ? A : B; }
inline int PxIfThen(bool Flag, int A, int B) { return Flag ? A : B; }
inline double PxIfThenFloat(bool Flag, double A, double B) { return Flag ? A : B; }

inline uint32_t PxSwap16(uint32_t V) { return (V & 0xFFFF0000u) | ((V & 0xFF) << 8) | ((V >> 8) & 0xFF); }
inline uint32_t PxSwap32(uint32_t V) { return __builtin_bswap32(V); }
inline uint16_t PxSwapWordIf(uint16_t W, bool Swap) { return Swap ? uint16_t((W << 8) | (W >> 8)) : W; }
inline uint32_t PxSwapDWordIf(uint32_t V, bool Swap) { return Swap ? __builtin_bswap32(V) : V; }

bool PxDirectoryExists(const AnsiString &Path);
// Creates the folder and its missing parents; an empty path raises "Cannot Create Directory".
void PxForceDirectories(const AnsiString &Path);
// -1 when the file cannot be opened.
int64_t PxFileSize(const AnsiString &FileName);

bool IsNT5OrME();
bool IsRemoteSession();
bool IsMMXPresent();

void SnapToAxis(int StartX, int StartY, int &X, int &Y);
bool RectsIntersect(int AX1, int AY1, int AX2, int AY2, int BX1, int BY1, int BX2, int BY2);
// 0 apart, 1 crossing, 2 b inside a.
int RectOverlapKind(int AX1, int AY1, int AX2, int AY2, int BX1, int BY1, int BX2, int BY2);
inline bool PxPointInRect(int X, int Y, int Left, int Top, int Right, int Bottom) {
    return Left <= X && X <= Right && Top <= Y && Y <= Bottom;
}
double PointLineDistance(int PX, int PY, int X1, int Y1, int X2, int Y2);
// 1000000 when the arithmetic fails (or an end is more than 45000 away on an axis).
double PointSegmentDistance(int PX, int PY, int X1, int Y1, int X2, int Y2);
// N points of the cubic Bezier curve at t = 1/N .. 1.
void BezierPoints(TPoint P0, TPoint P1, TPoint P2, TPoint P3, TPoint *Points, int N);

// Windows and scroll bars. The flat-scroll-bar flag is accepted and ignored: this platform's scroll
// bars have one look.
void CenterDialogOnScreen(HWND Window);
HWND OwnerWindowHandle(TComponent *Component);
bool SetScrollRangeEx(HWND Window, int Bar, int Min, int Max, bool Redraw, bool Flat);
int SetScrollInfoEx(HWND Window, int Bar, const SCROLLINFO &Info, bool Redraw, bool Flat);
int SetScrollPosEx(HWND Window, int Bar, int Pos, bool Redraw, bool Flat);
bool ShowScrollBarEx(HWND Window, int Bar, bool Show, bool Flat);
bool EnableScrollBarEx(HWND Window, int Bar, unsigned Arrows, bool Flat);
// Sets only the page size of the bar.
int SetScrollPageEx(HWND Window, int Bar, int Page, bool Redraw, bool Flat);

class TPxBitmap;

void Base64EncodeTriple(const uint8_t *Source, char *Out, int Count);
// From the stream's position to its end, LineLength / 4 groups per line, each line ended by "\n".
void SaveStreamAsBase64Text(TStream *Stream, TStream *Text, int LineLength);

// Writes Count bytes; a short write sets Error (never clears it). Stream exceptions pass through.
void SafeStreamWrite(TStream *Stream, bool &Error, const void *Buffer, int64_t Count);

// Available physical memory in bytes (64-bit: machines have more than 2 GiB).
int64_t AvailablePhysicalMemory();

// Scales Width x Height by the smaller of the two box ratios (truncated, each at least 1); nothing is
// written when a side is 0.
void FitSizeInBox(int Width, int Height, int BoxWidth, int BoxHeight, int &NewWidth, int &NewHeight);

// Where a dialog of the given size goes on the screen: centred horizontally, a third of the free
// height above it.
TPoint CenteredDialogPosition(int WindowWidth, int WindowHeight, int ScreenWidth, int ScreenHeight);
