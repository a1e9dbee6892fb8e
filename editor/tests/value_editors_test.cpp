#include "editor/dialogs/dialog_setup.h"
#include "editor/foundation/class_registries.h"
#include "editor/tests/dialog_fixture.h"
#include "editor/foundation/component_streams.h"
#include "editor/valueedit/ed_list_box.h"
#include "editor/valueedit/value_editors.h"

#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/core/properties.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/surface.h"

namespace {

struct FakeHost : TEdValueHost {
    AnsiString Value;
    bool Refuse = false;
    int ChangedCount = 0, Applied = 0;
    AnsiString ValueText() const override { return Value; }
    bool RefuseChange() override { return Refuse; }
    void Changed() override { ++ChangedCount; }
    void Apply() override { ++Applied; }
};

class ValueEditors : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 320, 200);
        Form->Show();
    }
    void TearDown() override {
        delete Form;
        DialogTest::TearDown();
    }
    template <class T> T *Make(int W = 120, int H = 20, int X = 10) {
        auto *C = new T(Form);
        C->SetParent(Form);
        C->SetBounds(X, 10, W, H);
        C->SetVisible(true); // the popup lists start hidden
        return C;
    }
    TForm *Form = nullptr;
};

} // namespace

TEST_F(ValueEditors, CheckEditorTextAndToggle) {
    auto *C = Make<TCheckEdit>();
    const struct {
        const char *Text;
        bool Checked;
    } Cases[] = {{"yes", true}, {"no", false}, {"True", true}, {"", false}, {"t", true}, {"False", false}, {"Y", true}};
    for (const auto &K : Cases) {
        C->SetText(K.Text);
        EXPECT_EQ(C->Checked(), K.Checked) << K.Text;
        EXPECT_EQ(C->GetText(), K.Checked ? "True" : "False");
        EXPECT_EQ(C->Perform(WM_GETTEXTLENGTH), K.Checked ? 4 : 5);
    }
    FakeHost Host;
    C->Host = &Host;
    C->SetText("False");
    EXPECT_EQ(C->Perform(EM_GETMODIFY), 0);
    Display.ProcessMessages();
    C->SetFocus();
    Display.PressKey(VK_SPACE);
    EXPECT_TRUE(C->Checked());
    EXPECT_EQ(C->Perform(EM_GETMODIFY), 1);
    EXPECT_EQ(Host.ChangedCount, 1);
    EXPECT_EQ(Host.Applied, 1);
    Host.Refuse = true;
    C->Toggle();
    EXPECT_TRUE(C->Checked());
    C->SetText("no");
    EXPECT_EQ(C->Perform(EM_GETMODIFY), 0); // setting the text clears the modified flag
}

TEST_F(ValueEditors, ColorEditDrawsItsColourAndRefusesOtherText) {
    auto *E = Make<TColorEdit>();
    FakeHost Host;
    E->Host = &Host;
    E->SetText("clRed");
    EXPECT_EQ(E->GetText(), "clRed");
    EXPECT_EQ(Host.ChangedCount, 1);
    EXPECT_THROW(E->SetText("notacolour"), EConvertError);
    EXPECT_EQ(E->GetText(), "clRed");

    // Painted through the host's message onto a canvas at an offset.
    TBitmap Target(200, 40);
    Target.Canvas()->Brush()->SetColor(clFuchsia);
    Target.Canvas()->FillRect(TRect{0, 0, 200, 40});
    EXPECT_EQ(E->Perform(CM_PAINTVALUE, reinterpret_cast<WPARAM>(Target.Canvas()), (10 << 16) | 30), 1);
    EXPECT_EQ(ColorToRGB(Target.Canvas()->Pixels(30 + 10, 10 + 10)), ColorToRGB(clRed)); // inside the box
    EXPECT_EQ(ColorToRGB(Target.Canvas()->Pixels(30 + 2, 10 + 2)), ColorToRGB(clBlack)); // its outline
    EXPECT_EQ(ColorToRGB(Target.Canvas()->Pixels(5, 5)), ColorToRGB(clFuchsia));         // outside untouched
    // The name without its prefix is drawn right of the box: some dark text pixels there.
    int Dark = 0;
    for (int x = 30 + 28; x < 30 + 60; ++x)
        for (int y = 10; y < 30; ++y)
            Dark += (ColorToRGB(Target.Canvas()->Pixels(x, y)) & 0xFFFFFF) == 0;
    EXPECT_GT(Dark, 5);
}

TEST_F(ValueEditors, PopupListsTakeTheHostValueAndSelection) {
    FakeHost Host;
    auto *Colors = Make<TPopupColorBox>(200, 120);
    Colors->Host = &Host;
    Host.Value = "clYellow";
    Colors->SetText(AnsiString());
    EXPECT_EQ(Colors->Items()->Count(), 42);
    EXPECT_EQ(Colors->GetText(), "clYellow");
    EXPECT_GT(Colors->Width(), 42);
    Colors->SetDisplayNames(false);
    Colors->SetText(AnsiString());
    EXPECT_EQ(Colors->Width(), 42);
    Colors->SetItemIndex(9);
    Colors->Click();
    EXPECT_EQ(Colors->ColorValue(), clRed);
    EXPECT_EQ(Host.ChangedCount, 1);

    auto *Brushes = Make<TPopupBrushBox>(200, 120, 70);
    Brushes->Host = &Host;
    Host.Value = "bsCross";
    Brushes->SetText(AnsiString());
    EXPECT_EQ(Brushes->GetText(), "bsCross");
    Brushes->Click();
    EXPECT_EQ(Brushes->BrushStyle(), bsCross);

    auto *Pens = Make<TPopupPenBox>(200, 120, 200);
    Pens->Host = &Host;
    Host.Value = "psDot";
    Pens->SetText(AnsiString());
    EXPECT_EQ(Pens->GetText(), "psDot");
    Pens->Click();
    EXPECT_EQ(Pens->PenStyle(), psDot);
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/value_popups.png");
}

TEST_F(ValueEditors, EditorsAreRegisteredPerPropertyType) {
    RegisterValueEditors();
    const struct {
        const char *Type;
        TClass Edit, Popup;
    } Cases[] = {{"TColor", &TColorEdit::StaticClass, &TPopupColorBox::StaticClass},
                 {"TPenStyle", &TPenStyleEdit::StaticClass, &TPopupPenBox::StaticClass},
                 {"TBrushStyle", &TBrushStyleEdit::StaticClass, &TPopupBrushBox::StaticClass},
                 {"Boolean", &TCheckEdit::StaticClass, nullptr},
                 // the masked string editor, with the mask " ", is the latest for strings
                 {"String", &TEdMaskEdit::StaticClass, &TPopupListBox::StaticClass}};
    for (const auto &C : Cases) {
        TEditClassInfo *E = FindEditClass(EditClasses(), C.Type);
        ASSERT_NE(E, nullptr) << C.Type;
        EXPECT_EQ(E->ControlClass, C.Edit) << C.Type;
        TEditClassInfo *P = FindEditClass(PopupClasses(), C.Type);
        EXPECT_EQ(P ? P->ControlClass : nullptr, C.Popup) << C.Type;
    }
    std::vector<std::pair<AnsiString, TClass>> strings;
    for (int i = 0; i < EditClasses().Count(); ++i)
        if (auto *E = static_cast<TEditClassInfo *>(EditClasses().Items(i)); E->PropertyType == "String")
            strings.emplace_back(E->Name, E->ControlClass);
    EXPECT_EQ(strings, (std::vector<std::pair<AnsiString, TClass>>{{"", &TEdSimpleEdit::StaticClass},
                                                                   {" ", &TEdMaskEdit::StaticClass}}));
}

TEST_F(ValueEditors, MaskEditIsBorderlessAndSelectsItsTextOnKeyboardFocus) {
    auto *M = Make<TEdMaskEdit>();
    EXPECT_EQ(M->BorderStyle(), bsNoBorder);
    M->SetEditMask("00:00;1;_");
    M->SetText("12:30");
    EXPECT_EQ(M->EditText(), "12:30");
    M->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(M->SelLength(), 5);
    Display.Type("0945");
    EXPECT_EQ(M->GetText(), "09:45");
    // The mask is a published property, so a host can set it by name.
    auto *Other = Make<TEdMaskEdit>();
    SetStrProp(Other, "EditMask", "LL;1;_");
    EXPECT_EQ(Other->EditText(), "__");
}

TEST_F(ValueEditors, PopupListPicksAndClosesUp) {
    auto *P = Make<TPopupListBox>(120, 40);
    FakeHost Host;
    P->Host = &Host;
    P->SetItemHeight(13);
    P->AdjustHeight();
    EXPECT_EQ(P->ClientHeight(), 13); // no items: one row
    for (const char *S : {"alpha", "beta", "betamax", "gamma", "delta", "eta", "theta", "iota"})
        P->Items()->Add(S);
    P->SetText("bet");
    EXPECT_EQ(P->GetText(), "beta");
    EXPECT_EQ(P->ClientHeight(), 7 * 13); // at most seven rows

    // Escape closes without a pick; Enter accepts.
    P->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_ESCAPE);
    EXPECT_EQ(Host.Applied, 0);
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(Host.Applied, 1);

    // A press selects under the mouse, a drag below the list moves on by one, a release outside the
    // list closes without accepting, a release inside accepts.
    const int changed = Host.ChangedCount;
    P->SetTopIndex(0);
    const TPoint row3 = P->ClientToScreen({5, P->ItemRect(3).Top + 4});
    Display.MouseDown(row3);
    EXPECT_EQ(P->GetText(), "gamma");
    const TPoint below = P->ClientToScreen({5, P->ClientHeight() + 5});
    Display.MouseMove(below);
    EXPECT_EQ(P->GetText(), "delta");
    Display.MouseUp(below); // the release moves on once more before it lands outside
    EXPECT_EQ(P->GetText(), "eta");
    EXPECT_EQ(Host.Applied, 1);
    EXPECT_EQ(Host.ChangedCount, changed + 3);
    Display.MouseDown(row3);
    Display.MouseUp(row3); // the release on the picked item is no second pick
    EXPECT_EQ(Host.Applied, 2);
    EXPECT_EQ(Host.ChangedCount, changed + 4);
}

// A form file can carry the simple edit's published look, and the dummy source and popup are
// known by name to form reading.
TEST_F(ValueEditors, SimpleEditPublishesItsLookAndTheDummiesAreRegistered) {
    RegisterValueEditors();
    for (const char *Name : {"TEdSimpleEdit", "TDummyEditSource", "TDummyPopup"})
        EXPECT_NE(FindClass(Name), nullptr) << Name;
    std::unique_ptr<TEdSimpleEdit> E(new TEdSimpleEdit(nullptr));
    SetEnumProp(E.get(), "CharCase", "ecUpperCase");
    SetOrdProp(E.get(), "Color", clYellow);
    SetOrdProp(E.get(), "MaxLength", 12);
    SetEnumProp(E.get(), "OEMConvert", "True");
    EXPECT_EQ(E->CharCase(), ecUpperCase);
    EXPECT_EQ(E->Color(), clYellow);
    EXPECT_EQ(E->MaxLength(), 12);
    EXPECT_TRUE(E->OEMConvert());
    EXPECT_NE(GetPropInfo(E.get(), "Font"), nullptr);
    // The dummy source keeps what it is given.
    TDummyEditSource Source(nullptr);
    TEditSource &Abstract = Source;
    Abstract.SetText("kept");
    EXPECT_EQ(Abstract.GetText(), "kept");
}

namespace {
// Counts the suite's child notification.
class NotifiedControl : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    int Notified = 0;
    void WndProc(TMessage &Message) override {
        if (Message.Msg == EdNotifyChildMessage && Message.WParam == 0 && Message.LParam == 0)
            ++Notified;
        TCustomControl::WndProc(Message);
    }
};
} // namespace

TEST_F(ValueEditors, NotifyChildControlsReachesEachChildOfTheForm) {
    auto *A = Make<NotifiedControl>();
    auto *B = Make<NotifiedControl>(40, 20, 140);
    auto *Inner = new NotifiedControl(Form);
    Inner->SetParent(B);
    NotifyChildControls(Form);
    EXPECT_EQ(A->Notified, 1);
    EXPECT_EQ(B->Notified, 1);
    EXPECT_EQ(Inner->Notified, 0) << "only the form's own children";
    NotifyChildControls(nullptr);
}

TEST_F(ValueEditors, ListBoxColumnsGrowNeverShrinkAndWaitForRedraw) {
    auto *L = Make<TEdListBox>(200, 100);
    L->SetCustomDraw(true);
    L->Items()->Add("a|b~c~d");
    ASSERT_EQ(L->ColumnWidths().size(), 2u);
    const int first = L->ColumnWidths()[0], second = L->ColumnWidths()[1];
    EXPECT_GT(first, 0);
    // The bold stretch makes the column wider than the same text without it.
    L->Items()->Add("a|bcd");
    EXPECT_EQ(L->ColumnWidths()[1], second);
    L->Items()->Add("a wider one|x");
    EXPECT_GT(L->ColumnWidths()[0], first);
    const int wide = L->ColumnWidths()[0];
    L->Items()->Delete(2);
    EXPECT_EQ(L->ColumnWidths()[0], wide) << "widths never shrink";
    // A set ColumnSize wins over the measured width.
    L->Columns()->Add()->SetColumnSize(77);
    EXPECT_EQ(L->ColumnWidth(0), 77);
    EXPECT_EQ(L->ColumnWidth(1), second);
    // Redraw switched off twice waits for two switches on.
    L->Perform(WM_SETREDRAW, 0);
    L->Perform(WM_SETREDRAW, 0);
    L->Items()->Add("a||a third column");
    EXPECT_EQ(L->ColumnWidths().size(), 2u);
    L->Perform(WM_SETREDRAW, 1);
    EXPECT_EQ(L->ColumnWidths().size(), 2u);
    L->Perform(WM_SETREDRAW, 1);
    EXPECT_EQ(L->ColumnWidths().size(), 3u);
    // Without custom draw nothing is measured.
    auto *Plain = Make<TEdListBox>(200, 100, 220);
    Plain->Items()->Add("a|b");
    EXPECT_TRUE(Plain->ColumnWidths().empty());
}

TEST_F(ValueEditors, ListBoxDrawsEachColumnAtItsPlace) {
    auto *L = Make<TEdListBox>(300, 60);
    L->SetBorderStyle(bsNoBorder); // client pixels are window pixels
    L->SetCustomDraw(true);
    L->Columns()->Add()->SetColumnSize(100);
    auto *Right = L->Columns()->Add();
    Right->SetColumnSize(100);
    Right->SetAlignment(lrRightJustify);
    L->Items()->Add("|x");
    L->SetItemIndex(-1);
    Display.ProcessMessages();
    const TSurface S = Display.Snapshot(L->Handle());
    const auto inkIn = [&](int From, int To) {
        for (int y = 0; y < L->ItemHeight(); ++y)
            for (int x = From; x < To; ++x)
                if (S.Pixel(x, y) != ColorToPixel(L->Color()))
                    return true;
        return false;
    };
    // An empty first column, then "x" at the right end of the second one.
    EXPECT_FALSE(inkIn(0, 180));
    EXPECT_TRUE(inkIn(180, 202));
    EXPECT_FALSE(inkIn(204, 290));
    // The columns stream with the list.
    TMemoryStream Text;
    WriteComponentAsText(&Text, L);
    Text.SetPosition(0);
    auto *Copy = Make<TEdListBox>(10, 10, 0);
    ReadComponentFromText(&Text, Copy);
    ASSERT_EQ(Copy->Columns()->Count(), 2);
    EXPECT_EQ(Copy->Columns()->Items(1)->Alignment(), lrRightJustify);
    EXPECT_EQ(Copy->Columns()->Items(1)->ColumnSize(), 100);
}
