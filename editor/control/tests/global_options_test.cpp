// The process-wide editor look: controls with UseGlobalOptions copy it and follow its changes, once
// per change or update; local copies reach nobody until applied. The look objects stream as the
// control's published sub-objects.
#include "memo_fixture.h"

#include "editor/control/memo_env_options.h"
#include "platform/core/text_form.h"

namespace {

class CountingMemo : public TEdMemo {
  public:
    using TEdMemo::TEdMemo;
    void ApplyGlobalOptions() override {
        ++Applied;
        TEdMemo::ApplyGlobalOptions();
    }
    int Applied = 0;
};

class GlobalOptionsTest : public MemoTest {
  protected:
    void SetUp() override {
        MemoTest::SetUp();
        Follower = new CountingMemo(Form);
        Follower->SetParent(Form);
        Env.BeginUpdate(); // the starting values of the options, whatever earlier tests left
        Env.InitGlobal();
        Env.EndUpdate();
    }
    void TearDown() override {
        Env.BeginUpdate();
        Env.InitGlobal();
        Env.EndUpdate();
        MemoTest::TearDown();
    }
    TMemoEnvOptions &Env = GetMemoEnvOptions();
    CountingMemo *Follower = nullptr;
};

TEST_F(GlobalOptionsTest, FollowingControlTakesTheGlobalLookAndItsChanges) {
    Env.BeginUpdate();
    Env.SetMarginPos(72);
    Env.Font()->SetSize(14);
    Env.SpecialSymbols()->SetSpaceChar(U'·');
    Env.LineHighlight()->SetVisible(true);
    Env.SetKeyMapping("Classic");
    Env.GutterBrush()->SetColor(clAqua);
    Env.MarginPen()->SetColor(clPurple);
    Env.SetUseMonoFont(false);
    Env.EndUpdate();
    Follower->Applied = 0;
    Follower->SetUseGlobalOptions(true);
    EXPECT_EQ(Follower->Applied, 1);
    EXPECT_EQ(Follower->MarginPos(), 72);
    EXPECT_EQ(Follower->Font()->Size(), 14);
    EXPECT_EQ(Follower->Options(), (TMemoOptions{moDrawMargin, moDrawGutter, moThumbTracking, moColorSyntax}));
    EXPECT_EQ(Follower->SpecialSymbols()->SpaceChar(), U'·');
    EXPECT_TRUE(Follower->LineHighlight()->Visible());
    EXPECT_EQ(Follower->KeyMapping(), "Classic");
    EXPECT_EQ(Follower->GutterBrush()->Color(), clAqua);
    EXPECT_EQ(Follower->MarginPen()->Color(), clPurple);
    EXPECT_FALSE(Follower->UseMonoFont());
    EXPECT_TRUE(Follower->Source()->UseGlobalOptions()) << "its own text follows the text options";
    EXPECT_EQ(Memo->MarginPos(), 80) << "a control that does not follow keeps its look";

    // One change: one apply. Changes inside an update: one apply at its end.
    Follower->Applied = 0;
    Env.SetMarginPos(60);
    EXPECT_EQ(Follower->Applied, 1);
    EXPECT_EQ(Follower->MarginPos(), 60);
    Env.BeginUpdate();
    Env.SetMarginPos(61);
    Env.SetGutterWidth(40);
    Env.Font()->SetColor(clNavy);
    EXPECT_EQ(Follower->Applied, 1);
    Env.EndUpdate();
    EXPECT_EQ(Follower->Applied, 2);
    EXPECT_EQ(Follower->GutterWidth(), 40);
    EXPECT_EQ(Follower->Font()->Color(), clNavy);
    // An unchanged value is no change.
    Env.SetMarginPos(61);
    EXPECT_EQ(Follower->Applied, 2);

    // A local copy reaches the controls only when applied.
    auto local = TOptionExt::CreateLocal<TMemoEnvOptions>();
    EXPECT_EQ(local->MarginPos(), 61);
    local->SetMarginPos(99);
    EXPECT_EQ(Follower->Applied, 2);
    local->ApplyToGlobal();
    EXPECT_EQ(Follower->MarginPos(), 99);

    // Switched off, the control keeps what it has.
    Follower->SetUseGlobalOptions(false);
    Env.SetMarginPos(50);
    EXPECT_EQ(Follower->MarginPos(), 99);
}

TEST_F(GlobalOptionsTest, PensAreCappedAndLookObjectsStreamWithTheControl) {
    TLineSeparator sep;
    TPen wide;
    wide.SetWidth(5);
    Env.SetMarginPen(&wide);
    EXPECT_EQ(Env.MarginPen()->Width(), 2);
    sep.Pen()->SetWidth(5);
    Env.SetLineSeparator(&sep);
    EXPECT_EQ(Env.LineSeparator()->Pen()->Width(), 2);

    // A highlight's shape is not copied by Assign.
    TLineHighlight single;
    single.SetShape(shSingleLine);
    single.SetVisible(true);
    Memo->SetLineHighlight(&single);
    EXPECT_EQ(Memo->LineHighlight()->Shape(), shDoubleLine);
    EXPECT_TRUE(Memo->LineHighlight()->Visible());
    // Special symbols take only their own kind, quietly.
    Memo->SpecialSymbols()->Assign(static_cast<const TPersistent *>(&single));

    // The end-of-line mark survives as bytes.
    Memo->SpecialSymbols()->SetEOLString("\xe2\x86\xb5\x7f");
    Memo->SpecialSymbols()->SetTabChar(U'→');
    Memo->SetName("Source");
    const AnsiString text = WriteComponentText(Memo);
    EXPECT_NE(text.find("EOLStringBinary"), AnsiString::npos) << text;
    auto *copy = new TEdMemo(Form);
    ReadComponentText(copy, text, "memo");
    EXPECT_EQ(copy->SpecialSymbols()->EOLString(), "\xe2\x86\xb5\x7f");
    EXPECT_EQ(copy->SpecialSymbols()->EOFString(), "_");
    EXPECT_EQ(copy->SpecialSymbols()->TabChar(), U'→');
    EXPECT_TRUE(copy->LineHighlight()->Visible());
}

} // namespace

namespace {

// A control read from a form gets the source settings, bars, clipboard type and text the form holds,
// and writes them back out the same.
TEST_F(MemoTest, FormPropertiesReachTheControlAndItsSource) {
    const AnsiString form = "object EdMemo1: TEdMemo\n"
                            "  TabStops = '5,9'\n"
                            "  AllowUndo = False\n"
                            "  BlockOption = bkStreamSel\n"
                            "  StringsOptions = [soForceCutCopy, soUseTabCharacter]\n"
                            "  ScrollBars = ssVertical\n"
                            "  ClipboardType = cbRtf\n"
                            "  HorzMaxPos = 100\n"
                            "  GutterImgsAlign = iaRight\n"
                            "  SelColor = clYellow\n"
                            "  GutterBackColor = clSilver\n"
                            "  BkgndOption = boVertGradient\n"
                            "  UseMonoFont = False\n"
                            "  WordSelectionType = wsWordOnly\n"
                            "  UsePrinterFont = True\n"
                            "  PrintIndent = 12\n"
                            "  PrinterFont.Size = 14\n"
                            "  Lines.Strings = (\n"
                            "    'one'\n"
                            "    'two')\n"
                            "end\n";
    auto *m = new TEdMemo(Form);
    ReadComponentText(m, form, "form");
    TCustomMemoSource &src = *m->Source();
    EXPECT_EQ(src.TabStops(), "5,9");
    EXPECT_FALSE(src.AllowUndo());
    EXPECT_EQ(src.BlockOption(), bkStreamSel);
    EXPECT_EQ(src.Options(), (TStringsOptions{soForceCutCopy, soUseTabCharacter}));
    EXPECT_EQ(m->ScrollBars(), ssVertical);
    EXPECT_EQ(m->ClipboardType(), cbRtf);
    EXPECT_FALSE(m->PlainText());
    EXPECT_EQ(m->HorzMaxPos(), 100);
    EXPECT_EQ(m->GutterImgsAlign(), iaRight);
    EXPECT_EQ(m->SelTextColor(), clYellow);
    EXPECT_EQ(m->GutterBackColor(), clSilver);
    EXPECT_EQ(m->MemoBackground()->BkgndOption(), boVertGradient);
    EXPECT_FALSE(m->UseMonoFont());
    EXPECT_TRUE(m->UsePrinterFont());
    EXPECT_EQ(m->PrintIndent(), 12);
    EXPECT_EQ(m->PrinterFont()->Size(), 14);
    EXPECT_EQ(m->GetText(), "one\r\ntwo");

    auto *copy = new TEdMemo(Form);
    const AnsiString written = WriteComponentText(m);
    ReadComponentText(copy, written, "copy");
    EXPECT_EQ(copy->Source()->TabStops(), "5,9");
    EXPECT_EQ(copy->Source()->Options(), src.Options());
    EXPECT_EQ(copy->ScrollBars(), ssVertical);
    EXPECT_EQ(copy->SelTextColor(), clYellow);
    EXPECT_EQ(copy->MemoBackground()->BkgndOption(), boVertGradient);
    EXPECT_FALSE(copy->UseMonoFont());
    EXPECT_TRUE(copy->UsePrinterFont());
    EXPECT_EQ(copy->PrintIndent(), 12);
    EXPECT_EQ(copy->PrinterFont()->Size(), 14);
    EXPECT_EQ(copy->GetText(), "one\r\ntwo");
}

} // namespace
