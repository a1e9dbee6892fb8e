#include "editor/rtf/memo_rtf.h"

#include "editor/model/memo_source.h"
#include "platform/core/streams.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/system/clipboard_formats.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The groups a run opens: font, size, styles, colours; each only when its flag is set.
struct TGroupFlags {
    bool Font = true, Size = true, Color = true, Back = false;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    void StylesOf(const TFont &F) {
        Bold = F.Style().Contains(fsBold);
        Italic = F.Style().Contains(fsItalic);
        Underline = F.Style().Contains(fsUnderline);
        StrikeOut = F.Style().Contains(fsStrikeOut);
    }
};

void OpenGroup(TEdExporter &W, const TGroupFlags &G, const TFont &F, TColor Back) {
    // The writer puts Windows Latin bytes and \uN for the rest: its fonts are ANSI (charset 0),
    // whatever charset the screen font has, or readers decode the bytes in the wrong code page.
    if (G.Font)
        W.BeginFontCharset(F.Name(), 0);
    if (G.Size)
        W.BeginFontSize(F.Size());
    if (G.Bold)
        W.BeginBold();
    if (G.Italic)
        W.BeginItalic();
    if (G.Underline)
        W.BeginUnderline();
    if (G.StrikeOut)
        W.BeginStrikeOut();
    if (G.Color)
        W.BeginColor(F.Color());
    if (G.Back)
        W.BeginHighlight(Back);
}

void CloseGroup(TEdExporter &W, const TGroupFlags &G) {
    if (G.Back)
        W.EndHighlight();
    if (G.Color)
        W.EndColor();
    if (G.StrikeOut)
        W.EndStrikeOut();
    if (G.Underline)
        W.EndUnderline();
    if (G.Italic)
        W.EndItalic();
    if (G.Bold)
        W.EndBold();
    if (G.Size)
        W.EndFontSize();
    if (G.Font)
        W.EndFont();
}

void WritePiece(TEdExporter &W, const TMemoRtfLook &Look, const EdString &Text) {
    AnsiString S = W.EscapeText(EdToUtf8(Text));
    if (Look.OnExportString)
        Look.OnExportString(&W, S);
    W.WriteString(S);
}

} // namespace

void ExportMemoToRtf(TCustomMemoSource &Source, TEdExporter &Writer, bool SelectionOnly, const TMemoRtfLook &Look) {
    const TFont &Memo = *Look.MemoFont;
    const bool Stored = Writer.SupportsTabs();
    AnsiString Title = Source.ObjectName().empty() ? Source.Name() : Source.ObjectName();
    Writer.BeginDocument(Title);
    Writer.BeginBackground(Look.Color);
    TGroupFlags Outer;
    if (!Look.Colouring)
        Outer.StylesOf(Memo);
    OpenGroup(Writer, Outer, Memo, Look.Color);
    // Closes exactly what the opening group opened, so the braces balance.
    auto Closing = [&] {
        CloseGroup(Writer, Outer);
        Writer.EndBackground();
        Writer.EndDocument();
    };
    try {
        const bool Sel = SelectionOnly && Source.HasSelection();
        const TMemoRect R = Source.GetSelectionRect();
        const bool Block = Source.SelectionType() == stBlockSel;
        int First = 0, Last = Source.GetLineCount() - 1;
        if (SelectionOnly) {
            First = Sel ? R.Top : 0;
            Last = Sel ? std::min(R.Bottom, Last) : -1;
        }
        // Text of a line in the chosen form, its style bytes, and a display column as an index.
        auto LineText = [&](int L, std::string &Style) {
            if (Stored) {
                Style = Source.GetLineStyle(L); // parsed first: a line not painted yet has no styles
                return Source.Strings().GetRawLine(L);
            }
            Style.clear();
            return Source.DisplayLine(L);
        };
        auto Index = [&](int L, int Column) {
            return Stored ? Source.RawIndex(Source.Strings().GetRawLine(L), Column) : Column;
        };
        std::string Style;
        for (int L = First; L <= Last; ++L) {
            const EdString Text = LineText(L, Style);
            if (L != First)
                Writer.WriteLineBreak();
            const int Len = static_cast<int>(Text.size());
            int From = 1, To = Len; // 1-based inclusive
            if (Sel) {
                if (Block) {
                    From = Index(L, R.Left) + 1;
                    To = std::min(Len, Index(L, R.Right + 1));
                } else {
                    if (L == R.Top)
                        From = Index(L, R.Left) + 1;
                    if (L == R.Bottom)
                        To = std::min(Len, Index(L, R.Right));
                }
            }
            if (Text.empty() || From > To)
                continue;
            if (!Look.Colouring) {
                WritePiece(Writer, Look, Text.substr(From - 1, To - From + 1));
                continue;
            }
            const TFont *PrevFont = &Memo;
            TColor PrevBack = Look.Color;
            for (int Start = From; Start <= To;) {
                const auto StyleAt = [&](int I) {
                    return I - 1 < static_cast<int>(Style.size()) ? static_cast<std::uint8_t>(Style[I - 1]) : 0;
                };
                const std::uint8_t St = StyleAt(Start);
                int End = Start;
                while (End < To && StyleAt(End + 1) == St)
                    ++End;
                const TFont *Font = &Memo;
                TColor Back = Look.Color;
                if (Look.StyleLookup)
                    Look.StyleLookup(St, Font, Back);
                TGroupFlags G;
                const bool FirstRun = Start == From;
                G.Font = FirstRun || Font->Name() != PrevFont->Name() || Font->Name() != Memo.Name();
                G.Size = FirstRun || Font->Size() != PrevFont->Size() || Font->Size() != Memo.Size();
                G.Color = FirstRun || Font->Color() != PrevFont->Color() || Font->Color() != Memo.Color();
                G.Back = Back != PrevBack || Back != Look.Color;
                G.StylesOf(*Font);
                OpenGroup(Writer, G, *Font, Back);
                WritePiece(Writer, Look, Text.substr(Start - 1, End - Start + 1));
                if (End == To) {
                    // Empty lines that follow inside the range are written here, inside the group.
                    while (L < Last && Source.Strings().GetRawLine(L + 1).empty()) {
                        Writer.WriteLineBreak();
                        ++L;
                    }
                }
                CloseGroup(Writer, G);
                PrevFont = Font;
                PrevBack = Back;
                Start = End + 1;
            }
        }
    } catch (...) {
        Closing();
        throw;
    }
    Closing();
}

void ExportToStream(TCustomMemoSource &Source, TStream *Stream, bool SelectionOnly, const TMemoRtfLook &Look) {
    TEdRTFExporter Writer(Stream);
    ExportMemoToRtf(Source, Writer, SelectionOnly, Look);
}

namespace {

// Ends the source update and the importing mark also when the import fails.
struct TImportScope {
    TCustomMemoSource &S;
    explicit TImportScope(TCustomMemoSource &Src) : S(Src) {
        S.BeginUpdate(0);
        S.SetImporting(true);
    }
    ~TImportScope() {
        S.SetImporting(false);
        S.EndUpdate();
    }
};

bool SameFont(const TFont &A, const TFont &B) {
    // RTF holds plain RGB: a system colour of the memo font compares by its value.
    return A.Name() == B.Name() && A.Size() == B.Size() && A.Style() == B.Style() &&
           ColorToRGB(A.Color()) == ColorToRGB(B.Color());
}

} // namespace

void ImportFromStream(TCustomMemoSource &Source, TStream *Stream, const TMemoRtfImport &Options) {
    const std::int64_t Size = Stream->Size();
    if (Size <= 0)
        return;
    if (Size > MaxRtfImportSize)
        throw ERtfImportError("The RTF text is too large to import");
    std::string Owned;
    Stream->SetPosition(0);
    const std::string_view Buffer = StreamBytes(Stream, Owned);
    TEdRtfImporter Importer;
    if (!Importer.CanImport(Stream)) {
        const bool AsBlock = Options.BlockFlag && Source.BlockOption() != bkStreamSel && Source.BlockOption() != bkNone;
        Source.InsertLines(SplitTextLines(Utf8ToEd(Buffer)), AsBlock);
        Source.ClearSelection();
        return;
    }
    TImportScope Scope(Source);
    Importer.DefaultFontName = Options.MemoFont->Name();
    const bool Block = Options.BlockFlag && Source.BlockOption() != bkStreamSel && Source.BlockOption() != bkNone;
    const int StartChar = Source.CaretChar();
    const bool KeepTabs = Source.HasOption(soUseTabCharacter);
    // The pieces of a line are gathered and the line goes in with one insertion, so that the import
    // stays linear however many pieces a line has; attributes then go to each piece's stretch.
    struct TPiece {
        int From, To; // stored characters of the gathered line
        const TFont *Font;
        TColor Back;
        bool Styled; // not in the memo's look
    };
    EdString Line;
    std::vector<TPiece> Pieces;
    std::vector<std::unique_ptr<TFont>> Fonts;
    EdString Piece;
    auto FlushLine = [&] {
        if (Line.empty())
            return;
        const int C0 = Source.CaretChar(), L0 = Source.CaretLine();
        // Text inserted after styled text takes its style: pieces in the memo look are reset too.
        const bool Inherits = Source.ParserStoresStyles() && Source.StyleAtCaret() != 0;
        const bool Tabs = Line.find(U'\t') != EdString::npos;
        const int At = Tabs && C0 < Source.DisplayLength(L0) ? Source.RawIndex(Source.Strings().GetRawLine(L0), C0)
                                                            : C0 - Source.DisplayLength(L0) + static_cast<int>(
                                                                  Source.Strings().GetRawLine(L0).size());
        if (!Source.InsertText(Line)) {
            Line.clear();
            Pieces.clear();
            return;
        }
        const int C1 = C0 + Source.InsertedLen();
        // Pieces come in order along the line: one walk measures them all.
        TCustomMemoSource::TDisplayWalk Walk;
        auto Column = [&](int Offset) {
            if (!Tabs)
                return C0 + Offset;
            Source.AdvanceDisplay(Source.Strings().GetRawLine(L0), At + Offset, Walk);
            return Walk.Column;
        };
        if (Options.ApplyAttributes)
            for (const TPiece &P : Pieces) {
                if (!(Inherits || Source.DefaultAttribute > 0 || P.Styled))
                    continue;
                const int A = Column(P.From), B = Column(P.To);
                Source.SetSelection(stStreamSel, A, L0, B, L0);
                Source.SetCaretPos(B, L0);
                Options.ApplyAttributes(*P.Font, P.Back == -1 ? Options.Color : P.Back);
                Source.ClearSelection();
            }
        Source.SetCaretPos(C1, L0);
        Source.ClearSelection();
        Line.clear();
        Pieces.clear();
        Fonts.clear();
    };
    Importer.OnImportText = [&](TEdImporter *, const AnsiString &Text, TFont *Font, TColor Back) {
        if (Text == "\r\n") {
            FlushLine();
            if (Block) {
                if (Source.CaretLine() + 1 >= Source.GetLineCount()) {
                    Source.LineEnd();
                    Source.BreakLine();
                }
                Source.SetCaretPos(StartChar, Source.CaretLine() + 1);
            } else {
                Source.BreakLine();
                Source.SetCaretPos(0, Source.CaretLine() + 1);
                Source.ClearSelection();
            }
            return;
        }
        Utf8ToEd(Text, Piece);
        if (!KeepTabs && Piece.find(U'\t') != EdString::npos)
            Piece = ExpandTabs(Piece, Source.SpacesInTab());
        const int From = static_cast<int>(Line.size());
        Line += Piece;
        if (!Options.ApplyAttributes)
            return;
        const bool Styled = !SameFont(*Font, *Options.MemoFont) || (Back != -1 && Back != Options.Color);
        if (Fonts.empty() || !SameFont(*Fonts.back(), *Font) || Fonts.back()->Charset() != Font->Charset()) {
            Fonts.push_back(std::make_unique<TFont>());
            Fonts.back()->Assign(Font);
        }
        if (!Pieces.empty() && Pieces.back().Font == Fonts.back().get() && Pieces.back().Back == Back)
            Pieces.back().To = static_cast<int>(Line.size());
        else
            Pieces.push_back({From, static_cast<int>(Line.size()), Fonts.back().get(), Back, Styled});
    };
    Importer.Import(Buffer);
    FlushLine();
}

unsigned RtfClipboardFormat() {
    static const unsigned Format = RegisterClipboardFormat("Rich Text Format");
    return Format;
}

bool ReadClipboardFormat(unsigned Format, TStream *Stream) {
    const auto Data = GetClipboardData(Format);
    if (!Data)
        return false;
    // Other programs' RTF is read whole into memory: a bound keeps a hostile block out.
    if (Format == RtfClipboardFormat() && static_cast<std::int64_t>(Data->size()) > MaxClipboardRtfSize)
        return false;
    Stream->WriteBuffer(Data->data(), static_cast<std::int64_t>(Data->size()));
    Stream->SetPosition(0);
    return true;
}

void WriteClipboardFormat(unsigned Format, const void *Buffer, std::size_t Size) {
    const auto *Bytes = static_cast<const std::uint8_t *>(Buffer);
    // Beside the plain text of the same copy: the clipboard is not emptied.
    AddClipboardData(Format, std::vector<std::uint8_t>(Bytes, Bytes + Size));
}
