// Styled text exchange of a text model as RTF: the export walk over the lines and their style
// bytes through a document writer, and the import of RTF (or plain lines) at the caret.
//
// The editor control supplies what the model does not know: its font and colour, whether
// syntax colouring is on, the font and background of each style byte, and how an imported
// piece's font becomes character attributes.
#pragma once

#include "editor/rtf/rtf_reader.h"
#include "editor/rtf/rtf_writer.h"

#include <functional>

class TCustomMemoSource;
class TFont;

struct TMemoRtfLook {
    const TFont *MemoFont = nullptr; // required
    TColor Color = clWindow;
    bool Colouring = false;
    // Font and background of a style byte (colouring on); the memo font and Color when unset.
    std::function<void(std::uint8_t Style, const TFont *&Font, TColor &Back)> StyleLookup;
    // Fired for every exported piece with the writer as Sender; may change the piece.
    std::function<void(TObject *Sender, AnsiString &S)> OnExportString;
};

// Writes the whole text, or only the selection, through the writer (document begin to end).
void ExportMemoToRtf(TCustomMemoSource &Source, TEdExporter &Writer, bool SelectionOnly, const TMemoRtfLook &Look);
// The same through an RTF writer on the stream.
void ExportToStream(TCustomMemoSource &Source, TStream *Stream, bool SelectionOnly, const TMemoRtfLook &Look);

struct TMemoRtfImport {
    const TFont *MemoFont = nullptr; // required
    TColor Color = clWindow;
    bool BlockFlag = false; // the transferred text was a block
    // Gives the piece just inserted (it is selected) the font and back colour; the control turns
    // them into character attributes. Called only when they differ from the memo's.
    std::function<void(const TFont &Font, TColor Back)> ApplyAttributes;
};

// Inserts the stream's RTF at the caret, piece by piece, or its lines when it is not RTF.
// Raises ERtfImportError above MaxRtfImportSize.
void ImportFromStream(TCustomMemoSource &Source, TStream *Stream, const TMemoRtfImport &Options);

// The clipboard format of styled text.
unsigned RtfClipboardFormat();
// Writes the clipboard's block of the format into the stream and rewinds it; false when the
// clipboard holds none. Blocks of RTF larger than MaxClipboardRtfSize are refused (false).
bool ReadClipboardFormat(unsigned Format, TStream *Stream);
// Puts Size bytes under the format beside what the clipboard holds in other formats.
void WriteClipboardFormat(unsigned Format, const void *Buffer, std::size_t Size);
