// Helpers for the RTF writer and reader tests.
#pragma once

#include "editor/rtf/rtf_reader.h"
#include "platform/graphics/graphics_objects.h"

#include <string>
#include <vector>

struct ImportedPiece {
    std::string Text, Font;
    int Size = 0;
    TColor Color = 0, Back = 0;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
};

inline std::vector<ImportedPiece> ImportPieces(std::string_view Rtf, const AnsiString &DefaultFont = AnsiString()) {
    std::vector<ImportedPiece> Out;
    TEdRtfImporter Imp;
    Imp.DefaultFontName = DefaultFont;
    Imp.OnImportText = [&Out](TEdImporter *, const AnsiString &Text, TFont *F, TColor Back) {
        Out.push_back({Text, F->Name(), F->Size(), F->Color(), Back, F->Style().Contains(fsBold),
                       F->Style().Contains(fsItalic), F->Style().Contains(fsUnderline),
                       F->Style().Contains(fsStrikeOut)});
    };
    Imp.Import(Rtf);
    return Out;
}

inline std::string ImportPlain(std::string_view Rtf) {
    std::string Text;
    for (const auto &P : ImportPieces(Rtf))
        Text += P.Text;
    return Text;
}
