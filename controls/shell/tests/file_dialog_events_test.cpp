// Forms name the file dialogs' own events: a handler a form binds reaches the dialog and is written
// back under the same name.
#include "controls/shell/shell_id_list.h"
#include "controls/sx_dialogs.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/properties.h"
#include "platform/core/text_form.h"

namespace {

class TDialogsForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
    std::vector<AnsiString> Heard;
    void KeepOnlyFolders(TObject *Sender, const TItemIdList &, const TItemIdList &Item, bool &AllowAdd) {
        Heard.push_back(dynamic_cast<TComponent *>(Sender)->Name() + " filters");
        AllowAdd = Item.Bytes.size() > 2;
    }
    void DialogReady(TObject *Sender) { Heard.push_back(dynamic_cast<TComponent *>(Sender)->Name() + " ready"); }
    void HideNothing(TObject *, const TSxShellListData &, bool &) { Heard.push_back("list filter"); }
    void Noted(TObject *) { Heard.push_back("noted"); }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TDialogsForm> p(Table);
        p.Method("HideNothing", &TDialogsForm::HideNothing);
        p.Method("Noted", &TDialogsForm::Noted);
        p.Method("KeepOnlyFolders", &TDialogsForm::KeepOnlyFolders);
        p.Method("DialogReady", &TDialogsForm::DialogReady);
    }
};
const TMetaClass TDialogsForm::StaticClass("TDialogsForm", &TForm::StaticClass, &TDialogsForm::Publish,
                                           &ComponentFactory<TDialogsForm>);

const char *const FormText = R"(object Dialogs: TDialogsForm
  object OpenDlg: TSxOpenDialog
    OnAddComboItem = KeepOnlyFolders
    OnInitialized = DialogReady
  end
  object SaveDlg: TSxSaveDialog
    OnAddComboItem = KeepOnlyFolders
  end
end
)";

class FileDialogEventsTest : public StyledFormTest {};

// What a form may set on a file dialog besides the combo filter.
const char *const FullFormText = R"(object Dialogs: TDialogsForm
  object SaveDlg: TSxSaveDialog
    Filter = 'Text|*.txt'
    FilterIndex = 2
    FormWidth = 640
    FormHeight = 480
    FormWindowState = wsMaximized
    FormSplitterPos = 150
    OnAddListItem = HideNothing
    OnAddTreeItem = KeepOnlyFolders
    OnFormShow = Noted
    OnFormClose = Noted
    OnFolderChanged = Noted
    OnSelectionChanged = Noted
    OnTypeChanged = Noted
  end
end
)";

TEST_F(FileDialogEventsTest, SizesStateSplitterFiltersAndWindowEventsTravelThroughAFormAndBack) {
    TDialogsForm form(nullptr);
    ReadComponentText(&form, FullFormText, "dialogs.form");
    auto *save = dynamic_cast<TSxSaveDialog *>(form.FindComponent("SaveDlg"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->FormState(), (TSxFileDialogFormState{{640, 480, wsMaximized}, false, 150}));
    EXPECT_EQ(save->FilterIndex(), 2);
    ASSERT_TRUE(save->OnAddListItem() && save->OnAddTreeItem());
    for (const TNotifyEvent *e : {&save->OnFolderChanged, &save->OnFormClose, &save->OnFormShow,
                                  &save->OnSelectionChanged, &save->OnTypeChanged}) {
        ASSERT_TRUE(*e);
        (*e)(save);
    }
    bool allow = true;
    save->OnAddTreeItem()(save, TItemIdList{}, TItemIdList{}, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(form.Heard, (std::vector<AnsiString>{"noted", "noted", "noted", "noted", "noted", "SaveDlg filters"}));

    const AnsiString written = WriteComponentText(&form);
    const AnsiString dialogText = AnsiString(FullFormText).substr(AnsiString(FullFormText).find("  object"));
    ASSERT_NE(written.find("  object"), AnsiString::npos);
    EXPECT_EQ(written.substr(written.find("  object")), dialogText) << "every value and binding is written back";
    TDialogsForm again(nullptr);
    ReadComponentText(&again, written, "dialogs.form");
    EXPECT_EQ(WriteComponentText(&again), written);

    // Defaults are not written; an event cleared through its setter is gone.
    save->FormState() = TSxFileDialogFormState{};
    save->SetOnAddListItem(nullptr);
    const AnsiString plain = WriteComponentText(&form);
    for (const char *name : {"FormWidth", "FormHeight", "FormWindowState", "FormSplitterPos", "OnAddListItem"})
        EXPECT_EQ(plain.find(name), AnsiString::npos) << name;
}

TEST_F(FileDialogEventsTest, TheFolderComboFilterTravelsThroughAFormAndBack) {
    TDialogsForm form(nullptr);
    ReadComponentText(&form, FormText, "dialogs.form");
    auto *open = dynamic_cast<TSxOpenDialog *>(form.FindComponent("OpenDlg"));
    auto *save = dynamic_cast<TSxSaveDialog *>(form.FindComponent("SaveDlg"));
    ASSERT_TRUE(open && save);
    ASSERT_TRUE(open->OnAddComboItem && save->OnAddComboItem && open->OnInitialized);
    EXPECT_FALSE(save->OnInitialized);

    const TItemIdList parent, empty, folder{{4, 0, 'D', 0, 0, 0}};
    bool allow = true;
    open->OnAddComboItem(open, parent, empty, allow);
    EXPECT_FALSE(allow);
    allow = false;
    save->OnAddComboItem(save, parent, folder, allow);
    EXPECT_TRUE(allow);
    open->OnInitialized(open);
    EXPECT_EQ(form.Heard, (std::vector<AnsiString>{"OpenDlg filters", "SaveDlg filters", "OpenDlg ready"}));

    const AnsiString written = WriteComponentText(&form);
    EXPECT_NE(written.find("OnAddComboItem = KeepOnlyFolders"), AnsiString::npos) << written;
    TDialogsForm again(nullptr);
    ReadComponentText(&again, written, "dialogs.form");
    EXPECT_EQ(WriteComponentText(&again), written);

    // Taken away, it is no longer written.
    open->OnAddComboItem = nullptr;
    save->OnAddComboItem = nullptr;
    EXPECT_EQ(WriteComponentText(&form).find("OnAddComboItem"), AnsiString::npos);
}

} // namespace
