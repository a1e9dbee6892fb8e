#include "image/formats/document_writers.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/document/pdf_objects.h"
#include "image/core/document/ps_encoders.h"
#include "image/formats/fax_coding.h"
#include "image/formats/io_params.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

AnsiString Int(int64_t V) { return std::to_string(V); }

AnsiString LocalTime(const char *Format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (Format[0] == 'D') // D:yyyymmddhhmmss
        std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    else // ddd mmm dd hh:nn:ss yyyy, the same in every locale
        std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", days[local.tm_wday], months[local.tm_mon],
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return text;
}

// The rows of a bilevel picture, (width + 7) div 8 bytes each, top row first (1 = white).
std::vector<uint8_t> BilevelRows(TPxBitmap &B) {
    const size_t rowBytes = (size_t(B.Width()) + 7) / 8;
    std::vector<uint8_t> out(rowBytes * size_t(B.Height()));
    for (int y = 0; y < B.Height(); ++y) {
        const auto *row = static_cast<const uint8_t *>(B.ScanLine(y));
        std::copy(row, row + rowBytes, out.begin() + std::ptrdiff_t(rowBytes * size_t(y)));
    }
    return out;
}

// The rows through the Group 4 or Group 3 two-dimensional coder. The rows go in as they are: their set
// bits (white) are coded as black, which the decoding filter's /BlackIs1 true turns back into set bits.
std::vector<uint8_t> FaxCoded(TPxBitmap &B, bool Group4, TProgressRecord &Progress) {
    TMemoryStream coded;
    bool abort = false;
    std::vector<uint8_t> reference;
    int pendingBits = 0;
    uint8_t pendingByte = 0;
    const int w = B.Width();
    auto code = [&](const uint8_t *Row) {
        if (Group4)
            CCITTEncodeRowG4(Row, w, &coded, abort, reference, pendingBits, pendingByte);
        else
            CCITTEncodeRowG3_2D(Row, w, &coded, abort, reference, pendingBits, pendingByte);
    };
    for (int y = 0; y < B.Height() && !abort; ++y)
        code(static_cast<const uint8_t *>(B.ScanLine(y)));
    code(nullptr);
    if (abort)
        Progress.Abort();
    const auto *bytes = static_cast<const uint8_t *>(coded.Memory());
    return std::vector<uint8_t>(bytes, bytes + coded.Size());
}

std::vector<uint8_t> JPEGCoded(TPxBitmap &B, TIOParamsVals &Params, TProgressRecord &Progress) {
    TMemoryStream jpeg;
    WriteJPEGStream(jpeg, B, Params, Progress);
    const auto *bytes = static_cast<const uint8_t *>(jpeg.Memory());
    return std::vector<uint8_t>(bytes, bytes + jpeg.Size());
}

std::vector<uint8_t> RunLength(const std::vector<uint8_t> &Data) {
    std::vector<uint8_t> out(Data.size() * 2 + 1);
    out.resize(size_t(RunLengthEncode(Data.data(), int64_t(Data.size()), out.data())));
    return out;
}

// ASCII85 text of Data appended to Out; the group characters are added to Count.
void AppendASCII85(const std::vector<uint8_t> &Data, std::vector<char> &Out, int64_t &Count) {
    const size_t at = Out.size();
    Out.resize(at + size_t(ASCII85EncodedMax(int64_t(Data.size()))));
    const uint8_t *source = Data.data();
    char *dest = Out.data() + at;
    const int64_t written = ASCII85EncodeBuffer(source, int64_t(Data.size()), dest, Count);
    Out.resize(at + size_t(written));
}

void Line(TStream &S, const AnsiString &Text) { WriteStreamLine(&S, Text); }

const char *const PagesLabel = "%%Pages: ";

void SetDepth(TPxBitmap &B, TIOParamsVals &Params) {
    const bool bilevel = B.PixelFormat() == px1g;
    Params.BitsPerSample = bilevel ? 1 : 8;
    Params.SamplesPerPixel = bilevel ? 1 : 3;
}

void WritePSPage(TStream &S, int Number, TPxBitmap &B, TIOParamsVals &Params, TProgressRecord &Progress) {
    const int w0 = B.Width(), h0 = B.Height();
    int w, h;
    FitSizeInBox(w0, h0, Params.PSPaperWidth, Params.PSPaperHeight, w, h);
    w = std::max(w, 1), h = std::max(h, 1);
    Line(S, "%%Page: " + Int(Number) + " " + Int(Number));
    Line(S, "0 " + Int(Params.PSPaperHeight) + " translate");
    Line(S, Int(w) + " -" + Int(h) + " scale");
    const bool bilevel = B.PixelFormat() == px1g;
    Line(S, Int(w0) + " " + Int(h0) + " " + (bilevel ? "1" : "8"));
    Line(S, "[ " + Int(w0) + " 0 0 " + Int(h0) + " 0 0 ]");
    SetDepth(B, Params);

    std::vector<char> text;
    int64_t count = 0;
    Progress.PerRow = h0 > 0 ? 100.0 / h0 : 0;
    Progress.Counter = 0;
    const AnsiString faxParms = " /BlackIs1 true /Columns " + Int(w0) + " /Rows " + Int(h0) +
                                " /EndOfLine false /Uncompressed true /EncodedByteAlign false /EndOfBlock false >> "
                                "/CCITTFaxDecode filter";
    if (bilevel) {
        const int compression = Params.PSCompression;
        if (compression == 0) {
            AppendASCII85(RunLength(BilevelRows(B)), text, count);
            Line(S, "currentfile /ASCII85Decode filter /RunLengthDecode filter");
        } else if (compression == 1) {
            AppendASCII85(FaxCoded(B, true, Progress), text, count);
            Line(S, "currentfile /ASCII85Decode filter << /K -1" + faxParms);
        } else {
            AppendASCII85(FaxCoded(B, false, Progress), text, count);
            Line(S, "currentfile /ASCII85Decode filter << /K 1" + faxParms);
        }
    } else if (Params.PSCompression == 3) {
        AppendASCII85(JPEGCoded(B, Params, Progress), text, count);
        Line(S, "currentfile /ASCII85Decode filter << >> /DCTDecode filter");
        Line(S, "false 3");
    } else {
        std::vector<uint8_t> channel(static_cast<size_t>(w0), 0);
        for (int y = 0; y < h0; ++y) {
            const auto *row = static_cast<const uint8_t *>(B.ScanLine(y));
            for (int c = 2; c >= 0; --c) { // red, green, blue: the pixels are stored blue first
                for (int x = 0; x < w0; ++x)
                    channel[size_t(x)] = row[3 * x + c];
                AppendASCII85(RunLength(channel), text, count);
            }
            if (Progress.OnProgress)
                Progress.OnProgress(Progress.Sender, int(y * Progress.PerRow));
        }
        for (const char *name : {"rstr", "gstr", "bstr"})
            Line(S, AnsiString("/") + name + " " + Int(w0) + " string def");
        for (const char *name : {"rstr", "gstr", "bstr"})
            Line(S,
                 AnsiString("{currentfile /ASCII85Decode filter /RunLengthDecode filter ") + name + " readstring pop}");
        Line(S, "true 3");
    }
    Line(S, "%%BeginData:      " + Int(count) + " ASCII Bytes");
    Line(S, bilevel ? "image" : "colorimage");
    S.WriteBuffer(text.data(), int64_t(text.size()));
    Line(S, "%%EndData");
    Line(S, "showpage");
}

} // namespace

std::unique_ptr<TPSDocument> BeginPSDocument(TStream &Stream, TIOParamsVals &Params) {
    auto doc = std::make_unique<TPSDocument>();
    // A line break in the title would end the comment and let the rest run as PostScript.
    AnsiString title = Params.PSTitle;
    title.erase(std::remove_if(title.begin(), title.end(), [](char c) { return c == '\r' || c == '\n'; }), title.end());
    Line(Stream, "%!PS-Adobe-3.0");
    Line(Stream, "%%Creator: Px image library");
    Line(Stream, "%%Title: " + title);
    Line(Stream, "%%CreationDate: " + LocalTime("ps"));
    Line(Stream, "%%DocumentData: Clean7Bit");
    Line(Stream, "%%LanguageLevel: 2");
    doc->PagesLine = Stream.Position();
    Line(Stream, AnsiString(PagesLabel) + "0     ");
    Line(Stream, "%%BoundingBox: 0 0 " + Int(Params.PSPaperWidth - 1) + " " + Int(Params.PSPaperHeight - 1));
    Line(Stream, "%%EndComments");
    Line(Stream, "%%BeginProlog");
    Line(Stream, "10 dict begin");
    Line(Stream, "%%EndProlog");
    doc->NextPage = Stream.Position();
    return doc;
}

void AddPSImagePage(TPSDocument &Document, TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params,
                    TProgressRecord &Progress) {
    char line[15] = {};
    Stream.SetPosition(Document.PagesLine);
    Stream.Read(line, 15);
    int pages = 1;
    try {
        AnsiString digits(line + 9, line + 14);
        digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
        pages = std::stoi(digits);
    } catch (const std::exception &) {
        pages = 1;
    }
    AnsiString field = Int(pages + 1);
    field.resize(std::max<size_t>(field.size(), 6), ' ');
    Stream.SetPosition(Document.PagesLine);
    Line(Stream, PagesLabel + field);
    Stream.SetPosition(Document.NextPage);
    TPxRowAccessScope access(Bitmap, pxaRead);
    WritePSPage(Stream, pages + 1, Bitmap, Params, Progress);
    Document.NextPage = Stream.Position();
}

void EndPSDocument(std::unique_ptr<TPSDocument> &Document, TStream &Stream) {
    if (!Document)
        return;
    Stream.SetPosition(Document->NextPage);
    Line(Stream, "%%Trailer");
    Line(Stream, "end");
    Line(Stream, "%%EOF");
    Document.reset();
}

void WritePSStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    auto doc = BeginPSDocument(Stream, Params);
    AddPSImagePage(*doc, Stream, Bitmap, Params, Progress);
    EndPSDocument(doc, Stream);
}

// --- PDF ---

struct TPDFDocument {
    TPxPDFObjectList Objects;
    std::vector<TPxPDFDictionaryObject *> Pages;
    std::vector<TPxPDFStreamObject *> Images, Contents;
    TPxPDFDictionaryObject *Resources = nullptr;
    TPxPDFDictionaryObject *XObjects = nullptr;
};

void TPDFDocumentFree::operator()(TPDFDocument *Document) const { delete Document; }

TPDFDocumentPtr BeginPDFDocument() {
    TPDFDocumentPtr doc(new TPDFDocument);
    AddPDFCatalog(doc->Objects);
    auto *resources = new TPxPDFDictionaryObject;
    resources->Shared = true;
    auto *procSet = new TPxPDFArrayObject;
    procSet->Add(new TPxPDFNameObject("PDF"));
    procSet->Add(new TPxPDFNameObject("ImageB"));
    resources->Add("ProcSet", procSet);
    doc->XObjects = new TPxPDFDictionaryObject;
    resources->Add("XObject", doc->XObjects);
    AddPDFObject(doc->Objects, resources);
    doc->Resources = resources;
    return doc;
}

void AddPDFImagePage(TPDFDocument &Document, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    SetDepth(Bitmap, Params);
    TPxRowAccessScope access(Bitmap, pxaRead);
    const int w0 = Bitmap.Width(), h0 = Bitmap.Height();
    TPxPDFStreamObject *image;
    auto name = [](const char *Text) { return new TPxPDFNameObject(Text); };
    auto number = [](double V) { return new TPxPDFNumericObject(V); };
    if (Bitmap.PixelFormat() == px1g) {
        if (Params.PDFCompression == 4)
            Params.PDFCompression = 3;
        const int compression = Params.PDFCompression;
        std::vector<uint8_t> data = compression == 1   ? RunLength(BilevelRows(Bitmap))
                                    : compression == 2 ? FaxCoded(Bitmap, true, Progress)
                                    : compression == 3 ? FaxCoded(Bitmap, false, Progress)
                                                       : BilevelRows(Bitmap);
        image = new TPxPDFStreamObject(data.data(), int64_t(data.size()));
        TPxPDFDictionaryObject &d = *image->Dictionary;
        if (compression == 1) {
            auto *filters = new TPxPDFArrayObject;
            filters->Add(name("RunLengthDecode"));
            d.Add("Filter", filters);
        } else if (compression == 2 || compression == 3) {
            d.Add("Filter", name("CCITTFaxDecode"));
            auto *parms = new TPxPDFDictionaryObject;
            parms->Add("K", number(compression == 2 ? -1 : 1));
            parms->Add("BlackIs1", new TPxPDFBooleanObject(1));
            parms->Add("Columns", number(w0));
            parms->Add("Rows", number(h0));
            parms->Add("EndOfLine", new TPxPDFBooleanObject(0));
            parms->Add("Uncompressed", new TPxPDFBooleanObject(1));
            parms->Add("EncodedByteAlign", new TPxPDFBooleanObject(0));
            parms->Add("EndOfBlock", new TPxPDFBooleanObject(0));
            d.Add("DecodeParms", parms);
        }
        d.Add("ColorSpace", name("DeviceGray"));
        d.Add("BitsPerComponent", number(1));
    } else {
        if (Params.PDFCompression == 4) {
            const std::vector<uint8_t> jpeg = JPEGCoded(Bitmap, Params, Progress);
            image = new TPxPDFStreamObject(jpeg.data(), int64_t(jpeg.size()));
            image->Dictionary->Add("Filter", name("DCTDecode"));
        } else {
            image = new TPxPDFStreamObject;
            image->Data.resize(size_t(w0) * size_t(h0) * 3);
            uint8_t *out = image->Data.data();
            for (int y = 0; y < h0; ++y) {
                const auto *row = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
                for (int x = 0; x < w0; ++x, out += 3)
                    out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
            }
        }
        image->Dictionary->Add("ColorSpace", name("DeviceRGB"));
        image->Dictionary->Add("BitsPerComponent", number(8));
    }
    image->Dictionary->Insert(0, "Type", name("XObject"));
    image->Dictionary->Insert(1, "Subtype", name("Image"));
    image->Dictionary->Add("Width", number(w0));
    image->Dictionary->Add("Height", number(h0));
    AddPDFObject(Document.Objects, image);
    Document.Images.push_back(image);
    const int n = int(Document.Images.size());

    int w, h;
    FitSizeInBox(w0, h0, Params.PDFPaperWidth, Params.PDFPaperHeight, w, h);
    w = std::max(w, 1), h = std::max(h, 1);
    const AnsiString content =
        "q\n" + Int(w) + " 0 0 " + Int(h) + " 0 " + Int(Params.PDFPaperHeight - h) + " cm\n/lm" + Int(n) + " Do\nQ";
    auto *contents = new TPxPDFStreamObject(content.data(), int64_t(content.size()));
    AddPDFObject(Document.Objects, contents);
    Document.Contents.push_back(contents);
    Document.XObjects->Add("lm" + Int(n), new TPxPDFRefObject(image->ObjectNumber, 0));
    auto *box = new TPxPDFArrayObject;
    for (int v : {0, 0, Params.PDFPaperWidth, Params.PDFPaperHeight})
        box->Add(number(v));
    AddPDFPage(Document.Objects, Document.Pages, Document.Resources, contents->ObjectNumber, box);
}

void EndPDFDocument(TPDFDocumentPtr &Document, TStream &Stream, TIOParamsVals &Params) {
    if (!Document)
        return;
    TPDFDocument &doc = *Document;
    AddPDFPages(doc.Objects, doc.Pages);
    auto *info = new TPxPDFDictionaryObject;
    const std::pair<const char *, const AnsiString *> texts[] = {
        {"Title", &Params.PDFTitle},       {"Author", &Params.PDFAuthor},   {"Subject", &Params.PDFSubject},
        {"Keywords", &Params.PDFKeywords}, {"Creator", &Params.PDFCreator}, {"Producer", &Params.PDFProducer}};
    for (const auto &[key, text] : texts)
        if (!text->empty())
            info->Add(key, new TPxPDFStringObject(*text));
    info->Add("CreationDate", new TPxPDFStringObject(LocalTime("D")));
    AddPDFObject(doc.Objects, info);
    WritePDFHeader(&Stream);
    WritePDFObjects(&Stream, doc.Objects);
    WritePDFXRefAndTrailer(&Stream, doc.Objects, info);
    Document.reset();
}

void WritePDFStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    TPDFDocumentPtr doc = BeginPDFDocument();
    AddPDFImagePage(*doc, Bitmap, Params, Progress);
    EndPDFDocument(doc, Stream, Params);
}
