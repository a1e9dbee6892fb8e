#include "controls/shell/shell_icons.h"

#include "platform/core/sysutils.h"
#include "platform/graphics/surface.h"
#include "platform/system/shell.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sxshell {
namespace {

const char *const Themes[] = {"Adwaita", "hicolor"};
const char *const MimeTypesFile = "/etc/mime.types";
const char *const Contexts[] = {"places", "mimetypes", "devices", "legacy", "apps"};
constexpr int IconSizes[2] = {16, 32};

enum TGlyph { glFolder, glFile, glDrive, glComputer };

struct TState {
    std::unique_ptr<TCustomImageList> Lists[2];
    std::map<AnsiString, int> Indexes; // icon name plus "#link" for the arrowed kind
    std::vector<AnsiString> SearchPath;
    bool PathSet = false;
};

TState &State() {
    static TState state;
    return state;
}

} // namespace
} // namespace sxshell

std::vector<AnsiString> DefaultIconSearchPath() {
    std::vector<AnsiString> folders;
    const char *home = std::getenv("XDG_DATA_HOME");
    if (home && *home)
        folders.push_back(AnsiString(home) + "/icons");
    else if (const char *h = std::getenv("HOME"); h && *h)
        folders.push_back(AnsiString(h) + "/.local/share/icons");
    const char *dirs = std::getenv("XDG_DATA_DIRS");
    AnsiString list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == AnsiString::npos)
            end = list.size();
        if (end > start)
            folders.push_back(list.substr(start, end - start) + "/icons");
        start = end + 1;
    }
    return folders;
}

namespace sxshell {
namespace {

const std::vector<AnsiString> &SearchPath() {
    TState &s = State();
    if (!s.PathSet) {
        s.SearchPath = DefaultIconSearchPath();
        s.PathSet = true;
    }
    return s.SearchPath;
}

bool IsFile(const AnsiString &Path) {
    struct stat st {};
    return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The "NxN" size folders of a theme, smallest first.
std::vector<int> ThemeSizes(const AnsiString &Theme) {
    std::vector<int> sizes;
    DIR *dir = ::opendir(Theme.c_str());
    if (!dir)
        return sizes;
    while (const dirent *e = ::readdir(dir)) {
        int w = 0, h = 0;
        char tail = 0;
        if (std::sscanf(e->d_name, "%dx%d%c", &w, &h, &tail) == 2 && w == h && w > 0 && w <= 1024)
            sizes.push_back(w);
    }
    ::closedir(dir);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Averages each Factor x Factor block; the colour is weighted by alpha so clear pixels add none.
TSurface ScaleDown(const TSurface &From, int Size) {
    TSurface to(Size, Size, 0);
    const double fx = double(From.Width()) / Size, fy = double(From.Height()) / Size;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int x0 = int(x * fx), x1 = std::max(x0 + 1, int((x + 1) * fx));
            const int y0 = int(y * fy), y1 = std::max(y0 + 1, int((y + 1) * fy));
            double a = 0, r = 0, g = 0, b = 0;
            int n = 0;
            for (int sy = y0; sy < y1 && sy < From.Height(); ++sy)
                for (int sx = x0; sx < x1 && sx < From.Width(); ++sx) {
                    const uint32_t p = From.Pixel(sx, sy);
                    const double pa = p >> 24;
                    a += pa;
                    r += pa * ((p >> 16) & 0xFF);
                    g += pa * ((p >> 8) & 0xFF);
                    b += pa * (p & 0xFF);
                    ++n;
                }
            if (n == 0 || a == 0)
                continue;
            to.Pixels()[size_t(y) * size_t(Size) + size_t(x)] = (uint32_t(a / n + 0.5) << 24) |
                                                                (uint32_t(r / a + 0.5) << 16) |
                                                                (uint32_t(g / a + 0.5) << 8) | uint32_t(b / a + 0.5);
        }
    return to;
}

void FillBox(TSurface &S, int L, int T, int R, int B, uint32_t Pixel) {
    for (int y = std::max(0, T); y < std::min(S.Height(), B); ++y)
        for (int x = std::max(0, L); x < std::min(S.Width(), R); ++x)
            S.Pixels()[size_t(y) * size_t(S.Width()) + size_t(x)] = Pixel;
}

void FrameBox(TSurface &S, int L, int T, int R, int B, uint32_t Pixel) {
    FillBox(S, L, T, R, T + 1, Pixel);
    FillBox(S, L, B - 1, R, B, Pixel);
    FillBox(S, L, T, L + 1, B, Pixel);
    FillBox(S, R - 1, T, R, B, Pixel);
}

// The pictures drawn when the theme has none: a folder, a page, a drive, a screen.
TSurface DrawGlyph(TGlyph Glyph, int Size) {
    TSurface s(Size, Size, 0);
    const int u = Size / 16; // 1 at 16 pixels, 2 at 32
    const uint32_t outline = 0xFF505050u;
    switch (Glyph) {
    case glFolder:
        FillBox(s, 1 * u, 3 * u, 7 * u, 5 * u, 0xFFE0B040u);
        FillBox(s, 1 * u, 4 * u, 15 * u, 14 * u, 0xFFF0C850u);
        FrameBox(s, 1 * u, 4 * u, 15 * u, 14 * u, 0xFF9A7020u);
        break;
    case glFile:
        FillBox(s, 3 * u, 1 * u, 13 * u, 15 * u, 0xFFFFFFFFu);
        FrameBox(s, 3 * u, 1 * u, 13 * u, 15 * u, outline);
        for (int line = 0; line < 4; ++line)
            FillBox(s, 5 * u, (4 + 2 * line) * u, 11 * u, (4 + 2 * line) * u + u, 0xFFA0A0A0u);
        break;
    case glDrive:
        FillBox(s, 1 * u, 5 * u, 15 * u, 12 * u, 0xFFC8C8C8u);
        FrameBox(s, 1 * u, 5 * u, 15 * u, 12 * u, outline);
        FillBox(s, 11 * u, 9 * u, 13 * u, 10 * u, 0xFF30C030u);
        break;
    case glComputer:
        FillBox(s, 2 * u, 2 * u, 14 * u, 11 * u, 0xFF3070C0u);
        FrameBox(s, 2 * u, 2 * u, 14 * u, 11 * u, outline);
        FillBox(s, 5 * u, 12 * u, 11 * u, 14 * u, 0xFF808080u);
        break;
    }
    return s;
}

TGlyph GlyphOf(const AnsiString &Name) {
    if (Name.rfind("folder", 0) == 0 || Name.rfind("user-", 0) == 0 || Name == "inode-directory")
        return glFolder;
    if (Name.rfind("drive-", 0) == 0 || Name.rfind("media-", 0) == 0)
        return glDrive;
    if (Name == "computer")
        return glComputer;
    return glFile;
}

// The generic icon of a type's icon name ("image-png": "image-x-generic"), as the desktop's type
// database groups them; empty for names that are no file type.
AnsiString GenericIconName(const AnsiString &Name) {
    for (const char *media : {"text-", "image-", "audio-", "video-", "font-"})
        if (Name.rfind(media, 0) == 0)
            return AnsiString(media) + "x-generic";
    if (Name.rfind("application-", 0) != 0)
        return AnsiString();
    static const std::pair<const char *, const char *> bySubtype[] = {
        {"zip", "package-x-generic"},
        {"gzip", "package-x-generic"},
        {"x-tar", "package-x-generic"},
        {"x-7z", "package-x-generic"},
        {"x-bzip", "package-x-generic"},
        {"x-xz", "package-x-generic"},
        {"x-rar", "package-x-generic"},
        {"java-archive", "package-x-generic"},
        {"pdf", "x-office-document"},
        {"msword", "x-office-document"},
        {"rtf", "x-office-document"},
        {"vnd.oasis.opendocument.text", "x-office-document"},
        {"vnd.openxmlformats-officedocument.wordprocessingml", "x-office-document"},
        {"vnd.ms-excel", "x-office-spreadsheet"},
        {"vnd.oasis.opendocument.spreadsheet", "x-office-spreadsheet"},
        {"vnd.openxmlformats-officedocument.spreadsheetml", "x-office-spreadsheet"},
        {"vnd.ms-powerpoint", "x-office-presentation"},
        {"vnd.oasis.opendocument.presentation", "x-office-presentation"},
        {"vnd.openxmlformats-officedocument.presentationml", "x-office-presentation"},
        {"javascript", "text-x-script"},
        {"x-sh", "text-x-script"},
        {"x-httpd-php", "text-x-script"},
        {"x-perl", "text-x-script"},
        {"x-python", "text-x-script"},
        {"xml", "text-x-generic"},
        {"xhtml", "text-html"},
        {"json", "text-x-generic"},
    };
    const AnsiString subtype = Name.substr(12);
    for (const auto &[prefix, generic] : bySubtype)
        if (subtype.rfind(prefix, 0) == 0)
            return generic;
    return "application-x-generic";
}

// Names tried in turn: the theme may lack the specific one.
std::vector<AnsiString> FallbackChain(const AnsiString &Name) {
    std::vector<AnsiString> chain{Name};
    if (Name.rfind("folder-", 0) == 0 || Name.rfind("user-", 0) == 0)
        chain.push_back("folder");
    else if (Name.rfind("drive-", 0) == 0)
        chain.push_back("drive-harddisk");
    else if (const AnsiString generic = GenericIconName(Name); !generic.empty() && generic != Name)
        chain.push_back(generic);
    if (GlyphOf(Name) == glFile && chain.back() != "application-x-generic")
        chain.push_back("application-x-generic");
    return chain;
}

TSurface LoadIcon(const AnsiString &Name, int Size) {
    for (const AnsiString &name : FallbackChain(Name)) {
        const AnsiString file = FindThemeIcon(name, Size);
        TSurface picture;
        if (!file.empty() && LoadSurfaceFromPng(file, picture, 1024) && picture.Width() >= Size &&
            picture.Height() >= Size)
            return picture.Width() == Size && picture.Height() == Size ? picture : ScaleDown(picture, Size);
    }
    return DrawGlyph(GlyphOf(Name), Size);
}

// The arrow of a link, in the bottom-left corner.
void AddLinkArrow(TSurface &S) {
    const int u = S.Width() / 16, box = 7 * u, top = S.Height() - box;
    FillBox(S, 0, top, box, S.Height(), 0xFFFFFFFFu);
    FrameBox(S, 0, top, box, S.Height(), 0xFF404040u);
    const uint32_t ink = 0xFF202020u;
    // A shaft from the bottom-left up to the top-right, with its head there.
    for (int i = 1; i < 6; ++i)
        FillBox(S, i * u, top + (6 - i) * u, i * u + u, top + (7 - i) * u, ink);
    FillBox(S, 3 * u, top + u, 6 * u, top + 2 * u, ink);
    FillBox(S, 5 * u, top + u, 6 * u, top + 4 * u, ink);
}

int IndexOf(const AnsiString &Name, bool Link) {
    TState &s = State();
    const AnsiString key = Link ? Name + "#link" : Name;
    if (auto it = s.Indexes.find(key); it != s.Indexes.end())
        return it->second;
    int index = -1;
    for (int i = 0; i < 2; ++i) {
        TSurface picture = LoadIcon(Name, IconSizes[i]);
        if (Link)
            AddLinkArrow(picture);
        index = GetSystemImageList(i)->AddAlpha(picture);
    }
    s.Indexes[key] = index;
    return index;
}

} // namespace
} // namespace sxshell

using namespace sxshell;

TCustomImageList *GetSystemImageList(int Size) {
    TState &s = State();
    const int i = Size == 0 ? 0 : 1;
    if (!s.Lists[i]) {
        s.Lists[i] = std::make_unique<TImageList>(nullptr);
        s.Lists[i]->SetWidth(IconSizes[i]);
        s.Lists[i]->SetHeight(IconSizes[i]);
    }
    return s.Lists[i].get();
}

void SetIconSearchPath(const std::vector<AnsiString> &Folders) {
    TState &s = State();
    s.SearchPath = Folders;
    s.PathSet = true;
    s.Indexes.clear();
    for (int i = 0; i < 2; ++i)
        GetSystemImageList(i)->Clear();
}

AnsiString FindThemeIcon(const AnsiString &Name, int Size) {
    for (const AnsiString &base : SearchPath())
        for (const char *theme : Themes) {
            const AnsiString folder = base + "/" + theme;
            std::vector<int> sizes = ThemeSizes(folder);
            // The exact size first, then the larger ones from the nearest up.
            std::stable_partition(sizes.begin(), sizes.end(), [Size](int S) { return S == Size; });
            for (int size : sizes) {
                if (size < Size)
                    continue;
                const AnsiString dim = std::to_string(size) + "x" + std::to_string(size);
                for (const char *context : Contexts) {
                    const AnsiString file = folder + "/" + dim + "/" + context + "/" + Name + ".png";
                    if (IsFile(file))
                        return file;
                }
            }
        }
    return AnsiString();
}

AnsiString MimeTypeOfFileName(const AnsiString &Name) {
    // The desktop's table of types by extension, read once; the first type naming an extension wins.
    static const std::map<AnsiString, AnsiString> table = [] {
        std::map<AnsiString, AnsiString> byExtension;
        std::ifstream in(MimeTypesFile);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string type, extension;
            fields >> type;
            while (fields >> extension)
                byExtension.emplace(LowerCase(extension), LowerCase(type));
        }
        return byExtension;
    }();
    const size_t dot = Name.rfind('.');
    if (dot == AnsiString::npos || dot == 0 || dot + 1 == Name.size())
        return AnsiString();
    const auto it = table.find(LowerCase(Name.substr(dot + 1)));
    return it == table.end() ? AnsiString() : it->second;
}

AnsiString IconNameOfFileName(const AnsiString &Name) {
    AnsiString type = MimeTypeOfFileName(Name);
    if (type.empty())
        return "application-x-generic";
    std::replace(type.begin(), type.end(), '/', '-');
    return type;
}

AnsiString IconNameOfIdList(const TItemIdList *List, bool Open) {
    const std::vector<TShellItem> items = List ? IdListItems(*List) : std::vector<TShellItem>{};
    if (items.empty())
        return "user-desktop";
    const TShellItem &last = items.back();
    switch (last.Kind) {
    case sikRoot:
        if (last.Name == "Home")
            return "user-home";
        if (last.Name == "Documents")
            return "folder-documents";
        return "computer";
    case sikVolume:
        return last.Name == "/" ? "drive-harddisk" : "drive-removable-media";
    case sikFolder:
        return Open ? "folder-open" : "folder";
    case sikFile:
        break;
    }
    return IconNameOfFileName(last.Name);
}

int GetIdListIconIndex(const TItemIdList *List, int Flags) {
    const AnsiString path = IdListToPath(List);
    struct stat st {};
    const bool link = !path.empty() && IdListCount(List) > 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return IndexOf(IconNameOfIdList(List, (Flags & sifOpen) != 0), link);
}
