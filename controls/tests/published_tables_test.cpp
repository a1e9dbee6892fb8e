// Forms name the pop-up panel, the colour picker and its border, the custom colours, the splitter
// and the storage component: what a form says reaches them, and what they hold is written back.
#include "controls/sx_background.h"
#include "controls/sx_buttons.h"
#include "controls/sx_color_picker.h"
#include "controls/sx_edits.h"
#include "controls/sx_frame_controller.h"
#include "controls/sx_popup.h"
#include "controls/sx_reg_ini_file.h"
#include "controls/sx_splitter.h"
#include "controls/sx_toolbar.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"

#include <functional>

namespace {

const char *const FormText = R"(object Settings: TTestForm
  object Storage: TSxRegIniFile
    Path = 'Software\Quillvane Software\Colours'
    PathType = ptRegistry
    RegKey = hkeyLocalMachine
    RegAccess = [keyRead, keyWrite]
  end
  object Colours: TSxCustomColors
    Colors.Strings = (
      'ColorA=1a2b3c4d'
      'ColorB=ff')
    RegIniFile = Storage
  end
  object Frames: TSxFrameController
    RegIniFile = Storage
  end
  object Drop: TSxPopupPanel
    Alignment = taCenter
    AutoSize = False
    Color = clYellow
    object Picker: TSxColorPicker
      Left = 4
      Top = 4
      SelectedColor = clRed
      CustomColor = 1193046
      CustomColors = Colours
      ColorDlgOptions = [cdFullOpen, cdSolidColor]
      ShowNoColor = True
      ShowCustomColor = True
      CustomColorCaption = 'Other...'
      BorderWidth = 3
      BorderOuter = fsFlat
      FlatColor = clBlue
    end
  end
  object Edge: TSxBorder
    BevelWidth = 2
    BorderInner = fsRaised
    BorderOuter = fsBump
    BorderSides = [sdLeft, sdBottom]
    BorderShadow = clMaroon
    FlatColorAdjustment = -10
  end
  object Split: TSxSplitter
    Width = 300
    Height = 120
    Orientation = orVertical
    Position = 40
    SplitterWidth = 9
    SplitterStyle = ssGroupBar
    HotSpotVisible = True
    HotSpotDirection = hsdBoth
    MarginMin = 10
    UpperLeft.Color = clAqua
    UpperLeft.BorderOuter = fsLowered
    LowerRight.Visible = False
  end
end
)";

template <class T> T *Find(TComponent &Root, const char *Name) {
    auto *c = dynamic_cast<T *>(Root.FindComponent(Name));
    EXPECT_NE(c, nullptr) << Name;
    return c;
}

// A control named Name on the form.
template <class T> T *Place(TForm &Form, const char *Name) {
    auto *c = new T(&Form);
    c->SetName(Name);
    c->SetParent(&Form);
    return c;
}

class PublishedTablesTest : public StyledFormTest {};

TEST_F(PublishedTablesTest, FormsNameTheseComponentsAndGetBackWhatTheySaid) {
    TTestForm form(nullptr);
    ReadComponentText(&form, FormText, "settings.form");

    auto *storage = Find<TSxRegIniFile>(form, "Storage");
    EXPECT_EQ(storage->Path(), "Software\\Quillvane Software\\Colours");
    EXPECT_EQ(storage->PathType(), ptRegistry);
    EXPECT_EQ(storage->RegKey(), hkeyLocalMachine);
    EXPECT_EQ(storage->RegAccess(), (TSxRegAccess{keyRead, keyWrite}));

    auto *colours = Find<TSxCustomColors>(form, "Colours");
    EXPECT_EQ(colours->Colors()->Text(), "ColorA=2b3c4d\r\nColorB=0000ff\r\n") << "values kept to six hex digits";
    EXPECT_EQ(colours->RegIniFile(), storage);
    EXPECT_EQ(Find<TSxFrameController>(form, "Frames")->RegIniFile(), storage);

    auto *drop = Find<TSxPopupPanel>(form, "Drop");
    EXPECT_EQ(drop->Alignment(), taCenter);
    EXPECT_FALSE(drop->AutoSize());
    EXPECT_EQ(drop->Color(), clYellow);
    auto *picker = Find<TSxColorPicker>(form, "Picker");
    EXPECT_EQ(picker->Parent(), drop);
    EXPECT_EQ(picker->SelectedColor(), clRed);
    EXPECT_EQ(picker->SelColorIndex(), 16) << "red is a named colour";
    EXPECT_EQ(picker->CustomColor(), TColor(0x123456));
    EXPECT_EQ(picker->CustomColors(), colours);
    EXPECT_EQ(picker->ColorDlgOptions(), (TColorDialogOptions{cdFullOpen, cdSolidColor}));
    EXPECT_TRUE(picker->ShowNoColor() && picker->ShowCustomColor() && !picker->ShowSystemColors());
    EXPECT_EQ(picker->CustomColorCaption(), "Other...");
    EXPECT_EQ(picker->BorderWidth(), 3);
    EXPECT_EQ(picker->BorderOuter(), fsFlat);
    EXPECT_EQ(picker->FlatColor(), clBlue);
    EXPECT_EQ(picker->Width(), picker->AutoSizeExtent().cx);
    EXPECT_EQ(picker->Height(), picker->AutoSizeExtent().cy) << "the picker sizes itself to the rows it shows";

    auto *edge = Find<TSxBorder>(form, "Edge");
    EXPECT_EQ(edge->BevelWidth(), 2);
    EXPECT_EQ(edge->BorderInner(), fsRaised);
    EXPECT_EQ(edge->BorderOuter(), fsBump);
    EXPECT_EQ(edge->BorderSides(), (TSides{sdLeft, sdBottom}));
    EXPECT_EQ(edge->BorderShadow(), clMaroon);
    EXPECT_EQ(edge->FlatColorAdjustment(), -10);

    auto *split = Find<TSxSplitter>(form, "Split");
    EXPECT_EQ(split->Orientation(), orVertical);
    EXPECT_EQ(split->Position(), 40);
    EXPECT_EQ(split->SplitterWidth(), 9);
    EXPECT_EQ(split->SplitterStyle(), ssGroupBar);
    EXPECT_TRUE(split->HotSpotVisible());
    EXPECT_EQ(split->HotSpotDirection(), hsdBoth);
    EXPECT_EQ(split->MarginMin(), 10);
    EXPECT_EQ(split->UpperLeft()->Color(), clAqua);
    EXPECT_EQ(split->UpperLeft()->BorderOuter(), fsLowered);
    EXPECT_FALSE(split->LowerRight()->Visible());

    // Written back, read again and written again: nothing is lost or added on the way.
    const AnsiString written = WriteComponentText(&form);
    for (const char *line : {"RegIniFile = Storage", "PathType = ptRegistry", "UpperLeft.Color = clAqua",
                             "LowerRight.Visible = False", "CustomColors = Colours", "Alignment = taCenter"})
        EXPECT_NE(written.find(line), AnsiString::npos) << line << " missing from\n" << written;
    TTestForm again(nullptr);
    ReadComponentText(&again, written, "settings.form");
    EXPECT_EQ(WriteComponentText(&again), written);
}

TEST_F(PublishedTablesTest, DefaultsAreNotWritten) {
    TTestForm form(nullptr);
    form.SetName("Plain");
    (new TSxRegIniFile(&form))->SetName("Storage");
    (new TSxCustomColors(&form))->SetName("Colours");
    auto *drop = Place<TSxPopupPanel>(form, "Drop");
    auto *picker = new TSxColorPicker(&form);
    picker->SetName("Picker");
    picker->SetParent(drop);
    Place<TSxSplitter>(form, "Split");
    const AnsiString written = WriteComponentText(&form);
    for (const char *name : {"PathType", "RegKey", "RegAccess", "RegIniFile =", "Alignment", "AutoSize",
                             "SelectedColor", "ColorDlgOptions", "BorderWidth", "FlatColorAdjustment", "Orientation",
                             "Position", "SplitterWidth", "UpperLeft.", "LowerRight.", "ParentColor"})
        EXPECT_EQ(written.find(name), AnsiString::npos) << name << " written in\n" << written;
    EXPECT_NE(written.find("object Storage: TSxRegIniFile"), AnsiString::npos) << "components off the controls too";
}

TEST_F(PublishedTablesTest, StorageLinksAreForgottenWhenTheStorageIsFreed) {
    const struct {
        const char *Holder;
        std::function<TComponent *(TComponent *Owner, TSxRegIniFile *Storage)> Make;
        std::function<TSxRegIniFile *(TComponent *)> Link;
    } holders[] = {
        {"frame controller",
         [](TComponent *o, TSxRegIniFile *s) {
             auto *c = new TSxFrameController(o);
             c->SetRegIniFile(s);
             return c;
         },
         [](TComponent *c) { return static_cast<TSxFrameController *>(c)->RegIniFile(); }},
        {"custom colours",
         [](TComponent *o, TSxRegIniFile *s) {
             auto *c = new TSxCustomColors(o);
             c->SetRegIniFile(s);
             return c;
         },
         [](TComponent *c) { return static_cast<TSxCustomColors *>(c)->RegIniFile(); }},
        {"tool bar",
         [](TComponent *o, TSxRegIniFile *s) {
             auto *c = new TSxToolbar(o);
             c->SetRegIniFile(s);
             return c;
         },
         [](TComponent *c) { return static_cast<TSxToolbar *>(c)->RegIniFile(); }},
    };
    for (const auto &h : holders) {
        auto *storage = new TSxRegIniFile(Form);
        TComponent *holder = h.Make(Form, storage);
        EXPECT_EQ(h.Link(holder), storage) << h.Holder;
        delete storage;
        EXPECT_EQ(h.Link(holder), nullptr) << h.Holder;
        // A storage that outlives its holder keeps no note of it.
        auto *kept = new TSxRegIniFile(Form);
        TComponent *second = h.Make(Form, kept);
        delete second;
        delete kept;
        delete holder;
    }
}

} // namespace

namespace {

TEST_F(PublishedTablesTest, SpinButtonsAreNamedByFormsAndStepByTheirOwnKeys) {
    const char *text = R"(object Numbers: TTestForm
  object Target: TSxEdit
  end
  object Spin: TSxSpinButtons
    Color = clYellow
    Direction = sdLeftRight
    Flat = True
    FocusControl = Target
    Orientation = orHorizontal
    TabStop = True
  end
end
)";
    auto *form = new TTestForm(nullptr);
    ReadComponentText(form, text, "numbers.form");
    form->Show();
    auto *spin = Find<TSxSpinButtons>(*form, "Spin");
    EXPECT_EQ(spin->FocusControl(), form->FindComponent("Target"));
    EXPECT_EQ(spin->Direction(), sdLeftRight);
    EXPECT_EQ(spin->Orientation(), orHorizontal);
    EXPECT_TRUE(spin->Flat() && spin->UpButton()->Flat() && spin->DownButton()->Flat());
    EXPECT_FALSE(spin->ParentColor());
    EXPECT_EQ(spin->UpButton()->Color(), clYellow) << "the colour reaches the buttons";
    EXPECT_EQ(spin->UpButton()->Style(), cbsRight);
    const AnsiString written = WriteComponentText(form);
    for (const char *line : {"FocusControl = Target", "Direction = sdLeftRight", "TabStop = True", "Flat = True"})
        EXPECT_NE(written.find(line), AnsiString::npos) << line << " missing from\n" << written;

    // With the focus the buttons answer the arrow keys themselves.
    std::vector<AnsiString> clicks;
    spin->OnUpRightClick = [&](TObject *) { clicks.push_back("up"); };
    spin->OnDownLeftClick = [&](TObject *) { clicks.push_back("down"); };
    spin->SetFocus();
    Display.ProcessMessages();
    ASSERT_TRUE(spin->Focused());
    Display.PressKey(VK_UP);
    Display.PressKey(VK_DOWN);
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(clicks, (std::vector<AnsiString>{"up", "down", "down"}));
    EXPECT_TRUE(spin->Focused()) << "the arrows are the buttons' own, not a move to the next control";
    delete form;

    // A new one: 16 by 25, the parent's colour, not a tab stop; none of it written.
    TTestForm plain(nullptr);
    plain.SetColor(clAqua);
    auto *fresh = Place<TSxSpinButtons>(plain, "Fresh");
    EXPECT_EQ(fresh->Width(), 16);
    EXPECT_EQ(fresh->Height(), 25);
    EXPECT_EQ(fresh->Color(), clAqua);
    const AnsiString whole = WriteComponentText(&plain);
    const AnsiString defaults = whole.substr(whole.find("object Fresh"));
    for (const char *name : {"Color", "TabStop", "Direction", "Orientation", "NumGlyphs", "Glyph"})
        EXPECT_EQ(defaults.find(name), AnsiString::npos) << name << " written in\n" << defaults;
}

// The left half red, the right half blue, white at the bottom-left.
void PaintTwoColours(TBitmap &b, int Width, int Height) {
    b.SetSize(Width, Height);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect({0, 0, Width / 2, Height});
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect({Width / 2, 0, Width, Height});
    b.Canvas()->SetPixels(0, Height - 1, clWhite);
}

void ExpectSamePicture(TBitmap *Got, TBitmap &Want) {
    ASSERT_EQ(Got->Width(), Want.Width());
    ASSERT_EQ(Got->Height(), Want.Height());
    for (int y = 0; y < Want.Height(); ++y)
        for (int x = 0; x < Want.Width(); ++x)
            ASSERT_EQ(Got->Canvas()->Pixels(x, y), Want.Canvas()->Pixels(x, y)) << x << "," << y;
}

TEST_F(PublishedTablesTest, GlyphsTravelThroughAFormAndBack) {
    TBitmap glyph;
    PaintTwoColours(glyph, 24, 12);
    TTestForm form(nullptr);
    form.SetName("Pictures");
    auto *bit = Place<TSxBitBtn>(form, "Bit");
    bit->SetGlyph(&glyph);
    auto *control = Place<TSxControlButton>(form, "Control");
    control->SetGlyph(&glyph);
    auto *spinEdit = Place<TSxSpinEdit>(form, "SpinEdit");
    spinEdit->SetButtonDownGlyph(&glyph);
    auto *spin = Place<TSxSpinButtons>(form, "Spin");
    spin->SetGlyphUpRight(&glyph);
    auto *check = Place<TSxCheckBox>(form, "Check");
    check->SetCustomGlyphs(&glyph);
    auto *plainCheck = Place<TSxCheckBox>(form, "PlainCheck");
    plainCheck->SetCustomGlyphs(&glyph);
    plainCheck->SetUseCustomGlyphs(false);
    auto *back = Place<TSxBackground>(form, "Back");
    back->Image()->Assign(&glyph);

    const AnsiString written = WriteComponentText(&form);
    for (const char *line : {"Glyph.Data = {", "ButtonDownGlyph.Data = {", "GlyphUpRight.Data = {", "Image.Data = {"})
        EXPECT_NE(written.find(line), AnsiString::npos) << line << " missing from\n" << written;
    for (const char *name : {"ButtonUpGlyph", "GlyphDownLeft", "Texture.Data"})
        EXPECT_EQ(written.find(name), AnsiString::npos) << "an empty picture is not written: " << name;

    TTestForm again(nullptr);
    ReadComponentText(&again, written, "pictures.form");
    ExpectSamePicture(Find<TSxBitBtn>(again, "Bit")->Glyph(), glyph);
    ExpectSamePicture(Find<TSxControlButton>(again, "Control")->Glyph(), glyph);
    auto *spinEditAgain = Find<TSxSpinEdit>(again, "SpinEdit");
    ExpectSamePicture(spinEditAgain->ButtonDownGlyph(), glyph);
    EXPECT_EQ(spinEditAgain->Buttons()->DownButton()->Style(), cbsNone) << "a loaded picture replaces the arrow";
    EXPECT_EQ(spinEditAgain->Buttons()->UpButton()->Style(), cbsUp);
    auto *spinAgain = Find<TSxSpinButtons>(again, "Spin");
    ExpectSamePicture(spinAgain->GlyphUpRight(), glyph);
    EXPECT_TRUE(spinAgain->CustomGlyphUpRight());
    auto *checkAgain = Find<TSxCheckBox>(again, "Check");
    ExpectSamePicture(checkAgain->CustomGlyphs(), glyph);
    EXPECT_TRUE(checkAgain->UseCustomGlyphs()) << "a loaded strip is used";
    EXPECT_EQ(checkAgain->GlyphLook().GlyphWidth, 24 / 9) << "nine cells of a check box";
    EXPECT_FALSE(Find<TSxCheckBox>(again, "PlainCheck")->UseCustomGlyphs()) << "a strip switched off stays off";
    auto *picture = dynamic_cast<TBitmap *>(Find<TSxBackground>(again, "Back")->Image()->Graphic());
    ASSERT_NE(picture, nullptr) << "the picture keeps its graphic's class";
    ExpectSamePicture(picture, glyph);
    EXPECT_EQ(WriteComponentText(&again), written);

    // A picture of a class nobody registered is refused, not guessed at.
    const char *unknown = R"(object Pictures: TTestForm
  object Back: TSxBackground
    Image.Data = {0558595A5A5A00}
  end
end
)";
    TTestForm bad(nullptr);
    EXPECT_THROW(ReadComponentText(&bad, unknown, "bad.form"), Exception);
}

// A stock kind brings caption, results and glyph: a form stores only what differs from the kind.
TEST_F(PublishedTablesTest, StockButtonsStoreOnlyWhatDiffersFromTheirKind) {
    TTestForm form(nullptr);
    form.SetName("Buttons");
    auto *ok = Place<TSxBitBtn>(form, "Ok");
    ok->SetKind(bkOK);
    auto *renamed = Place<TSxBitBtn>(form, "Renamed");
    renamed->SetKind(bkYes);
    renamed->SetCaption("&Sure");
    const AnsiString written = WriteComponentText(&form);
    const auto block = [&](const char *name) {
        const size_t from = written.find(AnsiString("object ") + name);
        return written.substr(from, written.find("end", from) - from);
    };
    const AnsiString okText = block("Ok"), renamedText = block("Renamed");
    EXPECT_NE(okText.find("Kind = bkOK"), AnsiString::npos) << written;
    for (const char *name : {"Caption", "Default", "ModalResult", "Glyph", "NumGlyphs"})
        EXPECT_EQ(okText.find(name), AnsiString::npos) << name << " written in\n" << okText;
    EXPECT_NE(renamedText.find("Caption = '&Sure'"), AnsiString::npos) << renamedText;
    EXPECT_EQ(renamedText.find("ModalResult"), AnsiString::npos) << renamedText;

    TTestForm again(nullptr);
    ReadComponentText(&again, written, "buttons.form");
    auto *okAgain = Find<TSxBitBtn>(again, "Ok");
    EXPECT_EQ(okAgain->Kind(), bkOK);
    EXPECT_EQ(okAgain->Caption(), "OK");
    EXPECT_EQ(okAgain->ModalResult(), 1);
    EXPECT_EQ(okAgain->NumGlyphs(), 2);
    EXPECT_EQ(Find<TSxBitBtn>(again, "Renamed")->Caption(), "&Sure") << "a caption read first stays";
}

} // namespace
