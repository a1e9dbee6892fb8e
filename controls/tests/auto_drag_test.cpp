#include "controls/sx_edits.h"
#include "controls/sx_tree_view.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"

#include <string>

namespace {

class AutoDragTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        Source = Make<TSxEdit>();
        Source->SetBounds(10, 10, 120, 21);
        Source->SetText("drag me");
        Tree = Make<TSxTreeView>();
        Tree->SetBounds(10, 50, 150, 120);
        Tree->Items()->Add(nullptr, "site");
        Refusing = Make<TSxEdit>();
        Refusing->SetBounds(200, 50, 120, 21);
        // The tree takes what the edit drags; the other edit hears nothing it could accept.
        Tree->OnDragOver = [this](TObject *Sender, TObject *From, int, int, TDragState State, bool &Accept) {
            Told.push_back(std::string(Sender == Tree ? "over tree " : "over ? ") + (State == dsDragEnter   ? "enter"
                                                                                     : State == dsDragLeave ? "leave"
                                                                                                            : "move"));
            Accept = From == Source;
        };
        Tree->OnDragDrop = [this](TObject *Sender, TObject *From, int X, int Y) {
            Told.push_back(Sender == Tree && From == Source ? "drop on tree" : "drop ?");
            DroppedAt = {X, Y};
        };
        Source->OnStartDrag = [this](TObject *Sender) { Told.push_back(Sender == Source ? "start" : "start ?"); };
        Source->OnEndDrag = [this](TObject *Sender, TObject *Target, int, int) {
            Told.push_back(std::string("end ") + (Sender != Source ? "?"
                                                  : Target == Tree ? "tree"
                                                  : Target         ? "?"
                                                                   : "none"));
        };
        Display.ProcessMessages();
    }
    TSxEdit *Source = nullptr, *Refusing = nullptr;
    TSxTreeView *Tree = nullptr;
    std::vector<std::string> Told;
    TPoint DroppedAt{-1, -1};
};

// A dmAutomatic edit is dragged by a press: the cursor says where it may land, the tree takes it.
TEST_F(AutoDragTest, AnAutomaticEditIsDraggedOntoATreeThatTakesItShowingItsDragCursor) {
    Source->DragMode = dmAutomatic;
    Source->DragCursor = crHandPoint;
    const TCursor own = Source->Cursor();
    Display.MouseDown(Source->ClientToScreen({5, 5}));
    EXPECT_EQ(Told, std::vector<std::string>{"start"}) << "the press starts it";
    EXPECT_TRUE(Source->Dragging());
    Display.MouseMove(Tree->ClientToScreen({20, 10}));
    EXPECT_EQ(Source->Cursor(), crHandPoint) << "over a control that takes it";
    Display.MouseMove(Refusing->ClientToScreen({20, 10}));
    EXPECT_EQ(Source->Cursor(), crNoDrop) << "over one that does not";
    Display.MouseMove(Tree->ClientToScreen({30, 20}));
    Display.MouseUp(Tree->ClientToScreen({30, 20}));
    Display.ProcessMessages();
    EXPECT_EQ(Told, (std::vector<std::string>{"start", "over tree enter", "over tree leave", "over tree enter",
                                              "over tree move", "over tree move", "drop on tree", "end tree"}));
    EXPECT_EQ(DroppedAt, (TPoint{30, 20})) << "in the tree's client coordinates";
    EXPECT_FALSE(Source->Dragging());
    EXPECT_EQ(Source->Cursor(), own) << "its own cursor back";
    EXPECT_EQ(Source->SelLength(), 0) << "the press selected nothing";
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(Source->Text(), "drag me");
}

// The same gesture on a manual edit selects text and drags nothing; Escape gives a drag up.
TEST_F(AutoDragTest, AManualEditSelectsAndEscapeGivesADragUp) {
    Display.MouseDown(Source->ClientToScreen({3, 10}));
    Display.MouseMove(Tree->ClientToScreen({20, 10}));
    Display.MouseUp(Tree->ClientToScreen({20, 10}));
    Display.ProcessMessages();
    EXPECT_TRUE(Told.empty());
    EXPECT_GT(Source->SelLength(), 0) << "the press and move selected text";

    Source->DragMode = dmAutomatic;
    Display.MouseDown(Source->ClientToScreen({5, 5}));
    Display.MouseMove(Tree->ClientToScreen({20, 10}));
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(Source->Dragging());
    Display.MouseUp(Tree->ClientToScreen({20, 10}));
    Display.ProcessMessages();
    EXPECT_EQ(Told, (std::vector<std::string>{"start", "over tree enter", "over tree leave", "end none"}));
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

// A tree keeps its click (the press selects) and drags itself once the pointer moves, onto an edit
// that takes it.
TEST_F(AutoDragTest, AnAutomaticTreeSelectsOnAClickAndIsDroppedOnAnEditOnceItMoves) {
    Tree->DragMode = dmAutomatic;
    TTreeNode *second = Tree->Items()->Add(nullptr, "page");
    TObject *got = nullptr;
    int ended = 0;
    Tree->OnEndDrag = [&](TObject *, TObject *, int, int) { ++ended; };
    Refusing->OnDragOver = [&](TObject *, TObject *From, int, int, TDragState, bool &Accept) { Accept = From == Tree; };
    Refusing->OnDragDrop = [&](TObject *, TObject *From, int, int) { got = From; };
    const TRect r = second->DisplayRect(true);
    Display.Click(Tree->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2}));
    Display.ProcessMessages();
    EXPECT_EQ(Tree->Selected(), second) << "a click selects";
    EXPECT_EQ(ended, 0) << "and drags nothing";
    EXPECT_EQ(GetCaptureControl(), nullptr);
    Display.MouseDown(Tree->ClientToScreen({20, 8}));
    Display.MouseMove(Refusing->ClientToScreen({10, 10}));
    EXPECT_EQ(Tree->Cursor(), crDrag) << "the default drag cursor";
    Display.MouseUp(Refusing->ClientToScreen({10, 10}));
    Display.ProcessMessages();
    EXPECT_EQ(got, Tree);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Tree->Dragging());
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

class TDragEventsForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
    int Heard = 0;
    void Over(TObject *, TObject *, int, int, TDragState, bool &Accept) { Heard += 1, Accept = true; }
    void Dropped(TObject *, TObject *, int, int) { Heard += 10; }
    void Started(TObject *) { Heard += 100; }
    void Ended(TObject *, TObject *, int, int) { Heard += 1000; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TDragEventsForm> p(Table);
        p.Method("Over", &TDragEventsForm::Over);
        p.Method("Dropped", &TDragEventsForm::Dropped);
        p.Method("Started", &TDragEventsForm::Started);
        p.Method("Ended", &TDragEventsForm::Ended);
    }
};
const TMetaClass TDragEventsForm::StaticClass("TDragEventsForm", &TForm::StaticClass, &TDragEventsForm::Publish,
                                              &ComponentFactory<TDragEventsForm>);

TEST_F(AutoDragTest, FormsNameTheDragModeCursorAndEventsOfEditsAndTrees) {
    const AnsiString body = "    DragCursor = crHandPoint\n    DragMode = dmAutomatic\n    OnDragDrop = Dropped\n"
                            "    OnDragOver = Over\n    OnEndDrag = Ended\n    OnStartDrag = Started\n";
    for (const char *cls : {"TSxEdit", "TSxTreeView"}) {
        SCOPED_TRACE(cls);
        TDragEventsForm form(nullptr);
        ReadComponentText(&form,
                          AnsiString("object F: TDragEventsForm\n  object C: ") + cls + "\n" + body + "  end\nend\n",
                          "drag.form");
        auto *c = dynamic_cast<TSxAutoDrag *>(form.FindComponent("C"));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->DragMode, dmAutomatic);
        EXPECT_EQ(c->DragCursor, crHandPoint);
        ASSERT_TRUE(c->OnDragOver && c->OnDragDrop && c->OnStartDrag && c->OnEndDrag);
        bool accept = false;
        c->OnDragOver(nullptr, nullptr, 0, 0, dsDragMove, accept);
        c->OnDragDrop(nullptr, nullptr, 0, 0);
        c->OnStartDrag(nullptr);
        c->OnEndDrag(nullptr, nullptr, 0, 0);
        EXPECT_EQ(form.Heard, 1111);
        EXPECT_TRUE(accept);
        const AnsiString written = WriteComponentText(&form);
        for (const char *line : {"DragCursor = crHandPoint", "DragMode = dmAutomatic", "OnDragDrop = Dropped",
                                 "OnDragOver = Over", "OnEndDrag = Ended", "OnStartDrag = Started"})
            EXPECT_NE(written.find(line), AnsiString::npos) << line << "\n" << written;
        c->DragMode = dmManual;
        c->DragCursor = crDrag;
        const AnsiString plain = WriteComponentText(&form);
        EXPECT_EQ(plain.find("DragMode"), AnsiString::npos) << "defaults are not written";
        EXPECT_EQ(plain.find("DragCursor"), AnsiString::npos);
    }
}

} // namespace
