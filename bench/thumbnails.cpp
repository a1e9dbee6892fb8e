// A folder of N JPEG photographs of 12 megapixels (4000 x 3000) handed to the thumbnail view, on the
// desktop display (run it under Xvfb: `xvfb-run -a build-bench/bench/bench_thumbnails`; without
// DISPLAY it falls back to the headless display and says so). The view stores 128 x 128 thumbnails
// and loads what is in view in the background, one worker per core. Measured from the moment the
// files are handed to the view:
// - first screen: until a paint has shown every item of the first screenful;
// - whole view: paging down a screenful at a time as soon as each is shown, until every item has
//   been shown (the view loads only what is in view, so this is how a user sees them all).
// Beside it, on the same files and the same number of cores at once: `vipsthumbnail --size 128x128`
// (the files split into one list per core, one process per list) and ImageMagick's
// `convert -define jpeg:size=256x256 FILE -thumbnail 128x128` (one process per file, as many at
// once as cores; the size hint lets it decode at a reduced scale as we do).
// The photographs are made once into ~/.cache/farrowdex-bench/thumbnails (or $XDG_CACHE_HOME).
// Usage: bench_thumbnails [sizes...]   (default 100 300 1000)
#include "image/formats/image_io.h"
#include "image/views/thumbs/thumb_view.h"
#include "platform/display/headless_display.h"
#include "platform/display/sdl_display.h"
#include "platform/ui/forms.h"

#include "photo.h"
#include "spawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Box = 128;

double Since(Clock::time_point T) { return std::chrono::duration<double, std::milli>(Clock::now() - T).count(); }

fs::path CacheFolder() {
    const char *xdg = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    const fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : "/tmp") / ".cache";
    return base / "farrowdex-bench" / "thumbnails";
}

// Count photographs in the cache folder, made on the first run: one picture encoded at quality 90
// and copied (the decoders keep nothing from one file to the next).
std::vector<std::string> Photographs(int Count) {
    const fs::path dir = CacheFolder();
    fs::create_directories(dir);
    const fs::path master = dir / "master.jpg";
    if (!fs::exists(master)) {
        std::printf("making the 4000 x 3000 photograph ...\n");
        TPxImageIO io(nullptr);
        Photo(*io.PxBitmap(), 4000, 3000);
        io.Params().JPEGQuality = 90;
        io.SaveToFile((dir / "master.tmp.jpg").string());
        fs::rename(dir / "master.tmp.jpg", master);
    }
    std::vector<std::string> files;
    for (int i = 0; i < Count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%04d.jpg", i);
        const fs::path file = dir / name;
        if (!fs::exists(file)) {
            fs::copy_file(master, dir / "copy.tmp", fs::copy_options::overwrite_existing);
            fs::rename(dir / "copy.tmp", file);
        }
        files.push_back(file.string());
    }
    return files;
}

// Reads the files once so that every contender finds them in the page cache.
void Warm(const std::vector<std::string> &Files) {
    std::vector<char> buffer(1 << 20);
    for (const std::string &f : Files) {
        std::ifstream in(f, std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())))
            ;
    }
}

// Runs the commands with at most Parallel at once; the milliseconds for all, or -1 when one failed.
double RunAll(const std::vector<std::vector<std::string>> &Commands, int Parallel) {
    const auto start = Clock::now();
    size_t next = 0;
    int running = 0;
    bool failed = false;
    while (next < Commands.size() || running > 0) {
        while (running < Parallel && next < Commands.size()) {
            try {
                Spawn(Commands[next++]);
            } catch (const std::runtime_error &) {
                failed = true;
                continue;
            }
            ++running;
        }
        int status = 0;
        if (wait(&status) < 0)
            break;
        --running;
        failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    return failed ? -1 : Since(start);
}

double Vips(const std::vector<std::string> &Files, int Cores, const fs::path &Out) {
    std::vector<std::vector<std::string>> lists(size_t(Cores), {"vipsthumbnail", "--size", "128x128", "-o",
                                                                (Out / "%s.v").string()});
    for (size_t i = 0; i < Files.size(); ++i)
        lists[i % lists.size()].push_back(Files[i]);
    std::erase_if(lists, [](const auto &L) { return L.size() == 5; });
    return RunAll(lists, Cores);
}

double Magick(const std::vector<std::string> &Files, int Cores, const fs::path &Out) {
    std::vector<std::vector<std::string>> commands;
    for (size_t i = 0; i < Files.size(); ++i)
        commands.push_back({"convert-im6.q16", "-define", "jpeg:size=256x256", Files[i], "-thumbnail", "128x128",
                            (Out / (std::to_string(i) + ".ppm")).string()});
    return RunAll(commands, Cores);
}

// The view with a hook after each paint.
class TTimedView : public TPxImageMView {
  public:
    using TPxImageMView::TPxImageMView;
    std::function<void()> OnPainted;
    int Paints = 0;
    double PaintMs = 0;

  protected:
    void Paint() override {
        const auto start = Clock::now();
        TPxImageMView::Paint();
        ++Paints;
        PaintMs += Since(start);
        if (OnPainted)
            OnPainted();
    }
};

struct TViewTimes {
    double FirstScreen = -1, Whole = -1;
    int Paints = 0;
    double PaintMs = 0;
};

TViewTimes RunView(const std::vector<std::string> &Files, int Cores) {
    TViewTimes times;
    auto *form = new TForm(nullptr);
    form->SetBounds(0, 0, 1024, 720);
    auto *view = new TTimedView(form);
    view->SetParent(form);
    view->SetAlign(alClient);
    view->StoreType = pxtThumb;
    view->SetThumbWidth(Box);
    view->SetThumbHeight(Box);
    view->SetGridWidth(-1);
    view->SetThreadPoolSize(Cores);
    form->Show();
    Application->ProcessMessages();

    const int count = int(Files.size());
    // The items whose cells reach into the client now.
    auto screenShown = [&] {
        const int top = view->ViewY(), bottom = top + view->ClientHeight();
        for (int i = 0; i < count; ++i) {
            const int y = view->GetImagePosition(i).y;
            if (y + Box > top && y < bottom && view->GetImageOriginalWidth(i) == 0)
                return false;
        }
        return true;
    };
    bool shown = false;
    view->OnPainted = [&] { shown = shown || screenShown(); };

    const auto start = Clock::now();
    view->LockUpdate();
    for (int i = 0; i < count; ++i) {
        view->InsertImage(i);
        view->SetImageFileName(i, Files[size_t(i)]);
    }
    view->UnlockUpdate();
    int pitch = 0;
    for (int i = 1; i < count && pitch == 0; ++i)
        pitch = view->GetImagePosition(i).y - view->GetImagePosition(0).y;
    const int page = pitch > 0 ? std::max(view->ClientHeight() / pitch, 1) * pitch : view->ClientHeight();
    while (Since(start) < 600000) {
        Application->HandleMessage();
        if (!shown)
            continue;
        shown = false;
        if (times.FirstScreen < 0)
            times.FirstScreen = Since(start);
        bool all = true;
        for (int i = 0; i < count && all; ++i)
            all = view->GetImageOriginalWidth(i) > 0;
        if (all) {
            times.Whole = Since(start);
            break;
        }
        view->SetViewY(view->ViewY() + page);
    }
    times.Paints = view->Paints;
    times.PaintMs = view->PaintMs;
    delete form;
    Application->ProcessMessages();
    return times;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(std::atoi(argv[i]), 1));
    if (sizes.empty())
        sizes = {100, 300, 1000};
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);

    AnsiString why;
    std::unique_ptr<TDisplay> display;
    if (std::getenv("DISPLAY"))
        display = OpenDesktopDisplay(why);
    const bool desktop = display != nullptr;
    if (!display)
        display = std::make_unique<THeadlessDisplay>();
    Application->Initialize();

    const std::vector<std::string> all = Photographs(*std::max_element(sizes.begin(), sizes.end()));
    const fs::path out = fs::temp_directory_path() / ("bench-thumbnails-" + std::to_string(::getpid()));
    fs::create_directories(out);
    Warm(all);

    std::printf("4000 x 3000 JPEG (%.1f MB each) into %d x %d thumbnails, %d cores, %s display\n",
                double(fs::file_size(all[0])) / 1e6, Box, Box, cores, desktop ? "desktop (X)" : "headless");
    std::printf("%6s %14s %14s %14s %14s %10s %10s %16s\n", "files", "first screen", "whole view", "vipsthumbnail",
                "convert", "vs vips", "vs convert", "paints (avg)");
    for (int n : sizes) {
        const std::vector<std::string> files(all.begin(), all.begin() + n);
        const TViewTimes ours = RunView(files, cores);
        const double vips = Vips(files, cores, out);
        const double magick = Magick(files, cores, out);
        std::printf("%6d %11.0f ms %11.0f ms %11.0f ms %11.0f ms %9.2fx %9.2fx %6d (%4.1f ms)\n", n, ours.FirstScreen,
                    ours.Whole, vips, magick, ours.Whole > 0 ? vips / ours.Whole : 0,
                    ours.Whole > 0 ? magick / ours.Whole : 0, ours.Paints,
                    ours.Paints ? ours.PaintMs / ours.Paints : 0);
        std::fflush(stdout);
    }
    std::printf("(vs: the peer's time / our whole-view time; above 1 means we are faster; -1 ms: failed)\n");
    fs::remove_all(out);
    return 0;
}
