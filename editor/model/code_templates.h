// Code templates: named snippets the control lists and inserts when the user completes a word.
// Sets of built-in templates are registered by name and loaded through TemplatesType.
#pragma once

#include "editor/foundation/named_items.h"

#include <memory>
#include <vector>

class TMemoCodeTemplate : public TEdNamedItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TMemoCodeTemplate(TCollection *Collection);

    const AnsiString &Description() const { return FDescription; }
    void SetDescription(const AnsiString &Value) { FDescription = Value; }
    TStrings *Code() const { return FCode.get(); }
    void SetCode(const TStrings *Value) { FCode->Assign(Value); }

  private:
    AnsiString FDescription;
    std::unique_ptr<TStringList> FCode;
};

class TMemoCodeTemplates : public TEdNamedItems {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TMemoCodeTemplates(TPersistent *AOwner);
    TMemoCodeTemplate *Template(int Index) const { return static_cast<TMemoCodeTemplate *>(Items(Index)); }
};

struct TTemplateRec {
    const char *Name;
    const char *Description;
    const char *Code; // lines separated by CR LF
};

// A set filler: fills a collection with the set's templates.
using TTemplateSetProc = void (*)(TMemoCodeTemplates &Templates);

void RegisterTemplateSet(const AnsiString &Name, TTemplateSetProc Proc);
// The filler of the enabled set of that name (ignoring case); Found tells whether the set exists.
TTemplateSetProc FindTemplateSet(const AnsiString &Name, bool &Found);

void AddTemplate(TMemoCodeTemplates &Templates, const AnsiString &Name, const AnsiString &Description,
                 const AnsiString &Code);
void LoadTemplateTable(TMemoCodeTemplates &Templates, const std::vector<TTemplateRec> &Table);
// Selects the templates for a typed word; Exact when one name equals it.
void FilterTemplates(const TMemoCodeTemplates &Templates, std::vector<TMemoCodeTemplate *> &Result,
                     const AnsiString &Word, bool &Exact);
AnsiString TemplateDisplayText(const TMemoCodeTemplate &Template);
// Fills Strings with the display texts (each template as the object); 0 for an exact match, else -1.
int FillTemplateList(const TMemoCodeTemplates &Templates, TStrings &Strings, const AnsiString &Word);
