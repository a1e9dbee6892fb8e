// The code window's copy on a real X server: the test starts itself again under xvfb-run; that run
// copies through the desktop display after the owner has clicked twice, shrunk the window and
// scrolled the memo, and another X client (xclip) reads the clipboard back: the whole snippet.
#include "app/windows/html_window.h"
#include "controls/sx_buttons.h"
#include "editor/control/ed_memo.h"
#include "platform/display/sdl_display.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

const char ChildVariable[] = "FARROWDEX_CLIPBOARD_CHILD";
// Lines wider and more than the shrunk memo shows, with trailing blanks and tabs.
const char Snippet[] =
    "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" width=\"235\" height=\"40\" id=\"search\">  \r\n"
    "\t<param name=\"allowScriptAccess\" value=\"sameDomain\"/>\t\r\n"
    "\t<param name=\"movie\" value=\"site.swf\"/>\r\n"
    "\t<param name=\"quality\" value=\"high\"/>\r\n"
    "\t<param name=\"bgcolor\" value=\"#ffffff\"/>\r\n"
    "\t<embed src=\"site.swf\" quality=\"high\" bgcolor=\"#ffffff\" width=\"235\" height=\"40\"\r\n"
    "\t\tname=\"search\" allowScriptAccess=\"sameDomain\" type=\"application/x-shockwave-flash\"\r\n"
    "\t\tpluginspage=\"http://www.macromedia.com/go/getflashplayer\"/>\r\n"
    "</object> ";

std::string ReadAll(const AnsiString &Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int RunChild() {
    AnsiString why;
    auto display = OpenDesktopDisplay(why);
    if (!display) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    Application->Initialize();
    auto *w = new ThtmlWindow(Application);
    w->EdMemo1->SetText(Snippet);
    w->Show();
    // Twice, then in a smaller window scrolled down and right: each time the whole snippet.
    w->btnCopy->Click();
    w->btnCopy->Click();
    w->SetBounds(w->Left(), w->Top(), 220, 230);
    Application->ProcessMessages();
    w->EdMemo1->SetTopRow(3);
    w->EdMemo1->SetLeftColumn(10);
    Application->ProcessMessages();
    w->btnCopy->Click();
    // xclip asks this process for the clipboard: it runs in the background while the loop serves it.
    const AnsiString out = AnsiString(TEST_BINARY_DIR) + "/xclip_out.bin";
    std::remove(out.c_str());
    const AnsiString command =
        "(xclip -o -selection clipboard > '" + out + ".part' && mv '" + out + ".part' '" + out + "') >/dev/null 2>&1 &";
    if (std::system(command.c_str()) != 0)
        return 3;
    // Bounded generously: on a loaded machine xclip can take seconds to start and ask.
    for (int i = 0; i < 1200 && access(out.c_str(), F_OK) != 0; ++i) {
        Application->ProcessMessages();
        display->WaitForEvents(25);
    }
    const std::string got = ReadAll(out);
    delete w;
    if (got != Snippet) {
        std::fprintf(stderr, "xclip read [%s]\n", got.c_str());
        return 4;
    }
    std::printf("clipboard matches\n");
    return 0;
}

TEST(CodeWindowDesktop, CopyReachesOtherX11Clients) {
    if (std::getenv(ChildVariable))
        GTEST_SKIP() << "running as the child";
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xclip is not installed";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    const AnsiString log = AnsiString(TEST_BINARY_DIR) + "/clipboard_child.log";
    const AnsiString command = AnsiString(ChildVariable) + "=1 xvfb-run -a -s '-screen 0 640x480x24' '" + self +
                               "' --gtest_filter=CodeWindowDesktopChild.* > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = ReadAll(log);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("clipboard matches"), std::string::npos) << text;
}

TEST(CodeWindowDesktopChild, CopyAndReadBack) {
    if (!std::getenv(ChildVariable))
        GTEST_SKIP() << "only inside the X server";
    EXPECT_EQ(RunChild(), 0);
}

} // namespace
