// The shell list arranges its icons itself: a folder's icons flow anew when the list is resized.
#include "controls/shell/tests/shell_fixture.h"

namespace {

TEST_F(ShellListTest, IconsFlowAgainWhenTheListIsResized) {
    TSxShellList *l = List(Site);
    EXPECT_TRUE(l->IconOptions()->AutoArrange());
    l->SetViewStyle(vsIcon);
    ASSERT_GE(l->Items()->Count(), 4);
    const TRect cell = l->Items()->Item(0)->DisplayRect();
    const int frame = l->Width() - l->ClientWidth();
    for (int perRow : {3, 1}) {
        SCOPED_TRACE(perRow);
        l->SetWidth(frame + perRow * cell.Width() + cell.Width() / 2);
        Display.ProcessMessages();
        for (int i = 0; i < l->Items()->Count(); ++i)
            EXPECT_EQ(l->Items()->Item(i)->DisplayRect(),
                      Bounds((i % perRow) * cell.Width(), (i / perRow) * cell.Height(), cell.Width(), cell.Height()))
                << l->Items()->Item(i)->Caption();
    }
}

} // namespace
