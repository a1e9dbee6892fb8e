// Shared helpers of the tokenizer tests: table set-up and a readable dump of the pieces a parser
// hands out.
#pragma once

#include "webread/html/html_parser.h"
#include "webread/html/html_tables.h"

#include <string>

inline void EnsureHtmlTables() {
    static const bool built = [] {
        BuildTagIdTable();
        BuildAttribIdTable();
        BuildEntityNameTable();
        return true;
    }();
    (void)built;
}

inline std::string Utf8(const WideString &w) { return WideToUtf8(w); }

// One piece: text kinds as Name'text'; tags as <Name#id kind attr=value#id ...>.
inline std::string DumpPiece(TWrHtmlParser &parser) {
    std::uint8_t type = parser.PieceType();
    TWrTag *tag = type == ptHtmlTag     ? static_cast<TWrTag *>(parser.HtmlTag())
                  : type == ptCustomTag ? static_cast<TWrTag *>(parser.CustomTag())
                  : type == ptSsiTag    ? static_cast<TWrTag *>(parser.SsiTag())
                                        : nullptr;
    if (!tag)
        return std::string(PieceTypeName(type) + 2) + "'" + Utf8(parser.CollectedText()) + "'";
    std::string out = "<";
    if (tag->TagKind() == tkEnd)
        out += "/";
    out += Utf8(tag->TagName()) + "#" + std::to_string(tag->TagID());
    for (int i = 0; i < tag->Count(); ++i) {
        const auto &a = tag->Pair(i);
        out += " " + Utf8(a.Name.Get()) + "=" + Utf8(a.Value.Get()) + "#" + std::to_string(a.Number);
    }
    if (tag->TagKind() == tkEmpty)
        out += " /";
    return out + ">";
}

// Every piece the caller receives, joined by " | ".
inline std::string DumpAll(TWrHtmlParser &parser) {
    std::string out;
    while (parser.AdvanceToNextPiece()) {
        if (!out.empty())
            out += " | ";
        out += DumpPiece(parser);
    }
    return out;
}

// A parser that hands every piece kind and every tag to the caller.
inline void ShowEverything(TWrHtmlParser &parser) {
    for (std::uint8_t t = 1; t < PieceTypeCount; ++t)
        parser.SetPieceFilter(t, fiShow);
    for (TWrTagFilter *f : {parser.FilterHtmlTags(), parser.FilterCustomTags(), parser.FilterSsiTags()}) {
        f->SetStartTags(fiShow);
        f->SetEndTags(fiShow);
    }
}
