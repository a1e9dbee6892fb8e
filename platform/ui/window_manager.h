// The window manager: windows with classes and styles, parent and child, z-order, visibility,
// non-client areas, invalidation and painting, the message queue, focus, activation, capture, timers,
// the caret, cursors and the standard scroll bars. The calls keep the classic names and meanings, so
// that a control written against them reads as its description does.
//
// Everything here belongs to the UI thread (the thread that created the first window), except
// PostMessage, SendMessage and PostQuitMessage, which any thread may call: a send from a worker thread
// waits until the UI thread has handled the message.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/region.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/types.h"
#include "platform/ui/messages.h"

#include <cstdint>
#include <vector>

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    // Colour DefWindowProc erases the background with; clNone leaves the background alone.
    TColor hbrBackground = clBtnFace;
    HCURSOR hCursor = 0;
    AnsiString lpszClassName;
};

// Standard cursor shapes (HCURSOR values); they match the class library's crXxx numbering.
enum : HCURSOR {
    IDC_ARROW = -2,
    IDC_CROSS = -3,
    IDC_IBEAM = -4,
    IDC_SIZEALL = -22,
    IDC_SIZENESW = -6,
    IDC_SIZENS = -7,
    IDC_SIZENWSE = -8,
    IDC_SIZEWE = -9,
    IDC_UPARROW = -10,
    IDC_WAIT = -11,
    IDC_NO = -18,
    IDC_HAND = -21,
    IDC_APPSTARTING = -19,
    IDC_HELP = -20,
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    TRect rcPaint; // client coordinates
};

using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, std::int64_t);

// Classes and windows.
bool RegisterClass(const WNDCLASS &Class);
bool GetClassInfo(const AnsiString &ClassName, WNDCLASS &Class);
HWND CreateWindowEx(DWORD ExStyle, const AnsiString &ClassName, const AnsiString &WindowName, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, std::intptr_t Id = 0, void *CreateParam = nullptr);
bool DestroyWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
std::intptr_t GetWindowLongPtr(HWND Wnd, int Index);
std::intptr_t SetWindowLongPtr(HWND Wnd, int Index, std::intptr_t Value);
AnsiString GetClassName(HWND Wnd);
// The CreateParam given to CreateWindowEx (also in the lParam of WM_NCCREATE and WM_CREATE).
void *GetCreateParam(HWND Wnd);

// Hierarchy and z-order.
HWND GetParent(HWND Wnd);
HWND SetParent(HWND Child, HWND NewParent);
HWND GetWindow(HWND Wnd, UINT Relation);
HWND GetTopLevelWindow(HWND Wnd);
bool IsChild(HWND Parent, HWND Wnd);
HWND WindowFromPoint(TPoint ScreenPoint);
// The direct child of Parent at a point in Parent's client coordinates (Parent itself when none).
HWND ChildWindowFromPoint(HWND Parent, TPoint ClientPoint);
bool BringWindowToTop(HWND Wnd);

// State and geometry.
bool ShowWindow(HWND Wnd, int Command);
bool IsWindowVisible(HWND Wnd);
bool EnableWindow(HWND Wnd, bool Enable);
bool IsWindowEnabled(HWND Wnd);
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags);
bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint = true);
bool GetWindowRect(HWND Wnd, TRect &Rect); // screen coordinates
bool GetClientRect(HWND Wnd, TRect &Rect); // (0, 0, width, height)
// Grows a client rectangle to the window rectangle a window of these styles would need.
bool AdjustWindowRectEx(TRect &Rect, DWORD Style, DWORD ExStyle);
// The window's rectangle in its parent's client coordinates (screen coordinates for a top-level window).
TRect GetWindowPlacementRect(HWND Wnd);
bool ClientToScreen(HWND Wnd, TPoint &Point);
bool ScreenToClient(HWND Wnd, TPoint &Point);
void MapWindowPoints(HWND From, HWND To, TPoint *Points, int Count);
bool SetWindowText(HWND Wnd, const AnsiString &Text);
AnsiString GetWindowText(HWND Wnd);
int GetWindowTextLength(HWND Wnd);
bool SetProp(HWND Wnd, const AnsiString &Name, void *Value);
void *GetProp(HWND Wnd, const AnsiString &Name);
void *RemoveProp(HWND Wnd, const AnsiString &Name);

// Painting.
bool InvalidateRect(HWND Wnd, const TRect *Rect, bool Erase);
bool InvalidateRgn(HWND Wnd, const TRegion *Region, bool Erase);
bool ValidateRect(HWND Wnd, const TRect *Rect);
bool RedrawWindow(HWND Wnd, const TRect *Rect, const TRegion *Region, UINT Flags);
bool UpdateWindow(HWND Wnd);
bool GetUpdateRect(HWND Wnd, TRect *Rect, bool Erase);
HDC BeginPaint(HWND Wnd, PAINTSTRUCT &Paint);
bool EndPaint(HWND Wnd, const PAINTSTRUCT &Paint);
HDC GetDC(HWND Wnd);
HDC GetWindowDC(HWND Wnd);
int ReleaseDC(HWND Wnd, HDC Dc);
// Moves the client area's pixels by (Dx, Dy) and invalidates what was uncovered; children move along.
bool ScrollWindow(HWND Wnd, int Dx, int Dy);
// The surface a top-level window is painted into (window coordinates); empty for child windows.
TSurfaceView GetWindowSurface(HWND TopLevel);
// The same with the pixels still pending left as they are (the view's Pending says which they are
// and what they take): for a display that shows those by other means.
TSurfaceView PeekWindowSurface(HWND TopLevel);
// Brings the room a sizable top-level window keeps for larger sizes into memory, from a thread; the
// display calls it once the window shows, so that start-up does not wait for it.
void WarmWindowSurface(HWND TopLevel);
// The display lends a top-level window memory its pixels then live in (room for Capacity pixels),
// and takes it back before freeing it; see TSurface::Borrow.
void LendWindowSurface(HWND TopLevel, uint32_t *Memory, size_t Capacity);
void ReclaimWindowSurface(HWND TopLevel, const uint32_t *Memory);

// Messages.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
void PostQuitMessage(int ExitCode);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
// Fills Msg with the next message (sent messages from other threads are handled on the way) and
// returns false for WM_QUIT; waits for the display when there is nothing.
bool GetMessage(MSG &Msg);
bool PeekMessage(MSG &Msg, HWND Wnd, UINT MinFilter, UINT MaxFilter, UINT Remove);
LRESULT DispatchMessage(const MSG &Msg);
// Waits until a message, input or a due timer is there.
void WaitMessage();
std::int64_t GetMessageTime();
// True on the UI thread.
bool IsUIThread();

// Focus, activation and capture.
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
// Activates Wnd's window (or the modal window standing over it) and has the desktop raise it and
// give it the keyboard, also when the program counts it active already.
bool SetForegroundWindow(HWND Wnd);
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
// High bit set when the key is down, low bit the toggle state.
short GetKeyState(int VirtualKey);
short GetAsyncKeyState(int VirtualKey);

// Cursor.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
bool GetCursorPos(TPoint &Point);
HCURSOR LoadCursor(HCURSOR Standard);

// Caret: one per thread, owned by a window.
bool CreateCaret(HWND Wnd, int Width, int Height);
bool DestroyCaret();
bool SetCaretPos(int X, int Y);
bool GetCaretPos(TPoint &Point);
bool ShowCaret(HWND Wnd);
bool HideCaret(HWND Wnd);
// The caret's rectangle in surface coordinates of its top-level window, and whether it is in its
// shown blink phase; displays overlay it when presenting.
bool GetCaretOverlay(HWND &TopLevel, TRect &Rect);

// Timers on the display's clock.
std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t Id, UINT Elapse, TIMERPROC Proc = nullptr);
bool KillTimer(HWND Wnd, std::uintptr_t Id);
// Milliseconds until the next timer is due (-1: no timer).
int NextTimerDelay();

// Standard scroll bars.
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO &Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO &Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw);
bool GetScrollRange(HWND Wnd, int Bar, int &Min, int &Max);
bool ShowScrollBar(HWND Wnd, int Bar, bool Show);
// Greys and disarms the arrows of a bar (SB_HORZ, SB_VERT or SB_BOTH). Returns false when nothing
// changed or the window is gone.
bool EnableScrollBar(HWND Wnd, int Bar, unsigned Arrows);

int GetSystemMetrics(int Index);
int GetDoubleClickTime();
void MessageBeep(UINT Type);
// Beeps since start, for tests.
int BeepCount();

namespace ui {

// What a display feeds in. Coordinates are screen coordinates.
enum class TMouseButton { Left, Right, Middle };
void InputMouseMove(TPoint Screen);
void InputMouseButton(TPoint Screen, TMouseButton Button, bool Down);
void InputMouseWheel(TPoint Screen, int Delta);
// The pointer left every window of the program.
void InputMouseLeave();
void InputKey(int VirtualKey, bool Down);
// A key the display only learned is up or down, with nobody pressing it in the program's windows
// (the desktop resets or reconciles the keyboard around a focus change): the key state follows,
// no message goes out, and its next release goes nowhere either.
void InputKeyState(int VirtualKey, bool Down);
// A typed character (a Unicode code point), after the key that produced it.
void InputChar(char32_t Ch);
// True while input messages wait in the queue. A display hands over its next input only after
// those are handled: the target of a click or a key depends on the capture and focus that the
// messages before it may change (the click that drops a list down, then its release).
bool InputQueued();
// The desktop asks to close a top-level window.
void InputCloseRequest(HWND TopLevel);
// For a wait that runs nothing else: takes in what the desktop reports (input stays queued) and
// repaints what needs it, so that the windows do not stay blank or torn meanwhile.
void RepaintWhileWaiting();
// Paints what waits to be painted and hands it to the display at once, ahead of the messages
// queued (a window's frame at a new size, before the desktop's other news about it).
void PaintPending();
// True while the loop asks the display for news (it waits, or looks at the whole queue): the caller
// takes whatever comes, so what the display hands in may be painted at once (PaintPending). A look
// for a few kinds of message only, from inside a handler, is not such a moment.
bool LoopAsks();
// The pointer's busy shape over the program's windows during such a wait; off puts back the shape
// the windows asked for.
void ShowBusy(bool On);
// The desktop resized a top-level window to this size (the whole window, as GetWindowRect gives it).
void InputResize(HWND TopLevel, int Width, int Height);
// The desktop (its window manager) moved a top-level window to this screen position.
void InputMove(HWND TopLevel, TPoint Position);
// The desktop needs the window's pixels again.
void InputExpose(HWND TopLevel);
// The desktop activated or deactivated a top-level window.
void InputActivate(HWND TopLevel, bool Active);

// Handles one queued message the way the application wants it handled (key preprocessing, hints,
// exceptions to the message box); returns false when the queue was empty. Installed by TApplication.
using TMessagePump = bool (*)();
void SetMessagePump(TMessagePump Pump);
bool PumpOneMessage();
// Handles queued messages and pending painting until none is left (posted WM_QUIT stays queued).
void PumpMessages();

// Runs messages posted or sent to no window (thread messages), for the thread hand-off.
using TThreadMessageHandler = LRESULT (*)(const MSG &Msg);
void SetThreadMessageHandler(TThreadMessageHandler Handler);
// Called for each thread message a reset drops unhandled, so whatever it carries can be freed.
using TThreadMessageDiscarder = void (*)(const MSG &Msg);
void SetThreadMessageDiscarder(TThreadMessageDiscarder Discarder);
void DiscardThreadMessage(const MSG &Msg);
// Lays the thread dispatcher's route through this queue (done once when the queue is linked in).
void LayThreadRoute();

// Every top-level window, front first.
std::vector<HWND> TopLevelWindows();
// Drop-down lists, menus and hints: captionless tool pop-ups that the desktop does not manage.
inline bool IsDropDownStyle(DWORD Style, DWORD ExStyle) {
    return (Style & WS_POPUP) && (Style & WS_CAPTION) != WS_CAPTION && (ExStyle & WS_EX_TOOLWINDOW);
}
// Destroys every window and forgets every class, timer and queued message (tests start afresh).
void ResetWindowManager();
// Count of windows alive, for leak checks in tests.
int WindowCount();

} // namespace ui
