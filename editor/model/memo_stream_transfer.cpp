// Text to and from streams at the caret and the selection.
#include "editor/model/memo_source.h"

#include "platform/core/string_list.h"

void TCustomMemoSource::InsertFromStream(TStream *Stream, bool AsBlock) {
    TStringList read;
    read.LoadFromStream(Stream);
    std::vector<EdString> lines;
    lines.reserve(static_cast<size_t>(read.Count()));
    for (int i = 0; i < read.Count(); ++i)
        lines.push_back(Utf8ToEd(read.Strings(i)));
    InsertLinesConverted(std::move(lines), AsBlock);
}

void TCustomMemoSource::SaveSelectionToStream(TStream *Stream) {
    if (HasSelection())
        SelectionStrings()->SaveToStream(Stream);
}
