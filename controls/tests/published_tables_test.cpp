// Forms name the pop-up panel, the colour picker and its border, the custom colours, the splitter
// and the storage component: what a form says reaches them, and what they hold is written back.
#include "controls/sx_color_picker.h"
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
    auto *drop = new TSxPopupPanel(&form);
    drop->SetName("Drop");
    drop->SetParent(&form);
    auto *picker = new TSxColorPicker(&form);
    picker->SetName("Picker");
    picker->SetParent(drop);
    auto *split = new TSxSplitter(&form);
    split->SetName("Split");
    split->SetParent(&form);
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
