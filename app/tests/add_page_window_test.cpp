// The Add Page window on the headless display: what "Ok" stores and what "Cancel" leaves alone.
#include "app/windows/add_page_window.h"
#include "controls/register_styled_controls.h"
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "document_fixture.h"

namespace {

class AddPageWindowTest : public DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        RegisterStyledControls();
        Window = CreateForm<TaddPagewin>(Application);
    }
    // Shows the window; once it is up, fills the boxes and clicks Ok or Cancel.
    void AddPage(const AnsiString &Title, const AnsiString &Url, const AnsiString &Text, bool Ok) {
        Display.Enqueue([=, this] {
            EXPECT_EQ(Window->SxEdit1->Text(), "");
            EXPECT_EQ(Window->SxEdit2->Text(), "");
            EXPECT_EQ(Window->SxEdit3->Text(), "");
            Window->SxEdit1->SetText(Title);
            Window->SxEdit2->SetText(Url);
            Window->SxEdit3->SetText(Text);
            if (Ok)
                Display.ClickControl(Window->SxButton1);
            else
                Display.ClickControl(Window->SxButton2);
        });
        Window->ShowAddPage();
    }
    TaddPagewin *Window = nullptr;
};

TEST_F(AddPageWindowTest, OkStoresAHandAddedPageAsTyped) {
    AddPage("My page", " http://site.test/a page ", "Some <b>text</b> & more", true);
    SpiderDocument &db = *Doc->PageDatabase();
    ASSERT_EQ(db.PageCount(), 1);
    PageData page;
    db.GetPageInfo(0, page);
    EXPECT_EQ(WideToUtf8(page.Title), "My page");
    EXPECT_EQ(WideToUtf8(page.Url), " http://site.test/a page ");
    EXPECT_EQ(page.Content, "Some <b>text</b> & more");
    EXPECT_EQ(page.ManuallyAdded, 1);
    EXPECT_EQ(page.Weight, 1);
    EXPECT_TRUE(page.Indexed.empty() && page.MetaKeywords.empty() && page.MetaDescription.empty() &&
                page.UserKeywords.empty());
    EXPECT_FALSE(Window->Visible());
    // The boxes are empty again at the next opening; Cancel stores nothing.
    AddPage("Other", "http://site.test/b.html", "", false);
    EXPECT_EQ(db.PageCount(), 1);
}

} // namespace
