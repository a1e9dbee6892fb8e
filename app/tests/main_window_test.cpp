// The main window: its layout at start, the editors wired both ways to the document, and the
// save question on New, Open, close and Exit.
#include "main_window_fixture.h"

#include "app/flash_widgets.h"
#include "controls/sx_buttons.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_toolbar.h"
#include "platform/ui/stdctrls/panels.h"

TEST_F(MainWindowTest, StartsAtItsDesignedSizeWithAnEmptyDocumentInTheMiddle) {
    EXPECT_EQ(Main->Width(), 722);
    EXPECT_EQ(Main->Height(), 600);
    EXPECT_EQ(Main->Caption(), ProgramTitle);
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(CurrentDocument->Parent(), Main->moviePanel);
    EXPECT_FALSE(CurrentDocument->AnyModified());
    const int expectLeft = std::max(0, (Main->moviePanel->ClientWidth() - CurrentDocument->Width()) / 2);
    const int expectTop = std::max(0, (Main->moviePanel->ClientHeight() - CurrentDocument->Height()) / 2);
    EXPECT_EQ(CurrentDocument->Left(), expectLeft);
    EXPECT_EQ(CurrentDocument->Top(), expectTop);
    EXPECT_EQ(Main->TabSheet2->Caption(), "Settings");
    EXPECT_EQ(Main->mainPanel->Parent(), Main->TabSheet2);
    EXPECT_TRUE(Main->mainPanel->Visible());
    // The new document selects its button, so the button's panel shows below the document's.
    EXPECT_TRUE(Main->buttonPanel->Visible());
    EXPECT_FALSE(Main->tfPanel->Visible());
    EXPECT_EQ(Main->buttonPanel->Top(), 5 + Main->mainPanel->Height() + 4);
    EXPECT_EQ(Main->SxToolbar3->ControlCount(), 9);
    Display.SaveSnapshot(Main->Handle(), TEST_BINARY_DIR "/main_window.png");
}
