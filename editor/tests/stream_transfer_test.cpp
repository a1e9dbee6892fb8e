// Text through streams: the selection written out, a stream's lines inserted at the caret as a
// stream or as a block.
#include "editor/model/memo_source.h"
#include "editor/tests/model_helpers.h"

#include "platform/core/streams.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamTransfer, SelectionOutAndLinesInAsStreamOrBlock) {
    TMemoSource Source(nullptr);
    Load(Source, {"alpha", "beta", "gamma"});
    TStringStream none;
    Source.SaveSelectionToStream(&none);
    EXPECT_EQ(none.DataString(), "") << "no selection, nothing written";
    Source.SetSelection(stStreamSel, 2, 0, 3, 1);
    TStringStream out;
    Source.SaveSelectionToStream(&out);
    EXPECT_EQ(out.DataString(), "pha\r\nbet\r\n");

    // As a stream: the lines join the text at the caret.
    Source.ClearSelection();
    Source.SetCaretPos(1, 2);
    TStringStream in("XY\r\nZ");
    Source.InsertFromStream(&in, false);
    EXPECT_EQ(EdToUtf8(Source.GetText()), "alpha\r\nbeta\r\ngXY\r\nZamma");
    // As a block: each line goes into its own line at the caret's column.
    Load(Source, {"abc", "def"});
    Source.SetCaretPos(1, 0);
    TStringStream block("12\n34");
    Source.InsertFromStream(&block, true);
    EXPECT_EQ(EdToUtf8(Source.GetText()), "a12bc\r\nd34ef");
}

} // namespace
