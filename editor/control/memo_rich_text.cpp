// Styled text in the editor control: the attribute parser in use, style lookups, RTF export and
// import, and the RTF side of the clipboard and of a dragged selection.
#include "editor/control/ed_memo.h"
#include "editor/rtf/memo_rtf.h"
#include "platform/core/streams.h"
#include "platform/graphics/colors.h"
#include "platform/system/clipboard_formats.h"
#include "platform/ui/stdctrls/std_common.h"

#include <optional>

namespace {

// Set by a copy or drag of a block selection: transferred text goes in as a block.
bool BlockFlag = false;
// The plain text our last RTF copy went with. The text clipboard and the format blocks are held
// apart, so RTF next to any other text is left over from an older copy.
std::optional<AnsiString> RtfCompanionText;

} // namespace

// ---- attributes and style lookups -------------------------------------------------------------

TAttributeParser *TCustomEdMemo::AttributeParser() const {
    return dynamic_cast<TAttributeParser *>(FSource->SyntaxParser());
}

void TCustomEdMemo::UpdateSelAttributes() {
    if (!FSource->SyntaxParser()) {
        FSelAttributes->ResetFromMemo();
        FSource->SetSyntaxParser(new TAttributeParser(this));
        return;
    }
    if (TAttributeParser *ap = AttributeParser()) {
        const TMemoPoint at = FSource->HasSelection()
                                  ? TMemoPoint{FSource->GetSelectionRect().Left + 1, FSource->GetSelectionRect().Top}
                                  : FSource->CaretPoint();
        ap->GetAttributesAt(at, *FSelAttributes);
    }
}

void TCustomEdMemo::SyncAttributeParser() {
    TAttributeParser *ap = FSource ? AttributeParser() : nullptr;
    if (!ap || ap->EntryCount() == 0)
        return;
    // Entry 0 is the default look: it follows the memo font and Color.
    auto &entry = const_cast<TMemoAttributes &>(ap->EntryFor(0));
    entry.BeginUpdate();
    entry.LoadFont(*Font(), Color());
    entry.State = 0;
    entry.EndUpdate();
    Invalidate();
}

void TCustomEdMemo::SetClipboardType(TClipboardType Value) {
    FClipboardType = Value;
    if (!ComponentState().Contains(csDesigning))
        UpdateSelAttributes();
}

const TFont *TCustomEdMemo::StyleFont(int Index) const {
    const TFont *f = nullptr;
    if (FSource->SyntaxParser() && !UseTextStyle)
        f = FSource->SyntaxParser()->GetStyleFont(Index);
    if (!f)
        f = Index >= 0 && Index < FStyles->Count() ? FStyles->Items(Index)->Font() : Font();
    TColor scratch = clNone;
    DoGetStyleAttributes(Index, Font(), scratch);
    return f;
}

TColor TCustomEdMemo::StyleBackColor(int Index) const {
    std::uint32_t raw = 0;
    TColor c = TextBackColor();
    if (!UseTextStyle && FSource->SyntaxParser() && FSource->SyntaxParser()->GetStyleColor(Index, raw))
        c = static_cast<TColor>(raw) == static_cast<TColor>(-1) ? TextBackColor() : static_cast<TColor>(raw);
    else if (Index >= 0 && Index < FStyles->Count() && !FStyles->Items(Index)->UseMemoColor())
        c = FStyles->Items(Index)->Color();
    DoGetStyleAttributes(Index, nullptr, c);
    return c;
}

void TCustomEdMemo::DoGetStyleAttributes(int Index, const TFont *AFont, TColor &AColor) const {
    if (OnGetStyleAttributes)
        OnGetStyleAttributes(const_cast<TCustomEdMemo *>(this), Index, AFont, AColor);
}

// ---- RTF --------------------------------------------------------------------------------------

void TCustomEdMemo::ExportToStream(TStream *Stream, bool SelectionOnly) {
    TMemoRtfLook look;
    look.MemoFont = Font();
    look.Color = Color();
    look.Colouring = ColoringOn();
    const bool urlsOnly = FSource->HighlightUrls() && !(FSource->SyntaxParser() && FOptions.Contains(moColorSyntax));
    look.StyleLookup = [this, urlsOnly](std::uint8_t Style, const TFont *&F, TColor &Back) {
        if (Style == 0 && urlsOnly)
            return; // URL marking alone: plain text keeps the memo look
        F = StyleFont(Style);
        Back = StyleBackColor(Style);
    };
    if (OnExportString)
        look.OnExportString = OnExportString;
    ::ExportToStream(*FSource, Stream, SelectionOnly, look);
}

void TCustomEdMemo::ImportFromStream(TStream *Stream) {
    if (Stream->Size() <= 0)
        return;
    Stream->SetPosition(0);
    TEdRtfImporter probe;
    const bool rtf = probe.CanImport(Stream);
    Stream->SetPosition(0);
    if (rtf && !AttributeParser() && !FSource->SyntaxParser())
        UpdateSelAttributes();
    TMemoRtfImport opt;
    opt.MemoFont = Font();
    opt.Color = Color();
    opt.BlockFlag = BlockFlag;
    if (AttributeParser())
        opt.ApplyAttributes = [this](const TFont &F, TColor Back) {
            // The piece just inserted is selected: it takes the piece's whole look.
            TMemoAttributes &a = *FSelAttributes;
            a.BeginUpdate();
            a.UseStored = false;
            // RTF colours are plain RGB: the memo's system colours are kept where they match,
            // so that a piece in the memo look finds the default entry.
            TFont f;
            f.Assign(&F);
            if (ColorToRGB(f.Color()) == ColorToRGB(Font()->Color()))
                f.SetColor(Font()->Color());
            a.LoadFont(f, ColorToRGB(Back) == ColorToRGB(Color()) ? Color() : Back);
            a.State = a.StyleMask(true);
            a.EndUpdate();
            FSource->ClearSelection();
            a.ResetFromMemo();
        };
    ::ImportFromStream(*FSource, Stream, opt);
    RewrapLines(0, INT_MAX);
    Invalidate();
}

// ---- clipboard --------------------------------------------------------------------------------

bool TCustomEdMemo::HasRtfOnClipboard() {
    if (!IsClipboardFormatAvailable(RtfClipboardFormat()))
        return false;
    return !RtfCompanionText || ClipboardText() == *RtfCompanionText;
}

void TCustomEdMemo::CopyToClipboard() {
    FSource->CopyToClipboard();
    if (FClipboardType != cbRtf || !FSource->HasSelection())
        return;
    TStringStream rtf;
    ExportToStream(&rtf, true);
    std::string data = rtf.DataString();
    data.push_back('\0');
    WriteClipboardFormat(RtfClipboardFormat(), data.data(), data.size());
    RtfCompanionText = ClipboardText();
    BlockFlag = FSource->SelectionType() != stStreamSel;
}

void TCustomEdMemo::CutToClipboard() {
    FSource->BeginUpdate(20);
    try {
        // A read-only text is copied but keeps the selection.
        CopyToClipboard();
        if (!FSource->ReadOnly())
            FSource->DeleteSelection();
    } catch (...) {
        FSource->EndUpdate();
        throw;
    }
    FSource->EndUpdate();
}

void TCustomEdMemo::PasteFromClipboard() {
    if (FSource->ReadOnly())
        return;
    const bool styledParser = !FSource->SyntaxParser() || AttributeParser();
    TStringStream rtf;
    if (FClipboardType == cbRtf && styledParser && HasRtfOnClipboard() &&
        ReadClipboardFormat(RtfClipboardFormat(), &rtf)) {
        // The copy appended a terminating 0 for other programs; the reader stops at the last group.
        FSource->BeginUpdate(21);
        try {
            FSource->OverwriteSelection();
            if (!RtfCompanionText)
                BlockFlag = false; // not from one of our copies
            ImportFromStream(&rtf);
        } catch (...) {
            FSource->EndUpdate();
            throw;
        }
        FSource->EndUpdate();
        return;
    }
    FSource->PasteFromClipboard();
}

bool TCustomEdMemo::DropSelection(bool Move) {
    if (FSource->IsInSelection(FSource->CaretChar(), FSource->CaretLine()))
        return false;
    if (FClipboardType == cbNormal || (FSource->SyntaxParser() && !AttributeParser()))
        return Move ? FSource->TransferSelection(true) : FSource->TransferSelection(false);
    // Through RTF, so that the moved text keeps its attributes.
    TStringStream rtf;
    ExportToStream(&rtf, true);
    const bool saved = BlockFlag;
    BlockFlag = FSource->SelectionType() != stStreamSel;
    FSource->BeginUndoBlock();
    try {
        TEdPosition *caret = FSource->SaveCaret();
        if (Move)
            FSource->DeleteSelection();
        FSource->RestoreCaret(caret);
        FSource->ClearSelection();
        ImportFromStream(&rtf);
    } catch (...) {
        FSource->EndUndoBlock();
        BlockFlag = saved;
        throw;
    }
    FSource->EndUndoBlock();
    BlockFlag = saved;
    return true;
}
