// The standard controls on the headless display: a form resource with every control loads and
// paints, and answers scripted typing, clicking, clipboard use, selection and actions.
#include "platform/core/properties.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/register_std_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tests/snapshot_pixel.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

class TStdControlsForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TStdControlsForm> p(Table);
        p.Field("NameEdit", &TStdControlsForm::NameEdit);
        p.Field("PasswordEdit", &TStdControlsForm::PasswordEdit);
        p.Field("NotesMemo", &TStdControlsForm::NotesMemo);
        p.Field("WrapCheck", &TStdControlsForm::WrapCheck);
        p.Field("FastRadio", &TStdControlsForm::FastRadio);
        p.Field("SafeRadio", &TStdControlsForm::SafeRadio);
        p.Field("FilesList", &TStdControlsForm::FilesList);
        p.Field("ModeGroup", &TStdControlsForm::ModeGroup);
        p.Field("LogEdit", &TStdControlsForm::LogEdit);
        p.Field("OkButton", &TStdControlsForm::OkButton);
        p.Field("RunButton", &TStdControlsForm::RunButton);
        p.Field("RunAction", &TStdControlsForm::RunAction);
        p.Field("Box", &TStdControlsForm::Box);
        p.Field("BoldButton", &TStdControlsForm::BoldButton);
        p.Field("KindCombo", &TStdControlsForm::KindCombo);
        p.Field("UrlCombo", &TStdControlsForm::UrlCombo);
        p.Method("NameEditChange", &TStdControlsForm::NameEditChange);
        p.Method("RunActionExecute", &TStdControlsForm::RunActionExecute);
    }
    using TForm::TForm;

    TEdit *NameEdit = nullptr;
    TEdit *PasswordEdit = nullptr;
    TMemo *NotesMemo = nullptr;
    TCheckBox *WrapCheck = nullptr;
    TRadioButton *FastRadio = nullptr;
    TRadioButton *SafeRadio = nullptr;
    TListBox *FilesList = nullptr;
    TRadioGroup *ModeGroup = nullptr;
    TRichEdit *LogEdit = nullptr;
    TButton *OkButton = nullptr;
    TButton *RunButton = nullptr;
    TAction *RunAction = nullptr;
    TScrollBox *Box = nullptr;
    TSpeedButton *BoldButton = nullptr;
    TComboBox *KindCombo = nullptr;
    TComboBox *UrlCombo = nullptr;
    int Changes = 0;
    int Runs = 0;

    void NameEditChange(TObject *) { ++Changes; }
    void RunActionExecute(TObject *) { ++Runs; }
};

const TMetaClass TStdControlsForm::StaticClass("TStdControlsForm", &TForm::StaticClass, &TStdControlsForm::Publish,
                                               &ComponentFactory<TStdControlsForm>);

namespace {

class StdControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStandardControls();
        Application->Initialize();
        Form = CreateForm<TStdControlsForm>(nullptr);
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }

    void Focus(TWinControl *Control) {
        Control->SetFocus();
        Display.ProcessMessages();
    }
    void Press(int Key, TShiftState Shift = {}) { Display.PressKey(Key, Shift); }
    TPoint At(TControl *Control, int X, int Y) {
        TPoint p = Control->ClientToScreen({X, Y});
        return p;
    }

    THeadlessDisplay Display;
    TStdControlsForm *Form = nullptr;
};

TEST_F(StdControlsTest, FormResourceLoadsEveryControlWithItsProperties) {
    ASSERT_NE(Form->NameEdit, nullptr);
    EXPECT_EQ(Form->NameEdit->Text(), "hello");
    EXPECT_EQ(Form->PasswordEdit->PasswordChar(), '*');
    ASSERT_EQ(Form->NotesMemo->Lines()->Count(), 2);
    EXPECT_EQ(Form->NotesMemo->Lines()->Strings(1), "Second line of the memo");
    EXPECT_TRUE(Form->WrapCheck->Checked());
    EXPECT_TRUE(Form->FastRadio->Checked());
    EXPECT_FALSE(Form->SafeRadio->Checked());
    EXPECT_EQ(Form->FilesList->Count(), 4);
    EXPECT_EQ(Form->ModeGroup->ItemIndex(), 1);
    EXPECT_TRUE(Form->ModeGroup->Buttons(1)->Checked());
    EXPECT_EQ(Form->RunButton->Caption(), "&Run"); // taken from its action
    EXPECT_EQ(Form->RunAction->ShortCut(), TShortCut(scCtrl | 'R'));
    // Loading fires no change event.
    EXPECT_EQ(Form->Changes, 0);
}

TEST_F(StdControlsTest, FormPaintsAsAClassicDialog) {
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/std_controls_form.png");
    TSurface shot = Display.Snapshot(Form->Handle());
    auto pixel = [&](TControl *C, int X, int Y) {
        return SnapshotPixel(shot, Form->Handle(), C->ClientToScreen({X, Y}));
    };
    // Edits are white inside their sunken edge; the dialog face is button face.
    EXPECT_EQ(pixel(Form->NameEdit, Form->NameEdit->ClientWidth() - 3, 3), ColorToRGB(clWindow));
    EXPECT_EQ(pixel(Form->OkButton, 3, Form->OkButton->Height() / 2 - 4), ColorToRGB(clBtnFace));
    // Somewhere in the edit there is dark text.
    bool dark = false;
    for (int x = 2; x < 40; ++x)
        for (int y = 2; y < 16; ++y)
            if (GetRValue(pixel(Form->NameEdit, x, y)) < 80)
                dark = true;
    EXPECT_TRUE(dark);
}

struct TEditCase {
    const char *Name;
    std::vector<std::pair<int, TShiftState>> Keys; // pressed after typing
    const char *Typed;
    const char *Text;
    int SelStart, SelLength;
};

TEST_F(StdControlsTest, TypingAndEditingKeys) {
    const TEditCase cases[] = {
        {"type replaces the auto-selection", {}, "abc", "abc", 3, 0},
        {"backspace deletes before the caret", {{VK_BACK, {}}}, "abc", "ab", 2, 0},
        {"home then delete", {{VK_HOME, {}}, {VK_DELETE, {}}}, "abc", "bc", 0, 0},
        {"shift+left selects", {{VK_LEFT, {ssShift}}, {VK_LEFT, {ssShift}}}, "abcd", "abcd", 2, 2},
        {"ctrl+left jumps a word", {{VK_LEFT, {ssCtrl}}}, "one two", "one two", 4, 0},
        {"select all then type", {{'A', {ssCtrl}}}, "xy", "xy", 0, 2},
        {"undo restores", {{'Z', {ssCtrl}}}, "q", "hello", 0, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form->NameEdit->SetText("hello");
        Focus(Form->NameEdit);
        Form->NameEdit->SelectAll();
        Display.Type(c.Typed);
        for (auto [key, shift] : c.Keys)
            Press(key, shift);
        EXPECT_EQ(Form->NameEdit->Text(), c.Text);
        EXPECT_EQ(Form->NameEdit->SelStart(), c.SelStart);
        EXPECT_EQ(Form->NameEdit->SelLength(), c.SelLength);
    }
}

TEST_F(StdControlsTest, ClipboardCutCopyPaste) {
    Focus(Form->NameEdit);
    Form->NameEdit->SetText("search site");
    Form->NameEdit->SetSelStart(0);
    Form->NameEdit->SetSelLength(6);
    Press('C', {ssCtrl});
    EXPECT_EQ(Display.ClipboardText(), "search");
    Press(VK_END);
    Press('V', {ssCtrl});
    EXPECT_EQ(Form->NameEdit->Text(), "search sitesearch");
    Form->NameEdit->SetSelStart(0);
    Form->NameEdit->SetSelLength(7);
    Press('X', {ssCtrl});
    EXPECT_EQ(Form->NameEdit->Text(), "sitesearch");
    EXPECT_EQ(Display.ClipboardText(), "search ");
    // A one-line edit pastes only the first line.
    Display.SetClipboardText("one\ntwo");
    Form->NameEdit->SelectAll();
    Press('V', {ssCtrl});
    EXPECT_EQ(Form->NameEdit->Text(), "one");
}

TEST_F(StdControlsTest, RightClickOffersTheEditingCommandsThatCanAct) {
    TEdit *edit = Form->NameEdit;
    edit->SetText("search site");
    Display.SetClipboardText("");
    // Opens the edit's menu with a right click; which of Undo, Cut, Copy, Paste, Delete and
    // Select All it offers, as + and -.
    TPopupMenu *menu = nullptr;
    auto open = [&](TWinControl *Edit) {
        Display.Click(At(Edit, 10, 5), 1);
        Display.ProcessMessages();
        EXPECT_TRUE(stdctrls::MenuTracking());
        for (int i = 0; i < Edit->ComponentCount(); ++i)
            if (auto *m = dynamic_cast<TPopupMenu *>(Edit->Components(i)))
                menu = m;
        std::string offered;
        if (menu)
            for (int i : {0, 2, 3, 4, 5, 7})
                offered += menu->Items()->Items(i)->Enabled() ? '+' : '-';
        return offered;
    };
    auto choose = [&](int Index) {
        const TRect r = stdctrls::MenuItemRect(Index);
        Display.Click({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        Display.ProcessMessages();
        EXPECT_FALSE(stdctrls::MenuTracking());
    };
    // The click focuses the edit, which then selects all as focus by Tab does.
    Focus(Form->WrapCheck);
    EXPECT_EQ(open(edit), "-++-+-");
    EXPECT_TRUE(edit->Focused());
    Press(VK_ESCAPE);
    // Nothing selected, nothing to paste, nothing to undo: only Select All.
    edit->SetSelStart(0);
    edit->SetSelLength(0);
    EXPECT_EQ(open(edit), "-----+");
    choose(7);
    EXPECT_EQ(edit->SelLength(), 11);
    // All of it selected: Cut, Copy and Delete, and no Select All.
    EXPECT_EQ(open(edit), "-++-+-");
    choose(3);
    EXPECT_EQ(Display.ClipboardText(), "search site");
    // Part selected, something to paste: Paste replaces the selection, and Undo takes it back.
    edit->SetSelStart(0);
    edit->SetSelLength(7);
    EXPECT_EQ(open(edit), "-+++++");
    choose(4);
    EXPECT_EQ(edit->Text(), "search sitesite");
    EXPECT_EQ(open(edit), "+--+-+");
    choose(0);
    EXPECT_EQ(edit->Text(), "search site");
    // The keyboard opens it too (Shift+F10), and Escape closes it choosing nothing.
    Press(VK_F10, {ssShift});
    EXPECT_TRUE(stdctrls::MenuTracking());
    Press(VK_ESCAPE);
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_EQ(edit->Text(), "search site");
    // A password is never handed out, and read-only text takes no change.
    edit->SetPasswordChar('*');
    edit->SelectAll();
    EXPECT_EQ(open(edit), "---++-");
    Press(VK_ESCAPE);
    edit->SetPasswordChar(0);
    edit->SetReadOnly(true);
    edit->SelectAll();
    EXPECT_EQ(open(edit), "--+---");
    Press(VK_ESCAPE);
}

TEST_F(StdControlsTest, PasswordIsNeverCopiedAndShowsMaskCharacters) {
    Display.SetClipboardText("before");
    Focus(Form->PasswordEdit);
    Form->PasswordEdit->SelectAll();
    Press('C', {ssCtrl});
    Press('X', {ssCtrl});
    EXPECT_EQ(Display.ClipboardText(), "before");
    EXPECT_EQ(Form->PasswordEdit->Text(), "secret");
}

TEST_F(StdControlsTest, ReadOnlyAndMaxLengthLimitTyping) {
    Focus(Form->NameEdit);
    Form->NameEdit->SetText("ab");
    Form->NameEdit->SetSelStart(2);
    Form->NameEdit->SetMaxLength(4);
    Display.Type("cdef");
    EXPECT_EQ(Form->NameEdit->Text(), "abcd");
    Display.SetClipboardText("zz");
    Form->NameEdit->SetSelStart(1);
    Form->NameEdit->SetSelLength(1);
    Press('V', {ssCtrl}); // replaces one character with as much as fits
    EXPECT_EQ(Form->NameEdit->Text(), "azcd");
    Form->NameEdit->SetReadOnly(true);
    Display.Type("x");
    Press(VK_BACK);
    EXPECT_EQ(Form->NameEdit->Text(), "azcd");
}

TEST_F(StdControlsTest, ChangeEventFollowsEveryEdit) {
    Focus(Form->NameEdit);
    int before = Form->Changes;
    Display.Type("ab");
    EXPECT_EQ(Form->Changes, before + 2);
    Form->NameEdit->SetText(Form->NameEdit->Text()); // unchanged: no event
    EXPECT_EQ(Form->Changes, before + 2);
}

TEST_F(StdControlsTest, MemoLinesReturnsAndNavigation) {
    TMemo *memo = Form->NotesMemo;
    Focus(memo);
    memo->SetCaretPos({5, 0});
    Press(VK_RETURN);
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(0), "First");
    EXPECT_EQ(memo->Lines()->Strings(1), " line");
    EXPECT_EQ(memo->CaretPos(), (TPoint{0, 1}));
    Press(VK_DOWN);
    EXPECT_EQ(memo->CaretPos().y, 2);
    memo->Lines()->Clear();
    memo->Lines()->Add("x");
    memo->Lines()->Insert(0, "w");
    EXPECT_EQ(memo->Text(), "w\nx");
    // Return in a memo stays in the memo and does not press the default button.
    EXPECT_EQ(Form->ModalResult(), mrNone);
}

TEST_F(StdControlsTest, UndoTakesBackAWholeRunOfTypingOrDeleting) {
    TMemo *memo = Form->NotesMemo;
    memo->SetText("");
    Focus(memo);
    auto undo = [&] {
        Press('Z', {ssCtrl});
        return memo->Text();
    };
    // Each typed line is one step, and so is each line break.
    Display.Type("line one");
    Press(VK_RETURN);
    Display.Type("line two");
    EXPECT_EQ(undo(), "line one\n");
    EXPECT_EQ(undo(), "line one");
    EXPECT_EQ(undo(), "");
    // A run of Backspaces, and one of Deletes, is one step each.
    Display.Type("abcdef");
    Press(VK_BACK);
    Press(VK_BACK);
    Press(VK_HOME);
    Press(VK_DELETE);
    Press(VK_DELETE);
    EXPECT_EQ(memo->Text(), "cd");
    EXPECT_EQ(undo(), "abcd");
    EXPECT_EQ(undo(), "abcdef");
    // Moving the caret ends a run: only what was typed after the move goes.
    memo->SetText("");
    Display.Type("ab");
    Press(VK_LEFT);
    Display.Type("XY");
    EXPECT_EQ(memo->Text(), "aXYb");
    EXPECT_EQ(undo(), "ab");
    EXPECT_EQ(memo->SelStart(), 1);
    // Typing over a selection goes back to the selected text, still selected.
    memo->SelectAll();
    Display.Type("new");
    EXPECT_EQ(undo(), "ab");
    EXPECT_EQ(memo->SelLength(), 2);
}

// Each undo step keeps what its edit changed, not the text: a hundred small edits spread over a
// long text take back to the text as it was at each step, and hold little memory meanwhile.
TEST_F(StdControlsTest, UndoStepsKeepOnlyWhatChanged) {
    TMemo *memo = Form->NotesMemo;
    memo->SetWordWrap(false);
    std::string text;
    for (int line = 0; text.size() < 400000; ++line)
        text += "line " + std::to_string(line) + " of a long header, with words enough to fill it out\n";
    memo->SetText(text);
    Focus(memo);
    auto heldBytes = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = heldBytes();
    std::vector<AnsiString> after; // the text after each edit
    for (int i = 0; i < 100; ++i) {
        memo->SetSelStart(int((size_t(i) * 3931) % text.size()) + 1);
        if (i % 3 == 0)
            Display.Type("xy");
        else
            Press(i % 3 == 1 ? VK_BACK : VK_DELETE);
        after.push_back(memo->Text());
    }
    const long long grown = (long long)heldBytes() - (long long)before - (long long)(after.size() * text.size());
    EXPECT_LT(grown, 8 << 20) << "the undo history holds copies of the text";
    for (int i = 99; i > 0; --i) {
        Press('Z', {ssCtrl});
        ASSERT_EQ(memo->Text(), after[size_t(i - 1)]) << "undoing edit " << i;
    }
    Press('Z', {ssCtrl});
    EXPECT_EQ(memo->Text(), text);
}

TEST_F(StdControlsTest, MemoScrollsToKeepTheCaretVisible) {
    TMemo *memo = Form->NotesMemo;
    memo->SetWordWrap(false);
    for (int i = 0; i < 30; ++i)
        memo->Lines()->Add("line " + std::to_string(i));
    Focus(memo);
    Press(VK_END, {ssCtrl});
    EXPECT_GT(memo->TopRow(), 20);
    Press(VK_HOME, {ssCtrl});
    EXPECT_EQ(memo->TopRow(), 0);
}

// A memo filled before its window exists (a dialog's memo loaded before the dialog shows) has a
// scroll bar that spans its lines once shown, and the bar scrolls it.
TEST_F(StdControlsTest, MemoFilledBeforeItsWindowExistsScrollsByItsBar) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto *memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, 200, 100);
    memo->SetScrollBars(ssVertical);
    for (int i = 0; i < 30; ++i)
        memo->Lines()->Add("line " + std::to_string(i));
    form->Show();
    Display.ProcessMessages();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(memo->Handle(), SB_VERT, si);
    EXPECT_EQ(si.nMax, 29);
    EXPECT_GT(int(si.nPage), 0);
    EXPECT_LT(int(si.nPage), 30);
    memo->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(memo->TopRow(), 1);
}

// An edit that tells where its text is drawn from.
class TPlacedEdit : public TEdit {
  public:
    using TEdit::TEdit;
    TRect Text() const { return TextRect(); }
    int ScrolledBy() const { return FScrollX; }
};

// A line far wider than the edit, scrolled to its start, its middle and its end, shows as it would
// if drawn whole at its place (the edit draws only what reaches into the view).
TEST_F(StdControlsTest, ALongLineShowsAsIfDrawnWhole) {
    auto *edit = new TPlacedEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 10, 180, 24);
    std::string line;
    for (int i = 0; line.size() < 20000; ++i)
        line += "w" + std::to_string(i) + (i % 7 ? " " : "\tWide ÉÀ ");
    edit->SetText(line);
    for (size_t at : {size_t(3), line.size() / 2 + 1, line.size() - 1}) {
        SCOPED_TRACE("caret at " + std::to_string(at));
        edit->SetSelStart(int(at));
        edit->SetSelLength(0);
        Display.ProcessMessages();
        TSurface shot = Display.Snapshot(Form->Handle());
        const TRect view = edit->Text();
        TBitmap whole(edit->ClientWidth(), edit->ClientHeight());
        whole.Canvas()->Brush()->SetColor(clWindow);
        whole.Canvas()->FillRect({0, 0, edit->ClientWidth(), edit->ClientHeight()});
        whole.Canvas()->SetFont(edit->Font());
        whole.Canvas()->Brush()->SetStyle(bsClear);
        whole.Canvas()->IntersectClipRect(view);
        std::string shown = line;
        std::replace(shown.begin(), shown.end(), '\t', ' ');
        whole.Canvas()->TextOut(view.Left - edit->ScrolledBy(), view.Top, shown);
        int differ = 0, ink = 0;
        for (int y = view.Top; y < view.Bottom; ++y)
            for (int x = view.Left; x < view.Right; ++x) {
                const TColorRef want = ColorToRGB(whole.Canvas()->Pixels(x, y));
                differ += SnapshotPixel(shot, Form->Handle(), edit->ClientToScreen({x, y})) != want;
                ink += want != ColorToRGB(clWindow);
            }
        EXPECT_GT(ink, 50);
        EXPECT_EQ(differ, 0);
    }
}

// A memo that tells which part of its text each row shows.
class TRowsMemo : public TMemo {
  public:
    using TMemo::TMemo;
    std::vector<std::u32string> Rows() const {
        std::vector<std::u32string> rows;
        for (const TRow &r : FRows)
            rows.push_back(FBuf.substr(r.Start, r.End - r.Start));
        return rows;
    }
};

// Word wrap puts in each row the longest part of the line that fits, broken after its last blank
// (a word wider than the row is broken where the row ends); a click lands at the character edge
// nearest to it. The expected rows are found by measuring whole pieces of text, as drawn.
TEST_F(StdControlsTest, WordWrapFillsEachRowAndClicksFindTheNearestCharacter) {
    auto *memo = new TRowsMemo(Form);
    memo->SetParent(Form);
    memo->SetBounds(4, 4, 150, 400);
    memo->SetWordWrap(true);
    const std::u32string text = U"a bb ccc dddd eeeee\tff ggg  hh été ☺☺ iiiiiiii jjj "
                                U"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk ll m n oo ppp 世界 qq rrrr\n"
                                U"second line with words ssssssss tttt uu v\n\nlast";
    memo->SetText(stdctrls::ToUtf8(text));
    Display.ProcessMessages();

    TCanvas measure;
    measure.SetFont(memo->Font());
    auto width = [&](std::u32string s) {
        std::replace(s.begin(), s.end(), U'\t', U' ');
        return measure.TextWidth(stdctrls::ToUtf8(s));
    };
    const int room = memo->ClientWidth() - 4;
    std::vector<std::u32string> expected;
    std::vector<size_t> starts; // where each row begins in the text
    size_t from = 0;
    for (;;) {
        size_t nl = text.find(U'\n', from);
        std::u32string rest = text.substr(from, nl == std::u32string::npos ? std::u32string::npos : nl - from);
        size_t at = from;
        while (width(rest) > room) {
            size_t fit = 1;
            while (fit < rest.size() && width(rest.substr(0, fit + 1)) <= room)
                ++fit;
            size_t blank = rest.rfind(U' ', fit - 1);
            size_t cut = blank == std::u32string::npos ? fit : blank + 1;
            expected.push_back(rest.substr(0, cut));
            starts.push_back(at);
            rest.erase(0, cut);
            at += cut;
        }
        expected.push_back(rest);
        starts.push_back(at);
        if (nl == std::u32string::npos)
            break;
        from = nl + 1;
    }
    ASSERT_GT(expected.size(), 8u);
    EXPECT_EQ(memo->Rows(), expected);

    // Clicks at the edge before chosen characters of the first rows (both lines), and past a
    // row's end: the caret goes before that character, or after the row's last one.
    Focus(memo);
    TTextMetric metric;
    measure.GetTextMetrics(metric);
    for (size_t row = 0; row < 8; ++row) {
        const std::u32string &r = expected[row];
        const int y = 1 + int(row) * metric.tmHeight + metric.tmHeight / 2;
        for (size_t k : {size_t(0), size_t(1), r.size() / 2, r.size() - 1}) {
            if (k > 0 && k >= r.size())
                continue;
            SCOPED_TRACE("row " + std::to_string(row) + ", character " + std::to_string(k));
            Display.Click(At(memo, 2 + width(r.substr(0, k)), y));
            EXPECT_EQ(memo->SelStart(), int(starts[row] + k));
            EXPECT_EQ(memo->SelLength(), 0);
        }
        SCOPED_TRACE("past the end of row " + std::to_string(row));
        Display.Click(At(memo, room, y));
        EXPECT_EQ(memo->SelStart(),
                  int(starts[row] + r.size() -
                      (row + 1 < starts.size() && starts[row + 1] == starts[row] + r.size() ? 1 : 0)));
    }
}

TEST_F(StdControlsTest, RichEditKeepsLineColours) {
    TRichEdit *log = Form->LogEdit;
    log->SelAttributes()->SetColor(clRed);
    log->Lines()->Add("error");
    log->SelAttributes()->SetColor(clGreen);
    log->Lines()->Add("ok");
    log->Lines()->Add("ok again");
    EXPECT_EQ(log->LineColor(0), clRed);
    EXPECT_EQ(log->LineColor(1), clGreen);
    EXPECT_EQ(log->LineColor(2), clGreen);
    log->Lines()->Clear();
    log->SelAttributes()->SetColor(clBlue);
    log->Lines()->Add("fresh");
    EXPECT_EQ(log->LineColor(0), clBlue);
}

TEST_F(StdControlsTest, CheckAndRadioByMouseAndKeyboard) {
    int clicks = 0;
    Form->WrapCheck->OnClick = [&](TObject *) { ++clicks; };
    Display.ClickControl(Form->WrapCheck);
    EXPECT_FALSE(Form->WrapCheck->Checked());
    Focus(Form->WrapCheck);
    Press(VK_SPACE);
    EXPECT_TRUE(Form->WrapCheck->Checked());
    EXPECT_EQ(clicks, 2);
    Display.ClickControl(Form->SafeRadio);
    EXPECT_TRUE(Form->SafeRadio->Checked());
    EXPECT_FALSE(Form->FastRadio->Checked());
    Display.ClickControl(Form->ModeGroup->Buttons(0));
    EXPECT_EQ(Form->ModeGroup->ItemIndex(), 0);
    EXPECT_FALSE(Form->ModeGroup->Buttons(1)->Checked());
}

TEST_F(StdControlsTest, ButtonsClickByMouseSpaceAcceleratorAndDefault) {
    int clicks = 0;
    Form->OkButton->OnClick = [&](TObject *) { ++clicks; };
    // Pressing inside and releasing outside is no click.
    TPoint inside = TPoint{Form->OkButton->ClientToScreen({5, 5})};
    Display.MouseDown(inside);
    Display.MouseMove({inside.x - 40, inside.y});
    Display.MouseUp({inside.x - 40, inside.y});
    EXPECT_EQ(clicks, 0);
    Display.ClickControl(Form->OkButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    Form->SetModalResult(mrNone);
    Focus(Form->WrapCheck);
    Press(VK_RETURN); // the default button takes Enter from a check box
    EXPECT_EQ(clicks, 2);
    // Alt+N moves to the edit named by the label's accelerator.
    Focus(Form->FilesList);
    Press('N', {ssAlt});
    EXPECT_TRUE(Form->NameEdit->Focused());
}

// A control that acts on the characters typed to it (as a list opens its item on Enter).
class TCharTaker : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    std::u32string Typed;

  protected:
    void KeyPress(char32_t &Key) override {
        Typed += Key;
        Key = 0;
    }
};

TEST_F(StdControlsTest, AKeyTheFormTakesTypesNothing) {
    auto *taker = new TCharTaker(Form);
    taker->SetParent(Form);
    taker->SetBounds(0, 0, 40, 20);
    taker->SetTabStop(true);
    int clicks = 0;
    Form->OkButton->OnClick = [&](TObject *) { ++clicks; };
    Focus(taker);
    // Enter goes to the default button, and only there; its character reaches no one.
    Press(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(taker->Typed, U"");
    // Keys the form leaves alone still type.
    Display.Type("ab");
    EXPECT_EQ(taker->Typed, U"ab");
    // With no default button, Enter types its character.
    Form->OkButton->SetDefault(false);
    Press(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(taker->Typed, U"ab\r");
    // Tab moves the focus on and types no tab into the control it left.
    Press(VK_TAB);
    EXPECT_FALSE(taker->Focused());
    EXPECT_EQ(taker->Typed, U"ab\r");
}

// A click handler reads the state the click gave the button; a release outside is no click.
TEST_F(StdControlsTest, SpeedButtonGroupStaysDown) {
    std::vector<bool> seen;
    Form->BoldButton->OnClick = [&](TObject *) { seen.push_back(Form->BoldButton->Down()); };
    Display.ClickControl(Form->BoldButton);
    EXPECT_TRUE(Form->BoldButton->Down());
    Display.ClickControl(Form->BoldButton);
    EXPECT_FALSE(Form->BoldButton->Down());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    const TPoint inside = Form->BoldButton->ClientToScreen({5, 5});
    Display.MouseDown(inside);
    Display.MouseMove({inside.x - 40, inside.y});
    Display.MouseUp({inside.x - 40, inside.y});
    EXPECT_FALSE(Form->BoldButton->Down());
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(StdControlsTest, ListBoxSelectionByMouseAndKeys) {
    TListBox *list = Form->FilesList;
    int clicks = 0;
    list->OnClick = [&](TObject *) { ++clicks; };
    TRect second = list->ItemRect(1);
    Display.Click(list->ClientToScreen({5, second.Top + 2}));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    Press(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 2);
    Press(VK_END);
    EXPECT_EQ(list->ItemIndex(), 3);
    Display.Type("b");
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 4);

    list->SetMultiSelect(true);
    list->SetItemIndex(0);
    Display.Click(list->ClientToScreen({5, list->ItemRect(2).Top + 2}), 0, {ssShift});
    EXPECT_EQ(list->SelCount(), 3);
    Display.Click(list->ClientToScreen({5, list->ItemRect(1).Top + 2}), 0, {ssCtrl});
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_FALSE(list->Selected(1));
    EXPECT_THROW(list->Selected(9), EListError);
}

// A jump to a far item (End, a chosen index) brings it into view at once, with rows of their own
// heights: the rows from the new top down to that item fill the view, and one more would not fit.
// Getting there measures the rows it passes over, not every row between.
TEST_F(StdControlsTest, ListBoxJumpsFarInOneStep) {
    TListBox *list = Form->FilesList;
    list->SetStyle(lbOwnerDrawVariable);
    int measured = 0;
    auto height = [](int Index) { return 12 + (Index % 3) * 5; };
    list->OnMeasureItem = [&](TWinControl *, int Index, int &Height) {
        ++measured;
        Height = height(Index);
    };
    list->Items()->BeginUpdate();
    list->Clear();
    for (int i = 0; i < 20000; ++i)
        list->Items()->Add("page" + std::to_string(i) + ".html");
    list->Items()->EndUpdate();
    Focus(list);
    list->SetItemIndex(0);
    Display.ProcessMessages();
    auto expectLastShown = [&](int Index) {
        int filled = 0;
        for (int i = list->TopIndex(); i <= Index; ++i)
            filled += height(i);
        EXPECT_LE(filled, list->ClientHeight());
        EXPECT_GT(filled + height(list->TopIndex() - 1), list->ClientHeight());
    };
    measured = 0;
    Press(VK_END);
    EXPECT_EQ(list->ItemIndex(), 19999);
    expectLastShown(19999);
    EXPECT_LT(measured, 2000) << "the jump measured every row on the way";
    list->SetItemIndex(5000);
    EXPECT_EQ(list->TopIndex(), 5000); // above the view: it becomes the top row
    list->SetItemIndex(12345);
    expectLastShown(12345);
}

TEST_F(StdControlsTest, ListBoxKeepsObjectsAndSorting) {
    TListBox *list = Form->FilesList;
    TObject tag;
    list->Items()->AddObject("aardvark.html", &tag);
    list->SetSorted(true);
    EXPECT_EQ(list->Items()->Strings(0), "aardvark.html");
    EXPECT_EQ(list->Items()->Objects(0), &tag);
    list->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(StdControlsTest, ActionRunsFromButtonAndShortcutAndFollowsEnabled) {
    Display.ClickControl(Form->RunButton);
    EXPECT_EQ(Form->Runs, 1);
    EXPECT_TRUE(ExecuteActionShortCut(Form, ShortCut('R', {ssCtrl})));
    EXPECT_EQ(Form->Runs, 2);
    // The key itself, pressed in an edit, reaches the form's action list.
    Focus(Form->NameEdit);
    AnsiString text = Form->NameEdit->Text();
    Press('R', {ssCtrl});
    EXPECT_EQ(Form->Runs, 3);
    EXPECT_EQ(Form->NameEdit->Text(), text);
    Form->Runs = 2;
    Form->RunAction->SetEnabled(false);
    EXPECT_FALSE(Form->RunButton->Enabled());
    EXPECT_FALSE(ExecuteActionShortCut(Form, ShortCut('R', {ssCtrl})));
    EXPECT_EQ(Form->Runs, 2);
    Form->RunAction->SetCaption("Run &again");
    EXPECT_EQ(Form->RunButton->Caption(), "Run &again");
}

TEST_F(StdControlsTest, StandardEditActionsWorkOnTheFocusedEdit) {
    TEditCopy copy(Form);
    Focus(Form->NameEdit);
    Form->NameEdit->SetText("copy me");
    Form->NameEdit->SetSelStart(0);
    Form->NameEdit->SetSelLength(4);
    copy.Update();
    EXPECT_TRUE(copy.Enabled());
    EXPECT_TRUE(copy.Execute());
    EXPECT_EQ(Display.ClipboardText(), "copy");
    Form->NameEdit->SetSelLength(0);
    copy.Update();
    EXPECT_FALSE(copy.Enabled());
}

TEST_F(StdControlsTest, FixedComboChoosesByKeysAndDropDownList) {
    TComboBox *combo = Form->KindCombo;
    EXPECT_EQ(combo->Text(), "HTML");
    std::vector<AnsiString> selected;
    combo->OnSelect = [&](TObject *) { selected.push_back(combo->Text()); };
    Focus(combo);
    Press(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 1);
    Display.Type("t");
    EXPECT_EQ(combo->Text(), "Text");
    // Open the list with the mouse and click the first entry.
    Display.ClickControl(combo);
    ASSERT_TRUE(combo->DroppedDown());
    TCustomListBox *list = combo->DropList();
    TPoint first = list->ClientToScreen({5, list->ItemRect(0).Top + 2});
    Display.Click(first);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "HTML");
    EXPECT_EQ(selected, (std::vector<AnsiString>{"PHP", "Text", "HTML"}));
    // A click outside the open list closes it and changes nothing.
    Display.ClickControl(combo);
    ASSERT_TRUE(combo->DroppedDown());
    Display.Click(Form->OkButton->ClientToScreen({2, 2}));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 0);
    // A fixed list refuses a text it does not hold.
    combo->SetText("Nothing");
    EXPECT_EQ(combo->Text(), "HTML");
}

// The wheel over a focused combo box steps its choice as the system's does (a notch away from the
// user to the item before, stopping at either end, each step a change); over an open list it
// scrolls the list; and the turn never reaches the window behind.
TEST_F(StdControlsTest, TheWheelStepsAComboBoxsChoiceAndScrollsItsOpenList) {
    TComboBox *combo = Form->KindCombo;
    ASSERT_GE(combo->Items()->Count(), 3);
    for (int i = 0; i < 20; ++i)
        combo->Items()->Add("Extra " + std::to_string(i));
    combo->SetItemIndex(0);
    int parentTurns = 0;
    Form->OnMouseWheel = [&](TObject *, TShiftState, int, TPoint, bool &Handled) {
        ++parentTurns;
        Handled = true;
    };
    std::vector<AnsiString> selected;
    combo->OnSelect = [&](TObject *) { selected.push_back(combo->Text()); };
    Focus(combo);
    const TPoint at = Display.CenterOf(combo);
    Display.Wheel(at, -WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 1);
    Display.Wheel(at, -2 * WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 3);
    Display.Wheel(at, 5 * WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 0) << "stops at the first item";
    Display.Wheel(at, WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(selected.size(), 3u) << "one change a turn that moved the choice";
    EXPECT_EQ(parentTurns, 0) << "the window behind scrolled too";
    // An open list scrolls and keeps the choice.
    Press(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    TCustomListBox *list = combo->DropList();
    ASSERT_EQ(list->TopIndex(), 0);
    Display.Wheel(at, -WHEEL_DELTA);
    EXPECT_GT(list->TopIndex(), 0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    Press(VK_ESCAPE);
    // A program that handles the wheel itself keeps the choice as it is.
    combo->OnMouseWheel = [](TObject *, TShiftState, int, TPoint, bool &Handled) { Handled = true; };
    Display.Wheel(at, -WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 0);
    // The wheel turns what is under the pointer, not the focused box.
    TListBox *files = Form->FilesList;
    for (int i = 0; i < 40; ++i)
        files->Items()->Add("file " + std::to_string(i));
    combo->OnMouseWheel = nullptr;
    ASSERT_TRUE(combo->Focused());
    Display.Wheel(Display.CenterOf(files), -WHEEL_DELTA);
    EXPECT_GT(files->TopIndex(), 0) << "the list scrolls itself, the window behind does not take its turn";
    EXPECT_EQ(combo->ItemIndex(), 0) << "the focused combo box changed under a turn over the list";
    EXPECT_EQ(parentTurns, 0);
}

TEST_F(StdControlsTest, EditableComboTypesAndPicksFromItsList) {
    TComboBox *combo = Form->UrlCombo;
    ASSERT_NE(combo->EditControl(), nullptr);
    EXPECT_EQ(combo->Text(), "http://");
    int changes = 0;
    combo->OnChange = [&](TObject *) { ++changes; };
    Focus(combo);
    EXPECT_TRUE(combo->EditControl()->Focused());
    combo->EditControl()->SetSelStart(7);
    Display.Type("site");
    EXPECT_EQ(combo->Text(), "http://site");
    EXPECT_EQ(changes, 4);
    Press(VK_DOWN); // from the edit part too
    EXPECT_EQ(combo->Text(), "http://example.org/");
    Press(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "https://example.net/");
}

TEST(ShortCutText, RoundTrips) {
    const struct {
        TShortCut Value;
        const char *Text;
    } cases[] = {{TShortCut(scCtrl | 'S'), "Ctrl+S"},
                 {TShortCut(scShift | TShortCut(VK_DELETE)), "Shift+Del"},
                 {TShortCut(VK_F5), "F5"},
                 {TShortCut(scCtrl | scShift | 'N'), "Shift+Ctrl+N"},
                 {scNone, ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(ShortCutToText(c.Value), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.Value);
    }
    EXPECT_EQ(TextToShortCut("ctrl+s"), TShortCut(scCtrl | 'S'));
    EXPECT_EQ(TextToShortCut("Hyper+S"), scNone);
}

TEST(Accelerators, CaptionMarks) {
    EXPECT_EQ(stdctrls::AcceleratorOf("&File"), U'f');
    EXPECT_EQ(stdctrls::AcceleratorOf("Save && &Exit"), U'e');
    EXPECT_EQ(stdctrls::AcceleratorOf("Plain"), 0u);
    EXPECT_EQ(stdctrls::StripAccelerator("Save && &Exit"), "Save & Exit");
    EXPECT_TRUE(stdctrls::IsAccelerator(U'E', "Save && &Exit"));
}

} // namespace

// A disabled combo box shows it as the other controls do: a button-face field, grey text and a
// greyed arrow; its list closes, its edit part greys with it and takes no typing; enabled again, it
// looks as before.
TEST_F(StdControlsTest, ADisabledComboBoxLooksDisabledAndTakesNoInput) {
    for (TComboBox *combo : {Form->KindCombo, Form->UrlCombo}) {
        SCOPED_TRACE(combo->Name());
        struct TLook {
            TColor Field;
            int DarkestText, DarkestArrow;
        };
        auto look = [&] {
            Display.ProcessMessages();
            TSurface shot = Display.Snapshot(Form->Handle());
            auto pixel = [&](int X, int Y) {
                return SnapshotPixel(shot, Form->Handle(), combo->ClientToScreen({X, Y}));
            };
            const int button = combo->ClientWidth() - GetSystemMetrics(SM_CXVSCROLL) - 2;
            TLook l{TColor(pixel(button - 4, 4)), 255, 255};
            for (int y = 4; y < combo->ClientHeight() - 4; ++y) {
                for (int x = 4; x < button - 2; ++x)
                    l.DarkestText = std::min<int>(l.DarkestText, GetRValue(pixel(x, y)));
                for (int x = button + 4; x < combo->ClientWidth() - 6; ++x)
                    l.DarkestArrow = std::min<int>(l.DarkestArrow, GetRValue(pixel(x, y)));
            }
            return l;
        };
        const TLook enabled = look();
        EXPECT_EQ(enabled.Field, ColorToRGB(clWindow));
        EXPECT_LT(enabled.DarkestText, 60) << "black text";
        EXPECT_LT(enabled.DarkestArrow, 60) << "a black arrow";
        const AnsiString text = combo->Text();
        // An open list closes with the box: nothing can be picked from a disabled one.
        combo->SetDroppedDown(true);
        ASSERT_TRUE(combo->DroppedDown());
        combo->SetEnabled(false);
        EXPECT_FALSE(combo->DroppedDown());
        const TLook disabled = look();
        EXPECT_EQ(disabled.Field, ColorToRGB(clBtnFace));
        EXPECT_GE(disabled.DarkestText, GetRValue(ColorToRGB(clGrayText)) - 10) << "grey text, nothing black";
        EXPECT_LE(disabled.DarkestText, GetRValue(ColorToRGB(clGrayText)) + 10) << "the text is still shown";
        EXPECT_GE(disabled.DarkestArrow, GetRValue(ColorToRGB(clGrayText)) - 10) << "a greyed arrow";
        Display.Click(combo->ClientToScreen({10, 5}));
        Display.Type("zz");
        EXPECT_EQ(combo->Text(), text);
        EXPECT_FALSE(combo->DroppedDown());
        combo->SetEnabled(true);
        const TLook again = look();
        EXPECT_EQ(again.Field, ColorToRGB(clWindow));
        EXPECT_EQ(again.DarkestText, enabled.DarkestText);
        EXPECT_EQ(again.DarkestArrow, enabled.DarkestArrow);
    }
}
