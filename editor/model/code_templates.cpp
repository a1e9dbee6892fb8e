#include "editor/model/code_templates.h"

#include "editor/foundation/class_params.h"
#include "platform/core/properties.h"

#include <mutex>

const TMetaClass TMemoCodeTemplate::StaticClass{"TMemoCodeTemplate", &TEdNamedItem::StaticClass,
                                                &TMemoCodeTemplate::Publish, &CollectionItemFactory<TMemoCodeTemplate>};
const TMetaClass TMemoCodeTemplates::StaticClass{"TMemoCodeTemplates", &TCustomEdNamedItems::StaticClass};

void TMemoCodeTemplate::Publish(TPropertyTable &Table) {
    TPublisher<TMemoCodeTemplate> p(Table);
    p.String("Name", &TMemoCodeTemplate::Name, &TMemoCodeTemplate::SetName);
    p.String("Description", &TMemoCodeTemplate::Description, &TMemoCodeTemplate::SetDescription);
    p.Strings("Code", &TMemoCodeTemplate::Code, &TMemoCodeTemplate::SetCode);
}

TMemoCodeTemplate::TMemoCodeTemplate(TCollection *Collection)
    : TEdNamedItem(Collection), FCode(std::make_unique<TStringList>()) {}

TMemoCodeTemplates::TMemoCodeTemplates(TPersistent *AOwner) : TEdNamedItems(AOwner, &TMemoCodeTemplate::StaticClass) {}

namespace {
const char Marker = '~';

AnsiString Upper(AnsiString s) {
    for (auto &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

const std::vector<TTemplateRec> ClipperSet = {
    {"access assign", "access assign declaration", "access assign | "},
    {"begins", "begin sequence (without recover)", "begin sequence\r\n\r\nend sequence;"},
    {"beginr", "begin sequence (with recover)", "begin sequence\r\n\r\nrecover\r\n\r\nend sequence;"},
    {"caseo", "case statement (with otherwise)", "do case \r\ncase | \r\notherwise\r\nendcase;"},
    {"cases", "case statement", "do case \r\ncase | \r\nendcase;"},
    {"class", "class declaration", "class | from xbp\r\nprotected:\r\n\r\nexported:\r\n\r\nendclass"},
    {"fori", "for statement (with i)", "for i := 1 to |\r\n\r\nnext i"},
    {"forj", "for statement (with j)", "for j := 1 to |\r\n\r\nnext j"},
    {"forl", "for statement (with len())", "nLen := len(|)\r\nfor i := 1 to nLen\r\n\r\nnext i"},
    {"function", "function declaration", "function |()\r\n\r\nreturn NIL"},
    {"ifn", "if statement (normal)", "if |\r\n\r\nendif"},
    {"ife", "if statement (with else)", "if |\r\n\r\nelse\r\n\r\nendif"},
    {"method", "method implementation", "method |:()\r\n\r\nreturn self"},
    {"procedure", "procedure declaration", "procedure |()\r\n\r\nreturn"},
    {"whiles", "while statement", "while |\r\n\r\nend"},
    {"while!", "while ! eof()", "while ! eof()\r\n\r\n   dbskip()\r\nend"},
};

const std::vector<TTemplateRec> PascalSet = {
    {"arrayd", "array declaration (var)", "array[0..|] of ;"},
    {"arrayc", "array declaration (const)", "array[0..|] of = ();"},
    {"cases", "case statement", "case | of\r\n  : ;\r\n  : ;\r\nend;"},
    {"casee", "case statement (with else)", "case | of\r\n  : ;\r\n  : ;\r\nelse ;\r\nend;"},
    {"classf", "class declaration (all parts)",
     "T| = class(T)\r\nprivate\r\n\r\nprotected\r\n\r\npublic\r\n\r\npublished\r\n\r\nend;"},
    {"classd", "class declaration (no parts)", "T| = class(T)\r\n\r\nend;"},
    {"classc", "class declaration (with Create/Destroy overrides)",
     "T| = class(T)\r\nprivate\r\n\r\nprotected\r\n\r\npublic\r\n  constructor Create; override;\r\n  destructor "
     "Destroy; override;\r\npublished\r\n\r\nend;"},
    {"fors", "for (no begin/end)", "for | :=  to  do"},
    {"forb", "for statement", "for | :=  to  do\r\nbegin\r\n\r\nend;"},
    {"function", "function declaration", "function |(): ;\r\nbegin\r\n\r\nend;"},
    {"ifs", "if (no begin/end)", "if | then"},
    {"ifb", "if statement", "if | then\r\nbegin\r\n\r\nend;"},
    {"ife", "if then (no begin/end) else (no begin/end)", "if | then\r\n\r\nelse"},
    {"ifeb", "if then else", "if | then\r\nbegin\r\n\r\nend\r\nelse\r\nbegin\r\n\r\nend;"},
    {"procedure", "procedure declaration", "procedure |();\r\nbegin\r\n\r\nend;"},
    {"trye", "try except", "try\r\n  |\r\nexcept\r\n\r\nend;"},
    {"tryf", "try finally", "try\r\n  |\r\nfinally\r\n\r\nend;"},
    {"trycf", "try finally (with Create/Free)",
     "|variable := typename.Create;\r\ntry\r\n\r\nfinally\r\n  "
     "variable.Free;\r\nend;"},
    {"whileb", "while statement", "while | do\r\nbegin\r\n\r\nend;"},
    {"whiles", "while (no begin)", "while | do"},
    {"withb", "with statement", "with | do\r\nbegin\r\n\r\nend;"},
    {"withs", "with (no begin)", "with | do"},
};

const std::vector<TTemplateRec> CSet = {
    {"if", "if statement", "if (|)\r\n{\r\n}"},
    {"ife", "if else statement", "if (|)\r\n{\r\n}\r\nelse\r\n{\r\n}"},
    {"for", "for statement", "for (|; ; )\r\n{\r\n}"},
    {"fori", "for loop (with i)", "for (int i = 0; i < |; ++i)\r\n{\r\n}"},
    {"while", "while statement", "while (|)\r\n{\r\n}"},
    {"do", "do while statement", "do\r\n{\r\n    |\r\n} while ();"},
    {"switch", "switch statement", "switch (|)\r\n{\r\ncase :\r\n    break;\r\ndefault:\r\n    break;\r\n}"},
    {"case", "case label", "case |:\r\n    break;"},
    {"struct", "struct declaration", "struct |\r\n{\r\n};"},
    {"class", "class declaration", "class |\r\n{\r\npublic:\r\n\r\nprivate:\r\n};"},
    {"enum", "enum declaration", "enum |\r\n{\r\n};"},
    {"try", "try catch", "try\r\n{\r\n    |\r\n}\r\ncatch (...)\r\n{\r\n}"},
    {"main", "main function", "int main(int argc, char *argv[])\r\n{\r\n    |\r\n    return 0;\r\n}"},
    {"func", "function definition", "void |()\r\n{\r\n}"},
    {"inc", "include directive", "#include \"|\""},
    {"incs", "system include directive", "#include <|>"},
    {"guard", "include guard", "#ifndef |\r\n#define \r\n\r\n#endif"},
};

void FillClipper(TMemoCodeTemplates &t) { LoadTemplateTable(t, ClipperSet); }
void FillPascal(TMemoCodeTemplates &t) { LoadTemplateTable(t, PascalSet); }
void FillC(TMemoCodeTemplates &t) { LoadTemplateTable(t, CSet); }

void RegisterBuiltInSets() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterTemplateSet("None", nullptr);
        RegisterTemplateSet("Custom", nullptr);
        RegisterTemplateSet("Pascal", &FillPascal);
        RegisterTemplateSet("C", &FillC);
        RegisterTemplateSet("Clipper", &FillClipper);
    });
}
} // namespace

void RegisterTemplateSet(const AnsiString &Name, TTemplateSetProc Proc) {
    RegisterObjectParams(&TMemoCodeTemplates::StaticClass, {{"CodeTemplates.Lang", TParamValue(Name)}}, true, Proc);
}

TTemplateSetProc FindTemplateSet(const AnsiString &Name, bool &Found) {
    RegisterBuiltInSets();
    auto *item = FindObjectParams(&TMemoCodeTemplates::StaticClass, {{"CodeTemplates.Lang", TParamValue(Name)}},
                                  pmIgnoreCase, 1);
    Found = item != nullptr;
    if (!item)
        return nullptr;
    auto *proc = std::any_cast<TTemplateSetProc>(&item->Payload);
    return proc ? *proc : nullptr;
}

void AddTemplate(TMemoCodeTemplates &Templates, const AnsiString &Name, const AnsiString &Description,
                 const AnsiString &Code) {
    auto *t = static_cast<TMemoCodeTemplate *>(Templates.Add());
    t->SetName(Name);
    t->SetDescription(Description);
    t->Code()->SetText(Code);
}

void LoadTemplateTable(TMemoCodeTemplates &Templates, const std::vector<TTemplateRec> &Table) {
    Templates.BeginUpdate();
    Templates.Clear();
    for (const auto &r : Table)
        AddTemplate(Templates, r.Name, r.Description, r.Code);
    Templates.EndUpdate();
}

void FilterTemplates(const TMemoCodeTemplates &Templates, std::vector<TMemoCodeTemplate *> &Result,
                     const AnsiString &Word, bool &Exact) {
    Result.clear();
    Exact = false;
    const AnsiString w = Upper(Word);
    auto starts = [&](TMemoCodeTemplate *t) { return Upper(t->Name()).compare(0, w.size(), w) == 0; };
    if (!w.empty()) {
        for (int i = 0; i < Templates.Count(); ++i) {
            TMemoCodeTemplate *t = Templates.Template(i);
            if (starts(t)) {
                if (Upper(t->Name()) == w) {
                    Result.push_back(t);
                    Exact = true;
                    return;
                }
                break;
            }
        }
    }
    for (int i = 0; i < Templates.Count(); ++i)
        if (w.empty() || starts(Templates.Template(i)))
            Result.push_back(Templates.Template(i));
    if (Result.empty())
        for (int i = 0; i < Templates.Count(); ++i)
            Result.push_back(Templates.Template(i));
}

AnsiString TemplateDisplayText(const TMemoCodeTemplate &Template) {
    return Template.Description() + "|" + Marker + Template.Name() + Marker;
}

int FillTemplateList(const TMemoCodeTemplates &Templates, TStrings &Strings, const AnsiString &Word) {
    Strings.Clear();
    std::vector<TMemoCodeTemplate *> selected;
    bool exact;
    FilterTemplates(Templates, selected, Word, exact);
    for (auto *t : selected)
        Strings.AddObject(TemplateDisplayText(*t), t); // the template itself; its Index() is the collection index
    return exact ? 0 : -1;
}
