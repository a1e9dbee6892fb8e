#include "editor/rtf/memo_rtf.h"
#include "editor/tests/model_helpers.h"
#include "editor/tests/rtf_helpers.h"

#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct MemoRtf : ::testing::Test {
    TMemoSource Source{nullptr};
    TFont Font;
    TMemoRtfLook Look;
    MemoRtf() {
        Font.SetName("DejaVu Sans Mono");
        Font.SetSize(10);
        Font.SetColor(clBlack);
        Look.MemoFont = &Font;
        Look.Color = clWhite;
    }
    std::string Export(bool SelectionOnly) {
        TStringStream Out;
        ExportToStream(Source, &Out, SelectionOnly, Look);
        return Out.DataString();
    }
    static int Count(const std::string &S, const std::string &What) {
        int N = 0;
        for (auto P = S.find(What); P != std::string::npos; P = S.find(What, P + 1))
            ++N;
        return N;
    }
};

bool OnPath(const std::string &Tool) {
    const char *Path = std::getenv("PATH");
    std::string Dirs = Path ? Path : "/usr/bin";
    for (std::size_t P = 0; P <= Dirs.size();) {
        const auto E = std::min(Dirs.find(':', P), Dirs.size());
        if (access((Dirs.substr(P, E - P) + "/" + Tool).c_str(), X_OK) == 0)
            return true;
        P = E + 1;
    }
    return false;
}

// Runs a program (no shell), output discarded, for at most two minutes; true when it exits 0.
bool RunTool(std::vector<std::string> Args) {
    std::vector<char *> Argv;
    for (auto &A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    const int Err = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Err != 0)
        return false;
    int Status = 0;
    for (int I = 0; I < 1200; ++I) {
        if (waitpid(Pid, &Status, WNOHANG) == Pid)
            return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
    return false;
}

std::string ReadFile(const std::string &Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

} // namespace

TEST_F(MemoRtf, ExportWritesLinesTabsAndBalancedGroups) {
    Source.SetOptions(Source.Options() << soUseTabCharacter);
    Load(Source, {"a\tb {x}", "Жук 😀", "", "end"});
    const std::string Rtf = Export(false);
    EXPECT_EQ(Count(Rtf, "{"), Count(Rtf, "}") + Count(Rtf, "\\{") - Count(Rtf, "\\}"));
    EXPECT_NE(Rtf.find("a\\tab b \\{x\\}"), std::string::npos) << Rtf;
    EXPECT_EQ(Count(Rtf, "{\\line"), 3); // one per line boundary
    EXPECT_NE(Rtf.find("{\\f1\\fcharset0 DejaVu Sans Mono;}"), std::string::npos); // the bytes are Windows Latin
    // The file reads back to the same text.
    EXPECT_EQ(ImportPlain(Rtf), "a\tb {x}\r\nЖук 😀\r\n\r\nend");
}

TEST_F(MemoRtf, SelectionExportBreaksOnlyBetweenExportedLines) {
    Load(Source, {"first line", "", "third line"});
    Source.SetSelection(stStreamSel, 6, 0, 5, 2);
    const std::string Rtf = Export(true);
    EXPECT_EQ(Count(Rtf, "{\\line"), 2);
    EXPECT_EQ(ImportPlain(Rtf), "line\r\n\r\nthird");
    Source.ClearSelection();
    EXPECT_EQ(ImportPlain(Export(true)), ""); // selection only without a selection: no text
}

TEST_F(MemoRtf, ColouredExportTakesEachRunsStyleFont) {
    Load(Source, {"plain url"});
    Source.GetLineItem(0)->Style = std::string(6, '\0') + std::string(3, '\x05');
    TFont Url;
    Url.Assign(&Font);
    Url.SetStyle(TFontStyles() << fsUnderline);
    Url.SetColor(clBlue);
    Look.Colouring = true;
    Look.StyleLookup = [&Url](std::uint8_t St, const TFont *&F, TColor &) {
        if (St == 5)
            F = &Url;
    };
    const auto P = ImportPieces(Export(false));
    ASSERT_EQ(P.size(), 2u);
    EXPECT_EQ(P[0].Text, "plain ");
    EXPECT_FALSE(P[0].Underline);
    EXPECT_EQ(P[1].Text, "url");
    EXPECT_TRUE(P[1].Underline);
    EXPECT_EQ(P[1].Color, clBlue);
}

TEST_F(MemoRtf, ImportInsertsPiecesAtTheCaretAndStylesOnlyOtherFonts) {
    Source.SetOptions(Source.Options() << soUseTabCharacter);
    Load(Source, {"<>"}, 1, 0);
    std::vector<std::pair<std::string, bool>> Styled;
    TMemoRtfImport Opt;
    Opt.MemoFont = &Font;
    Opt.Color = clWhite;
    Opt.ApplyAttributes = [&](const TFont &F, TColor) {
        Styled.emplace_back(EdToUtf8(Source.SelectedText()), F.Style().Contains(fsBold));
    };
    TStringStream In("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono;}}\\fs20 one {\\b \\u1076?\\u1074?a}\\par\\tab three}");
    ImportFromStream(Source, &In, Opt);
    EXPECT_EQ(RawLines(Source), L({"<one двa", "\tthree>"}));
    ASSERT_EQ(Styled.size(), 1u);
    EXPECT_EQ(Styled[0].first, "двa");
    EXPECT_TRUE(Styled[0].second);

    TStringStream Plain("no rtf\r\nhere");
    Load(Source, {""});
    ImportFromStream(Source, &Plain, Opt);
    EXPECT_EQ(RawLines(Source), L({"no rtf", "here"}));
    EXPECT_FALSE(Source.HasSelection());
}

TEST_F(MemoRtf, ClipboardCarriesTheRtfBlockUpToItsCap) {
    Load(Source, {"copied"});
    const std::string Rtf = Export(false);
    WriteClipboardFormat(RtfClipboardFormat(), Rtf.data(), Rtf.size());
    TStringStream Back;
    ASSERT_TRUE(ReadClipboardFormat(RtfClipboardFormat(), &Back));
    EXPECT_EQ(Back.DataString(), Rtf);
    EXPECT_EQ(Back.Position(), 0);

    const std::string Huge(static_cast<std::size_t>(MaxClipboardRtfSize) + 1, 'x');
    WriteClipboardFormat(RtfClipboardFormat(), Huge.data(), Huge.size());
    TStringStream Refused;
    EXPECT_FALSE(ReadClipboardFormat(RtfClipboardFormat(), &Refused));
    EXPECT_EQ(Refused.DataString(), "");
}

// What other programs read back from our RTF: accented letters, the euro sign, other scripts and
// characters beyond the code page (written as \uN) must come out as they went in.
TEST(MemoRtfOtherPrograms, ReadOurExportBack) {
    const bool Office = OnPath("soffice"), Pandoc = OnPath("pandoc");
    if (!Office && !Pandoc)
        GTEST_SKIP() << "soffice (libreoffice-writer-nogui) and pandoc are not installed";
    const std::string Dir = std::string(TEST_BINARY_DIR) + "/scratch_memo_rtf_peers/";
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    TMemoSource Source(nullptr);
    Source.SetOptions(Source.Options() << soUseTabCharacter);
    const std::vector<std::string> Lines = {"Café € naïve — “quoted”", "Жук ελληνικά 中文 😀", "tab\there {braces} \\"};
    std::string Text;
    for (const auto &L : Lines)
        Text += L + "\r\n";
    Source.SetTextUtf8(Text);
    TFont Font;
    Font.SetName("DejaVu Sans");
    TMemoRtfLook Look;
    Look.MemoFont = &Font;
    TStringStream Out;
    ExportToStream(Source, &Out, false, Look);
    std::ofstream(Dir + "memo.rtf", std::ios::binary) << Out.DataString();
    auto Read = [](const std::string &Path) {
        std::string Got = ReadFile(Path);
        if (Got.compare(0, 3, "\xEF\xBB\xBF") == 0)
            Got.erase(0, 3);
        return Got;
    };
    if (Office) {
        ASSERT_TRUE(RunTool({"soffice", "-env:UserInstallation=file://" + Dir + "profile", "--headless", "--convert-to",
                             "txt:Text (encoded):UTF8", "--outdir", Dir, Dir + "memo.rtf"}));
        const std::string Got = Read(Dir + "memo.txt");
        for (const auto &L : Lines)
            EXPECT_NE(Got.find(L), std::string::npos) << "LibreOffice lost \"" << L << "\" in:\n" << Got;
    }
    if (Pandoc) {
        // pandoc 2.17 drops the blank after a \uN character and reads a surrogate pair as two U+FFFD:
        // its own faults, so its text is compared without blanks and without the emoji.
        ASSERT_TRUE(RunTool({"pandoc", "-f", "rtf", "-t", "plain", "--wrap=none", "-o", Dir + "pandoc.txt",
                             Dir + "memo.rtf"}));
        auto Squeeze = [](std::string S) {
            std::erase_if(S, [](char C) { return C == ' ' || C == '\t'; });
            return S;
        };
        const std::string Got = Squeeze(Read(Dir + "pandoc.txt"));
        for (const auto &L : Lines) {
            std::string Want = Squeeze(L);
            if (auto E = Want.find("😀"); E != std::string::npos)
                Want.erase(E);
            EXPECT_NE(Got.find(Want), std::string::npos) << "pandoc lost \"" << Want << "\" in:\n" << Got;
        }
    }
    std::filesystem::remove_all(Dir);
}
