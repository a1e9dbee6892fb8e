// PostScript Level 2 and PDF documents of images: one page per image, the image fitted to the page at
// its top-left corner. A document is begun, receives pages and is ended; the single-image writers do all
// three. Pictures must be px1g or px24RGB.
#pragma once

#include <cstdint>
#include <memory>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;

// An open PostScript document: where its "%%Pages: " line is and where the next page goes.
struct TPSDocument {
    int64_t PagesLine = 0;
    int64_t NextPage = 0;
};

std::unique_ptr<TPSDocument> BeginPSDocument(TStream &Stream, TIOParamsVals &Params);
void AddPSImagePage(TPSDocument &Document, TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params,
                    TProgressRecord &Progress);
// Writes the trailer behind the last page; a null document does nothing.
void EndPSDocument(std::unique_ptr<TPSDocument> &Document, TStream &Stream);
void WritePSStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);

// An open PDF document: its objects, kept until the whole file is written at the end.
struct TPDFDocument;
struct TPDFDocumentFree {
    void operator()(TPDFDocument *Document) const;
};
using TPDFDocumentPtr = std::unique_ptr<TPDFDocument, TPDFDocumentFree>;

TPDFDocumentPtr BeginPDFDocument();
void AddPDFImagePage(TPDFDocument &Document, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
// Writes the whole file at the stream's position and frees the document; a null document does nothing.
void EndPDFDocument(TPDFDocumentPtr &Document, TStream &Stream, TIOParamsVals &Params);
void WritePDFStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress);
