// The desktop display on a real X server: the test starts itself again under xvfb-run; that run
// opens a window through the desktop display, paints it, takes a screenshot of the X screen with
// xwd and looks for the window's pixels in it.
#include "platform/display/sdl_display.h"
#include "platform/graphics/pending_fill.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const char ChildVariable[] = "FARROWDEX_DESKTOP_CHILD";

// Paints its whole client area in one colour.
class TSolidForm : public TForm {
  public:
    using TForm::TForm;

  protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clFuchsia);
        Canvas()->FillRect(ClientRect());
    }
};

uint32_t BigEndian(const std::vector<unsigned char> &B, size_t At) {
    return uint32_t(B[At]) << 24 | uint32_t(B[At + 1]) << 16 | uint32_t(B[At + 2]) << 8 | B[At + 3];
}

// The bounding box of the pixels of one colour in an xwd dump of a 24/32-bit screen.
bool FindColourInXwd(const std::vector<unsigned char> &Dump, uint32_t R, uint32_t G, uint32_t B, TRect &Box,
                     long &Count) {
    if (Dump.size() < 100)
        return false;
    uint32_t headerSize = BigEndian(Dump, 0), width = BigEndian(Dump, 16), height = BigEndian(Dump, 20);
    uint32_t byteOrder = BigEndian(Dump, 28), bitsPerPixel = BigEndian(Dump, 44), bytesPerLine = BigEndian(Dump, 48);
    uint32_t redMask = BigEndian(Dump, 56), greenMask = BigEndian(Dump, 60), blueMask = BigEndian(Dump, 64);
    uint32_t colours = BigEndian(Dump, 76);
    size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    size_t bytesPerPixel = bitsPerPixel / 8;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || bytesPerLine < width * bytesPerPixel ||
        Dump.size() < pixels + size_t(bytesPerLine) * height)
        return false;
    auto channel = [](uint32_t Pixel, uint32_t Mask) {
        int shift = 0;
        while (Mask && !(Mask & 1)) {
            Mask >>= 1;
            ++shift;
        }
        return (Pixel >> shift) & Mask;
    };
    Count = 0;
    Box = {int(width), int(height), 0, 0};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char *p = &Dump[pixels + size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel];
            uint32_t v = 0;
            for (size_t k = 0; k < bytesPerPixel; ++k)
                v |= uint32_t(p[byteOrder == 0 ? k : bytesPerPixel - 1 - k]) << (8 * k);
            if (channel(v, redMask) == R && channel(v, greenMask) == G && channel(v, blueMask) == B) {
                ++Count;
                Box.Left = std::min(Box.Left, int(x));
                Box.Top = std::min(Box.Top, int(y));
                Box.Right = std::max(Box.Right, int(x) + 1);
                Box.Bottom = std::max(Box.Bottom, int(y) + 1);
            }
        }
    return Count > 0;
}

bool OnPath(const char *Program) {
    AnsiString command = AnsiString("command -v ") + Program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Pages of the shared-memory segments this process maps that are not yet in memory.
long MissingSharedPages() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    long missing = 0;
    while (std::getline(maps, line)) {
        if (line.find("/SYSV") == std::string::npos)
            continue;
        uintptr_t lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &lo, &hi) != 2)
            continue;
        std::vector<unsigned char> resident((hi - lo) / page);
        if (mincore(reinterpret_cast<void *>(lo), hi - lo, resident.data()) != 0)
            return -1;
        for (unsigned char r : resident)
            missing += !(r & 1);
    }
    return missing;
}

// Whether Pixels lies in a shared-memory segment this process maps.
bool InSharedSegment(const void *Pixels) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto at = reinterpret_cast<uintptr_t>(Pixels);
    while (std::getline(maps, line)) {
        uintptr_t lo = 0, hi = 0;
        if (line.find("/SYSV") != std::string::npos && std::sscanf(line.c_str(), "%lx-%lx", &lo, &hi) == 2 &&
            at >= lo && at < hi)
            return true;
    }
    return false;
}

// The screen's pixels of one colour: how many, and their bounding box.
bool ScreenColour(uint32_t R, uint32_t G, uint32_t B, TRect &Box, long &Count) {
    AnsiString dump = AnsiString(TEST_BINARY_DIR) + "/screen.xwd";
    AnsiString command = "xwd -root -silent -out '" + dump + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(dump, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FindColourInXwd(bytes, R, G, B, Box, Count);
}

// The window's pixels are painted straight into the shared image the server reads. Sizes that
// change the rows' length must show whole and unsheared, and the caret, inverted on the screen,
// must leave the window's own pixels as they were. At the last size the fill is large enough to be
// kept as a solid: the server fills the window without its pixels being written, and the caret
// over it shows as over any other pixels.
int CheckPaintedInPlace(TForm *Form, TDisplay *Display) {
    const HWND top = Form->Handle();
    if (!InSharedSegment(GetWindowSurface(top).Pixels)) {
        std::fprintf(stderr, "the window's pixels are not in the shared image\n");
        return 10;
    }
    auto settle = [&] {
        for (int i = 0; i < 8; ++i) {
            Application->ProcessMessages();
            Display->WaitForEvents(10);
        }
    };
    const std::pair<int, int> sizes[] = {{320, 200}, {120, 80}, {300, 180}, {300, 60}, {400, 300}};
    for (auto [w, h] : sizes) {
        Form->SetBounds(60, 40, w, h);
        settle();
        TRect box;
        long count = 0;
        if (!ScreenColour(255, 0, 255, box, count) || box != Bounds(60, 40, w, h) || count != long(w) * h) {
            std::fprintf(stderr, "at %dx%d the screen shows %ld pixels in %d,%d-%d,%d\n", w, h, count, box.Left,
                         box.Top, box.Right, box.Bottom);
            return 11;
        }
    }
    // The client's fill waits as a solid that covers the window, with none of its pixels written.
    const TSurfaceView peeked = PeekWindowSurface(top);
    const auto &solids = peeked.Pending ? peeked.Pending->Solids : std::vector<TPendingFill::TSolid>{};
    if (solids.size() != 1 || solids[0].Area.BoundingBox() != Bounds(0, 0, 400, 300) ||
        (solids[0].Pixel & 0xFFFFFFu) != 0xFF00FFu) {
        std::fprintf(stderr, "the window's fill is not held as a solid (%zu solids)\n", solids.size());
        return 13;
    }
    CreateCaret(top, 3, 12);
    SetCaretPos(20, 10);
    ShowCaret(top);
    HWND caretTop = nullptr;
    TRect caret;
    for (int i = 0; i < 200 && !GetCaretOverlay(caretTop, caret); ++i) {
        Application->ProcessMessages();
        Display->WaitForEvents(5);
    }
    Display->WaitForEvents(0); // shows the frame with the caret on
    TRect box;
    long count = 0;
    const bool shown = GetCaretOverlay(caretTop, caret) && ScreenColour(0, 255, 0, box, count);
    const uint32_t under = GetWindowSurface(top).Row(10)[20] & 0xFFFFFFu;
    if (!shown || box != Bounds(80, 50, 3, 12) || count != 36 || under != 0xFF00FFu) {
        std::fprintf(stderr, "caret: shown %d, %ld pixels in %d,%d-%d,%d, under it %06x\n", int(shown), count,
                     box.Left, box.Top, box.Right, box.Bottom, unsigned(under));
        return 12;
    }
    return 0;
}

// Runs inside the X server: the window shows, then the screen is dumped.
int RunChild() {
    AnsiString why;
    auto display = OpenDesktopDisplay(why);
    if (!display) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    Application->Initialize();
    // The X server's monitors, as the screen lists them.
    const TRect first = Screen->Monitors(0)->BoundsRect();
    std::printf("monitors: %d, the first %d,%d-%d,%d\n", Screen->MonitorCount(), first.Left, first.Top, first.Right,
                first.Bottom);
    auto *form = new TSolidForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 40, 200, 120);
    form->Show();
    // Let the server map the window and the display copy the pixels over.
    for (int i = 0; i < 40; ++i) {
        Application->ProcessMessages();
        display->WaitForEvents(25);
    }
    TRect box;
    long count = 0;
    if (!ScreenColour(255, 0, 255, box, count)) {
        std::fprintf(stderr, "window pixels not found on the screen\n");
        return 4;
    }
    std::printf("found %ld pixels in %d,%d-%d,%d\n", count, box.Left, box.Top, box.Right, box.Bottom);
    // The window's shared image, far larger than the window, is brought into memory once the window
    // has shown, so that growing the window later touches no new page.
    long missing = MissingSharedPages();
    for (int i = 0; i < 100 && missing != 0; ++i) {
        display->WaitForEvents(20);
        missing = MissingSharedPages();
    }
    std::printf("shared pages missing: %ld\n", missing);
    if (missing != 0)
        return 6;
    if (box.Width() != 200 || box.Height() != 120 || count != 200L * 120L)
        return 5;
    const int inPlace = CheckPaintedInPlace(form, display.get());
    delete form;
    return inPlace;
}

TEST(DesktopDisplay, WindowAppearsOnARealXScreen) {
    if (std::getenv(ChildVariable))
        GTEST_SKIP() << "running as the child";
    if (!OnPath("xvfb-run") || !OnPath("xwd"))
        GTEST_SKIP() << "xvfb-run or xwd is not installed";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    AnsiString command = AnsiString(ChildVariable) + "=1 xvfb-run -a -s '-screen 0 640x480x24' '" + self +
                         "' --gtest_filter=DesktopDisplayChild.* > '" + TEST_BINARY_DIR + "/desktop_child.log' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream log(AnsiString(TEST_BINARY_DIR) + "/desktop_child.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("found 24000 pixels in 60,40-260,160"), std::string::npos) << text;
    EXPECT_NE(text.find("monitors: 1, the first 0,0-640,480"), std::string::npos) << text;
}

TEST(DesktopDisplayChild, ShowAndFind) {
    if (!std::getenv(ChildVariable))
        GTEST_SKIP() << "only inside the X server";
    EXPECT_EQ(RunChild(), 0);
}

} // namespace
