// The memo source's data, update protocol, tracked positions and the Lines view.
#include "editor/model/memo_source.h"

#include "editor/model/code_templates.h"
#include "editor/parser/simple_parser.h"
#include "platform/core/files.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cstring>

const TMetaClass TCustomMemoSource::StaticClass{"TCustomMemoSource", &TComponent::StaticClass};

const TStringsOptions DefaultStringsOptions{soBackUnindents, soGroupUndo,        soForceCutCopy,   soAutoIndent,
                                            soSmartTab,      soFindTextAtCursor, soOverwriteBlocks};

namespace {
std::vector<TCustomMemoSource *> &SourceList() {
    static std::vector<TCustomMemoSource *> list;
    return list;
}
} // namespace

const std::vector<TCustomMemoSource *> &TCustomMemoSource::MemoSourceList() { return SourceList(); }

TCustomMemoSource::TCustomMemoSource(TComponent *AOwner) : TComponent(AOwner) {
    SourceList().push_back(this);
    FOptions = DefaultStringsOptions;
    FDelimiterSet.IncludeRange(0, 32);
    FLines = std::make_unique<TExternalStrings>(this);
    FSelection = std::make_unique<TSelectionStrings>(this);
    for (int i = 0; i < 3; ++i)
        FPositions.push_back(std::make_unique<TEdPosition>());
    FCaret = FPositions[0].get();
    FTopLeft = FPositions[1].get();
    FBottomRight = FPositions[2].get();
    FTopLeft->Track = FBottomRight->Track = ptCorner;
    FTemplates = std::make_unique<TMemoCodeTemplates>(this);
    SetTabStops("9,17");
}

TCustomMemoSource::~TCustomMemoSource() {
    auto &list = SourceList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (FParser) {
        FParser->Unsubscribe(EdMethod<void(TObject *, int, int)>(this, &TCustomMemoSource::ParserChanged));
        FParser->RemoveFreeNotification(this);
    }
    // Component views forget the source.
    for (int i = FViews.Count() - 1; i >= 0; --i) {
        if (auto *c = dynamic_cast<TComponent *>(FViews.Item(i).Object)) {
            struct Caller : TComponent {
                static void Remove(TComponent *to, TComponent *what) { (to->*(&Caller::Notification))(what, opRemove); }
            };
            Caller::Remove(c, this);
        }
    }
}

void TCustomMemoSource::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FParser) {
        FParser = nullptr;
        ReparseAll();
    } else
        FViews.RemoveByTarget(AComponent);
}

// ---------------------------------------------------------------- update protocol

void TCustomMemoSource::BeginUpdate(int Kind) {
    if (FUpdateCount > 0) {
        ++FUpdateCount;
        return;
    }
    FOldLineCount = GetLineCount();
    FState = {};
    FOldFoundRect = FFoundRect;
    FFoundRect = {};
    FFirstChanged = INT_MAX;
    FLastChanged = -INT_MAX;
    FFirstRecord = true;
    FChangedLine = -1;
    FChangeKind = Kind;
    FOldModified = FModified;
    FOldTopLeft = *FTopLeft;
    FOldBottomRight = *FBottomRight;
    FOldSelType = FSelType;
    FOldCaretChar = CaretChar();
    FOldCaretLine = CaretLine();
    FUpdateCount = 1;
    ClearTempHighlight();
}

void TCustomMemoSource::BeginSafeUpdate(int Kind) {
    if (FUpdateCount == 0) {
        FSafeSelType = FSelType;
        FSafeTopLeft = SaveCaret();
        *FSafeTopLeft = *FTopLeft;
        FSafeTopLeft->Track = ptCopy;
        FSafeBottomRight = SaveCaret();
        *FSafeBottomRight = *FBottomRight;
        FSafeBottomRight->Track = ptCopy;
        FSafeCaret = SaveCaret();
        FSafe = true;
    }
    BeginUpdate(Kind);
}

void TCustomMemoSource::RefreshSafeState() {
    if (!FSafe)
        return;
    FSafeSelType = FSelType;
    FSafeTopLeft->SetPos(FTopLeft->CharPos, FTopLeft->LinePos);
    FSafeBottomRight->SetPos(FBottomRight->CharPos, FBottomRight->LinePos);
    FSafeCaret->SetPos(FCaret->CharPos, FCaret->LinePos);
}

void TCustomMemoSource::MarkChanged(int First, int Last) {
    FFirstChanged = std::min(FFirstChanged, First);
    FLastChanged = std::max(FLastChanged, Last);
}

void TCustomMemoSource::MarkEdited(int First, int Last) {
    FState << msEdited;
    MarkChanged(First, Last);
}

void TCustomMemoSource::ReportBlockChange() {
    FState << msBlockChanged;
    bool sameType = FOldSelType == FSelType;
    bool charsKept = FOldTopLeft.CharPos == FTopLeft->CharPos && FOldBottomRight.CharPos == FBottomRight->CharPos;
    if (sameType && (FSelType != stBlockSel || charsKept)) {
        if (!FTopLeft->SameAs(FOldTopLeft))
            MarkChanged(std::min(FTopLeft->LinePos, FOldTopLeft.LinePos),
                        std::max(FTopLeft->LinePos, FOldTopLeft.LinePos));
        if (!FBottomRight->SameAs(FOldBottomRight))
            MarkChanged(std::min(FBottomRight->LinePos, FOldBottomRight.LinePos),
                        std::max(FBottomRight->LinePos, FOldBottomRight.LinePos));
    } else
        MarkChanged(std::min(FTopLeft->LinePos, FOldTopLeft.LinePos),
                    std::max(FBottomRight->LinePos, FOldBottomRight.LinePos));
}

void TCustomMemoSource::EndUpdate() {
    if (FSafe && FUpdateCount == 1) {
        FSelType = FSafeSelType;
        FTopLeft->SetPos(FSafeTopLeft->CharPos, FSafeTopLeft->LinePos);
        FBottomRight->SetPos(FSafeBottomRight->CharPos, FSafeBottomRight->LinePos);
        RestoreCaret(FSafeTopLeft);
        RestoreCaret(FSafeBottomRight);
        FSafeTopLeft = FSafeBottomRight = nullptr;
        // RestoreCaret moves the caret: do it without a record (the safe update is never undone).
        FCaret->SetPos(FSafeCaret->CharPos, FSafeCaret->LinePos);
        RestoreCaret(FSafeCaret);
        FSafeCaret = nullptr;
        FSafe = false;
    }
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount > 0)
        return;
    if (CaretChar() != FOldCaretChar || CaretLine() != FOldCaretLine || FGotoBookmarkFlag)
        FState << msPositionChanged;
    if (FSelType != stNotSelected && IsSelectionEmpty(FSelType))
        FSelType = stNotSelected;
    if ((FState.Contains(msPositionChanged) || FState.Contains(msEdited)) && !FState.Contains(msUndo))
        ClearRedo();
    if (FOldSelType != FSelType)
        ReportBlockChange();
    else if (FSelType != stNotSelected) {
        if (!FTopLeft->SameAs(FOldTopLeft) || !FBottomRight->SameAs(FOldBottomRight))
            ReportBlockChange();
        else if (!HasOption(soPersistentBlocks) && FState.Contains(msPositionChanged) && SkipClearSelection == 0) {
            FSelType = stNotSelected;
            ReportBlockChange();
        }
    }
    if (!(FFoundRect == FOldFoundRect)) {
        FState << msFoundRectChanged;
        bool a = !FFoundRect.IsEmpty(), b = !FOldFoundRect.IsEmpty();
        if (a)
            MarkChanged(FFoundRect.Top, FFoundRect.Bottom);
        if (b)
            MarkChanged(FOldFoundRect.Top, FOldFoundRect.Bottom);
    }
    if (GetLineCount() != FOldLineCount)
        FState << msCountChanged;
    if (FState.Contains(msEdited)) {
        FModified = true;
        FNotParsedLine = std::min(FNotParsedLine, FFirstChanged);
    }
    if (FState.Contains(msParserChanged)) {
        FNotParsedLine = 0;
        FFirstChanged = 0;
        FLastChanged = INT_MAX;
    }
    if (FModified != FOldModified)
        FState << msModifiedChanged;
    if (!FState.Empty())
        NotifyViews(FFirstChanged, FLastChanged);
}

void TCustomMemoSource::NotifyViews(int First, int Last) { FViews.Notify(this, First, Last); }

void TCustomMemoSource::AddView(const TViewMethod &View, bool NotifyNow) {
    FViews.Add(View);
    if (auto *c = dynamic_cast<TComponent *>(View.Object))
        c->FreeNotification(this);
    if (NotifyNow) {
        BeginUpdate(50);
        MarkChanged(0, INT_MAX);
        FState += TMemoState{msPositionChanged, msUndo,           msBlockChanged, msInsState, msCountChanged,
                             msModifiedChanged, msObjNameChanged, msParserChanged};
        EndUpdate();
    }
}

void TCustomMemoSource::RemoveView(const TViewMethod &View) { FViews.Remove(View); }

void TCustomMemoSource::InvalidateLine(int Line) {
    BeginUpdate(53);
    FState << msBlockChanged;
    MarkChanged(Line, Line);
    EndUpdate();
}

// ---------------------------------------------------------------- positions

TEdPosition *TCustomMemoSource::SaveCaret() {
    auto p = std::make_unique<TEdPosition>(*FCaret);
    p->Track = ptCopy;
    FPositions.push_back(std::move(p));
    return FPositions.back().get();
}

void TCustomMemoSource::RestoreCaret(TEdPosition *Saved) {
    if (!Saved)
        return;
    if (Saved != FSafeTopLeft && Saved != FSafeBottomRight && Saved != FSafeCaret)
        SetCaretPos(Saved->CharPos, Saved->LinePos);
    DropPosition(Saved);
}

void TCustomMemoSource::DropPosition(TEdPosition *Saved) {
    auto it = std::find_if(FPositions.begin() + 3, FPositions.end(), [&](auto &p) { return p.get() == Saved; });
    if (it != FPositions.end())
        FPositions.erase(it);
}

void TCustomMemoSource::AdjustPositions(int Operation, int Count) {
    const int cc = CaretChar(), cl = CaretLine();
    for (auto &pp : FPositions) {
        TEdPosition &p = *pp;
        if (p.Track == ptNone || p.LinePos < cl)
            continue;
        bool followChars = true, followLines = true;
        if (p.Track == ptCorner)
            followChars = followLines = CornersFollow();
        const bool isTopLeft = &p == FTopLeft;
        const bool afterCaret = p.LinePos == cl && (isTopLeft ? p.CharPos >= cc : p.CharPos > cc);
        switch (Operation) {
        case 1:
            if (followChars && afterCaret)
                p.CharPos += Count;
            break;
        case 4:
            if (followChars && afterCaret)
                p.CharPos = std::max(p.CharPos - Count, cc);
            break;
        case 2:
            if (followLines) {
                if (afterCaret) {
                    p.CharPos -= cc;
                    p.LinePos += 1;
                } else if (p.LinePos > cl)
                    p.LinePos += 1;
            }
            break;
        case 3:
            if (followLines) {
                if (p.LinePos == cl + 1) {
                    p.CharPos += cc;
                    p.LinePos -= 1;
                } else if (p.LinePos == cl && p.CharPos >= cc)
                    p.CharPos = cc;
                else if (p.LinePos > cl + 1)
                    p.LinePos -= 1;
            }
            break;
        }
        p.CharPos = std::max(p.CharPos, 0);
        p.LinePos = std::max(p.LinePos, 0);
    }
}

void TCustomMemoSource::ResetPositions() {
    BeginUpdate(47);
    for (auto &p : FPositions)
        p->SetPos(0, 0);
    FSelType = stNotSelected;
    EndUpdate();
}

// ---------------------------------------------------------------- queries

int TCustomMemoSource::DisplayLength(int Line) const {
    if (!FStoreExpands || !FStore.Contains(Line, U'\t'))
        return FStore.RawLength(Line);
    return static_cast<int>(FStore.Get(Line).size());
}

bool TCustomMemoSource::IsLineReadOnly(int Line) const {
    auto *item = FStore.Peek(Line);
    return item && (item->Flags & lfReadOnly);
}

bool TCustomMemoSource::IsCaretLineReadOnly() const { return GetReadOnly() || IsLineReadOnly(CaretLine()); }

bool TCustomMemoSource::IsNextLineReadOnly() const { return GetReadOnly() || IsLineReadOnly(CaretLine() + 1); }

bool TCustomMemoSource::HasLineMarker(int Line, int Marker) const {
    auto *item = FStore.Peek(Line);
    return item && Marker >= 0 && Marker < 16 && (item->Markers & (1u << Marker));
}

void TCustomMemoSource::SetLineReadOnly(int Line, bool Value) { SetLineFlag(Line, lfReadOnly, Value); }

// ---------------------------------------------------------------- loading and saving

void TCustomMemoSource::SetText(EdStringView Text) { FLines->SetText(EdToUtf8(Text)); }

void TCustomMemoSource::SetTextUtf8(std::string_view Text) { FLines->SetText(AnsiString(Text)); }

EdString TCustomMemoSource::GetText() const {
    bool raw = FStore.RawRead;
    const_cast<TInternalStrings &>(FStore).RawRead = true;
    EdString s = FStore.GetTextStr();
    const_cast<TInternalStrings &>(FStore).RawRead = raw;
    return s;
}

void TCustomMemoSource::LoadFromStream(TStream *Stream) {
    BeginUpdate(48);
    try {
        FLines->LoadFromStream(Stream);
        MarkEdited(0, INT_MAX);
        FState += TMemoState{msPositionChanged, msUndo,           msBlockChanged, msInsState, msCountChanged,
                             msModifiedChanged, msObjNameChanged, msParserChanged};
        ResetPositions();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    ClearUndo();
    SetSaveModified(false);
}

void TCustomMemoSource::LoadFromFile(const AnsiString &FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
    WarnInvalidBytes(FileName);
}

void TCustomMemoSource::WarnInvalidBytes(const AnsiString &FileName) {
    if (FLoadInfo.InvalidBytes > 0 && OnLoadWarning)
        OnLoadWarning(this, FileName + ": " + std::to_string(FLoadInfo.InvalidBytes) +
                                " byte(s) are not UTF-8 (the first at offset " + std::to_string(FLoadInfo.FirstInvalid) +
                                "); they are kept as they are and saved unchanged.");
}

void TCustomMemoSource::SaveToFile(const AnsiString &FileName) { FLines->SaveToFile(FileName); }

void TCustomMemoSource::SetOutFormat(TOutFormatType Value) {
    FOutFormat = Value;
    FFileBreaks = false;
    FFileBreak = lbFollow;
}

AnsiString TCustomMemoSource::GetBackupName(const AnsiString &FileName) const {
    AnsiString name = BackupFileName(FileName);
    if (OnGetBackupName)
        OnGetBackupName(const_cast<TCustomMemoSource *>(this), FileName, name);
    return name;
}

// ---------------------------------------------------------------- the Lines view

namespace {
// Runs an update of the source around a change made through the Lines view, which is never undoable.
struct LinesChange {
    TCustomMemoSource *S;
    LinesChange(TCustomMemoSource *s, int kind, bool safe) : S(s) {
        if (safe)
            S->BeginSafeUpdate(kind);
        else
            S->BeginUpdate(kind);
    }
    ~LinesChange() {
        S->EndUpdate();
        S->ClearUndo();
    }
};
} // namespace

int TExternalStrings::GetCount() const { return FSource->FStore.Count(); }

AnsiString TExternalStrings::Get(int Index) const { return EdToUtf8(FSource->FStore.Get(Index)); }

TObject *TExternalStrings::GetObject(int Index) const { return FSource->FStore.GetObject(Index); }

void TExternalStrings::PutObject(int Index, TObject *AObject) { FSource->FStore.PutObject(Index, AObject); }

static EdString ConvertLine(const TCustomMemoSource *s, EdString line) {
    if (s->HasOption(soUseTabCharacter) || line.find(U'\t') == EdString::npos)
        return line;
    return ExpandTabs(line, s->SpacesInTab());
}

void TExternalStrings::Put(int Index, const AnsiString &S) {
    LinesChange change(FSource, 59, true);
    FSource->FStore.Put(Index, ConvertLine(FSource, Utf8ToEd(S)));
    FSource->MarkEdited(Index, Index);
}

void TExternalStrings::Insert(int Index, const AnsiString &S) {
    if (FSource->FQuickLoad) {
        EdString line = ConvertLine(FSource, Utf8ToEd(S));
        if (!FSource->FKeepTrailingBlanks)
            line = TrimTrailingBlanks(line);
        FSource->FStore.Insert(Index, std::move(line));
        return;
    }
    if (Index < 0 || Index > GetCount())
        return;
    LinesChange change(FSource, 39, true);
    FSource->FCaret->SetPos(0, Index);
    FSource->AdjustPositions(2, 0);
    FSource->FStore.Insert(Index, ConvertLine(FSource, Utf8ToEd(S)));
    FSource->MarkEdited(Index, INT_MAX);
}

void TExternalStrings::Delete(int Index) {
    if (Index < 0 || Index >= GetCount())
        return;
    LinesChange change(FSource, 9, true);
    FSource->FCaret->SetPos(0, Index);
    FSource->AdjustPositions(4, static_cast<int>(FSource->FStore.GetRawLine(Index).size()));
    FSource->AdjustPositions(3, 0);
    FSource->FStore.Delete(Index);
    FSource->MarkEdited(Index, INT_MAX);
}

void TExternalStrings::Clear() {
    LinesChange change(FSource, 58, true);
    FSource->FStore.Clear();
    FSource->FCaret->SetPos(0, 0);
    FSource->FSelType = stNotSelected;
    FSource->FTopLeft->SetPos(0, 0);
    FSource->FBottomRight->SetPos(0, 0);
    FSource->RefreshSafeState();
    FSource->MarkEdited(0, INT_MAX);
    FSource->FBookmarks.Clear();
    FSource->FHidden.Clear();
    FSource->UpdateLongestLine();
}

AnsiString TExternalStrings::Text() const { return EdToUtf8(FSource->GetText()); }

void TExternalStrings::SetText(const AnsiString &Value) { LoadText(Value, lmText); }

// Splits at CR, LF or CR LF and decodes each line straight into its item: loading a large file
// makes no other copy of the text. A NUL is a character like any other. Text given by the program
// has bad UTF-8 replaced; a file keeps it, and each line remembers the break that ended it.
void TExternalStrings::LoadText(std::string_view Text, TLoadMode Mode, std::string *Owned) {
    LinesChange change(FSource, 60, false);
    FSource->FQuickLoad = true;
    try {
        Clear();
        const bool file = Mode == lmFile;
        auto &store = FSource->FStore;
        TTextFileInfo info;
        std::string_view text(Text);
        if (file) {
            // The lines keep pointing into a copy of the file (the caller's own buffer when it is
            // handed over) until they are read.
            auto held = std::make_unique<std::string>();
            if (Owned && Owned->data() == Text.data() && Owned->size() == Text.size())
                *held = std::move(*Owned);
            else
                held->assign(Text);
            text = *held;
            store.HoldFileBytes(std::move(held));
        }
        if (file && text.substr(0, 3) == "\xEF\xBB\xBF") {
            info.Bom = true;
            text.remove_prefix(3);
        }
        if (file)
            info.Nuls = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\0'));
        // Every CR or LF ends at most one line.
        const auto breaks = std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
        store.SetCapacity(static_cast<int>(std::min<std::int64_t>(breaks + 1, INT_MAX)));
        // A file keeps its tabs and trailing blanks whatever the options: they rule typing, and
        // opening and saving a file without an edit gives back its bytes.
        const bool expand = !file && !FSource->HasOption(soUseTabCharacter);
        const bool keep = file || FSource->FKeepTrailingBlanks;
        bool tabs = false;
        TLineBreak first = lbFollow;
        size_t pos = 0;
        EdString line;
        while (pos < text.size()) {
            const char *base = text.data();
            const void *lf = std::memchr(base + pos, '\n', text.size() - pos);
            size_t e = lf ? static_cast<size_t>(static_cast<const char *>(lf) - base) : text.size();
            if (const void *cr = std::memchr(base + pos, '\r', e - pos))
                e = static_cast<size_t>(static_cast<const char *>(cr) - base);
            const std::string_view bytes = text.substr(pos, e - pos);
            // A NUL is data, not a blank.
            const auto blank = [](EdChar C) { return C <= 32 && C != 0; };
            if (file) {
                const TUtf8Scan scan = ScanUtf8(bytes);
                if (scan.Invalid > 0 && info.InvalidBytes == 0)
                    info.FirstInvalid = static_cast<std::int64_t>(pos + (info.Bom ? 3 : 0) + scan.FirstInvalid);
                info.InvalidBytes += static_cast<std::int64_t>(scan.Invalid);
                // A line the options leave as it is stays as its bytes (below 128 a byte is its
                // own character).
                const bool converts = (expand && bytes.find('\t') != std::string_view::npos) ||
                                      (!keep && !bytes.empty() && blank(static_cast<unsigned char>(bytes.back())));
                if (!converts) {
                    store.AddFileLine(bytes);
                    line.clear();
                } else
                    Utf8ToEdKeepingBytes(bytes, line);
            } else
                Utf8ToEd(bytes, line);
            if (file && !expand && bytes.find('\t') != std::string_view::npos)
                tabs = true;
            if (!file || !line.empty()) {
                if (line.find(U'\t') != EdString::npos) {
                    if (expand)
                        line = ExpandTabs(line, FSource->SpacesInTab());
                    else
                        tabs = true;
                }
                if (!keep) {
                    size_t n = line.size();
                    while (n > 0 && blank(line[n - 1]))
                        --n;
                    line.resize(n);
                }
                store.Add(line);
            }
            // A loaded line's own trailing blanks stay until the line is edited.
            const bool loadedBlanks = file && line.empty()
                                          ? !bytes.empty() && blank(static_cast<unsigned char>(bytes.back()))
                                          : !line.empty() && blank(line.back());
            if (!FSource->FKeepTrailingBlanks && loadedBlanks)
                store.Peek(store.Count() - 1)->Flags |= lfLoadedBlanks;
            TLineBreak brk = lbNone;
            if (e < text.size()) {
                pos = e + 1;
                brk = lbLF;
                if (text[e] == '\r') {
                    brk = lbCR;
                    if (pos < text.size() && text[pos] == '\n') {
                        ++pos;
                        brk = lbCRLF;
                    }
                }
            } else
                pos = text.size();
            if (file) {
                store.Peek(store.Count() - 1)->LineBreak = brk;
                if (brk != lbNone) {
                    if (first == lbFollow)
                        first = brk;
                    else if (brk != first)
                        info.MixedBreaks = true;
                }
            }
        }
        store.HoldFileBytes(nullptr); // the copy goes when no line points into it
        FSource->FFileBreaks = file;
        FSource->FFileBreak = first;
        FSource->FUtf8Bom = info.Bom;
        FSource->FLoadInfo = info;
        if (tabs)
            FSource->StoreTabs();
        FSource->UpdateLongestLine();
        FSource->FCaret->SetPos(0, 0);
    } catch (...) {
        FSource->FQuickLoad = false;
        throw;
    }
    FSource->FQuickLoad = false;
}

std::string_view StreamBytes(TStream *Stream, std::string &Owned) {
    const int64_t pos = Stream->Position();
    const int64_t size = std::max<int64_t>(Stream->Size() - pos, 0);
    const auto at = static_cast<size_t>(pos);
    if (auto *mem = dynamic_cast<TMemoryStream *>(Stream)) {
        Stream->SetPosition(pos + size);
        return {static_cast<const char *>(mem->Memory()) + at, static_cast<size_t>(size)};
    }
    if (auto *str = dynamic_cast<TStringStream *>(Stream)) {
        Stream->SetPosition(pos + size);
        return std::string_view(str->DataString()).substr(at, static_cast<size_t>(size));
    }
    Owned.resize(static_cast<size_t>(size));
    if (size > 0)
        Stream->ReadBuffer(Owned.data(), size);
    return Owned;
}

void TExternalStrings::LoadFromFile(const AnsiString &FileName) {
    TStrings::LoadFromFile(FileName);
    FSource->WarnInvalidBytes(FileName);
}

// Written aside and renamed over the file, so that a failed save leaves the old file.
void TExternalStrings::SaveToFile(const AnsiString &FileName) const { WriteFileAtomic(FileName, FileBytes()); }

void TExternalStrings::LoadFromStream(TStream *Stream) {
    std::string owned;
    LoadText(StreamBytes(Stream, owned), lmFile, &owned);
}

namespace {
const char *BreakText(TLineBreak B) { return B == lbLF ? "\n" : B == lbCR ? "\r" : B == lbCRLF ? "\r\n" : ""; }
} // namespace

std::string TExternalStrings::FileBytes() const {
    auto &store = FSource->FStore;
    const bool exclude = FSource->HasOption(soExcludeReadOnlyLines);
    const TOutFormatType format = FSource->OutFormat();
    const char *term = format == ofMac ? "\r" : format == ofUnix ? "\n" : "\r\n";
    // Windows text without excluded lines has no break after its last line.
    const bool lastTerminated = format != ofWindows || exclude;
    std::string out;
    if (FSource->FUtf8Bom)
        out = "\xEF\xBB\xBF";
    int last = store.Count() - 1;
    while (exclude && last >= 0 && FSource->IsLineReadOnly(last))
        --last;
    const bool file = FSource->FFileBreaks;
    const char *docBreak = file && FSource->FFileBreak != lbFollow ? BreakText(FSource->FFileBreak) : term;
    for (int i = 0; i <= last; ++i) {
        if (exclude && FSource->IsLineReadOnly(i))
            continue;
        store.AppendFileBytes(i, out);
        const TLineBreak brk = file ? store.Peek(i)->LineBreak : lbFollow;
        if (brk == lbLF || brk == lbCR || brk == lbCRLF)
            out += BreakText(brk);
        else if (i < last)
            out += docBreak;
        else if (brk == lbFollow && lastTerminated)
            out += term;
    }
    return out;
}

void TExternalStrings::SaveToStream(TStream *Stream) const {
    const std::string out = FileBytes();
    if (!out.empty())
        Stream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TExternalStrings::Assign(const TPersistent *Source) {
    auto *src = dynamic_cast<const TStrings *>(Source);
    if (!src) {
        TStrings::Assign(Source);
        return;
    }
    AnsiString text;
    for (int i = 0; i < src->Count(); ++i) {
        text += src->Strings(i);
        text += "\r\n";
    }
    SetText(text);
    FSource->FCaret->SetPos(0, 0);
    FSource->ClearUndo();
}

void TExternalStrings::SetUpdateState(bool Updating) {
    if (Updating)
        FSource->BeginSafeUpdate(60);
    else {
        FSource->EndUpdate();
        FSource->ClearUndo();
    }
}

// ---------------------------------------------------------------- the selection view

int TSelectionStrings::GetCount() const {
    if (!FSource->HasSelection())
        return 0;
    return FSource->FBottomRight->LinePos - FSource->FTopLeft->LinePos + 1;
}

EdString TSelectionStrings::Line(int Index) const {
    const auto *s = FSource;
    int line = s->FTopLeft->LinePos + Index;
    EdString text = s->FStore.Get(line); // raw or converted, as the store's raw-read flag says
    const EdString &raw = s->FStore.GetRawLine(line);
    const bool rawMode = s->FStore.RawRead;
    auto idx = [&](int col) { return rawMode ? s->RawIndex(raw, col) : col; };
    int L = s->FTopLeft->CharPos, R = s->FBottomRight->CharPos;
    auto cut = [&](int from, int to) { // [from, to) in the text's own indexes, padded
        EdString r;
        for (int i = from; i < to; ++i)
            r += i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : U' ';
        return r;
    };
    int count = GetCount();
    if (s->FSelType == stBlockSel)
        return cut(idx(L), idx(R + 1));
    if (count == 1)
        return cut(idx(L), idx(R));
    if (Index == 0)
        return idx(L) < static_cast<int>(text.size()) ? text.substr(static_cast<size_t>(idx(L))) : EdString();
    if (Index == count - 1)
        return text.substr(0, std::min(text.size(), static_cast<size_t>(idx(R))));
    return text;
}

std::string TSelectionStrings::LineStyle(int Index) const {
    auto *s = FSource;
    int line = s->FTopLeft->LinePos + Index;
    std::string style = s->GetDisplayStyle(line);
    int L = s->FTopLeft->CharPos, R = s->FBottomRight->CharPos;
    int count = GetCount();
    int from = 0, to = static_cast<int>(style.size());
    if (s->FSelType == stBlockSel)
        from = L, to = R + 1;
    else if (count == 1)
        from = L, to = R;
    else if (Index == 0)
        from = L;
    else if (Index == count - 1)
        to = R;
    std::string r;
    for (int i = from; i < to; ++i)
        r += i < static_cast<int>(style.size()) ? style[static_cast<size_t>(i)] : '\0';
    return r;
}

void TSelectionStrings::Clear() { FSource->DeleteSelection(); }

bool TCustomMemoSource::ChangeObjectName(const AnsiString &Value) {
    if (Value == FObjectName)
        return true;
    BeginUpdate(56);
    FOldObjectName = FObjectName;
    FObjectName = Value;
    FState << msObjNameChanged;
    EndUpdate();
    return true;
}

void TCustomMemoSource::Loaded() {
    TComponent::Loaded();
    BeginUpdate(61);
    SetSaveModified(false);
    SetCaretPos(0, 0);
    EndUpdate();
    ClearUndo();
}
