#include "platform/display/sdl_display.h"

#include "platform/core/scope_guard.h"
#include "platform/display/x_errors.h"
#include "platform/display/x_read_hold.h"
#include "platform/display/x_root_positions.h"
#include "platform/display/x_selection.h"
#include "platform/display/x_shared_image.h"
#include "platform/display/xdnd_engine.h"
#include "platform/graphics/page_warmer.h"
#include "platform/graphics/pending_fill.h"
#include "platform/ui/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The session bus library that SDL loads keeps a few buffers until the process ends, and fontconfig
// keeps a few hundred bytes of its configuration, which the leak checker of sanitizer builds reports
// at exit; it would blame every program that opens the desktop display for them. Matched by library:
// the stacks stop inside fontconfig, which has no frame pointers to walk back to our caller.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
#endif

namespace {

// Virtual-key code of an SDL key; 0 for keys the program does not know.
int VirtualKeyOf(SDL_Keycode Key) {
    if (Key >= SDLK_a && Key <= SDLK_z)
        return int('A' + (Key - SDLK_a));
    if (Key >= SDLK_0 && Key <= SDLK_9)
        return int('0' + (Key - SDLK_0));
    if (Key >= SDLK_F1 && Key <= SDLK_F12)
        return VK_F1 + int(Key - SDLK_F1);
    switch (Key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_APPLICATION:
        return VK_APPS;
    }
    return 0;
}

bool IsModifier(int Vk) { return Vk == VK_SHIFT || Vk == VK_CONTROL || Vk == VK_MENU; }

char32_t NextCodePoint(const char *&P) {
    auto b = static_cast<unsigned char>(*P++);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra && *P; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(*P++) & 0x3F);
    return cp;
}

SDL_SystemCursor SystemCursorOf(int Shape) {
    switch (Shape) {
    case IDC_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    case IDC_APPSTARTING:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Drop-down lists, menus and hints: frameless pop-ups that never take the activation.
bool IsPopup(DWORD Style, DWORD ExStyle) { return ui::IsDropDownStyle(Style, ExStyle); }

// On X11 a window's pixels go through a shared-memory image of our own that outlives resizes. SDL
// makes its window surface anew at every size (a fresh shared segment whose every page faults in),
// which was most of the time a repaint after a resize took. The image only grows, by steps.
// The first touch of a page of the segment, on our side and on the server's, costs tens of
// microseconds on some machines (virtual ones with dear page faults): the first repaint at a larger
// size than the window ever had paid it for every new page, up to tens of milliseconds. So a new
// segment is warmed once it has shown its first frame: a thread of ours touches every page, and the
// server reads the whole image into a pixmap, both while the program waits for input.
// The caret shows as the inverse of what lies under it.
void InvertArea(uint32_t *Pixels, ptrdiff_t Stride, const TRect &R) {
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            Pixels[y * Stride + x] ^= 0x00FFFFFFu;
}

// Copies an area of a window's pixels into a frame, with the caret inverted on top.
void CopyArea(const TSurfaceView &Src, const TRect &Area, Uint8 *Target, int Pitch, const TRect *Caret) {
    for (int y = Area.Top; y < Area.Bottom; ++y)
        std::memcpy(Target + size_t(y) * size_t(Pitch) + size_t(Area.Left) * 4, Src.Row(y) + Area.Left,
                    size_t(Area.Width()) * 4);
    TRect c;
    if (Caret && IntersectRect(c, *Caret, Area))
        InvertArea(reinterpret_cast<uint32_t *>(Target), Pitch / 4, c);
}

// A shared-memory image known to the server: the client's description of it and the segment.
struct TShmSegment {
    XImage *Image = nullptr;
    XShmSegmentInfo Shm{};
    Visual *Format = nullptr;
    bool Warm = false; // both sides have had every page present

    std::size_t Bytes() const { return size_t(Image->bytes_per_line) * size_t(Image->height); }
    void Free(Display *X) {
        XShmDetach(X, &Shm);
        XSync(X, False);
        Image->data = nullptr;
        XDestroyImage(Image);
        shmdt(Shm.shmaddr);
    }
};

// Segments of windows that went, for the next windows: a new segment costs a fault for each of its
// pages on both sides (tens of microseconds each on a virtual machine), a dialog opened again or a
// message box after another pays nothing. At most a screen's worth is kept.
class TShmPool {
  public:
    explicit TShmPool(Display *X) : FDisplay(X) {}
    ~TShmPool() { Clear(); }
    TShmPool(const TShmPool &) = delete;
    TShmPool &operator=(const TShmPool &) = delete;

    // The smallest kept segment of at least Width x Height pixels in the format.
    std::optional<TShmSegment> Take(Visual *Format, int Width, int Height) {
        auto best = FKept.end();
        for (auto it = FKept.begin(); it != FKept.end(); ++it)
            if (it->Format == Format && it->Image->width >= Width && it->Image->height >= Height &&
                (best == FKept.end() || it->Bytes() < best->Bytes()))
                best = it;
        if (best == FKept.end())
            return std::nullopt;
        TShmSegment taken = *best;
        FKept.erase(best);
        return taken;
    }
    void Give(TShmSegment Segment, std::size_t Limit) {
        FKept.push_back(Segment);
        // The oldest go first; one larger than the limit goes at once.
        while (!FKept.empty() && (FKept.size() > MaxKept || Kept() > Limit)) {
            FKept.front().Free(FDisplay);
            FKept.erase(FKept.begin());
        }
    }
    void Clear() {
        for (TShmSegment &k : FKept)
            k.Free(FDisplay);
        FKept.clear();
    }

  private:
    static constexpr std::size_t MaxKept = 4;
    std::size_t Kept() const {
        std::size_t bytes = 0;
        for (const TShmSegment &k : FKept)
            bytes += k.Bytes();
        return bytes;
    }
    Display *FDisplay;
    std::vector<TShmSegment> FKept;
};

class TXShmFrame {
  public:
    // Fixed: a window the user cannot resize (dialogs, message boxes, pop-ups), whose image is made
    // to its size rather than the screen's.
    TXShmFrame(Display *X, Window W, HWND Wnd, TShmPool &Pool, bool Fixed)
        : FDisplay(X), FWindow(W), FWnd(Wnd), FPool(Pool), FFixed(Fixed) {}
    ~TXShmFrame() {
        Release();
        if (FGc)
            XFreeGC(FDisplay, FGc);
    }
    TXShmFrame(const TXShmFrame &) = delete;
    TXShmFrame &operator=(const TXShmFrame &) = delete;

    // Room for Width x Height pixels in the window's own format (32-bit, red in bits 16..23); false
    // when shared memory or the window's format cannot serve, and SDL's surface is used instead.
    bool Reserve(int Width, int Height) {
        if (FImage && FImage->width >= Width && FImage->height >= Height)
            return true;
        XWindowAttributes a;
        if (FFailed || !XGetWindowAttributes(FDisplay, FWindow, &a) || a.depth != 24 || !a.visual ||
            a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF) {
            FFailed = true;
            return false;
        }
        // The first image of a window the user can resize spans the screen, so that resizing within
        // it never makes a new one; a fixed window's is its own size, grown when code resizes it.
        const bool first = !FImage;
        int width = std::max(Width, !first ? FImage->width + FImage->width / 4 : FFixed ? 0 : WidthOfScreen(a.screen));
        int height =
            std::max(Height, !first ? FImage->height + FImage->height / 4 : FFixed ? 0 : HeightOfScreen(a.screen));
        FScreenBytes = size_t(WidthOfScreen(a.screen)) * size_t(HeightOfScreen(a.screen)) * 4;
        Release();
        if (std::optional<TShmSegment> kept = FPool.Take(a.visual, width, height)) {
            FImage = kept->Image;
            FShm = kept->Shm;
            // The image names its segment through the record it was made with, which belonged to
            // the window that went: from now on through this one's.
            FImage->obdata = reinterpret_cast<char *>(&FShm);
            FAttached = true;
            FWarm = kept->Warm;
            FVisual = a.visual;
            if (!FGc)
                FGc = XCreateGC(FDisplay, FWindow, 0, nullptr);
            return true;
        }
        if (!xshm::AttachSharedImage(FDisplay, a.visual, width, height, FImage, FShm)) {
            FFailed = true;
            return false;
        }
        FAttached = true;
        if (!FGc)
            FGc = XCreateGC(FDisplay, FWindow, 0, nullptr);
        FVisual = a.visual;
        FWarm = false;
        return true;
    }
    // Whether the window's frames go through this image (not SDL's surface, whose size SDL keeps).
    bool Serves() const { return FImage && !FFailed; }
    // The window's pixels are painted straight into the segment, so that showing them needs no copy;
    // false when they cannot live there and are copied at each frame.
    bool Lend() {
        Await();
        auto *memory = reinterpret_cast<uint32_t *>(FShm.shmaddr);
        const size_t room = size_t(FImage->bytes_per_line) * size_t(FImage->height) / sizeof(uint32_t);
        LendWindowSurface(FWnd, memory, room);
        return PeekWindowSurface(FWnd).Pixels == memory;
    }
    // Shows an area of the window's pixels, from the segment when they live there and through a copy
    // into it otherwise, with the caret inverted on top. Pixels painted in the segment itself are
    // not waited for: Await() is due before they are written again. True when this was the image's
    // first frame, after which its warming has begun.
    bool Put(const TSurfaceView &Src, const TRect &Area, const TRect *Caret) {
        Await();
        XImage *image = FImage;
        TRect caret;
        if (!Caret || !IntersectRect(caret, *Caret, Area))
            caret = {};
        if (Src.Pixels == reinterpret_cast<uint32_t *>(FShm.shmaddr) && (image = ViewOf(Src))) {
            if (!caret.IsEmpty()) {
                const TRegion under(caret); // the caret is drawn over the pixels themselves
                SettlePending(Src, &under);
            }
            TRegion rest(Area);
            FillPending(Src, rest);
            InvertArea(Src.Pixels, Src.Stride, caret);
            const std::vector<TRect> rects = rest.Rects();
            for (size_t i = 0; i < rects.size(); ++i) {
                const TRect &r = rects[i];
                // The server tells when it has read the last: it reads them in order.
                const bool last = i + 1 == rects.size();
                if (last)
                    FPutSerial = NextRequest(FDisplay);
                XShmPutImage(FDisplay, FWindow, FGc, image, r.Left, r.Top, r.Left, r.Top, unsigned(r.Width()),
                             unsigned(r.Height()), last ? True : False);
            }
            FOutstanding = !rects.empty();
            if (!caret.IsEmpty()) {
                Await(); // the caret is put back only once the server has read it
                InvertArea(Src.Pixels, Src.Stride, caret); // the window's own pixels again
            }
        } else {
            SettlePending(Src, nullptr); // these pixels are copied: all of them are due now
            image = FImage;
            CopyArea(Src, Area, reinterpret_cast<Uint8 *>(FImage->data), FImage->bytes_per_line, &caret);
            XShmPutImage(FDisplay, FWindow, FGc, image, Area.Left, Area.Top, Area.Left, Area.Top,
                         unsigned(Area.Width()), unsigned(Area.Height()), False);
            XSync(FDisplay, False);
        }
        if (FWarm)
            return false;
        // A fixed window's own image was just painted and read whole: nothing left to warm.
        if (FFixed && FImage->width <= Src.Width && FImage->height <= Src.Height)
            FWarm = true;
        else
            Warm();
        return true;
    }

    // Returns once the server has read the last put. Its completion event has mostly come by the
    // time anything paints again, in Xlib's queue or, when SDL's pump read it, in SDL's; where
    // neither has it (the put failed and none comes), a round trip makes sure.
    void Await() {
        if (!FOutstanding)
            return;
        FOutstanding = false;
        XEvent e;
        if (XCheckIfEvent(FDisplay, &e, &IsCompletionOf, reinterpret_cast<XPointer>(this)) || CompletedWithSdl())
            return;
        XSync(FDisplay, False);
        XCheckIfEvent(FDisplay, &e, &IsCompletionOf, reinterpret_cast<XPointer>(this));
    }
    // Takes the last put's completion if it has arrived, so that no other reader gets it.
    void Collect() {
        XEvent e;
        if (FOutstanding && XCheckIfEvent(FDisplay, &e, &IsCompletionOf, reinterpret_cast<XPointer>(this)))
            FOutstanding = false;
    }

    // SDL passes on every event its pump read (SDL_SYSWMEVENT): the completion of the last put
    // among them ends the wait for it.
    void Completed(XEvent &E) {
        if (FOutstanding && IsCompletionOf(FDisplay, &E, reinterpret_cast<XPointer>(this)))
            FOutstanding = false;
    }

  private:
    // Pixels that are still to take one colour (see TPendingFill) are filled by the server: they are
    // neither written here nor copied there. What is filled is taken out of Rest.
    void FillPending(const TSurfaceView &Src, TRegion &Rest) {
        if (!Src.Pending)
            return;
        auto fill = [&](const TRegion &Pending, uint32_t Pixel) {
            TRegion part;
            TRegion::Combine(part, Pending, Rest, RGN_AND);
            if (part.Empty())
                return;
            TRegion::Combine(Rest, Rest, part, RGN_DIFF);
            std::vector<XRectangle> rects;
            for (const TRect &r : part.Rects())
                rects.push_back({short(r.Left), short(r.Top), static_cast<unsigned short>(r.Width()),
                                 static_cast<unsigned short>(r.Height())});
            XSetForeground(FDisplay, FGc, Pixel & 0xFFFFFFu);
            XFillRectangles(FDisplay, FWindow, FGc, rects.data(), int(rects.size()));
        };
        fill(Src.Pending->Area, Src.Pending->Pixel);
        for (const TPendingFill::TSolid &solid : Src.Pending->Solids)
            fill(solid.Area, solid.Pixel);
    }
    // The completion of the last put (an earlier put's, taken late, has an earlier serial).
    static Bool IsCompletionOf(Display *X, XEvent *E, XPointer Frame) {
        const auto *frame = reinterpret_cast<TXShmFrame *>(Frame);
        return E->type == XShmGetEventBase(X) + ShmCompletion &&
               reinterpret_cast<XShmCompletionEvent *>(E)->drawable == frame->FWindow &&
               E->xany.serial >= frame->FPutSerial;
    }
    bool CompletedWithSdl() {
        SDL_Event events[64];
        const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
        for (int i = 0; i < count; ++i)
            if (SDL_SysWMmsg *m = events[i].syswm.msg;
                m && m->subsystem == SDL_SYSWM_X11 &&
                IsCompletionOf(FDisplay, &m->msg.x11.event, reinterpret_cast<XPointer>(this)))
                return true;
        return false;
    }
    // An image of the window's size over the start of the segment, rows as the window's surface
    // lays them out; only the client's description of the segment, the server holds nothing.
    XImage *ViewOf(const TSurfaceView &Src) {
        if (FView && FView->width == Src.Width && FView->height == Src.Height)
            return FView;
        DropView();
        FView = XShmCreateImage(FDisplay, FVisual, 24, ZPixmap, FShm.shmaddr, &FShm, unsigned(Src.Width),
                                unsigned(Src.Height));
        if (FView && (FView->bits_per_pixel != 32 || FView->bytes_per_line != Src.Stride * 4))
            DropView();
        return FView;
    }
    void DropView() {
        if (FView) {
            FView->data = nullptr;
            XDestroyImage(FView);
            FView = nullptr;
        }
    }
  public:
    // Whether the server still has pages of the image to touch (see WarmStep).
    bool Warming() const { return FSink != 0; }
    // How long the loop must have been idle before the next band: longer before the first, so that
    // a window still being made (the program's start, a window opening) gets on with it first.
    int WarmQuietMs() const { return FWarmAt > 0 ? 4 : 40; }
    // The server touches its side of the image by reading it into a small pixmap, one band per
    // call. The loop calls this only after a quiet moment: the server reads requests in order, so
    // bands queued all at once held up the next frame (a new window's first moments of work) until
    // the whole image was read; this way a frame waits for one band at most.
    void WarmStep() {
        if (!FSink)
            return;
        const int rows = std::min(WarmBand(), FImage->height - FWarmAt);
        XShmPutImage(FDisplay, FSink, FGc, FImage, 0, FWarmAt, 0, 0, unsigned(FImage->width), unsigned(rows), False);
        FWarmAt += rows;
        if (FWarmAt >= FImage->height)
            DropSink();
    }

  private:
    int WarmBand() const { return std::max(1, (256 << 10) / FImage->bytes_per_line); }
    // Touches every page of the image on both sides without changing a pixel: ours from a thread
    // at once, the server's from the loop's idle moments (WarmStep).
    void Warm() {
        FWarm = true;
        FWarmer.Start(FImage->data, size_t(FImage->bytes_per_line) * size_t(FImage->height), TWarmMemory::Shared);
        DropSink();
        FSink = XCreatePixmap(FDisplay, FWindow, unsigned(FImage->width), unsigned(WarmBand()), 24);
        FWarmAt = 0;
    }
    void DropSink() {
        if (FSink)
            XFreePixmap(FDisplay, FSink);
        FSink = 0;
    }

    void Release() {
        Await();
        const bool serverWarm = FWarm && !FSink;
        DropSink();
        if (FShm.shmaddr)
            ReclaimWindowSurface(FWnd, reinterpret_cast<uint32_t *>(FShm.shmaddr));
        DropView();
        FWarmer.Stop();
        // An image is made attached or not at all (see AttachSharedImage).
        if (FAttached && FImage && FShm.shmaddr)
            FPool.Give({FImage, FShm, FVisual, serverWarm}, FScreenBytes);
        FImage = nullptr;
        FShm = {};
        FAttached = false;
    }

    Display *FDisplay;
    Window FWindow;
    HWND FWnd;
    TShmPool &FPool;
    const bool FFixed;
    std::size_t FScreenBytes = 0;
    Visual *FVisual = nullptr;
    GC FGc = nullptr;
    XImage *FImage = nullptr;
    XImage *FView = nullptr;
    XShmSegmentInfo FShm{};
    bool FAttached = false;
    bool FFailed = false;
    bool FWarm = false;
    Pixmap FSink = 0; // the server's warming target while it has rows left, from FWarmAt on
    int FWarmAt = 0;
    bool FOutstanding = false;    // a put whose reading by the server is not known to be over
    unsigned long FPutSerial = 0; // the request number of the last put
    TPageWarmer FWarmer;
};

// Marks a window whose change came from the desktop, so that the change is not sent back to it.
class TFollowing {
  public:
    TFollowing(HWND &Slot, HWND Wnd) : FSlot(Slot), FOld(Slot) { Slot = Wnd; }
    ~TFollowing() { FSlot = FOld; }
    TFollowing(const TFollowing &) = delete;
    TFollowing &operator=(const TFollowing &) = delete;

  private:
    HWND &FSlot;
    HWND FOld;
};

} // namespace

class TSdlDisplay final : public TDisplay {
  public:
    TSdlDisplay() {
        FWakeEvent = SDL_RegisterEvents(1);
        // Our own shared-memory images unless SDL is told to put windows on the GPU.
        FUseXShm = !SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE);
        // Drags with other programs go through a connection of our own; SDL's answers every
        // message of the protocol itself, so it is kept out of it.
        if (const char *driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) {
            xerrors::PassOverVanishedWindows();
            for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
                SDL_EventState(type, SDL_DISABLE);
            // A press's own point, and whether a key came from the server, are read from the
            // server's event (see Handle).
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
            FSeesServerKeys = true;
            FXdnd = std::make_unique<TXdndEngine>();
            if (!FXdnd->Ok())
                FXdnd.reset();
        }
    }
    ~TSdlDisplay() override {
        HandClipboardOver();
        SDL_DelEventWatch(&WatchResizes, this);
        if (FConnection)
            xreadhold::StopTaking(FConnection);
        ui::ResetWindowManager();
        FXdnd.reset();
        if (FSelectionReader) {
            xerrors::StopPassingOverErrorsOf(FSelectionReader);
            XCloseDisplay(FSelectionReader);
        }
        FFrames.clear();
        FShmPool.reset();
        SetCurrentDisplay(nullptr);
        for (auto &[shape, cursor] : FCursors)
            SDL_FreeCursor(cursor);
        if (FIcon)
            SDL_FreeSurface(FIcon);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        close(FWakeFd);
    }

    bool NativeFrames() const override { return true; }
    void WhenLost(std::function<void()> Action) override { xerrors::WhenConnectionLost(std::move(Action)); }
    TRect FrameExtents(HWND Wnd) const override {
        TRect frame;
        if (auto it = FWindows.find(Wnd); it != FWindows.end() && FrameOf(it->second, frame))
            return FFrameSeen = frame;
        // The manager frames our windows alike: one already framed tells.
        for (const auto &[wnd, w] : FWindows)
            if (!FPopups.contains(wnd) && FrameOf(w, frame))
                return FFrameSeen = frame;
        return {};
    }
    // The frame the window manager put around W, measured in the server's tree: the client's place
    // in its top-level ancestor (the frame) and what that ancestor adds right and below. False while
    // W has no frame (not managed yet, no manager).
    static bool FrameOf(SDL_Window *W, TRect &Frame) {
        SDL_SysWMinfo info;
        if (!X11InfoOf(W, info))
            return false;
        ::Display *x = info.info.x11.display;
        const ::Window client = info.info.x11.window;
        XSync(x, False); // earlier requests' errors still go to the usual handler
        XErrorHandler previous = XSetErrorHandler([](::Display *, XErrorEvent *) { return 0; });
        ::Window top = client, root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        bool ok = true;
        for (::Window at = client; ok;) {
            ok = XQueryTree(x, at, &root, &parent, &children, &count) != 0;
            if (children)
                XFree(children);
            children = nullptr;
            if (!ok || parent == root || parent == None)
                break;
            top = at = parent;
        }
        XWindowAttributes c{}, f{};
        int left = 0, above = 0;
        ::Window child = None;
        ok = ok && top != client && XGetWindowAttributes(x, client, &c) && XGetWindowAttributes(x, top, &f) &&
             XTranslateCoordinates(x, client, top, 0, 0, &left, &above, &child);
        XSync(x, False);
        XSetErrorHandler(previous);
        if (!ok)
            return false;
        const int outerWidth = f.width + 2 * f.border_width, outerHeight = f.height + 2 * f.border_width;
        left += f.border_width;
        above += f.border_width;
        Frame = {left, above, std::max(0, outerWidth - left - c.width), std::max(0, outerHeight - above - c.height)};
        return left > 0 || above > 0 || Frame.Right > 0 || Frame.Bottom > 0;
    }
    TRect WorkArea() const override {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) != 0)
            return {0, 0, 1024, 768};
        return Bounds(r.x, r.y, r.w, r.h);
    }
    // SDL lists the monitors the X server reports (XRandR or Xinerama), the primary one first.
    std::vector<TDisplayMonitor> Monitors() const override {
        std::vector<TDisplayMonitor> monitors;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect full, usable;
            if (SDL_GetDisplayBounds(i, &full) != 0)
                continue;
            if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
                usable = full;
            monitors.push_back(
                {Bounds(full.x, full.y, full.w, full.h), Bounds(usable.x, usable.y, usable.w, usable.h)});
        }
        if (monitors.empty())
            monitors.push_back({WorkArea(), WorkArea()});
        return monitors;
    }

    void WindowCreated(HWND Wnd) override { CreateWindowFor(Wnd, {0, 0}); }
    // The window of a form, asked for at the form's place moved by Shift (a new window's frame goes
    // where the window is asked to be).
    void CreateWindowFor(HWND Wnd, TPoint Shift) {
        TRect r;
        GetWindowRect(Wnd, r);
        DWORD style = DWORD(GetWindowLongPtr(Wnd, GWL_STYLE));
        DWORD exStyle = DWORD(GetWindowLongPtr(Wnd, GWL_EXSTYLE));
        Uint32 flags = SDL_WINDOW_HIDDEN;
        bool popup = IsPopup(style, exStyle);
        if (popup) {
            // Drop-down lists, menus and hints: the window manager leaves them alone (no frame, no
            // activation); the program closes them itself.
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        } else {
            if (style & WS_THICKFRAME)
                flags |= SDL_WINDOW_RESIZABLE;
            if ((style & WS_CAPTION) != WS_CAPTION)
                flags |= SDL_WINDOW_BORDERLESS;
            if (exStyle & WS_EX_TOPMOST)
                flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        }
        // Pop-ups bypass the window manager (override-redirect on X11); the flags alone do not ask it.
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, popup ? "1" : "0");
        SDL_Window *w = SDL_CreateWindow(GetWindowText(Wnd).c_str(), r.Left + Shift.x, r.Top + Shift.y,
                                         std::max(1, r.Width()), std::max(1, r.Height()), flags);
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
        if (!w)
            return;
        FWindows[Wnd] = w;
        FByWindowId[SDL_GetWindowID(w)] = Wnd;
        SetTitleProperties(w, GetWindowText(Wnd));
        SDL_SysWMinfo info;
        const bool x11 = X11InfoOf(w, info);
        if (x11 && !FConnection) {
            // From now on the loop waits on SDL's connection itself.
            FConnection = info.info.x11.display;
            FWaitsOnConnection.store(true);
            SDL_AddEventWatch(&WatchResizes, this);
            xreadhold::TakeAsRead(FConnection, &HoldAsRead, this);
            WatchClipboard();
        }
        if (x11) {
            FXWindows.insert(info.info.x11.window);
            FRootPositions.Track(info.info.x11.window, DefaultRootWindow(info.info.x11.display));
        }
        if (popup) {
            FPopups.insert(Wnd);
            return;
        }
        if (x11 && FXdnd) {
            // What SDL sent about the window first (it takes its own drop marks off) must not
            // arrive after ours, on the other connection.
            XSync(info.info.x11.display, False);
            FXdnd->MarkWindow(info.info.x11.window);
        }
        TellOwner(Wnd, w);
        if (x11)
            MarkDialog(info.info.x11.display, info.info.x11.window, style, exStyle);
        if (FIcon)
            SDL_SetWindowIcon(w, FIcon);
    }
    void WindowDestroyed(HWND Wnd) override {
        auto it = FWindows.find(Wnd);
        if (it == FWindows.end())
            return;
        const bool hadFocus = (SDL_GetWindowFlags(it->second) & SDL_WINDOW_SHOWN) && HasKeyboard(it->second);
        FByWindowId.erase(SDL_GetWindowID(it->second));
        FXWindows.erase(XWindowOf(it->second));
        FRootPositions.Forget(XWindowOf(it->second));
        FEarly.erase(XWindowOf(it->second));
        FFrames.erase(Wnd);
        SDL_DestroyWindow(it->second);
        FWindows.erase(it);
        FDirty.erase(Wnd);
        FFrames.erase(Wnd);
        FPopups.erase(Wnd);
        FRaisedOnTop.erase(Wnd);
        std::erase(FToMap, Wnd);
        if (hadFocus)
            HandKeyboardBack(Wnd);
    }
    // Another program destroyed one of our windows (a tool, a window manager): the form behind it
    // is still there. It gets a window anew, shown again if the form is, and is asked to close as
    // if its close box had been pressed; a form that stays open stays on the screen.
    void DestroyedFromOutside(unsigned long Gone) {
        const HWND wnd = HandleOfX(Gone);
        if (!wnd)
            return;
        const bool popup = FPopups.contains(wnd);
        // The new window's frame goes where the window is asked to be: asked at the frame's place,
        // the window comes back where it was.
        TRect frame = popup ? TRect{} : FrameExtents(wnd);
        if (!popup && frame == TRect{})
            frame = FFrameSeen; // none of ours framed now: the last frame seen
        // SDL hides a window it still counts as shown before destroying it, and then waits for the
        // server to say it is unmapped, which for a window that is gone never comes: it finds it
        // here instead. An unmapping of a window SDL no longer knows is passed over.
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = FConnection;
        unmapped.xunmap.event = unmapped.xunmap.window = Gone;
        XPutBackEvent(FConnection, &unmapped);
        WindowDestroyed(wnd);
        CreateWindowFor(wnd, {-frame.Left, -frame.Top});
        // The windows it owns stay above the new one.
        for (const auto &[owned, w] : FWindows)
            if (owned != wnd && !FPopups.contains(owned) && GetParent(owned) == wnd)
                TellOwner(owned, w);
        if (IsWindowVisible(wnd))
            WindowShown(wnd, true);
        if (!popup)
            ui::InputCloseRequest(wnd);
    }
    void WindowShown(HWND Wnd, bool Visible) override {
        SDL_Window *w = WindowOf(Wnd);
        if (!w)
            return;
        std::erase(FToMap, Wnd);
        if (Visible) {
            // Mapped at the next flush, once its first frame is painted: no blank window shows first.
            FToMap.push_back(Wnd);
            Present(Wnd, Bounds(0, 0, 1 << 15, 1 << 15));
        } else {
            bool hadFocus = HasKeyboard(w);
            SDL_HideWindow(w);
            if (hadFocus)
                HandKeyboardBack(Wnd);
        }
    }
    // SDL learns of a focus change only once it has read the server's event (and 200 ms later
    // still after a change of display mode); the server knows at once.
    bool HasKeyboard(SDL_Window *W) const {
        if (SDL_GetKeyboardFocus() == W)
            return true;
        const ::Window server = ServerFocus();
        return server != None && server == XWindowOf(W);
    }
    // The window that has the server's keyboard focus (None, or PointerRoot), None without X11.
    ::Window ServerFocus() const {
        ::Window server = None;
        int revert = 0;
        if (FConnection)
            XGetInputFocus(FConnection, &server, &revert);
        return server;
    }
    // A window that goes away with the keyboard gives it to the window in charge, or else to the
    // window it belongs to (a box closing before its owner is active again). Otherwise the server's
    // focus reverts to nothing, and a window manager that gives focus only as the pointer moves
    // (twm) leaves the next keys going nowhere.
    void HandKeyboardBack(HWND Gone) {
        for (HWND to : {GetActiveWindow(), GetParent(Gone)}) {
            if (!to || to == Gone || FPopups.contains(to) || !IsWindowVisible(to))
                continue;
            SDL_Window *target = WindowOf(to);
            if (target && (SDL_GetWindowFlags(target) & SDL_WINDOW_SHOWN)) {
                GiveKeyboard(target);
                return;
            }
        }
    }
    // The server refuses the keyboard to a window that is mapped but not viewable, and the window
    // manager may unmap its frame at any moment (the program ending, a frame still being made).
    // That refusal is a protocol error, which would end the process: it is caught, and then the
    // window simply does not get the keyboard.
    static void GiveKeyboard(SDL_Window *W) {
        SDL_SysWMinfo info;
        if (!X11InfoOf(W, info)) {
            SDL_SetWindowInputFocus(W);
            return;
        }
        ::Display *x = info.info.x11.display;
        XSync(x, False); // earlier requests' errors still go to the usual handler
        XErrorHandler previous = XSetErrorHandler([](::Display *, XErrorEvent *) { return 0; });
        XWindowAttributes a;
        if (XGetWindowAttributes(x, info.info.x11.window, &a) && a.map_state == IsViewable)
            XSetInputFocus(x, info.info.x11.window, RevertToNone, CurrentTime);
        XSync(x, False);
        XSetErrorHandler(previous);
    }
    void WindowMoved(HWND Wnd) override {
        SDL_Window *w = WindowOf(Wnd);
        if (!w)
            return;
        TRect r;
        GetWindowRect(Wnd, r);
        int x, y, cw, ch;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &cw, &ch);
        // What the desktop did itself is only recorded, never sent back.
        if ((x != r.Left || y != r.Top) && Wnd != FFollowing)
            SDL_SetWindowPosition(w, r.Left, r.Top);
        if (cw != r.Width() || ch != r.Height()) {
            if (Wnd != FFollowing)
                SDL_SetWindowSize(w, std::max(1, r.Width()), std::max(1, r.Height()));
            Present(Wnd, Bounds(0, 0, r.Width(), r.Height()));
        }
    }
    void WindowOwnerChanged(HWND Wnd) override {
        SDL_Window *w = WindowOf(Wnd);
        if (w && !FPopups.contains(Wnd))
            TellOwner(Wnd, w);
    }
    // Dialogs and message boxes stay with their owner: the window manager keeps them above it. A
    // window without one is nobody's transient; SDL creates every window transient for the root,
    // and a window manager may then leave it without a title bar (twm does).
    void TellOwner(HWND Wnd, SDL_Window *W) {
        if (SDL_Window *owner = WindowOf(GetParent(Wnd))) {
            SDL_SetWindowModalFor(W, owner);
        } else if (SDL_SysWMinfo info; X11InfoOf(W, info)) {
            XDeleteProperty(info.info.x11.display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
            XFlush(info.info.x11.display);
        }
    }
    void WindowMinimumSize(HWND Wnd, int Width, int Height) override {
        if (SDL_Window *w = WindowOf(Wnd); w && !FPopups.contains(Wnd))
            SDL_SetWindowMinimumSize(w, std::max(0, Width), std::max(0, Height));
    }
    void WindowTextChanged(HWND Wnd) override {
        if (SDL_Window *w = WindowOf(Wnd)) {
            SDL_SetWindowTitle(w, GetWindowText(Wnd).c_str());
            SetTitleProperties(w, GetWindowText(Wnd));
        }
    }
    // The title as window managers read it, whatever the program's locale: SDL converts it through
    // the C locale, which leaves the UTF-8 bytes of any letter past ASCII in the older name (as
    // Latin-1, "CafÃ©") and, for a title with a character that locale cannot hold (most beyond
    // Latin-1), sets neither name, so the bar kept the previous title. The UTF-8 name carries the
    // text as it is; the older one is Latin-1 when the title fits, compound text otherwise.
    static void SetTitleProperties(SDL_Window *W, const AnsiString &Title) {
        SDL_SysWMinfo info;
        if (!X11InfoOf(W, info))
            return;
        ::Display *d = info.info.x11.display;
        const Window x = info.info.x11.window;
        XChangeProperty(d, x, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(Title.data()), int(Title.size()));
        char *list[] = {const_cast<char *>(Title.c_str())};
        XTextProperty name{};
        if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &name) >= Success && name.value) {
            XSetWMName(d, x, &name);
            XFree(name.value);
        }
        XFlush(d);
    }
    void WindowActivated(HWND Wnd) override {
        SDL_Window *w = WindowOf(Wnd);
        if (!w || FPopups.contains(Wnd) || !(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN))
            return;
        if (Wnd != FFollowing)
            SDL_RaiseWindow(w);
        // The windows it owns stay above it, even under a window manager that leaves transient
        // windows where they are.
        std::vector<HWND> tops = ui::TopLevelWindows();
        for (auto it = tops.rbegin(); it != tops.rend(); ++it)
            if (GetParent(*it) == Wnd && !FPopups.contains(*it) && IsWindowVisible(*it))
                if (SDL_Window *owned = WindowOf(*it); owned && (SDL_GetWindowFlags(owned) & SDL_WINDOW_SHOWN))
                    RaiseWithoutFocus(owned);
        KeepModalOnTop();
    }
    void SetApplicationIcon(const TSurfaceView &Icon) override {
        if (FIcon)
            SDL_FreeSurface(FIcon);
        FIcon = nullptr;
        if (Icon.IsEmpty())
            return;
        FIcon = SDL_CreateRGBSurfaceWithFormat(0, Icon.Width, Icon.Height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!FIcon)
            return;
        for (int y = 0; y < Icon.Height; ++y)
            std::memcpy(static_cast<Uint8 *>(FIcon->pixels) + y * FIcon->pitch, Icon.Row(y), size_t(Icon.Width) * 4);
        for (auto &[wnd, w] : FWindows)
            if (!FPopups.contains(wnd))
                SDL_SetWindowIcon(w, FIcon);
    }
    void Present(HWND Wnd, const TRect &Dirty) override {
        TRect u;
        UnionRect(u, FDirty[Wnd], Dirty);
        FDirty[Wnd] = u;
    }
    void SetCursorShape(int Shape) override {
        SDL_Cursor *&c = FCursors[Shape];
        if (!c)
            c = SDL_CreateSystemCursor(SystemCursorOf(Shape));
        if (c)
            SDL_SetCursor(c);
    }
    std::int64_t Now() override { return std::int64_t(SDL_GetTicks64()); }

    void WaitForEvents(int TimeoutMs) override {
        Flush();
        if (FXdnd) {
            FXdnd->Pump();
            if (int due = FXdnd->NextTimeoutMs(); due >= 0)
                TimeoutMs = TimeoutMs < 0 ? due : std::min(TimeoutMs, due);
        }
        // While a button is held the pointer is followed outside the windows too (SDL stops at
        // their edges): a drag may go on into another program.
        const bool held = FHeldButtons != 0 && FXdnd;
        if (held)
            TimeoutMs = TimeoutMs < 0 ? HeldPointerInterval : std::min(TimeoutMs, HeldPointerInterval);
        if (FConnection) {
            WaitOnConnections(TimeoutMs);
            AwaitPuts();
            FAfterWait = true;
        } else {
            SDL_Event e;
            int got = TimeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, TimeoutMs);
            if (got)
                Handle(e);
        }
        PollEvents();
        if (held)
            FollowHeldPointer();
    }
    void PollEvents() override {
        AwaitPuts();
        if (FXdnd)
            FXdnd->Pump();
        // Every message taken pumps SDL, and SDL's pump reads the connection and asks the server
        // things (a resize's repaint takes dozens of messages): with nothing queued and nothing
        // arrived from the server, there is nothing for it to find. The idle wait always pumps.
        // Resizes are looked for right after the wait, where they arrive; looking at every message
        // would flush the connection each time (a start of the program sends a great many).
        const bool afterWait = std::exchange(FAfterWait, false);
        if (FWithholdUntil && SDL_GetTicks64() >= FWithholdUntil)
            GiveBackWithheld();
        SDL_Event e;
        // SDL's report of the resize is taken without pumping it (a pump would reach the server).
        if (FWithholdUntil) {
            while (!ui::InputQueued() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                Handle(e);
            return;
        }
        if (FConnection && Holding())
            return;
        if (FConnection && !Arrived()) {
            // Nothing more is coming: a size passed over for another one that was queued behind it
            // (held back and given back, so out of the server's order) is settled now, before the
            // loop sleeps with the window at a size it no longer has.
            CheckSkippedSizes();
            return;
        }
        if (FConnection && afterWait && TakeResizes())
            return;
        while (!ui::InputQueued() && SdlReads([&] { return SDL_PollEvent(&e); }))
            Handle(e);
        CheckSkippedSizes();
    }
    void RepaintWhileWaiting(const std::function<void()> &Paint) override {
        // Only what says the pixels are needed (uncovered, a new size) is taken out of SDL's queue;
        // the rest (focus, input) stays there in its order.
        SdlReads([] { SDL_PumpEvents(); return 0; });
        std::vector<SDL_Event> taken;
        SDL_FilterEvents(
            [](void *Taken, SDL_Event *E) {
                if (E->type != SDL_WINDOWEVENT ||
                    (E->window.event != SDL_WINDOWEVENT_EXPOSED && E->window.event != SDL_WINDOWEVENT_SIZE_CHANGED))
                    return 1;
                static_cast<std::vector<SDL_Event> *>(Taken)->push_back(*E);
                return 0;
            },
            &taken);
        for (const SDL_Event &e : taken)
            Handle(e);
        Paint();
        Flush();
    }
    void Wake() override {
        // One write until the loop has taken it: a burst of wake-ups from workers costs one.
        if (!FWakeSignalled.exchange(true)) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(FWakeFd, &one, sizeof one);
        }
        // Before the first window SDL's own wait is used, and only its own events end it.
        if (!FWaitsOnConnection.load()) {
            SDL_Event e{};
            e.type = FWakeEvent;
            SDL_PushEvent(&e);
        }
    }
    AnsiString ClipboardText() override {
        if (std::optional<std::string> text = OtherProgramsClipboard())
            return *text;
        char *text = SDL_GetClipboardText();
        AnsiString out = text ? text : "";
        SDL_free(text);
        return out;
    }
    // SDL fetches the whole text for the question, from another program through the server (all of
    // a large clipboard, or a second's wait for one that does not answer), and the Paste commands
    // ask at every idle moment. Where the server tells of changes to the clipboard, the answer is
    // kept until the next change.
    bool ClipboardHasText() override {
        if (!FClipboardWatched)
            return !ClipboardText().empty();
        if (!FClipboardHasText)
            FClipboardHasText = !ClipboardText().empty();
        return *FClipboardHasText;
    }
    // Another program's clipboard is read here, on a connection of its own: SDL takes only a text
    // handed over at once, and gets nothing at all for one that comes in pieces, as programs hand
    // over anything past about a megabyte. The cut buffer (nobody owns the clipboard) and what this
    // program copied itself are SDL's to read.
    std::optional<std::string> OtherProgramsClipboard() {
        if (!FConnection)
            return std::nullopt;
        const ::Window owner = XGetSelectionOwner(FConnection, XInternAtom(FConnection, "CLIPBOARD", False));
        if (owner == None || owner == FClipboardOwner || FXWindows.contains(owner))
            return std::nullopt;
        if (!FSelectionReader) {
            FSelectionReader = XOpenDisplay(DisplayString(FConnection));
            if (!FSelectionReader)
                return std::nullopt;
            xerrors::PassOverErrorsOf(FSelectionReader);
        }
        return xselection::ReadText(FSelectionReader, XInternAtom(FSelectionReader, "CLIPBOARD", False), 1000);
    }
    void SetClipboardText(const AnsiString &Text) override {
        SDL_SetClipboardText(Text.c_str());
        if (FClipboardWatched)
            FClipboardHasText = !Text.empty();
        // SDL's window holds the clipboard now: it is handed over when the program ends.
        if (FConnection)
            FClipboardOwner = XGetSelectionOwner(FConnection, XInternAtom(FConnection, "CLIPBOARD", False));
    }
    // On X the clipboard stays with the program that set it, and what the program copied would go
    // when it ends. A desktop's clipboard manager keeps a copy when asked (the freedesktop.org
    // convention, SAVE_TARGETS): it is asked as the program ends, and SDL answers its requests for the
    // text for a second at most.
    void HandClipboardOver() {
        ::Display *x = FConnection;
        if (!x || !FClipboardOwner)
            return;
        const Atom manager = XInternAtom(x, "CLIPBOARD_MANAGER", False);
        if (XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False)) != FClipboardOwner ||
            XGetSelectionOwner(x, manager) == None)
            return;
        XSetWindowAttributes none{};
        const Window asker = XCreateWindow(x, DefaultRootWindow(x), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                           CopyFromParent, 0, &none);
        XConvertSelection(x, manager, XInternAtom(x, "SAVE_TARGETS", False), None, asker, CurrentTime);
        XFlush(x);
        using namespace std::chrono;
        const auto until = steady_clock::now() + seconds(1);
        for (bool answered = false; !answered && steady_clock::now() < until;) {
            SDL_PumpEvents();
            SDL_Event events[16];
            int count;
            while ((count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT)) > 0)
                for (int i = 0; i < count; ++i) {
                    const SDL_SysWMmsg *m = events[i].syswm.msg;
                    if (m && m->subsystem == SDL_SYSWM_X11 && m->msg.x11.event.type == SelectionNotify &&
                        m->msg.x11.event.xselection.requestor == asker)
                        answered = true;
                }
            if (!answered) {
                pollfd fd{ConnectionNumber(x), POLLIN, 0};
                poll(&fd, 1, 10);
            }
        }
        XDestroyWindow(x, asker);
        XFlush(x);
    }

    TDropAction DragOutside(TPoint Screen, const TOutgoingDrag &Drag, TDropAction Action) override {
        return FXdnd ? FXdnd->DragTo(Screen, Drag, Action) : TDropAction{};
    }
    bool DropOutside() override { return FXdnd && FXdnd->Drop(); }
    void LeaveOutside() override {
        if (FXdnd)
            FXdnd->Leave();
    }
    bool OutsideAt(TPoint Screen) override { return FXdnd ? !OursAt(Screen) : TDisplay::OutsideAt(Screen); }

  private:
    static constexpr int HeldPointerInterval = 20;
    // How long SDL waits at most after a resize taken ahead of it (see TakeResizes).
    static constexpr Uint64 HoldPumpMs = 20;

    // A resize taken from the server's event before SDL read it: the size, and the last request
    // sent when it was taken (the server's events up to it came before the frame's put).
    struct TEarlyResize {
        int Width = 0, Height = 0;
        unsigned long Serial = 0;
    };
    struct TQueueScan {
        std::map<::Window, std::pair<int, int>> Sizes; // the last size the server tells per window
        bool Stop = false;
    };
    // Looks at every event Xlib holds and takes none. Resizes behind a key, a button or a client
    // message are left to SDL, so that those keep their order.
    static Bool ScanQueued(::Display *, XEvent *E, XPointer Scan) {
        auto &scan = *reinterpret_cast<TQueueScan *>(Scan);
        if (E->type == KeyPress || E->type == KeyRelease || E->type == ButtonPress || E->type == ButtonRelease ||
            E->type == ClientMessage)
            scan.Stop = true;
        else if (!scan.Stop && E->type == ConfigureNotify && E->xconfigure.event == E->xconfigure.window)
            scan.Sizes[E->xconfigure.window] = {E->xconfigure.width, E->xconfigure.height};
        return False;
    }
    // SDL reports a window's new size only after asking the server twice (the window tree, the
    // position), each a wait on the server and a wake-up. The size is in the server's event
    // already: the window is resized and repainted from it at once, and SDL pumps again once the
    // frame is put (HoldPumpMs at most); its report of the same size then changes nothing. Only for
    // windows shown through our own image, whose size SDL does not keep. True when one was taken.
    bool TakeResizes() {
        if (XEventsQueued(FConnection, QueuedAfterReading) == 0)
            return false;
        TQueueScan scan;
        XEvent e;
        XCheckIfEvent(FConnection, &e, &ScanQueued, reinterpret_cast<XPointer>(&scan));
        bool taken = false;
        for (auto &[wnd, w] : FWindows) {
            auto size = scan.Sizes.find(XWindowOf(w));
            auto frame = FFrames.find(wnd);
            TRect r;
            if (size == scan.Sizes.end() || frame == FFrames.end() || !frame->second || !frame->second->Serves() ||
                !GetWindowRect(wnd, r) || (r.Width() == size->second.first && r.Height() == size->second.second))
                continue;
            auto [width, height] = size->second;
            FEarly[size->first] = {width, height, XNextRequest(FConnection) - 1};
            TFollowing following(FFollowing, wnd);
            ui::InputResize(wnd, width, height);
            Present(wnd, Bounds(0, 0, width, height));
            taken = true;
        }
        if (taken)
            FHoldPumpUntil = SDL_GetTicks64() + HoldPumpMs;
        return taken;
    }
    bool Holding() {
        if (FHoldPumpUntil && SDL_GetTicks64() >= FHoldPumpUntil)
            FHoldPumpUntil = 0;
        return FHoldPumpUntil != 0;
    }
    // SDL's report of a size taken ahead of it, the window still at that size: nothing to do.
    bool TakenEarly(HWND Wnd, int Width, int Height) {
        auto it = FEarly.find(XWindowOf(WindowOf(Wnd)));
        if (it == FEarly.end() || it->second.Width != Width || it->second.Height != Height)
            return false;
        TRect r;
        return GetWindowRect(Wnd, r) && r.Width() == Width && r.Height() == Height;
    }
    // A resize that arrives while SDL's pump is busy (asking the server about the last one) is
    // handled by SDL in that same pump, and so is everything the server sent after it: a pointer
    // coming in, the focus following it, each costing SDL round trips (six on entering) before the
    // window is painted at its new size. When SDL passes on the resize (SDL_SYSWMEVENT, before it
    // handles the event), what Xlib holds behind it is taken away until the frame at the new size is
    // put (Flush; HoldPumpMs at most), then given back in its order; meanwhile SDL's queue is read
    // without pumping it.
    static int WatchResizes(void *Self, SDL_Event *E) {
        if (E->type != SDL_SYSWMEVENT || !E->syswm.msg || E->syswm.msg->subsystem != SDL_SYSWM_X11)
            return 0;
        auto &self = *static_cast<TSdlDisplay *>(Self);
        const XEvent &x = E->syswm.msg->msg.x11.event;
        // A size SDL handles while an older one of the window is held back reaches SDL ahead of it.
        // SDL keeps one size report per window: given back and read before the program took this
        // one, the older takes its place, with nothing behind it to show it is old. The window's
        // size is asked of the server once no other size waits.
        if (x.type == ConfigureNotify && x.xconfigure.event == x.xconfigure.window &&
            std::any_of(self.FWithheld.begin(), self.FWithheld.end(), [&](const XEvent &Held) {
                return Held.type == ConfigureNotify && Held.xconfigure.event == x.xconfigure.window &&
                       Held.xconfigure.window == x.xconfigure.window;
            }))
            if (HWND wnd = self.HandleOfX(x.xconfigure.window))
                self.FSkippedSize.insert(wnd);
        if (x.type == ConfigureNotify && x.xconfigure.event == x.xconfigure.window &&
            self.ResizesShownWindow(x.xconfigure.window, x.xconfigure.width, x.xconfigure.height)) {
            // Exposures the server sent with the resize are covered by the frame at the new size.
            self.FEarly[x.xconfigure.window] = {x.xconfigure.width, x.xconfigure.height,
                                                XNextRequest(self.FConnection) - 1};
            if (self.PaintAhead(x.xconfigure.window, x.xconfigure.width, x.xconfigure.height))
                return 0;
            self.FWithholdUntil = SDL_GetTicks64() + HoldPumpMs;
        }
        // Events read while SDL handled the resize are withheld too.
        if (self.FWithholdUntil)
            self.Withhold();
        return 0;
    }
    // Before it reports a resize SDL asks the server about it (the window tree, the position) and
    // waits for it: a wait behind whatever the window manager has the server draw meanwhile. Inside
    // our own pumps, with no input waiting to be handled first and no later size behind it, the
    // window is laid out, painted and put at its new size at once, before SDL's questions; its
    // report of the size then changes nothing. Only when the loop asks for news (not from a handler's
    // look for a few messages). True when the frame was put.
    bool PaintAhead(::Window X, int Width, int Height) {
        const HWND wnd = HandleOfX(X);
        if (!wnd || !FSdlReading || !ui::LoopAsks() || FPaintingAhead || FWithholdUntil || ui::InputQueued() ||
            SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) > 0 ||
            LaterSizeQueued(wnd, Width, Height))
            return false;
        FPaintingAhead = true;
        TScopeExit done([this] { FPaintingAhead = false; });
        // The program's handlers run here, inside SDL's pump: what one throws goes on once SDL is
        // out of the way (see SdlReads).
        try {
            {
                TFollowing following(FFollowing, wnd);
                ui::InputResize(wnd, Width, Height);
            }
            Present(wnd, Bounds(0, 0, Width, Height));
            ui::PaintPending();
            Flush();
        } catch (...) {
            FThrownInPump = std::current_exception();
        }
        return true;
    }
    // A notice from the server of another size of Window than Width x Height.
    struct TLaterSize {
        ::Window Window;
        int Width, Height;
        bool Found = false;
        bool Is(const XEvent &E) const {
            return E.type == ConfigureNotify && E.xconfigure.event == Window && E.xconfigure.window == Window &&
                   (E.xconfigure.width != Width || E.xconfigure.height != Height);
        }
    };
    // Looks at every event Xlib holds and takes none.
    static Bool ScanLaterSize(::Display *, XEvent *E, XPointer Look) {
        auto &look = *reinterpret_cast<TLaterSize *>(Look);
        look.Found = look.Found || look.Is(*E);
        return False;
    }
    // Whether the server has told a later, other size of the window than the one SDL reports now:
    // still in Xlib's queue, or held back behind the resize being handled. Resizes sent while the
    // program was busy (a drag faster than its frames) reach SDL one behind the other; laying the
    // window out and painting it at each would put it further and further behind the size it has.
    // The last one is painted when it comes.
    bool LaterSizeQueued(HWND Wnd, int Width, int Height) {
        SDL_Window *w = WindowOf(Wnd);
        if (!FConnection || !w)
            return false;
        TLaterSize look{XWindowOf(w), Width, Height};
        if (std::any_of(FWithheld.begin(), FWithheld.end(), [&](const XEvent &E) { return look.Is(E); }))
            return true;
        XEvent e;
        XCheckIfEvent(FConnection, &e, &ScanLaterSize, reinterpret_cast<XPointer>(&look));
        return look.Found;
    }
    // Once no other size of a window whose reported size was passed over waits any more, its size is
    // asked of the server: the reports can come out of the server's order (those held back behind a
    // resize come after ones SDL read meanwhile), and the window must end at the size it has.
    void CheckSkippedSizes() {
        for (auto it = FSkippedSize.begin(); it != FSkippedSize.end();) {
            HWND wnd = *it;
            SDL_Window *w = WindowOf(wnd);
            TRect r;
            if (!w || !GetWindowRect(wnd, r)) {
                it = FSkippedSize.erase(it);
                continue;
            }
            if (FWithholdUntil || LaterSizeQueued(wnd, r.Width(), r.Height())) {
                ++it;
                continue;
            }
            it = FSkippedSize.erase(it);
            XWindowAttributes a;
            if (!XGetWindowAttributes(FConnection, XWindowOf(w), &a) ||
                (a.width == r.Width() && a.height == r.Height()))
                continue;
            FEarly[XWindowOf(w)] = {a.width, a.height, XNextRequest(FConnection) - 1};
            TFollowing following(FFollowing, wnd);
            ui::InputResize(wnd, a.width, a.height);
            Present(wnd, Bounds(0, 0, a.width, a.height));
        }
    }
    // Whether the server's new size differs from the one a window shown through our image has.
    bool ResizesShownWindow(::Window X, int Width, int Height) {
        const HWND wnd = HandleOfX(X);
        if (!wnd)
            return false;
        auto frame = FFrames.find(wnd);
        TRect r;
        return frame != FFrames.end() && frame->second && frame->second->Serves() && GetWindowRect(wnd, r) &&
               (r.Width() != Width || r.Height() != Height);
    }
    // Our window whose X window is X; nullptr for none.
    HWND HandleOfX(unsigned long X) const {
        const auto it = std::find_if(FWindows.begin(), FWindows.end(),
                                     [&](const auto &W) { return XWindowOf(W.second) == X; });
        return it == FWindows.end() ? nullptr : it->first;
    }
    // A put's completion is looked for in Xlib's queue; an extension's event keeps data of its own
    // in Xlib, which a put back would not carry.
    static Bool Withholdable(::Display *X, XEvent *E, XPointer) {
        return E->type != XShmGetEventBase(X) + ShmCompletion && E->type != GenericEvent;
    }
    void Withhold() {
        XEvent e;
        while (XCheckIfEvent(FConnection, &e, &Withholdable, nullptr))
            FWithheld.push_back(e);
    }
    // SDL's pump asks the server about a resize it handles, and what the server sent meanwhile comes
    // in with the answer: SDL would handle it next, ahead of what is held back behind the resize (a
    // key typed then ahead of one held back, a newer size ahead of an older one). While a hold lasts,
    // what SDL's pump reads of the kinds kept in order joins the held-back events as it is read. Only
    // within our own pumps of SDL: elsewhere SDL or Xlib may wait for an event themselves.
    // Every event read has its window's place mended first (see TRootPositions).
    static bool HoldAsRead(void *Self, XEvent &E) {
        auto &self = *static_cast<TSdlDisplay *>(Self);
        if (!self.FRootPositions.Mend(E))
            return true;
        if (!self.FSdlReading || !self.FWithholdUntil)
            return false;
        self.FWithheld.push_back(E);
        return true;
    }
    // One of our reads of SDL's connection: SDL_PollEvent, or a pump (which answers 0).
    template <class TRead> int SdlReads(TRead Read) {
        int read;
        {
            FSdlReading = true;
            TScopeExit done([this] { FSdlReading = false; });
            read = Read();
        }
        if (FThrownInPump)
            std::rethrow_exception(std::exchange(FThrownInPump, nullptr));
        return read;
    }
    void GiveBackWithheld() {
        // Each goes back to the front of the queue: the last first.
        for (auto it = FWithheld.rbegin(); it != FWithheld.rend(); ++it)
            XPutBackEvent(FConnection, &*it);
        FWithheld.clear();
        FWithholdUntil = 0;
    }
    // Whether the frame put after a resize taken ahead of SDL covered an exposure: the server
    // sent it before that put, and it lies within the size the frame had.
    bool CoveredEarly(const XExposeEvent &E) const {
        auto it = FEarly.find(E.window);
        return it != FEarly.end() && E.serial <= it->second.Serial && E.x + E.width <= it->second.Width &&
               E.y + E.height <= it->second.Height;
    }

    // Nothing may paint into a window's pixels while the server still reads them.
    void AwaitPuts() {
        for (auto &[wnd, frame] : FFrames)
            if (frame)
                frame->Await();
    }
    // Whether SDL or Xlib hold events, or the server has sent something not read yet. What a flush
    // took into the connection's buffer is not seen here; the idle wait looks for it (see
    // EventsAfterFlush).
    bool Arrived() {
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
            XEventsQueued(FConnection, QueuedAlready) > 0)
            return true;
        pollfd fd{ConnectionNumber(FConnection), POLLIN, 0};
        return poll(&fd, 1, 0) > 0;
    }
    // Sleeps until SDL's connection or the drag engine's has something to read, Wake() was called,
    // or the time is up (-1: no limit). Never sleeps while SDL or Xlib already hold events: they
    // were read from the connection, which then stays quiet.
    void WaitOnConnections(int TimeoutMs) {
        for (auto &[wnd, frame] : FFrames)
            if (frame)
                frame->Collect();
        // A window put into a frame: where the frame is, before SDL reads what came meanwhile. Not
        // while events are held back: what the questions read would reach SDL ahead of them.
        if (FRootPositions.Unlearned() && !FWithholdUntil)
            FRootPositions.LearnFrames(FConnection);
        // Reads what has arrived and sends what was asked of the server.
        SdlReads([] { SDL_PumpEvents(); return 0; });
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 || EventsAfterFlush())
            return;
        pollfd fds[3] = {
            {ConnectionNumber(FConnection), POLLIN, 0}, {FWakeFd, POLLIN, 0}, {FXdnd ? FXdnd->Fd() : -1, POLLIN, 0}};
        // New frames are warmed on the server's side while nothing else happens: a band after
        // each quiet moment.
        for (int wait, idle = 0; TimeoutMs != 0 && (wait = WarmQuietMs()) > 0;) {
            const int quiet = TimeoutMs < 0 ? wait : std::min(TimeoutMs, wait);
            if (poll(fds, 3, quiet) != 0)
                return TakeWake(fds);
            idle += quiet;
            if (TimeoutMs > 0)
                TimeoutMs -= quiet;
            for (auto &[wnd, frame] : FFrames)
                if (frame && frame->Warming() && frame->WarmQuietMs() <= idle)
                    frame->WarmStep();
            if (EventsAfterFlush())
                return;
        }
        if (poll(fds, 3, TimeoutMs) > 0)
            TakeWake(fds);
    }
    // Sends what waits to go to the server; true when events have come in. Sending reads what the
    // server sent meanwhile into the connection's buffer, where poll() no longer sees it: a wait
    // after a plain flush could sleep with an event already here (a resize left unpainted until
    // something else arrived, seconds later at times).
    bool EventsAfterFlush() { return XEventsQueued(FConnection, QueuedAfterFlush) > 0; }
    // The shortest idle time after which a frame takes its next warming band; 0 when none warms.
    int WarmQuietMs() const {
        int wait = 0;
        for (const auto &[wnd, frame] : FFrames)
            if (frame && frame->Warming())
                wait = wait == 0 ? frame->WarmQuietMs() : std::min(wait, frame->WarmQuietMs());
        return wait;
    }
    void TakeWake(const pollfd *Fds) {
        if (Fds[1].revents & POLLIN) {
            // Cleared after the read: a Wake() in between writes nothing, and the messages it
            // stands for are looked at once this returns.
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = read(FWakeFd, &count, sizeof count);
            FWakeSignalled.store(false);
        }
    }
    static bool X11InfoOf(SDL_Window *W, SDL_SysWMinfo &Info) {
        SDL_VERSION(&Info.version);
        return SDL_GetWindowWMInfo(W, &Info) && Info.subsystem == SDL_SYSWM_X11;
    }
    static ui::TMouseButton ButtonOf(Uint8 Button) {
        return Button == SDL_BUTTON_RIGHT    ? ui::TMouseButton::Right
               : Button == SDL_BUTTON_MIDDLE ? ui::TMouseButton::Middle
                                             : ui::TMouseButton::Left;
    }
    static unsigned long XWindowOf(SDL_Window *W) {
        SDL_SysWMinfo info;
        return X11InfoOf(W, info) ? info.info.x11.window : 0;
    }
    // Whether the pointer at a screen point is over one of the program's windows as the server
    // stacks them: another program's window lying over one of ours is not ours.
    bool OursAt(TPoint Screen) {
        for (unsigned long w : FXdnd->WindowsAt(Screen))
            if (FXWindows.contains(w))
                return true;
        return false;
    }
    // Where the pointer is when it is outside the program's windows (nullopt: over one of them,
    // or not known).
    std::optional<TPoint> PointerOutside() {
        TPoint p{};
        unsigned buttons = 0, keys = 0;
        if (!FXdnd || !FXdnd->QueryPointer(p, buttons, keys) || OursAt(p))
            return std::nullopt;
        return p;
    }
    // SDL stops following the pointer at the windows' edges; a button held since a press in a
    // window follows it outside, where a drag may go on into another program, and hears its
    // release there.
    void FollowHeldPointer() {
        TPoint p{};
        unsigned down = 0, keys = 0;
        if (!FXdnd || !FXdnd->QueryPointer(p, down, keys))
            return;
        const bool outside = !OursAt(p);
        // Out there the keyboard is another program's, or held by a drag for Escape: Shift and
        // Ctrl come from the pointer's state, and a change moves the pointer on the spot, so that
        // a drag's offer follows it.
        const bool keysChanged = outside && SetModifiers(keys);
        FKeysFromPointer = FKeysFromPointer || outside;
        if (outside && (p != FLastOutside || keysChanged))
            ui::InputMouseMove(p);
        FLastOutside = outside ? std::optional<TPoint>(p) : std::nullopt;
        const std::pair<Uint8, unsigned> buttons[] = {
            {SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_RIGHT, 4}};
        for (auto [b, bit] : buttons)
            if ((FHeldButtons & SDL_BUTTON(b)) && !(down & bit)) {
                FHeldButtons &= ~SDL_BUTTON(b);
                if (outside) {
                    ui::InputMouseButton(p, ButtonOf(b), false);
                    TellSdlReleased(b, p);
                }
            }
        if (!outside || !FHeldButtons)
            HandKeysBack();
    }
    // Sets Shift and Ctrl as the pointer's state has them; true when one changed.
    static bool SetModifiers(unsigned Keys) {
        const std::pair<int, unsigned> modifiers[] = {{VK_SHIFT, TXdndEngine::ShiftKey},
                                                      {VK_CONTROL, TXdndEngine::CtrlKey}};
        bool changed = false;
        for (auto [vk, bit] : modifiers)
            if ((GetAsyncKeyState(vk) < 0) != ((Keys & bit) != 0)) {
                ui::InputKey(vk, (Keys & bit) != 0);
                changed = true;
            }
        return changed;
    }
    // Back over the windows, or let go: SDL tells Shift and Ctrl again, so that none set from
    // the pointer stays down after it was let go out there.
    void HandKeysBack() {
        if (!FKeysFromPointer)
            return;
        FKeysFromPointer = false;
        const SDL_Keymod mod = SDL_GetModState();
        SetModifiers((mod & KMOD_SHIFT ? TXdndEngine::ShiftKey : 0u) | (mod & KMOD_CTRL ? TXdndEngine::CtrlKey : 0u));
    }
    // SDL lets go of the server's pointer grab whenever its window loses the keyboard or is not
    // the one with it, so a release outside may go to the window under the pointer: SDL would
    // then take the button for down and drop the next press. It is told of the release itself
    // (a second one, should the real one still come, changes nothing there), and the release it
    // then reports, already passed on, is not passed on again.
    void TellSdlReleased(Uint8 Button, TPoint Screen) {
        FReleasedOutside |= SDL_BUTTON(Button);
        SDL_Window *w = SDL_GetWindowFromID(FPressedWindowId);
        SDL_SysWMinfo info;
        if (!w || !X11InfoOf(w, info))
            return;
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(w, &wx, &wy);
        XEvent e{};
        e.xbutton.type = ButtonRelease;
        e.xbutton.display = info.info.x11.display;
        e.xbutton.window = info.info.x11.window;
        e.xbutton.root = DefaultRootWindow(info.info.x11.display);
        e.xbutton.time = CurrentTime;
        e.xbutton.x = Screen.x - wx;
        e.xbutton.y = Screen.y - wy;
        e.xbutton.x_root = Screen.x;
        e.xbutton.y_root = Screen.y;
        e.xbutton.button = Button; // SDL's left, middle and right are the server's 1, 2 and 3
        e.xbutton.same_screen = True;
        XSendEvent(info.info.x11.display, info.info.x11.window, False, 0, &e);
        XFlush(info.info.x11.display);
    }
    std::optional<TPoint> FLastOutside;
    Uint32 FHeldButtons = 0, FReleasedOutside = 0;
    Uint32 FPressedWindowId = 0;
    // The button and screen point of the server's last press event, until SDL's report of it.
    std::optional<std::pair<unsigned, TPoint>> FPressFromServer;
    bool FKeysFromPointer = false;

    SDL_Window *WindowOf(HWND Wnd) {
        auto it = FWindows.find(Wnd);
        return it == FWindows.end() ? nullptr : it->second;
    }
    HWND HandleOf(Uint32 WindowId) {
        auto it = FByWindowId.find(WindowId);
        return it == FByWindowId.end() ? nullptr : it->second;
    }
    TPoint ScreenPoint(Uint32 WindowId, int X, int Y) {
        TRect r;
        if (HWND h = HandleOf(WindowId); h && GetWindowRect(h, r))
            return {r.Left + X, r.Top + Y};
        return {X, Y};
    }

    // Copies what was painted into the desktop windows, with the caret on top; maps the windows
    // shown since the last flush first, in the order they were shown.
    void Flush() {
        FHoldPumpUntil = 0; // SDL's turn once this frame is put
        struct TGiveBack {
            TSdlDisplay &Display;
            ~TGiveBack() { Display.GiveBackWithheld(); }
        } giveBack{*this};
        MapShownWindows();
        HWND caretTop = nullptr;
        TRect caret;
        bool hasCaret = GetCaretOverlay(caretTop, caret);
        for (auto &[wnd, dirty] : FDirty) {
            if (dirty.IsEmpty())
                continue;
            SDL_Window *w = WindowOf(wnd);
            // Pending pixels stay so for our own image, which has the server fill them.
            TSurfaceView src = PeekWindowSurface(wnd);
            if (TXShmFrame *frame = FrameOf(wnd, w); frame && !src.IsEmpty() && frame->Reserve(src.Width, src.Height)) {
                TRect area;
                IntersectRect(area, dirty, Bounds(0, 0, src.Width, src.Height));
                dirty = {};
                if (area.IsEmpty())
                    continue;
                if (frame->Lend())
                    src = PeekWindowSurface(wnd);
                if (frame->Put(src, area, hasCaret && caretTop == wnd ? &caret : nullptr))
                    WarmWindowSurface(wnd); // the window has shown: now its room for larger sizes
                continue;
            }
            src = GetWindowSurface(wnd);
            SDL_Surface *dst = w ? SDL_GetWindowSurface(w) : nullptr;
            if (!dst || src.IsEmpty()) {
                dirty = {};
                continue;
            }
            TRect area;
            IntersectRect(area, dirty, Bounds(0, 0, std::min(src.Width, dst->w), std::min(src.Height, dst->h)));
            dirty = {};
            if (area.IsEmpty())
                continue;
            SDL_LockSurface(dst);
            // The usual X visual takes our pixels as they are (its unused byte ignores our alpha):
            // plain row copies, several times faster than a format conversion.
            if (dst->format->format == SDL_PIXELFORMAT_RGB888 || dst->format->format == SDL_PIXELFORMAT_ARGB8888) {
                CopyArea(src, area, static_cast<Uint8 *>(dst->pixels), dst->pitch,
                         hasCaret && caretTop == wnd ? &caret : nullptr);
            } else {
                SDL_ConvertPixels(area.Width(), area.Height(), SDL_PIXELFORMAT_ARGB8888, src.Row(area.Top) + area.Left,
                                  int(src.Stride * 4), dst->format->format,
                                  static_cast<Uint8 *>(dst->pixels) + area.Top * dst->pitch +
                                      area.Left * dst->format->BytesPerPixel,
                                  dst->pitch);
            }
            SDL_UnlockSurface(dst);
            SDL_Rect rect{area.Left, area.Top, area.Width(), area.Height()};
            SDL_UpdateWindowSurfaceRects(w, &rect, 1);
        }
    }

    // Copies an area of the window's pixels into a 32-bit target of the same layout, with the caret
    // (inverted) on top.

    // The window's own shared-memory image on X11 (nullptr where SDL's surface serves).
    TXShmFrame *FrameOf(HWND Wnd, SDL_Window *W) {
        if (!FUseXShm || !W)
            return nullptr;
        std::unique_ptr<TXShmFrame> &frame = FFrames[Wnd];
        if (!frame) {
            SDL_SysWMinfo info;
            if (!X11InfoOf(W, info) || !XShmQueryExtension(info.info.x11.display)) {
                FUseXShm = false;
                FFrames.erase(Wnd);
                return nullptr;
            }
            if (!FShmPool)
                FShmPool = std::make_unique<TShmPool>(info.info.x11.display);
            frame = std::make_unique<TXShmFrame>(info.info.x11.display, info.info.x11.window, Wnd, *FShmPool,
                                                 !(SDL_GetWindowFlags(W) & SDL_WINDOW_RESIZABLE));
        }
        return frame.get();
    }

    // A modal window (shown while others of the program wait, disabled) stays above every other
    // window of the program, also above one that stays on top and one the user clicked.
    void KeepModalOnTop() {
        std::vector<HWND> tops = ui::TopLevelWindows();
        auto shown = [&](HWND h) {
            SDL_Window *w = WindowOf(h);
            return w && !FPopups.contains(h) && IsWindowVisible(h) && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
        };
        // While a drop-down list or menu is open the modal window is not raised: a window manager
        // that honours the raise (twm) stacks the window's frame over the pop-up a moment later,
        // and the list of a combo box in a modal window opened unseen behind it.
        const bool popupShown = std::any_of(tops.begin(), tops.end(), [&](HWND h) {
            SDL_Window *w = WindowOf(h);
            return w && FPopups.contains(h) && IsWindowVisible(h) && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
        });
        bool waiting = false, onTop = false;
        for (HWND h : tops)
            if (shown(h)) {
                waiting = waiting || !IsWindowEnabled(h);
                onTop = onTop || (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
            }
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            SDL_Window *w = WindowOf(*it);
            if (!shown(*it) || !IsWindowEnabled(*it) || (GetWindowLongPtr(*it, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
                if (w && FRaisedOnTop.erase(*it))
                    SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
                continue;
            }
            bool modal = waiting;
            // Above a window that stays on top only for as long as it is modal.
            if (modal && onTop) {
                SDL_SetWindowAlwaysOnTop(w, SDL_TRUE);
                FRaisedOnTop.insert(*it);
            } else if (FRaisedOnTop.erase(*it)) {
                SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
            }
            if (modal && !popupShown)
                RaiseWithoutFocus(w);
        }
    }

    // Dialogs and message boxes (a dialog frame, no minimise or maximise box) are dialog-typed, and
    // the window manager offers them no minimise or maximise.
    static void MarkDialog(::Display *X, unsigned long W, DWORD Style, DWORD ExStyle) {
        if (Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
            return;
        if (!(ExStyle & WS_EX_DLGMODALFRAME) && (Style & WS_THICKFRAME))
            return;
        Atom type = XInternAtom(X, "_NET_WM_WINDOW_TYPE", False);
        Atom dialog = XInternAtom(X, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(X, W, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&dialog), 1);
        // Motif hints: functions and decorations, without minimise and maximise.
        enum : long { FunctionsFlag = 1, DecorationsFlag = 2 };
        enum : long { FuncResize = 2, FuncMove = 4, FuncClose = 32 };
        enum : long { DecorBorder = 2, DecorResize = 4, DecorTitle = 8, DecorMenu = 16 };
        bool sizable = Style & WS_THICKFRAME;
        long hints[5] = {FunctionsFlag | DecorationsFlag, FuncMove | FuncClose | (sizable ? long(FuncResize) : 0L),
                         DecorBorder | DecorTitle | DecorMenu | (sizable ? long(DecorResize) : 0L), 0, 0};
        Atom motif = XInternAtom(X, "_MOTIF_WM_HINTS", False);
        XChangeProperty(X, W, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char *>(hints), 5);
        XFlush(X);
    }

    // Restacks a window above its siblings without moving the keyboard focus to it.
    static void RaiseWithoutFocus(SDL_Window *W) {
        if (SDL_SysWMinfo info; X11InfoOf(W, info)) {
            XRaiseWindow(info.info.x11.display, info.info.x11.window);
            XFlush(info.info.x11.display);
        }
    }

    // Asks for a window to be mapped and waits until it is. A window manager that is starting (openbox,
    // when the program starts with the desktop) can leave a request unanswered: it is made again,
    // for a few seconds at most. A window that stays unmapped all that time is left to the window
    // manager, and SDL learns of its mapping whenever that comes.
    static bool MappedByManager(::Display *X, unsigned long W) {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        auto asked = start;
        XMapRaised(X, W);
        for (;;) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(X, W, &a))
                return false;
            if (a.map_state != IsUnmapped)
                return true;
            const auto now = steady_clock::now();
            if (now - start > seconds(3))
                return false;
            if (now - asked > milliseconds(500)) {
                XMapRaised(X, W);
                asked = now;
            }
            std::this_thread::sleep_for(microseconds(200));
        }
    }
    void MapShownWindows() {
        if (FToMap.empty())
            return;
        std::vector<HWND> shown;
        shown.swap(FToMap);
        for (HWND wnd : shown)
            if (SDL_Window *w = WindowOf(wnd)) {
                SDL_SysWMinfo info;
                // SDL shows a window that its own request left unmapped only when the server says
                // it is mapped, and waits for that without end.
                if (!FPopups.contains(wnd) && X11InfoOf(w, info)) {
                    if (!MappedByManager(info.info.x11.display, info.info.x11.window))
                        continue;
                    // Mapped by the manager, the window is in its frame now.
                    if (TRect frame; FrameOf(w, frame))
                        FFrameSeen = frame;
                }
                SDL_ShowWindow(w);
                FDirty[wnd] = Bounds(0, 0, 1 << 15, 1 << 15);
            }
        // The active window's raise waited for its mapping.
        HWND active = GetActiveWindow();
        if (std::find(shown.begin(), shown.end(), active) != shown.end())
            WindowActivated(active);
        else
            KeepModalOnTop();
    }

    // Focus moving between windows of the program (or into one of its pop-ups) is not a change of
    // the application's activation.
    bool FocusStaysInProgram() {
        SDL_Window *focus = SDL_GetKeyboardFocus();
        if (focus && HandleOf(SDL_GetWindowID(focus)))
            return true;
        // A window manager that hands the keyboard to whatever window the pointer is in (twm, on
        // entering a window) sets the server's focus to the pointer's root; SDL then counts no
        // window focused, yet the keys still come to ours while the pointer is in one.
        SDL_Window *pointed = SDL_GetMouseFocus();
        return FConnection && ServerFocus() == PointerRoot && pointed && HandleOf(SDL_GetWindowID(pointed));
    }

    // The server tells of every new owner of the clipboard, and of a change to the root window's first
    // cut buffer, where the text is when nobody owns the clipboard.
    void WatchClipboard() {
        int event = 0, error = 0, major = 5, minor = 0;
        if (!XFixesQueryExtension(FConnection, &event, &error) || !XFixesQueryVersion(FConnection, &major, &minor))
            return;
        const ::Window root = DefaultRootWindow(FConnection);
        XFixesSelectSelectionInput(FConnection, root, XInternAtom(FConnection, "CLIPBOARD", False),
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XWindowAttributes a;
        if (!XGetWindowAttributes(FConnection, root, &a))
            return;
        XSelectInput(FConnection, root, a.your_event_mask | PropertyChangeMask);
        FFixesEventBase = event;
        FClipboardWatched = true;
    }
    void ClipboardMayHaveChanged(const XEvent &X) {
        if (!FClipboardWatched)
            return;
        if (X.type == FFixesEventBase + XFixesSelectionNotify ||
            (X.type == PropertyNotify && X.xproperty.atom == XA_CUT_BUFFER0 &&
             X.xproperty.window == DefaultRootWindow(FConnection)))
            FClipboardHasText.reset();
    }

    void Handle(const SDL_Event &E) {
        if (E.type != SDL_SYSWMEVENT && E.type != SDL_KEYDOWN && E.type != SDL_KEYUP)
            FServerKey = 0;
        switch (E.type) {
        case SDL_SYSWMEVENT: {
            XEvent &x = E.syswm.msg->msg.x11.event;
            if (E.syswm.msg->subsystem != SDL_SYSWM_X11)
                break;
            ClipboardMayHaveChanged(x);
            for (auto &[wnd, frame] : FFrames)
                if (frame)
                    frame->Completed(x);
            if (x.type == Expose)
                FExposeCovered = CoveredEarly(x.xexpose) ? x.xexpose.window : 0;
            if (x.type == DestroyNotify && x.xdestroywindow.event == x.xdestroywindow.window &&
                FXWindows.contains(x.xdestroywindow.window))
                DestroyedFromOutside(x.xdestroywindow.window);
            // SDL reports a press at the last point it saw the pointer move to, which after a release
            // outside the windows (or a press right after the pointer came in) can be anywhere: the
            // press that follows takes the server's point instead.
            if (x.type == ButtonPress)
                FPressFromServer = {x.xbutton.button, {x.xbutton.x_root, x.xbutton.y_root}};
            // SDL tells each key the server sends right after this event.
            if (x.type == KeyPress || x.type == KeyRelease)
                FServerKey = x.type == KeyPress ? SDL_KEYDOWN : SDL_KEYUP;
            break;
        }
        case SDL_MOUSEMOTION:
            ui::InputMouseMove(ScreenPoint(E.motion.windowID, E.motion.x, E.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const ui::TMouseButton b = ButtonOf(E.button.button);
            TPoint at = ScreenPoint(E.button.windowID, E.button.x, E.button.y);
            if (E.type == SDL_MOUSEBUTTONDOWN) {
                if (FPressFromServer && FPressFromServer->first == E.button.button)
                    at = FPressFromServer->second;
                FPressFromServer.reset();
                FHeldButtons |= SDL_BUTTON(E.button.button);
                FReleasedOutside &= ~SDL_BUTTON(E.button.button);
                FPressedWindowId = E.button.windowID;
            } else if (FReleasedOutside & SDL_BUTTON(E.button.button)) {
                FReleasedOutside &= ~SDL_BUTTON(E.button.button);
                break;
            } else {
                FHeldButtons &= ~SDL_BUTTON(E.button.button);
                // Let go outside the windows: SDL tells the last point inside.
                if (std::optional<TPoint> outside = PointerOutside())
                    at = *outside;
            }
            ui::InputMouseButton(at, b, E.type == SDL_MOUSEBUTTONDOWN);
            if (!FHeldButtons)
                HandKeysBack();
            break;
        }
        case SDL_MOUSEWHEEL: {
            TPoint p;
            GetCursorPos(p);
            ui::InputMouseWheel(p, E.wheel.y * WHEEL_DELTA);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool fromServer = FServerKey == E.type;
            FServerKey = 0;
            int vk = VirtualKeyOf(E.key.keysym.sym);
            if (!vk)
                break;
            bool down = E.type == SDL_KEYDOWN;
            // Around a focus change SDL makes up keys of its own: it lets go of every held key when
            // a window loses the keyboard, and presses the modifiers the server has down when one
            // gains it (the Alt of the desktop's Alt+F4 still held). No one typed those here, so
            // they set the key state only; a release the server sends for them later goes nowhere.
            if (FSeesServerKeys && !fromServer && (!down || IsModifier(vk))) {
                ui::InputKeyState(vk, down);
                break;
            }
            ui::InputKey(vk, down);
            // Control characters do not come as text input.
            if (down) {
                bool ctrl = E.key.keysym.mod & KMOD_CTRL;
                if (vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE)
                    ui::InputChar(vk == VK_RETURN ? U'\r' : vk == VK_TAB ? U'\t' : vk == VK_BACK ? U'\b' : U'\x1b');
                else if (ctrl && vk >= 'A' && vk <= 'Z')
                    ui::InputChar(char32_t(vk - 'A' + 1));
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (const char *p = E.text.text; *p;)
                ui::InputChar(NextCodePoint(p));
            break;
        case SDL_WINDOWEVENT: {
            HWND h = HandleOf(E.window.windowID);
            if (!h)
                break;
            switch (E.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                ui::InputCloseRequest(h);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                if (TakenEarly(h, E.window.data1, E.window.data2))
                    break;
                if (LaterSizeQueued(h, E.window.data1, E.window.data2)) {
                    // No frame comes for this size: what was held back for it goes on at once.
                    GiveBackWithheld();
                    FSkippedSize.insert(h);
                    break;
                }
                TFollowing following(FFollowing, h);
                ui::InputResize(h, E.window.data1, E.window.data2);
                Present(h, Bounds(0, 0, E.window.data1, E.window.data2));
                break;
            }
            case SDL_WINDOWEVENT_MOVED: {
                TFollowing following(FFollowing, h);
                ui::InputMove(h, {E.window.data1, E.window.data2});
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                if (std::exchange(FExposeCovered, 0) != XWindowOf(WindowOf(h)))
                    ui::InputExpose(h);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (!FPopups.contains(h)) {
                    TFollowing following(FFollowing, h);
                    ui::InputActivate(h, true);
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A pop-up may hold the keyboard for its owner: the owner is what loses the activation.
                if (!FocusStaysInProgram())
                    ui::InputActivate(FPopups.contains(h) ? GetActiveWindow() : h, false);
                break;
            case SDL_WINDOWEVENT_LEAVE:
                ui::InputMouseLeave();
                break;
            }
            break;
        }
        }
    }

    Uint32 FWakeEvent = 0;
    std::map<HWND, SDL_Window *> FWindows;
    std::map<Uint32, HWND> FByWindowId;
    std::map<HWND, TRect> FDirty;
    std::map<int, SDL_Cursor *> FCursors;
    std::set<HWND> FPopups;
    // Modal windows put above the program's stay-on-top windows for as long as they are modal.
    std::set<HWND> FRaisedOnTop;
    std::vector<HWND> FToMap;
    HWND FFollowing = nullptr;
    // The kind of key event (SDL_KEYDOWN, SDL_KEYUP) of the server's key event just seen; 0 when
    // the last event was none.
    Uint32 FServerKey = 0;
    bool FSeesServerKeys = false;
    SDL_Surface *FIcon = nullptr;
    std::unique_ptr<TShmPool> FShmPool; // outlives the frames, which give their segments back to it
    std::map<HWND, std::unique_ptr<TXShmFrame>> FFrames;
    bool FUseXShm = false;
    // The last resize taken ahead of SDL, by X window.
    std::map<::Window, TEarlyResize> FEarly;
    Uint64 FHoldPumpUntil = 0;     // SDL is not pumped before this time (0: not held)
    std::vector<XEvent> FWithheld; // taken from Xlib's queue behind a resize until its frame is put
    std::set<HWND> FSkippedSize;   // windows with a reported size passed over (see CheckSkippedSizes)
    Uint64 FWithholdUntil = 0;     // given back at this time at the latest (0: none withheld)
    bool FSdlReading = false;      // inside one of our pumps of SDL (see HoldAsRead)
    bool FPaintingAhead = false;   // a frame put from within SDL's pump (see PaintAhead)
    std::exception_ptr FThrownInPump; // what a handler run from within SDL's pump threw
    bool FAfterWait = false;       // the next PollEvents follows the idle wait
    // The window of the server's exposure just seen when a frame already put covered it (else 0).
    unsigned long FExposeCovered = 0;
    std::unique_ptr<TXdndEngine> FXdnd;
    // SDL's X connection, known once a window exists (null: SDL's own wait serves).
    ::Display *FConnection = nullptr;
    // Reads other programs' clipboard (made at the first such read).
    ::Display *FSelectionReader = nullptr;
    // The window manager's frame around our windows, when last measured.
    mutable TRect FFrameSeen;
    // SDL's window that took the clipboard when the program last set it.
    unsigned long FClipboardOwner = 0;
    // Whether the server reports changes of the clipboard (see WatchClipboard), and what
    // ClipboardHasText found since the last (none: to be asked).
    bool FClipboardWatched = false;
    int FFixesEventBase = 0;
    std::optional<bool> FClipboardHasText;
    std::atomic<bool> FWaitsOnConnection{false};
    // Readable while a Wake() has not been taken by the loop.
    int FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> FWakeSignalled{false};
    // The X windows of all the program's windows, pop-ups included.
    std::set<unsigned long> FXWindows;
    // Where they are on the screen, told to SDL with each of the server's notices.
    xroot::TRootPositions FRootPositions;
};

std::unique_ptr<TDisplay> OpenDesktopDisplay(AnsiString &Why) {
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        Why = "No display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).";
        return nullptr;
    }
    // Windows are plain framebuffers: the program paints in software, and a GL context per window
    // would only add render threads and memory (software GL on machines without a GPU). The
    // environment variable of the same name still decides when set.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The click that activates a window also acts, as on other desktops.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The program ends on its own terms on SIGINT/SIGTERM (see the program's start).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Why = AnsiString("No display was found: ") + SDL_GetError();
        return nullptr;
    }
    SDL_StartTextInput();
    auto display = std::make_unique<TSdlDisplay>();
    ui::ResetWindowManager();
    SetCurrentDisplay(display.get());
    return display;
}
