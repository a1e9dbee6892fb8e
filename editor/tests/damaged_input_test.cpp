// Damaged input through the editor's readers: every cut-off and one-bit-flipped copy of a real RTF
// file through the RTF reader and the text model's import, every such copy of a text file through
// the text load (which must give the same bytes back), and the hand-made bad files of
// data/malformed.
#include "editor/model/memo_source.h"
#include "editor/rtf/memo_rtf.h"
#include "editor/rtf/rtf_reader.h"
#include "platform/core/streams.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/testing/damaged_copies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace std::string_literals;

namespace {

std::string FileText(const std::string &Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The text the reader hands out, in one piece.
std::string ReaderText(std::string_view Rtf) {
    TEdRtfImporter importer;
    std::string text;
    importer.OnImportText = [&text](TEdImporter *, const AnsiString &Piece, TFont *, TColor) { text += Piece; };
    importer.Import(Rtf);
    return text;
}

// The model's lines after an import, as paste does it.
std::string ModelText(const std::string &Rtf) {
    TMemoSource source(nullptr);
    TFont font;
    TMemoRtfImport options;
    options.MemoFont = &font;
    TStringStream stream(Rtf);
    ImportFromStream(source, &stream, options);
    std::string text;
    for (int i = 0; i < source.GetLineCount(); ++i)
        text += source.Lines()->Strings(i) + "\n";
    return text;
}

const std::string RtfFixture = std::string(TEST_DATA_DIR) + "/rtf/pandoc.rtf";

} // namespace

TEST(DamagedRtf, EveryCutAndFlippedCopyGivesTextOrOurError) {
    const std::string good = FileText(RtfFixture);
    ASSERT_FALSE(good.empty()) << "missing fixture " << RtfFixture;
    ASSERT_NE(ReaderText(good).find("Plain text, then bold"), std::string::npos) << "the undamaged file must read";
    testsupport::ReplayDamagedCopies(good, [](const std::string &Bytes) { ReaderText(Bytes); });
    testsupport::ReplayDamagedCopies(good, [](const std::string &Bytes) { ModelText(Bytes); });
}

TEST(DamagedText, EveryCutAndFlippedCopyLoadsAndComesBackByteForByte) {
    // Mixed breaks, a tab, trailing blanks, UTF-8 and a NUL: what a flipped bit turns into anything.
    const std::string good = "first line\r\nsecond\tcolumn  \nthird \xC3\xA9t\xC3\xA9\rfourth\0end\r\n"s;
    testsupport::ReplayDamagedCopies(good, [](const std::string &Bytes) {
        TMemoSource source(nullptr);
        source.SetOptions(source.Options() << soUseTabCharacter);
        source.SetKeepTrailingBlanks(true);
        TStringStream stream(Bytes);
        source.LoadFromStream(&stream);
        EXPECT_EQ(source.Lines()->FileBytes(), Bytes);
    });
}

// Hand-made bad RTF: unbalanced and runaway groups, a binary run longer than the file, escapes cut
// off at the end, numbers past any range. Each gives text or our error, and stops.
TEST(MalformedRtf, EachGivesTextOrOurError) {
    const auto files = testsupport::MalformedSamples(std::string(TEST_DATA_DIR) + "/malformed");
    ASSERT_FALSE(files.empty()) << "no files in " << TEST_DATA_DIR << "/malformed";
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        const std::string bytes = FileText(path);
        for (auto read : {+[](const std::string &B) { ReaderText(B); }, +[](const std::string &B) { ModelText(B); }}) {
            try {
                read(bytes);
            } catch (const Exception &) {
            }
        }
    }
}
