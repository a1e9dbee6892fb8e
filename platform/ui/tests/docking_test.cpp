// The docking bookkeeping on its own: a bare site that records what it is told.
#include "platform/ui/docking.h"

#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

namespace {

class TRecordingSite : public TCustomControl, public IDockSite {
  public:
    using TCustomControl::TCustomControl;
    ~TRecordingSite() override { docking::ForgetSite(this); }
    TWinControl *SiteControl() override { return this; }
    bool IsDockSite() const override { return Open; }
    bool AcceptsDock(TDragDockObject &Source, TPoint Screen) override { return AskDock(Source, Screen); }
    void DockDrop(TDragDockObject &Source, TPoint Screen) override {
        Source.Control->SetParent(this);
        Log.push_back("drop");
        TellDropped(Source, Screen);
    }
    bool AllowUndock(TControl *Client, TWinControl *NewTarget) override { return AskUndock(Client, NewTarget); }
    void RemoveDockClient(TControl *Client) override {
        (void)Client;
        Log.push_back("remove");
    }
    bool Open = true;
    std::vector<std::string> Log;
};

class DockingLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        A = new TRecordingSite(Form);
        A->SetParent(Form);
        A->SetBounds(0, 0, 150, 150);
        B = new TRecordingSite(Form);
        B->SetParent(Form);
        B->SetBounds(200, 0, 150, 150);
        Client = new TCustomControl(Form);
        Client->SetParent(Form);
        Client->SetBounds(10, 200, 50, 40);
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }
    THeadlessDisplay Display;
    TForm *Form = nullptr;
    TRecordingSite *A = nullptr, *B = nullptr;
    TCustomControl *Client = nullptr;
};

TEST_F(DockingLayerTest, SitesTakeAskAndLetGoInOrder) {
    ASSERT_TRUE(docking::ManualDock(Client, A, A->ClientToScreen({5, 5})));
    EXPECT_EQ(docking::HostDockSite(Client), A);
    EXPECT_FALSE(docking::ManualDock(Client, A, {})) << "already docked there";
    // The old site is asked before the new one gets it.
    bool allow = false;
    A->OnUnDock = [&](TObject *Sender, TControl *, TWinControl *Target, bool &Allow) {
        EXPECT_EQ(Sender, A);
        EXPECT_EQ(Target, B);
        Allow = allow;
    };
    EXPECT_FALSE(docking::ManualDock(Client, B, {}));
    EXPECT_EQ(Client->Parent(), A);
    allow = true;
    B->OnDockOver = [](TObject *, TDragDockObject *, int, int, TDragState, bool &Accept) { Accept = false; };
    EXPECT_FALSE(docking::ManualDock(Client, B, {})) << "the new site refuses first";
    EXPECT_EQ(A->Log, std::vector<std::string>{"drop"});
    B->OnDockOver = nullptr;
    ASSERT_TRUE(docking::ManualDock(Client, B, {}));
    EXPECT_EQ(A->Log, (std::vector<std::string>{"drop", "remove"}));
    EXPECT_EQ(Client->Parent(), B);
    B->Open = false;
    EXPECT_EQ(docking::SiteAt(B->ClientToScreen({20, 20}), nullptr), nullptr) << "a closed site takes nothing";
    EXPECT_EQ(docking::SiteAt(A->ClientToScreen({20, 20}), nullptr), A);
}

TEST_F(DockingLayerTest, AFloatingClientLivesInAWindowThatGoesWhenItLeaves) {
    TCustomForm *host = docking::ManualFloat(Client, {50, 50, 150, 120});
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(docking::Floating(Client));
    EXPECT_EQ(Client->Parent(), host);
    EXPECT_EQ(docking::ManualFloat(Client, {0, 0, 10, 10}), host) << "already floating";
    ASSERT_TRUE(docking::ManualDock(Client, A, {}));
    Display.ProcessMessages();
    EXPECT_FALSE(docking::Floating(Client));
    EXPECT_EQ(Screen->FormCount(), 1) << "the floating window was released";
}

TEST_F(DockingLayerTest, APressBecomesADragOnlyAfterTheMouseMovesAndAFreedClientIsForgotten) {
    ASSERT_TRUE(docking::ManualDock(Client, A, {}));
    docking::BeginDrag(Client, {10, 10});
    EXPECT_TRUE(docking::DragPending());
    EXPECT_FALSE(docking::DragMove({12, 12}));
    EXPECT_FALSE(docking::EndDrag({13, 13})) << "a click, not a drag";
    EXPECT_EQ(Client->Parent(), A);
    docking::BeginDrag(Client, A->ClientToScreen({10, 10}));
    EXPECT_TRUE(docking::DragMove(A->ClientToScreen({30, 30})));
    EXPECT_TRUE(docking::EndDrag(B->ClientToScreen({30, 30})));
    EXPECT_EQ(Client->Parent(), B);
    docking::BeginDrag(Client, {0, 0});
    delete Client;
    EXPECT_FALSE(docking::DragPending()) << "the drag ends with its client";
    EXPECT_EQ(docking::HostDockSite(Client), nullptr);
}

} // namespace
