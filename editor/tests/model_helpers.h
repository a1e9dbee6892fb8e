// Small helpers shared by the text-model tests.
#pragma once

#include "editor/model/memo_source.h"

#include <string>
#include <vector>

// The stored lines as UTF-8.
inline std::vector<std::string> RawLines(const TCustomMemoSource &s) {
    std::vector<std::string> r;
    for (int i = 0; i < s.GetLineCount(); ++i)
        r.push_back(EdToUtf8(s.Strings().GetRawLine(i)));
    return r;
}

inline std::vector<std::string> L(std::initializer_list<const char *> lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

// A source loaded with lines joined by CR LF, caret at (Char, Line).
inline void Load(TCustomMemoSource &s, std::initializer_list<const char *> lines, int Char = 0, int Line = 0) {
    std::string text;
    for (const char *l : lines)
        text += std::string(l) + "\r\n";
    s.SetTextUtf8(text);
    s.SetCaretPos(Char, Line);
    s.ClearUndo();
}

// A view that records what the source reports.
struct StateRecorder {
    TCustomMemoSource *S;
    TMemoState Last;
    int Count = 0, First = 0, LastLine = 0;
    explicit StateRecorder(TCustomMemoSource &s) : S(&s) {
        s.AddView(EdMethod<void(TObject *, int, int)>(this, &StateRecorder::Changed), false);
    }
    void Changed(TObject *, int first, int last) {
        Last = S->State();
        First = first;
        LastLine = last;
        ++Count;
    }
};
