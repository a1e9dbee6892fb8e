// The project's file set: project file, HTML page, page database, the two templates and the media,
// all named after the project in one folder; the preview writes the same set as "temp" into the
// temp folder.
//
// Everything is prepared before anything is written: the texts are built, every target is compared
// with what it would receive, and the owner is asked once before any existing file changes. Then
// every file of the set is written to a temporary name beside its target, and only once all of
// them are complete are they renamed over the targets: a save that fails or is killed before that
// leaves the old set as it was (the next save into the folder removes the temporaries of a killed
// one). A rename replaces a symbolic link planted at a target name instead of writing through it.
// The first failure stops the save with a numbered message naming the file.
// A template that is not shipped beside the program does not fail the save: the owner is told
// which one is missing and where it belongs.
#include "app/document/output_files.h"

#include "app/common/folders.h"
#include "app/common/helpers.h"
#include "app/document/content_digest.h"
#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "app/document/write_behind.h"
#include "app/document/xml_escaping.h"
#include "platform/core/files.h"
#include "platform/core/string_list.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "support/regex_engine.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace document {
namespace {

constexpr size_t MaxPathLength = 260;
const char *const Crlf = "\r\n";
const char *const PlayerInstaller =
    "https://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=7,0,0,0";
const char *const PlayerPage = "https://www.macromedia.com/go/getflashplayer";
const char *const SampleSite = "https://www.example.com/";
const char *const CopyComment = "<!-- Here is the HTML that you need to copy and paste into your page -->";

// A text made piece by piece: the producer hands each piece to the sink it is given.
using TSink = std::function<void(std::string_view Bytes)>;
using TProducer = std::function<void(const TSink &Write)>;

// Whether the file at Path holds exactly what Produce makes, read alongside in step with it;
// nullopt when the file cannot be read.
std::optional<bool> FileHolds(const AnsiString &Path, const TProducer &Produce) {
    std::ifstream in(Path, std::ios::binary);
    if (!in)
        return std::nullopt;
    bool same = true;
    std::string chunk;
    Produce([&](std::string_view Bytes) {
        if (!same)
            return;
        chunk.resize(Bytes.size());
        in.read(chunk.data(), static_cast<std::streamsize>(Bytes.size()));
        same = static_cast<size_t>(in.gcount()) == Bytes.size() && std::string_view(chunk) == Bytes;
    });
    if (in.bad())
        return std::nullopt;
    return same && in.peek() == std::char_traits<char>::eof();
}

AnsiString Repeat(const char *Text, int Count) {
    AnsiString s;
    for (int i = 0; i < Count; ++i)
        s += Text;
    return s;
}

// Reads a medium: a regular file, never through a symbolic link (a link would put whatever it
// points at into the project and onto the server).
enum TMediumRead { mrRead, mrMissing, mrLink };
TMediumRead ReadMedium(const AnsiString &Path, std::string &Bytes) {
    struct stat st {};
    if (::lstat(Path.c_str(), &st) != 0)
        return mrMissing;
    if (S_ISLNK(st.st_mode))
        return mrLink;
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return mrMissing;
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok)
        return mrMissing;
    Bytes = std::move(bytes);
    return mrRead;
}

// Temporaries of a save: "." + the target's name + ".saving-" + six characters, in the target's folder.
const char *const SavingMark = ".saving-";
constexpr size_t SavingSuffixLength = 6;

bool IsSavingTemporary(std::string_view Name) {
    const size_t mark = Name.rfind(SavingMark);
    return Name.size() > 1 && Name.front() == '.' && mark != std::string_view::npos && mark > 1 &&
           Name.size() - mark - std::string_view(SavingMark).size() == SavingSuffixLength;
}

// Removes what a killed save left in Folder: its temporaries (files or links, never folders).
void RemoveSavingTemporaries(const AnsiString &Folder) {
    DIR *dir = ::opendir(Folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st {};
        if (IsSavingTemporary(entry->d_name) && ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(st.st_mode))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writes what Produce makes completely to a new temporary beside Target and returns its path;
// raises the file-creation or write error.
AnsiString WriteSavingTemporary(const AnsiString &Target, const TProducer &Produce) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    const AnsiString stem = ExtractFilePath(Target) + "." + ExtractFileName(Target) + SavingMark;
    AnsiString path;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        path = stem;
        for (size_t i = 0; i < SavingSuffixLength; ++i)
            path += letters[random() % (sizeof letters - 1)];
        // 0666 less the umask, as any new file; a replaced file keeps its own mode below.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throw core::FileCreateError(Target, errno);
    }
    if (fd < 0)
        throw core::FileCreateError(Target, EEXIST);
    struct stat st {};
    if (::lstat(Target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    int err = 0;
    TWriteBehind behind(fd);
    Produce([&](std::string_view Bytes) {
        size_t done = 0;
        while (done < Bytes.size() && err == 0) {
            const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                err = n < 0 ? errno : EIO;
            else
                done += static_cast<size_t>(n);
        }
        if (err == 0)
            behind.Written(Bytes.size());
    });
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(path.c_str());
        throw EWriteError(core::StreamWriteError().Message() + " (" + core::SystemErrorText(err) + ")");
    }
    return path;
}

// One file of the set: its text, or the file it is a copy of.
struct TSetFile {
    AnsiString Target;
    int ErrorNumber;
    bool IsCopy;
    std::string Bytes;    // the text's bytes, or the source's once read
    AnsiString Source;    // copies only
    TProducer Produce;    // instead of Bytes: a text too large to hold at once, made while it is written
    bool Missing = false; // a copy whose source is not there
    bool Write = true;    // false when the target already holds these bytes
    std::optional<bool> KnownSame{}; // compared already, while it was made
};

} // namespace

AnsiString HtmlAttrEscape(const AnsiString &Text) {
    AnsiString out;
    out.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

AnsiString CssFontFamily(const AnsiString &Name) {
    bool plain = !Name.empty();
    for (unsigned char c : Name)
        if (!(std::isalnum(c) || c == ' ' || c == '-' || c == '_'))
            plain = false;
    if (plain)
        return Name;
    AnsiString out = "\"";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : Name) {
        if (c < 0x80 && !(std::isalnum(c) || c == ' ' || c == '-' || c == '_')) {
            // "\HH " - the blank ends the escape so a following hex digit is not taken into it.
            out += '\\';
            if (c >= 0x10)
                out += hex[c >> 4];
            out += hex[c & 15];
            out += ' ';
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

} // namespace document

AnsiString ResultsCssTemplate() {
    static const char *const lines[] = {
        "<style type=\"text/css\" media=\"screen\">",
        "<!--",
        "body",
        "{",
        "background-color: z1;",
        "font-size:        z2;;",
        "font-family:      z3;",
        "color:            z4;",
        "margin:           0;",
        "padding:          0;",
        "}",
        "",
        "a",
        "{",
        "color: z5;",
        "}",
        "",
        "a:visited",
        "{",
        "color: z6;",
        "}",
        "",
        "#results h3",
        "{",
        "margin-bottom: 5px;",
        "line-height: 1.2em;",
        "}",
        "",
        "#results p",
        "{",
        "margin:    0;",
        "}",
        "",
        "#results strong",
        "{",
        "font-size: 1.1em;",
        "background-color:z10;",
        "}",
        "",
        "#results",
        "{",
        "margin:0 50px 50px;",
        "}",
        "",
        "#result_info",
        "{",
        "text-align: right;",
        "color:      #777;",
        "font-size:  .9em;",
        "margin:0 50px 20px;",
        "}",
        "",
        "#result_info a",
        "{",
        "font-family:Arial;",
        "font-size:12px;",
        "color:#008000;",
        "font-weight:normal;",
        "font-style:normal;",
        "}",
        "",
        "#search",
        "{",
        "text-align: center;",
        "margin:     25px;",
        "}",
        "",
        "#navigation",
        "{",
        "text-align: center;",
        "}",
        "",
        ".url_info",
        "{",
        "font-family:x1;",
        "font-size:x2px;",
        "color:x3;",
        "font-weight:normal;",
        "font-style:normal;",
        "}",
        "",
        ".url_info a",
        "{",
        "color:green;",
        "text-decoration: none;",
        "}",
        "",
        ".relevancy",
        "{",
        "font-family:z7;",
        "font-size:z8px;",
        "color:z9;",
        "font-weight:normal;",
        "font-style:normal;",
        "}",
        "",
        ".error strong em",
        "{",
        "background-color:z10;",
        "}",
        "//-->",
        "</style>",
    };
    AnsiString text;
    for (const char *l : lines) {
        text += l;
        text += document::Crlf;
    }
    return text;
}

AnsiString FflashMovie::MakeFilePath(const AnsiString &Folder, const AnsiString &Name, const AnsiString &Extension) {
    AnsiString path = Folder + Name + Extension;
    return path.size() > document::MaxPathLength ? AnsiString() : path;
}

// --- the snippet and its pages --------------------------------------------------------------------

AnsiString FflashMovie::Snippet(const AnsiString &MovieName) {
    AnsiString w = std::to_string(Width()), h = std::to_string(Height());
    if (!FSnippet.empty() && w == FSnippetWidth && h == FSnippetHeight && MovieName == FSnippetMovie)
        return FSnippet;
    const AnsiString m = document::HtmlAttrEscape(MovieName);
    const AnsiString lines[] = {
        "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\"",
        AnsiString(" codebase=\"") + document::PlayerInstaller + "\"",
        " width=\"" + w + "\" height=\"" + h + "\" id=\"Quillvane\" align=\"middle\">",
        "<param name=\"movie\" value=\"" + m + "\"/>",
        "<param name=\"quality\" value=\"high\" />",
        "<param name=\"scale\" value=\"noscale\" />",
        "<param name=\"salign\" value=\"lt\" />",
        "<param name=\"bgcolor\" value=\"#ffffff\" />",
        "<embed src=\"" + m + "\" quality=\"high\" bgcolor=\"#ffffff\" width=\"" + w + "\" height=\"" + h + "\"",
        " name=\"Quillvane\" scale=\"noscale\" salign=\"lt\" align=\"middle\" type=\"application/x-shockwave-flash\"",
        AnsiString(" pluginspage=\"") + document::PlayerPage + "\" /></object>",
    };
    AnsiString s;
    for (const AnsiString &l : lines) {
        if (!s.empty())
            s += document::Crlf;
        s += l;
    }
    FSnippet = s;
    FSnippetWidth = w;
    FSnippetHeight = h;
    FSnippetMovie = MovieName;
    return FSnippet;
}

namespace document {
namespace {
// The page head up to the style sheet: the file is UTF-8, and the page says so.
const char *const PageHead =
    "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />";
const char *const BodyStart = "<body bgcolor=\"#FFFFFF\"><p align=\"center\"></br>";
} // namespace
} // namespace document

AnsiString FflashMovie::BuildSnippetPage(const AnsiString &MovieName) {
    using namespace document;
    return AnsiString(PageHead) + "</head>" + Crlf + BodyStart + Repeat(Crlf, 5) + CopyComment + Crlf +
           Snippet(MovieName) + Repeat(Crlf, 5) + "</p>" + "</body></html>";
}

AnsiString FflashMovie::BuildPreviewPage(const AnsiString &MovieName) {
    using namespace document;
    AnsiString page = AnsiString(PageHead) + WideToUtf8(BuildResultsCss()) + "</head>" + Crlf + BodyStart +
                      Repeat(Crlf, 5) + CopyComment + Crlf + Snippet(MovieName) + Repeat(Crlf, 5) + "</p>" +
                      "<div id=\"results\">";
    // The owner's header and footer frame the sample results as they frame the real ones; they are
    // the owner's own HTML and go in as typed.
    page += FPageHeader;
    for (int i = 0; i < 3; ++i)
        page += AnsiString("<h3><a href=\"") + SampleSite + "\">Sample Results</a></h3>" +
                "<p>...this is what your search <strong>results</strong> will look like.</p><p class=\"url_info\">" +
                SampleSite + " - Aug 16, 2005 - <span class=\"relevancy\">Relevance: 100.00%</span></p>";
    return page + FPageFooter + "</div></body></html>";
}

// The placeholders are filled in one pass over the template, so a value that happens to hold
// placeholder text ("z4" in a font name) is never replaced again.
WideString FflashMovie::BuildResultsCss() const {
    using document::CssFontFamily;
    const std::pair<const char *, AnsiString> values[] = {
        {"z10", ColorToHtml(FHighlightColor)},      {"z1", ColorToHtml(FPageBackColor)},
        {"z2", std::to_string(FPageFontSize)},      {"z3", CssFontFamily(FPageFontName)},
        {"z4", ColorToHtml(FPageTextColor)},        {"z5", ColorToHtml(FPageLinkColor)},
        {"z6", ColorToHtml(FPageVisitedLinkColor)}, {"z7", CssFontFamily(FRelevanceFontName)},
        {"z8", std::to_string(FRelevanceFontSize)}, {"z9", ColorToHtml(FRelevanceFontColor)},
        {"x1", CssFontFamily(FDateFontName)},       {"x2", std::to_string(FDateFontSize)},
        {"x3", ColorToHtml(FDateFontColor)},
    };
    const AnsiString text = ResultsCssTemplate();
    TRegexEngine re;
    re.SetExpression("z10|z[1-9]|x[1-3]");
    AnsiString out;
    size_t done = 0;
    for (bool found = re.Exec(text); found; found = re.ExecNext()) {
        size_t pos = size_t(re.MatchPos(0) - 1);
        out.append(text, done, pos - done);
        const AnsiString key = re.Match(0);
        for (const auto &v : values)
            if (key == v.first)
                out += v.second;
        done = pos + size_t(re.MatchLen(0));
    }
    out.append(text, done, AnsiString::npos);
    return Utf8ToWide(out);
}

// --- the file set ---------------------------------------------------------------------------------

bool FflashMovie::WriteFileSet(const AnsiString &Folder, const AnsiString &Name, bool Preview) {
    using document::TSetFile;
    // Comparing and writing a large site's page database takes seconds: the pointer says so, and
    // is itself again for every question and message.
    std::optional<TBusyCursor> busy(std::in_place);
    const AnsiString movie = Name + ".swf";
    std::vector<TSetFile> set;
    // Built as UTF-8 and written as it stands; a stray bad sequence becomes U+FFFD on the way.
    auto text = [&](const AnsiString &Ext, int Number, AnsiString Utf8) {
        set.push_back({MakeFilePath(Folder, Name, Ext), Number, false, document::xml::WellFormedUtf8(std::move(Utf8)), {}, {}});
    };
    auto copy = [&](const AnsiString &Target, int Number, const AnsiString &Source) {
        set.push_back({Target.size() > document::MaxPathLength ? AnsiString() : Target, Number, true, {}, Source, {}});
    };
    // The page database is the bulk of the set: made piece by piece as it is compared and written.
    // Its first making also gives its fingerprint, which the project file records so that a set
    // whose halves come from different saves is noticed when it is opened.
    const document::TProducer pages = [this](const document::TSink &Write) {
        FPageDatabase->WriteXml(Write, FSiteUrl);
    };
    const AnsiString pagesTarget = MakeFilePath(Folder, Name, ".txt");
    document::TContentDigest digest;
    const document::TProducer digested = [&](const document::TSink &Write) {
        pages([&](std::string_view Bytes) {
            digest.Add(Bytes);
            Write(Bytes);
        });
    };
    std::optional<bool> pagesSame = document::FileHolds(pagesTarget, digested);
    if (!pagesSame)
        digested([](std::string_view) {});
    FPageDataDigest = digest.Hex();
    set.push_back({pagesTarget, 23, false, {}, {}, pages});
    set.back().KnownSame = pagesSame;
    text(".html", 22, Preview ? BuildPreviewPage(movie) : BuildSnippetPage(movie));
    // The user's own template first, else the one installed with the program.
    auto templateFile = [](const AnsiString &UserFolder, const char *File) {
        const AnsiString own = UserFolder + File;
        return FileExists(own) || TemplatesFolder.empty() ? own : TemplatesFolder + File;
    };
    copy(MakeFilePath(Folder, Name, ".swf"), 24, templateFile(SwfFolder, MovieTemplateName));
    copy(MakeFilePath(Folder, Name, ".php"), 25, templateFile(PhpFolder, ScriptTemplateName));
    if (FImageFill && !FBackgroundImageName.empty())
        copy(Folder + FBackgroundImageName, 26, FBackgroundImageFile);
    if (!FButton->SoundName().empty())
        copy(Folder + FButton->SoundName(), 27, FButton->SoundFile());
    if (!FButton->ImageFile().empty())
        copy(Folder + FButton->ImageName(), 28, FButton->ImageFile());
    // The project file is renamed into place last: until then the old one stands, and a save
    // killed between the renames leaves a project file that names another page database.
    text(".xml", 21, BuildXml());

    auto fail = [&busy](const TSetFile &F, const AnsiString &Why) {
        busy.reset();
        AnsiString text = "Error " + std::to_string(F.ErrorNumber) + ": Could not write the file \"" +
                          (F.Target.empty() ? AnsiString("(path too long)") : F.Target) + "\".";
        if (!Why.empty())
            text += "\r\n" + Why;
        MessageDlg(text, mtError, {mbOK});
        return false;
    };

    // Compare every target with what it would receive; collect the existing ones that change.
    AnsiString missingTemplates, replaced, refusedLinks;
    for (TSetFile &f : set) {
        if (f.Target.empty())
            return fail(f, "The path is longer than 260 characters.");
        struct stat target {};
        const bool targetExists = ::lstat(f.Target.c_str(), &target) == 0;
        const bool targetIsLink = targetExists && S_ISLNK(target.st_mode);
        if (targetExists && !targetIsLink && !S_ISREG(target.st_mode))
            return fail(f, "A folder or other non-file has that name.");
        const bool isMedium = f.IsCopy && f.ErrorNumber >= 26;
        if (isMedium) {
            // Media are regular files: a link is refused, whatever it points at.
            const document::TMediumRead read = document::ReadMedium(f.Source, f.Bytes);
            if (read == document::mrLink) {
                f.Write = false;
                refusedLinks += "  " + f.Source + "\r\n";
                continue;
            }
            if (read == document::mrMissing) {
                f.Missing = true;
                f.Write = false;
                // A medium already in the folder stays; one that is nowhere (its source gone, or
                // itself the file of the folder and gone from there) fails the save.
                if (targetExists && !targetIsLink)
                    continue;
                return fail(f, "Its source \"" + f.Source + "\" cannot be read.");
            }
            if (f.Source == f.Target) {
                f.Write = false;
                continue;
            }
        } else if (f.IsCopy) {
            if (!FileExists(f.Source) || ReadWholeFile(f.Source, f.Bytes) != TFileRead::Read) {
                f.Missing = true;
                f.Write = false;
                if (f.ErrorNumber == 24 || f.ErrorNumber == 25) {
                    const bool isMovie = f.ErrorNumber == 24;
                    missingTemplates += AnsiString(isMovie ? "The movie template \"" : "The search script \"") +
                                        (isMovie ? MovieTemplateName : ScriptTemplateName) +
                                        "\" is missing: put it into the folder " + (isMovie ? SwfFolder : PhpFolder) +
                                        (Preview ? " and preview again.\r\n" : " and save again.\r\n");
                }
                continue;
            }
        }
        // A link at a target name is replaced, never followed, so it always counts as a change.
        if (targetIsLink) {
            replaced += "  " + ExtractFileNamePart(f.Target) + "\r\n";
        } else if (targetExists) {
            std::optional<bool> same;
            std::string existing;
            if (f.KnownSame)
                same = f.KnownSame;
            else if (f.Produce)
                same = document::FileHolds(f.Target, f.Produce);
            else if (ReadWholeFile(f.Target, existing) == TFileRead::Read)
                same = existing == f.Bytes;
            if (same == true)
                f.Write = false;
            else if (same == false)
                replaced += "  " + ExtractFileNamePart(f.Target) + "\r\n";
        }
    }
    busy.reset();
    if (!Preview && !replaced.empty() &&
        MessageDlg("These files of the project already exist in " + Folder + " and will be replaced:\r\n" + replaced +
                       "Replace them?",
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return false;

    busy.emplace();
    document::RemoveSavingTemporaries(Folder);
    // Every file to its temporary first; the texts are UTF-8 already (surrogate pairs as four
    // bytes, a lone surrogate as U+FFFD) and go out as they were compared.
    std::vector<std::pair<AnsiString, const TSetFile *>> written;
    auto discard = [&written](size_t From) {
        for (size_t i = From; i < written.size(); ++i)
            ::unlink(written[i].first.c_str());
    };
    for (const TSetFile &f : set) {
        if (!f.Write)
            continue;
        try {
            const document::TProducer bytes = [&f](const document::TSink &Write) { Write(f.Bytes); };
            written.emplace_back(document::WriteSavingTemporary(f.Target, f.Produce ? f.Produce : bytes), &f);
        } catch (const Exception &E) {
            discard(0);
            return fail(f, E.Message());
        }
    }
    // All complete: now they replace the targets.
    for (size_t i = 0; i < written.size(); ++i) {
        if (::rename(written[i].first.c_str(), written[i].second->Target.c_str()) != 0) {
            const int err = errno;
            discard(i);
            return fail(*written[i].second, core::SystemErrorText(err));
        }
    }
    if (!written.empty()) {
        const int dirFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd); // the renames themselves survive a crash
            ::close(dirFd);
        }
    }
    busy.reset();
    if (!refusedLinks.empty())
        MessageDlg("These media files are symbolic links and were not copied into the project (only regular files "
                   "are):\r\n" +
                       refusedLinks + "Choose the files themselves and save again.",
                   mtWarning, {mbOK});
    // A preview writes into the temp folder only: it saves nothing of the project.
    if (!missingTemplates.empty())
        MessageDlg(missingTemplates + (Preview ? "The preview shows the project without it; nothing was saved."
                                               : "The other files of the project were saved."),
                   mtWarning, {mbOK});
    return true;
}

bool FflashMovie::SaveFiles() {
    if (FProjectName.empty() || FProjectFolder.empty()) {
        MessageDlg("The project needs a name and a folder before it can be saved.", mtWarning, {mbOK});
        return false;
    }
    if (!WriteFileSet(FProjectFolder, FProjectName, false))
        return false;
    ClearModified();
    return true;
}

bool FflashMovie::WritePreviewFiles() {
    // The temp folder is the program's own: a symbolic link planted in its place would send the
    // preview set wherever it points. The link goes and a private folder takes its place.
    AnsiString folder = TempFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        (::unlink(folder.c_str()) != 0 || ::mkdir(folder.c_str(), 0700) != 0)) {
        MessageDlg("Error 22: Could not write the file \"" + MakeFilePath(TempFolder, "temp", ".html") +
                       "\".\r\nThe preview folder " + folder + " is a symbolic link and cannot be replaced.",
                   mtError, {mbOK});
        return false;
    }
    return WriteFileSet(TempFolder, "temp", true);
}

void FflashMovie::Preview() {
    if (WritePreviewFiles() && EditorHost)
        EditorHost->ShowPreview(MakeFilePath(TempFolder, "temp", ".html"), Width() + 20, Height() + 250);
}

bool FflashMovie::SaveThrough(bool AskScan, bool NoStopsSave) {
    AnsiString initial = FProjectFolder.empty() ? DocumentsFolder() : FProjectFolder;
    AnsiString fileName = FProjectName.empty() ? AnsiString("search.xml") : FProjectName + ".xml";
    if (AskScan && (FSiteUrl.empty() || !FPageDatabase->HasPages())) {
        int answer = MessageBox(nullptr,
                                "You need to scan your website and build a search database. Would you like to do "
                                "this now?",
                                "Website Scan", MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
            if (EditorHost)
                EditorHost->RunSiteScan();
        } else if (NoStopsSave) {
            return false;
        }
    }
    AnsiString chosen;
    if (!OnChooseSaveFile || !OnChooseSaveFile(initial, fileName, chosen) || chosen.empty())
        return false;
    size_t slash = chosen.find_last_of('/');
    const AnsiString folder = slash == AnsiString::npos ? GetCurrentDir() + "/" : chosen.substr(0, slash + 1);
    // The files of a folder the project cannot keep would go into another one (the last project's)
    // unseen.
    if (const AnsiString refusal = FolderRefusal(folder); !refusal.empty()) {
        MessageDlg(refusal + " Choose another folder.", mtWarning, {mbOK});
        return false;
    }
    // A save that fails or is declined leaves the project named and placed as it was: the new name
    // holds no saved project, and the title and the page code must not say it does.
    const AnsiString oldFolder = FProjectFolder, oldName = FProjectName;
    SetProjectFolder(folder);
    SetProjectName(ExtractFileNamePart(chosen));
    if (SaveFiles())
        return true;
    FProjectFolder = oldFolder;
    FProjectName = oldName;
    return false;
}

bool FflashMovie::SaveAs() { return SaveThrough(true, false); }

bool FflashMovie::SaveWithScanPrompt() { return SaveThrough(true, true); }

bool FflashMovie::SaveAndShowFiles() {
    if (!SaveThrough(false, false))
        return false;
    if (EditorHost)
        EditorHost->ShowFilesToUpload();
    return true;
}

AnsiString FflashMovie::GetCode() {
    if (FProjectName.empty())
        SaveWithScanPrompt();
    if (FProjectName.empty()) {
        MessageDlg("You must save your flash to see the HTML!", mtInformation, {mbOK});
        return AnsiString();
    }
    return Snippet(FProjectName + ".swf");
}

std::unique_ptr<TStringList> FflashMovie::GetUploadFiles() {
    if (FProjectName.empty() || AnyModified()) {
        // Cancelling the save cancels the upload: the files on disk are not what the user sees.
        if (!SaveAs())
            return nullptr;
        if (!FProjectName.empty() && !AnyModified() && EditorHost)
            EditorHost->ShowFilesToUpload();
    }
    if (FProjectName.empty())
        return nullptr;
    // What the save wrote: a file it could not write (a template that is not installed, a medium
    // that was refused) is not offered for upload; the save's notice already named it.
    auto list = std::make_unique<TStringList>();
    auto add = [&](const AnsiString &Name) {
        struct stat st {};
        if (::lstat((FProjectFolder + Name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            list->Add(Name);
    };
    for (const char *ext : {".swf", ".html", ".xml", ".txt", ".php"})
        add(FProjectName + ext);
    if (FImageFill && !FBackgroundImageName.empty())
        add(FBackgroundImageName);
    if (!FButton->ImageName().empty())
        add(FButton->ImageName());
    if (!FButton->SoundName().empty())
        add(FButton->SoundName());
    return list;
}

namespace document {
namespace {

const char *const RecoverySuffix = "-recovery";

// The lines "<first>\t<second>" of a small file. The recovery list has one per copy: "<copy's project
// file>\t<the project it was made from>" (empty for an untitled document).
std::vector<std::pair<AnsiString, AnsiString>> ReadTabbedLines(const AnsiString &Index) {
    std::vector<std::pair<AnsiString, AnsiString>> out;
    std::string text;
    if (ReadWholeFile(Index, text, 1 << 20, TLinks::Refuse) != TFileRead::Read)
        return out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 0)
            out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
}

// Beside a recovery copy: where its pictures and sound were picked from. The copy's project file
// names them as a project does, by their names alone, as files of its folder; a picture picked
// since the last save is not there yet (the save copies it in), so its place is kept here, one
// line each: "<setting>\t<file>".
const char *const MediaSuffix = ".media";

AnsiString MediaListOf(const AnsiString &Copy) { return Copy.substr(0, Copy.size() - 4) + MediaSuffix; }

} // namespace
} // namespace document

std::vector<std::pair<AnsiString, AnsiString>> FflashMovie::PickedMedia() const {
    std::vector<std::pair<AnsiString, AnsiString>> media;
    if (FImageFill && !FBackgroundImageName.empty())
        media.emplace_back("bkimg", FBackgroundImageFile);
    if (!FButton->ImageName().empty())
        media.emplace_back("btnimage", FButton->ImageFile());
    if (!FButton->SoundName().empty())
        media.emplace_back("sound", FButton->SoundFile());
    return media;
}

void FflashMovie::TakePickedMedia(const std::vector<std::pair<AnsiString, AnsiString>> &Media) {
    for (const auto &[setting, file] : Media) {
        // A file gone since is left as the copy names it.
        if (file.empty() || !FileExists(file))
            continue;
        if (setting == "bkimg" && FImageFill && ExtractFileNamePart(file) == FBackgroundImageName)
            SetBackgroundImage(file);
        else if (setting == "btnimage" && ExtractFileNamePart(file) == FButton->ImageName())
            FButton->SetImageFile(file);
        else if (setting == "sound" && ExtractFileNamePart(file) == FButton->SoundName())
            FButton->SetSoundFile(file);
    }
}

bool FflashMovie::SaveRecoveryCopy(const AnsiString &Fallback, const AnsiString &Index) {
    const bool titled = !FProjectFolder.empty() && !FProjectName.empty();
    const AnsiString folder = titled ? FProjectFolder : Fallback;
    const AnsiString name = (titled ? FProjectName : AnsiString("Untitled")) + document::RecoverySuffix;
    if (folder.empty())
        return false;
    try {
        document::TContentDigest digest;
        const AnsiString pages =
            document::WriteSavingTemporary(MakeFilePath(folder, name, ".txt"), [&](const document::TSink &Write) {
                FPageDatabase->WriteXml(
                    [&](std::string_view Bytes) {
                        digest.Add(Bytes);
                        Write(Bytes);
                    },
                    FSiteUrl);
            });
        FPageDataDigest = digest.Hex();
        const std::string xml = document::xml::WellFormedUtf8(BuildXml());
        const AnsiString project = document::WriteSavingTemporary(MakeFilePath(folder, name, ".xml"),
                                                                  [&](const document::TSink &Write) { Write(xml); });
        if (::rename(pages.c_str(), MakeFilePath(folder, name, ".txt").c_str()) != 0 ||
            ::rename(project.c_str(), MakeFilePath(folder, name, ".xml").c_str()) != 0) {
            ::unlink(pages.c_str());
            ::unlink(project.c_str());
            return false;
        }
        {
            std::ofstream media(document::MediaListOf(MakeFilePath(folder, name, ".xml")), std::ios::trunc);
            for (const auto &[setting, file] : PickedMedia())
                media << setting << '\t' << file << '\n';
        }
        std::ofstream(Index, std::ios::app)
            << MakeFilePath(folder, name, ".xml") << '\t'
            << (titled ? MakeFilePath(FProjectFolder, FProjectName, ".xml") : "") << '\n';
        return true;
    } catch (const Exception &) {
        return false;
    }
}

void FflashMovie::OfferRecoveryCopies(const AnsiString &Index) {
    const auto list = document::ReadTabbedLines(Index);
    ::unlink(Index.c_str());
    for (size_t i = 0; i < list.size(); ++i) {
        const auto &[copy, original] = list[i];
        if (!FileExists(copy))
            continue;
        const AnsiString pages = copy.substr(0, copy.size() - 4) + ".txt";
        const AnsiString mediaList = document::MediaListOf(copy);
        const auto media = document::ReadTabbedLines(mediaList);
        ::unlink(mediaList.c_str());
        const AnsiString what = original.empty() ? AnsiString("an untitled project") : "\"" + original + "\"";
        if (MessageDlg("The program was ended while " + what +
                           " had unsaved changes. They were kept in a recovery copy:\r\n" + copy +
                           "\r\nOpen the recovery copy? (No deletes it.)",
                       mtConfirmation, {mbYes, mbNo}) != mrYes) {
            ::unlink(copy.c_str());
            ::unlink(pages.c_str());
            continue;
        }
        if (!LoadFromFile(copy))
            return;
        // The document is the one the copy was made from, with its changes still to save: an
        // untitled one stays untitled, so that its save asks where it goes.
        const size_t slash = original.find_last_of('/');
        if (original.empty() || slash == AnsiString::npos) {
            FProjectName.clear();
            FProjectFolder.clear();
        } else {
            SetProjectName(BaseFileName(original));
            SetProjectFolder(original.substr(0, slash + 1));
        }
        TakePickedMedia(media);
        SetModified(true);
        ::unlink(copy.c_str());
        ::unlink(pages.c_str());
        // One document at a time: the copies not offered yet stay listed for the next start.
        if (i + 1 < list.size()) {
            std::ofstream rest(Index, std::ios::app);
            for (size_t j = i + 1; j < list.size(); ++j)
                rest << list[j].first << '\t' << list[j].second << '\n';
        }
        return;
    }
}
