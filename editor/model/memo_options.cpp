// The memo source's published settings and the global options sources may follow.
#include "editor/model/code_templates.h"
#include "editor/model/memo_source.h"
#include "editor/parser/simple_parser.h"
#include "platform/core/properties.h"

const TEnumInfo StringsOptionInfo("TStringsOption",
                                  {"soBackUnindents", "soGroupUndo", "soBeyondFileEnd", "soForceCutCopy",
                                   "soAutoIndent", "soSmartTab", "soFindTextAtCursor", "soCreateBackups",
                                   "soPersistentBlocks", "soOverwriteBlocks", "soLimitEOL", "soUseTabCharacter",
                                   "soCursorOnTabs", "soOptimalFill", "soSelectFoundText", "soExcludeReadOnlyLines",
                                   "soCursorAlwaysOnTabs", "soUsePrevIndent", "soRetainColumn"});
const TEnumInfo BlockOptionInfo("TBlockOption", {"bkStreamSel", "bkBlockSel", "bkNone", "bkBoth"});
const TEnumInfo OutFormatInfo("TOutFormatType", {"ofWindows", "ofMac", "ofUnix"});

const TMetaClass TMemoSource::StaticClass{"TMemoSource", &TCustomMemoSource::StaticClass, &TMemoSource::Publish,
                                          &ComponentFactory<TMemoSource>};
const TMetaClass TMemoSourceOptions::StaticClass{"TMemoSourceOptions", &TOptionExt::StaticClass,
                                                 &TMemoSourceOptions::Publish};

void TMemoSource::Publish(TPropertyTable &Table) {
    TPublisher<TMemoSource> p(Table);
    p.Set("Options", StringsOptionInfo, &TMemoSource::Options, &TMemoSource::SetOptions).NoDefault();
    p.String("TabStops", &TMemoSource::TabStops, &TMemoSource::SetTabStops).NoDefault();
    p.String("Delimeters", &TMemoSource::Delimeters, &TMemoSource::SetDelimeters).NoDefault();
    p.Boolean("ReadOnly", &TMemoSource::ReadOnly, &TMemoSource::SetReadOnly).NoDefault();
    p.Integer("BlockIndent", &TMemoSource::BlockIndent, &TMemoSource::SetBlockIndent).Default(1);
    p.Integer("SpacesInTab", &TMemoSource::SpacesInTab, &TMemoSource::SetSpacesInTab).NoDefault();
    p.String("TemplatesType", &TMemoSource::TemplatesType, &TMemoSource::SetTemplatesType).NoDefault();
    p.Boolean("HighlightUrls", &TMemoSource::HighlightUrls, &TMemoSource::SetHighlightUrls).NoDefault();
    p.Enumeration("BlockOption", BlockOptionInfo, &TMemoSource::BlockOption, &TMemoSource::SetBlockOption)
        .Default(bkBoth);
    p.Enumeration("OutFormat", OutFormatInfo, &TMemoSource::OutFormat, &TMemoSource::SetOutFormat).Default(ofWindows);
    p.Boolean("AllowUndo", &TMemoSource::AllowUndo, &TMemoSource::SetAllowUndo).Default(true);
    p.Integer("UndoLimit", &TMemoSource::UndoLimit, &TMemoSource::SetUndoLimit).Default(0);
    p.Boolean("UseGlobalOptions", &TMemoSource::UseGlobalOptions, &TMemoSource::SetUseGlobalOptions).NoDefault();
}

void TCustomMemoSource::SetOptions(TStringsOptions Value) {
    if (Value == FOptions)
        return;
    const TStringsOptions old = FOptions;
    FOptions = Value;
    if (Value.Contains(soUseTabCharacter) && !old.Contains(soUseTabCharacter))
        FOptions.Exclude(soSmartTab);
    else if (old.Contains(soUseTabCharacter) && Value.Contains(soSmartTab))
        FOptions.Exclude(soUseTabCharacter);
    // Stored lines hold tab characters only once soUseTabCharacter has been on; from then on the
    // display text goes through the expansion (lines without tabs are still shown as stored).
    if (FOptions.Contains(soUseTabCharacter))
        StoreTabs();
    if (old.Contains(soBeyondFileEnd) && !FOptions.Contains(soBeyondFileEnd) && CaretLine() >= GetLineCount())
        FileEnd();
}

void TCustomMemoSource::StoreTabs() {
    if (FStoreExpands)
        return;
    FStore.SetConvert([this](EdString &s) { ExpandLineTabs(s); });
    FStoreExpands = true;
}

void TCustomMemoSource::SetDelimeters(const AnsiString &Value) {
    FDelimitersText = Value;
    FDelimiterSet = TCharSet{};
    FDelimiterSet.IncludeRange(0, 32);
    AddCharsToSet(Utf8ToEd(Value), FDelimiterSet);
}

void TCustomMemoSource::SetReadOnly(bool Value) {
    if (Value == FReadOnly)
        return;
    BeginUpdate(70);
    FReadOnly = Value;
    FState << msReadOnlyChanged;
    EndUpdate();
}

void TCustomMemoSource::SetUseGlobalOptions(bool Value) {
    if (Value == FUseGlobalOptions)
        return;
    if (Value)
        ApplyGlobalOptions();
    FUseGlobalOptions = Value;
}

void TCustomMemoSource::ApplyGlobalOptions() {
    TMemoSourceOptions &g = GetMemoSourceOptions();
    SetOptions(g.Options());
    SetTabStops(g.TabStops());
    SetDelimeters(g.Delimeters());
    SetBlockIndent(g.BlockIndent());
    FKeepTrailingBlanks = g.KeepTrailingBlanks();
}

void TCustomMemoSource::SetCodeTemplates(const TMemoCodeTemplates *Value) { FTemplates->Assign(Value); }

void TCustomMemoSource::SetTemplatesType(const AnsiString &Value) {
    if (Value == FTemplatesType)
        return;
    bool found;
    TTemplateSetProc proc = FindTemplateSet(Value, found);
    if (!found)
        return;
    FTemplatesType = Value;
    if (proc)
        proc(*FTemplates);
}

void TMemoSourceOptions::Publish(TPropertyTable &Table) {
    TPublisher<TMemoSourceOptions> p(Table);
    p.Boolean("KeepTrailingBlanks", &TMemoSourceOptions::KeepTrailingBlanks,
              &TMemoSourceOptions::SetKeepTrailingBlanks);
    p.Set("Options", StringsOptionInfo, &TMemoSourceOptions::Options, &TMemoSourceOptions::SetOptions);
    p.String("TabStops", &TMemoSourceOptions::TabStops, &TMemoSourceOptions::SetTabStops);
    p.String("Delimeters", &TMemoSourceOptions::Delimeters, &TMemoSourceOptions::SetDelimeters);
    p.Integer("BlockIndent", &TMemoSourceOptions::BlockIndent, &TMemoSourceOptions::SetBlockIndent);
}

void TMemoSourceOptions::InitGlobal() {
    BeginUpdate();
    SetOptions(DefaultStringsOptions);
    SetTabStops("9,17");
    SetBlockIndent(1);
    SetDelimeters("/{}+-*():=,;><$.#[]^@&~|%'");
    EndUpdate();
}

void TMemoSourceOptions::Changed() {
    if (ChangesSuppressed())
        return;
    for (TCustomMemoSource *s : TCustomMemoSource::MemoSourceList())
        if (s->UseGlobalOptions())
            s->ApplyGlobalOptions();
}

TMemoSourceOptions &GetMemoSourceOptions() { return TOptionExt::GetGlobalOptions<TMemoSourceOptions>(); }
