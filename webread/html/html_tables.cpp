// The table contents are the HTML 4.01 element, attribute and entity names with this component
// family's fixed numbering; the IDs are shared with stored filter settings and must not change.
#include "webread/html/html_tables.h"

#include "webread/containers/hash.h"

#include <atomic>
#include <memory>

namespace {

struct TWrNameId {
    const char16_t *Name;
    std::uint32_t ID;
};

const TWrNameId TagIds[95] = {
    {u"A", 1},           {u"ABBR", 2},      {u"ACRONYM", 3},   {u"ADDRESS", 4},   {u"APPLET", 5},   {u"AREA", 6},
    {u"B", 7},           {u"BASE", 8},      {u"BASEFONT", 9},  {u"BDO", 10},      {u"BGSOUND", 11}, {u"BIG", 12},
    {u"BLOCKQUOTE", 13}, {u"BODY", 14},     {u"BR", 15},       {u"BUTTON", 16},   {u"CAPTION", 17}, {u"CENTER", 18},
    {u"CITE", 19},       {u"CODE", 20},     {u"COL", 21},      {u"COLGROUP", 22}, {u"DD", 24},      {u"DEL", 25},
    {u"DFN", 26},        {u"DIR", 27},      {u"DIV", 28},      {u"DL", 29},       {u"DT", 30},      {u"EM", 35},
    {u"EMBED", 36},      {u"FIELDSET", 38}, {u"FONT", 40},     {u"FORM", 41},     {u"FRAME", 42},   {u"FRAMESET", 43},
    {u"H1", 45},         {u"H2", 46},       {u"H3", 47},       {u"H4", 48},       {u"H5", 49},      {u"H6", 50},
    {u"HEAD", 51},       {u"HR", 52},       {u"HTML", 53},     {u"I", 54},        {u"IFRAME", 56},  {u"IMG", 57},
    {u"INPUT", 59},      {u"INS", 60},      {u"ISINDEX", 61},  {u"KBD", 62},      {u"LABEL", 63},   {u"LEGEND", 64},
    {u"LI", 65},         {u"LINK", 66},     {u"MAP", 67},      {u"MENU", 68},     {u"META", 69},    {u"NOBR", 70},
    {u"NOEMBED", 71},    {u"NOFRAMES", 72}, {u"NOSCRIPT", 73}, {u"OBJECT", 74},   {u"OL", 75},      {u"OPTGROUP", 76},
    {u"OPTION", 77},     {u"P", 78},        {u"PARAM", 79},    {u"PRE", 80},      {u"Q", 82},       {u"S", 83},
    {u"SAMP", 84},       {u"SCRIPT", 85},   {u"SELECT", 86},   {u"SMALL", 88},    {u"SPAN", 89},    {u"STRIKE", 90},
    {u"STRONG", 91},     {u"STYLE", 92},    {u"SUB", 93},      {u"SUP", 94},      {u"TABLE", 95},   {u"TBODY", 96},
    {u"TD", 97},         {u"TEXTAREA", 98}, {u"TFOOT", 99},    {u"TH", 100},      {u"THEAD", 101},  {u"TITLE", 102},
    {u"TR", 103},        {u"TT", 104},      {u"U", 105},       {u"UL", 106},      {u"VAR", 107},
};

const TWrNameId AttribIds[120] = {
    {u"abbr", 1},        {u"accept", 2},        {u"accept-charset", 3}, {u"accesskey", 4},
    {u"action", 5},      {u"align", 6},         {u"alink", 7},          {u"alt", 8},
    {u"archive", 9},     {u"axis", 10},         {u"background", 11},    {u"bgcolor", 12},
    {u"border", 13},     {u"cellpadding", 14},  {u"cellspacing", 15},   {u"char", 17},
    {u"charoff", 18},    {u"charset", 19},      {u"checked", 20},       {u"cite", 21},
    {u"class", 22},      {u"classid", 23},      {u"clear", 24},         {u"code", 26},
    {u"codebase", 27},   {u"codetype", 28},     {u"color", 29},         {u"cols", 30},
    {u"colspan", 31},    {u"compact", 32},      {u"content", 33},       {u"coords", 34},
    {u"data", 35},       {u"datetime", 36},     {u"declare", 37},       {u"defer", 38},
    {u"dir", 39},        {u"disabled", 40},     {u"enctype", 42},       {u"face", 45},
    {u"for", 47},        {u"frame", 48},        {u"frameborder", 49},   {u"headers", 50},
    {u"height", 51},     {u"href", 52},         {u"hreflang", 53},      {u"hspace", 54},
    {u"http-equiv", 55}, {u"id", 56},           {u"ismap", 57},         {u"label", 58},
    {u"lang", 59},       {u"language", 60},     {u"link", 61},          {u"longdesc", 62},
    {u"lowsrc", 63},     {u"marginheight", 64}, {u"marginwidth", 65},   {u"maxlength", 66},
    {u"media", 67},      {u"method", 68},       {u"multiple", 69},      {u"name", 70},
    {u"nohref", 71},     {u"noresize", 72},     {u"noshade", 73},       {u"nowrap", 74},
    {u"object", 75},     {u"onblur", 76},       {u"onchange", 77},      {u"onclick", 78},
    {u"ondblclick", 79}, {u"onfocus", 80},      {u"onkeydown", 81},     {u"onkeypress", 82},
    {u"onkeyup", 83},    {u"onload", 84},       {u"onmousedown", 85},   {u"onmousemove", 86},
    {u"onmouseout", 87}, {u"onmouseover", 88},  {u"onmouseup", 89},     {u"onreset", 90},
    {u"onselect", 91},   {u"onsubmit", 92},     {u"onunload", 93},      {u"profile", 94},
    {u"prompt", 95},     {u"readonly", 96},     {u"rel", 97},           {u"rev", 98},
    {u"rows", 99},       {u"rowspan", 100},     {u"rules", 101},        {u"scheme", 102},
    {u"scope", 103},     {u"scrolling", 104},   {u"selected", 105},     {u"shape", 106},
    {u"size", 107},      {u"span", 109},        {u"src", 110},          {u"standby", 111},
    {u"start", 112},     {u"style", 113},       {u"summary", 114},      {u"tabindex", 115},
    {u"target", 116},    {u"text", 117},        {u"title", 119},        {u"type", 120},
    {u"usemap", 121},    {u"valign", 122},      {u"value", 123},        {u"valuetype", 124},
    {u"version", 126},   {u"vlink", 128},       {u"vspace", 129},       {u"width", 130},
};

// Raises a table's bucket count before filling; never lowers it.
void EnsureHashCount(TWrHash *Table, int Count) {
    if (Table->HashCount() < Count)
        Table->SetHashCount(Count);
}

void StoreCardinal(TWrCardinalHash *Table, std::u16string_view Name, std::uint32_t ID) {
    WideString key(Name);
    *static_cast<std::uint32_t *>(Table->FindOrInsert(&key)) = ID;
}

} // namespace

#include "webread/html/entity_records.inc"

TWrCardinalHash *HtmlTagIdTable() {
    static const std::unique_ptr<TWrCardinalHash> table = NewCardinalHash(WideStringKeyHandlerCI());
    return table.get();
}

TWrCardinalHash *HtmlAttribIdTable() {
    static const std::unique_ptr<TWrCardinalHash> table = NewCardinalHash(WideStringKeyHandlerCI());
    return table.get();
}

TWrWideStringHash *HtmlEntityNameTable() {
    static const std::unique_ptr<TWrWideStringHash> table = NewWideStringHash(WideStringKeyHandlerCS());
    return table.get();
}

namespace {
std::atomic<std::uint32_t> GTagIdGeneration{0};
} // namespace

void AddTagId(std::u16string_view Name, std::uint32_t ID) {
    StoreCardinal(HtmlTagIdTable(), Name, ID);
    GTagIdGeneration.fetch_add(1, std::memory_order_release);
}

std::uint32_t TagIdTableGeneration() { return GTagIdGeneration.load(std::memory_order_acquire); }

void AddAttribId(std::u16string_view Name, std::uint32_t ID) { StoreCardinal(HtmlAttribIdTable(), Name, ID); }

void AddEntityTable(const TWrEntityRecord *Records, int Count) {
    TWrWideStringHash *table = HtmlEntityNameTable();
    for (int i = 0; i < Count; ++i) {
        WideString key(Records[i].Name);
        static_cast<TWrWideStr *>(table->FindOrInsert(&key))->Set(std::u16string_view(&Records[i].Value, 1));
    }
}

void BuildTagIdTable() {
    EnsureHashCount(HtmlTagIdTable(), 95);
    for (const auto &t : TagIds)
        AddTagId(t.Name, t.ID);
}

void BuildAttribIdTable() {
    EnsureHashCount(HtmlAttribIdTable(), 120);
    for (const auto &a : AttribIds)
        AddAttribId(a.Name, a.ID);
}

void BuildEntityNameTable() {
    EnsureHashCount(HtmlEntityNameTable(), 253);
    AddEntityTable(EntitiesLatin1, 96);
    AddEntityTable(EntitiesSpecial, 33);
    AddEntityTable(EntitiesSymbols, 124);
}

std::uint32_t LookupTagId(const char16_t *Name, int Length) { return HtmlTagIdTable()->LookupIdByText(Name, Length); }

std::uint32_t LookupAttribId(const char16_t *Name, int Length) {
    return HtmlAttribIdTable()->LookupIdByText(Name, Length);
}

const WideString *LookupEntity(const char16_t *Name, int Length) {
    auto *item = static_cast<TWrWideStr *>(HtmlEntityNameTable()->FindBuffer(Name, Length));
    return item ? &item->Get() : nullptr;
}
