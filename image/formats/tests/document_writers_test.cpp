// PostScript and PDF documents of images: the structure readers rely on (comments, page counts, object
// order), qpdf's check of the PDF files, and Ghostscript's rendering of every coding back to the pixels.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/document_writers.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

using namespace fmt_test;

namespace {

std::string Text(const std::vector<uint8_t> &Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

std::string Text(TMemoryStream &S) {
    const auto *b = static_cast<const char *>(S.Memory());
    return std::string(b, b + S.Size());
}

// A colour picture with sharp edges and a gradient; Bilevel turns it into black and white checks.
void Picture(TPxBitmap &B, int Width, int Height, bool Bilevel) {
    B.Allocate(Width, Height, Bilevel ? px1g : px24RGB);
    for (int y = 0; y < Height; ++y) {
        auto *row = static_cast<uint8_t *>(B.ScanLine(y));
        for (int x = 0; x < Width; ++x) {
            if (Bilevel) {
                const bool white = ((x / 7) + (y / 5)) % 3 != 0;
                if (white)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
                else
                    row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
            } else {
                row[3 * x] = uint8_t(y * 255 / Height), row[3 * x + 1] = uint8_t(x * 255 / Width);
                row[3 * x + 2] = (x / 16 + y / 16) % 2 ? 230 : 20;
            }
        }
    }
}

// Ghostscript's rendering of page Page (1-based) of a document on a 595 x 842 point page at 72 dpi.
Pnm Render(const ScratchDir &Dir, const std::string &File, int Page = 1) {
    const std::string out = Dir / "page.ppm";
    std::remove(out.c_str());
    int rc = -1;
    RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=595 -dDEVICEHEIGHTPOINTS=842 "
            "-dFIXEDMEDIA -dFirstPage=" +
                std::to_string(Page) + " -dLastPage=" + std::to_string(Page) + " -sOutputFile=" + out + " " + File,
            &rc);
    EXPECT_EQ(rc, 0);
    return ParsePnm(ReadBytes(out));
}

// The largest (or with Mean, the mean) channel difference between the picture and the rendering's
// top-left corner.
double RenderedDifference(TPxBitmap &B, const Pnm &Page, bool Mean = false) {
    if (Page.Width < B.Width() || Page.Height < B.Height() || Page.Channels != 3)
        return 1000;
    int worst = 0;
    double sum = 0;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) {
            const TRGB c = B.GetPixelRGB(x, y);
            const size_t at = (size_t(y) * Page.Width + x) * 3;
            const int d[3] = {std::abs(c.r - Page.Samples[at]), std::abs(c.g - Page.Samples[at + 1]),
                              std::abs(c.b - Page.Samples[at + 2])};
            worst = std::max({worst, d[0], d[1], d[2]});
            sum += d[0] + d[1] + d[2];
        }
    return Mean ? sum / (3.0 * B.Width() * B.Height()) : worst;
}

struct Output {
    TPxBitmap Picture;
    TIOParamsVals Params;
    std::string File;
};

// Saves through the component: the format by extension.
void Save(const ScratchDir &Dir, Output &O, const std::string &Name) {
    TPxImageIO io;
    io.PxBitmap()->Assign(&O.Picture);
    io.Params().Assign(O.Params);
    O.File = Dir / Name;
    io.SaveToFile(O.File);
    EXPECT_FALSE(io.Aborting);
    O.Params.Assign(io.Params());
}

} // namespace

TEST(PostScriptWriter, PageCommentsAndTheImageOperands) {
    TPxBitmap b;
    Picture(b, 1190, 500, false);
    TIOParamsVals params;
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    TMemoryStream s;
    params.PSTitle = "Two\r\nlines";
    WritePSStream(s, b, params, progress);
    const std::string text = Text(s);
    for (const char *line : {"%!PS-Adobe-3.0\r\n", "%%Title: Twolines\r\n", "%%Pages: 1     \r\n",
                             "%%BoundingBox: 0 0 594 841\r\n", "0 842 translate\r\n", "595 -250 scale\r\n",
                             "1190 500 8\r\n", "[ 1190 0 0 500 0 0 ]\r\n", "/rstr 1190 string def\r\n",
                             "{currentfile /ASCII85Decode filter /RunLengthDecode filter gstr readstring pop}\r\n",
                             "true 3\r\n", "colorimage\r\n", "%%EndData\r\nshowpage\r\n%%Trailer\r\nend\r\n%%EOF\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(params.BitsPerSample, 8);
    EXPECT_EQ(params.SamplesPerPixel, 3);

    // The data count is the group characters alone: no line breaks, no end markers.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("%%BeginData:      (\\d+) ASCII Bytes\r\ncolorimage\r\n")));
    const size_t from = size_t(m.position(0) + m.length(0));
    const size_t to = text.find("%%EndData");
    size_t groups = 0;
    for (size_t i = from; i < to; ++i)
        groups += text[i] != '\r' && text[i] != '\n';
    const size_t markers = 2 * size_t(3 * 500); // one "~>" per channel and row
    EXPECT_EQ(std::stoul(m[1]), groups - markers);
}

TEST(PostScriptWriter, GhostscriptRendersEveryCoding) {
    ScratchDir dir;
    struct Case {
        bool Bilevel;
        int Compression;
        int Tolerance;
        const char *Filter;
    } cases[] = {
        {false, 1, 0, "/RunLengthDecode filter rstr"}, {false, 3, 8, "/DCTDecode filter"},
        {true, 0, 0, "/RunLengthDecode filter\r\n"},   {true, 1, 0, "<< /K -1 /BlackIs1 true"},
        {true, 2, 0, "<< /K 1 /BlackIs1 true"},        {true, 3, 0, "<< /K 1 /BlackIs1 true"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Bilevel) + " " + std::to_string(c.Compression));
        Output o;
        Picture(o.Picture, 595, 301, c.Bilevel); // full page width: drawn at scale 1
        o.Params.PSCompression = c.Compression;
        o.Params.JPEGQuality = 95;
        Save(dir, o, "out.ps");
        EXPECT_NE(Text(ReadBytes(o.File)).find(c.Filter), std::string::npos);
        // JPEG blurs the sharp colour steps: its pages are held to a small mean difference.
        EXPECT_LE(RenderedDifference(o.Picture, Render(dir, o.File), c.Tolerance > 0), c.Tolerance);
    }
}

TEST(PostScriptWriter, AnOpenDocumentTakesPagesUntilItIsClosed) {
    ScratchDir dir;
    TPxBitmap first, second;
    Picture(first, 595, 200, false);
    Picture(second, 595, 120, true);
    const std::string file = dir / "multi.ps";
    {
        TPxImageIO io;
        io.PSStream = std::make_unique<TFileStream>(file, fmCreate);
        io.PSDocument = BeginPSDocument(*io.PSStream, io.Params());
        std::atomic<bool> aborting{false};
        TProgressRecord progress;
        progress.Aborting = &aborting;
        AddPSImagePage(*io.PSDocument, *io.PSStream, first, io.Params(), progress);
        const int64_t afterFirst = io.PSStream->Position();
        AddPSImagePage(*io.PSDocument, *io.PSStream, second, io.Params(), progress);
        EXPECT_GT(io.PSStream->Position(), afterFirst);
        // The component's destructor ends the document.
    }
    const std::string text = Text(ReadBytes(file));
    EXPECT_NE(text.find("%%Pages: 2     \r\n"), std::string::npos);
    EXPECT_NE(text.find("%%Page: 2 2\r\n"), std::string::npos);
    EXPECT_EQ(text.find("%%Trailer"), text.rfind("%%Trailer"));
    EXPECT_EQ(text.substr(text.size() - 7), "%%EOF\r\n");
    EXPECT_EQ(RenderedDifference(first, Render(dir, file, 1)), 0);
    EXPECT_EQ(RenderedDifference(second, Render(dir, file, 2)), 0);
}

TEST(PDFWriter, ObjectsAndDictionariesInTheirOrder) {
    TPxBitmap b;
    Picture(b, 1190, 500, true);
    TIOParamsVals params;
    params.PDFCompression = 1;
    params.PDFAuthor = "Someone";
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    TMemoryStream s;
    WritePDFStream(s, b, params, progress);
    const std::string text = Text(s);
    EXPECT_NE(text.find("7 0 obj"), std::string::npos);
    EXPECT_EQ(text.find("8 0 obj"), std::string::npos);
    EXPECT_NE(text.find("/Size 8"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("/Type /XObject\\s*/Subtype /Image\\s*/Length \\d+\\s*/Filter "
                                                   "\\[\\s*/RunLengthDecode\\s*\\]\\s*/ColorSpace /DeviceGray\\s*"
                                                   "/BitsPerComponent 1\\s*/Width 1190\\s*/Height 500")))
        << text.substr(0, 400);
    EXPECT_NE(text.find("q\n595 0 0 250 0 592 cm\n/lm1 Do\nQ"), std::string::npos);
    EXPECT_NE(text.find("/Author (Someone)"), std::string::npos);
    EXPECT_EQ(text.find("/Title"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("/CreationDate \\(D:\\d{14}\\)")));

    // A bilevel picture asked for JPEG gets Group 3 two-dimensional coding; a small one is enlarged.
    TPxBitmap small;
    Picture(small, 10, 10, true);
    params.PDFCompression = 4;
    TMemoryStream s2;
    WritePDFStream(s2, small, params, progress);
    EXPECT_EQ(params.PDFCompression, 3);
    EXPECT_NE(Text(s2).find("/K 1"), std::string::npos);
    EXPECT_NE(Text(s2).find("595 0 0 595 0 247 cm"), std::string::npos);
}

TEST(PDFWriter, QpdfAcceptsAndGhostscriptRendersEveryCoding) {
    ScratchDir dir;
    struct Case {
        bool Bilevel;
        int Compression;
        int Tolerance;
    } cases[] = {{false, 0, 0}, {false, 2, 0}, {false, 4, 8}, {true, 0, 0}, {true, 1, 0}, {true, 2, 0}, {true, 3, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Bilevel) + " " + std::to_string(c.Compression));
        Output o;
        Picture(o.Picture, 595, 301, c.Bilevel);
        o.Params.PDFCompression = c.Compression;
        o.Params.JPEGQuality = 95;
        o.Params.PDFTitle = "A (title)";
        Save(dir, o, "out.pdf");
        int rc = -1;
        const std::string check = Text(RunTool("qpdf --check " + o.File, &rc));
        EXPECT_EQ(rc, 0) << check;
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        // JPEG blurs the sharp colour steps: its pages are held to a small mean difference.
        EXPECT_LE(RenderedDifference(o.Picture, Render(dir, o.File), c.Tolerance > 0), c.Tolerance);
    }
}

TEST(PDFWriter, AnOpenDocumentIsWrittenWhenClosed) {
    ScratchDir dir;
    TPxBitmap first, second;
    Picture(first, 595, 200, true);
    Picture(second, 595, 150, false);
    const std::string file = dir / "multi.pdf";
    TPxImageIO io;
    io.PDFStream = std::make_unique<TFileStream>(file, fmCreate);
    io.PDFDocument = BeginPDFDocument();
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    AddPDFImagePage(*io.PDFDocument, first, io.Params(), progress);
    AddPDFImagePage(*io.PDFDocument, second, io.Params(), progress);
    io.ClosePDFFile();
    EXPECT_FALSE(io.PDFDocument);
    EXPECT_FALSE(io.PDFStream);
    int rc = -1;
    const std::string check = Text(RunTool("qpdf --check " + file, &rc));
    EXPECT_EQ(rc, 0) << check;
    const std::string text = Text(ReadBytes(file));
    EXPECT_NE(text.find("/Count 2"), std::string::npos);
    EXPECT_NE(text.find("/lm2 Do"), std::string::npos);
    EXPECT_EQ(RenderedDifference(first, Render(dir, file, 1)), 0);
    EXPECT_EQ(RenderedDifference(second, Render(dir, file, 2)), 0);
}
