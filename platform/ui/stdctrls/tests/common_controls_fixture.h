// The form of the common-controls tests: a main menu, pages, tabs, a tool bar, a tree, a list and the
// rest, loaded from its resource and shown on the headless display, with the fixture that drives it.
#pragma once

#include "platform/core/properties.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/hint_window.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/list_view.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/register_std_controls.h"
#include "platform/ui/stdctrls/status_bar.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/tab_controls.h"
#include "platform/ui/stdctrls/tool_bar.h"
#include "platform/ui/stdctrls/tree_view.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class TCommonControlsForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TCommonControlsForm> p(Table);
        p.Field("Tools", &TCommonControlsForm::Tools);
        p.Field("NewButton", &TCommonControlsForm::NewButton);
        p.Field("ScanButton", &TCommonControlsForm::ScanButton);
        p.Field("LeftButton", &TCommonControlsForm::LeftButton);
        p.Field("RightButton", &TCommonControlsForm::RightButton);
        p.Field("OpenButton", &TCommonControlsForm::OpenButton);
        p.Field("Status", &TCommonControlsForm::Status);
        p.Field("Pages", &TCommonControlsForm::Pages);
        p.Field("GeneralSheet", &TCommonControlsForm::GeneralSheet);
        p.Field("AdvancedSheet", &TCommonControlsForm::AdvancedSheet);
        p.Field("HiddenSheet", &TCommonControlsForm::HiddenSheet);
        p.Field("TitleEdit", &TCommonControlsForm::TitleEdit);
        p.Field("DeepCheck", &TCommonControlsForm::DeepCheck);
        p.Field("Tabs", &TCommonControlsForm::Tabs);
        p.Field("MainMenu", &TCommonControlsForm::MainMenu);
        p.Field("FileMenu", &TCommonControlsForm::FileMenu);
        p.Field("RecentMenu", &TCommonControlsForm::RecentMenu);
        p.Field("ToolbarItem", &TCommonControlsForm::ToolbarItem);
        p.Field("LargeItem", &TCommonControlsForm::LargeItem);
        p.Field("SmallItem", &TCommonControlsForm::SmallItem);
        p.Field("ScanItem", &TCommonControlsForm::ScanItem);
        p.Field("ListPopup", &TCommonControlsForm::ListPopup);
        p.Field("ScanAction", &TCommonControlsForm::ScanAction);
        p.Field("SiteTree", &TCommonControlsForm::SiteTree);
        p.Field("KindList", &TCommonControlsForm::KindList);
        p.Field("Splitter", &TCommonControlsForm::Splitter);
        p.Field("DepthBar", &TCommonControlsForm::DepthBar);
        p.Field("ScanProgress", &TCommonControlsForm::ScanProgress);
        p.Field("CountEdit", &TCommonControlsForm::CountEdit);
        p.Field("CountUpDown", &TCommonControlsForm::CountUpDown);
        p.Field("OffsetBar", &TCommonControlsForm::OffsetBar);
        p.Field("PageList", &TCommonControlsForm::PageList);
        p.Method("FormCreate", &TCommonControlsForm::FormCreate);
        p.Method("SiteTreeChange", &TCommonControlsForm::SiteTreeChange);
        p.Method("SiteTreeEdited", &TCommonControlsForm::SiteTreeEdited);
        p.Method("PageListColumnClick", &TCommonControlsForm::PageListColumnClick);
        p.Method("PagesChange", &TCommonControlsForm::PagesChange);
        p.Method("NewItemClick", &TCommonControlsForm::NewItemClick);
        p.Method("OpenItemClick", &TCommonControlsForm::OpenItemClick);
        p.Method("RecentClick", &TCommonControlsForm::RecentClick);
        p.Method("RefreshItemClick", &TCommonControlsForm::RefreshItemClick);
        p.Method("ScanActionExecute", &TCommonControlsForm::ScanActionExecute);
        p.Method("ScanActionUpdate", &TCommonControlsForm::ScanActionUpdate);
    }
    using TForm::TForm;

    TToolBar *Tools = nullptr;
    TToolButton *NewButton = nullptr, *ScanButton = nullptr, *LeftButton = nullptr, *RightButton = nullptr,
                *OpenButton = nullptr;
    TStatusBar *Status = nullptr;
    TPageControl *Pages = nullptr;
    TTabSheet *GeneralSheet = nullptr, *AdvancedSheet = nullptr, *HiddenSheet = nullptr;
    TEdit *TitleEdit = nullptr;
    TCheckBox *DeepCheck = nullptr;
    TTabControl *Tabs = nullptr;
    TMainMenu *MainMenu = nullptr;
    TMenuItem *FileMenu = nullptr, *RecentMenu = nullptr, *ToolbarItem = nullptr, *LargeItem = nullptr,
              *SmallItem = nullptr, *ScanItem = nullptr;
    TPopupMenu *ListPopup = nullptr;
    TAction *ScanAction = nullptr;

    TTreeView *SiteTree = nullptr;
    TListBox *KindList = nullptr;
    TSplitter *Splitter = nullptr;
    TTrackBar *DepthBar = nullptr;
    TProgressBar *ScanProgress = nullptr;
    TEdit *CountEdit = nullptr;
    TUpDown *CountUpDown = nullptr;
    TScrollBar *OffsetBar = nullptr;
    TListView *PageList = nullptr;

    std::vector<std::string> Log;
    bool ScanAllowed = true;
    int SortColumn = -1;
    bool SortDescending = false;

    void FormCreate(TObject *) {
        TTreeNodes *n = SiteTree->Items();
        TTreeNode *org = n->AddObject(nullptr, "example.org", this);
        n->AddChild(org, "index.html");
        TTreeNode *docs = n->AddChild(org, "docs");
        n->AddChild(docs, "intro.html");
        n->AddChild(docs, "api.html");
        n->AddChild(org, "about.html");
        n->Add(org, "beta.example.net");
        const char *pages[][3] = {{"index.html", "12", "340"},
                                  {"about.html", "3", "120"},
                                  {"zeta.html", "8", "95"},
                                  {"contact.html", "1", "45"}};
        for (auto &p : pages) {
            TListItem *item = PageList->Items()->Add();
            item->SetCaption(p[0]);
            item->SubItems()->Add(p[1]);
            item->SubItems()->Add(p[2]);
        }
    }
    void SiteTreeChange(TObject *, TTreeNode *Node) { Log.push_back("node " + (Node ? Node->Text() : "-")); }
    void SiteTreeEdited(TObject *, TTreeNode *, AnsiString &S) {
        if (S.empty())
            S = "untitled";
        if (S.find('/') != AnsiString::npos)
            throw EAbort("no slashes in a site name");
    }
    // A click on the sorted column reverses the order; numbers compare as numbers.
    void PageListColumnClick(TObject *, TListColumn *Column) {
        SortDescending = Column->Index() == SortColumn ? !SortDescending : false;
        SortColumn = Column->Index();
        PageList->OnCompare = [this](TObject *, TListItem *A, TListItem *B, int, int &Compare) {
            if (SortColumn == 0)
                Compare = A->Caption() < B->Caption() ? -1 : A->Caption() > B->Caption() ? 1 : 0;
            else {
                int a = std::stoi(A->SubItems()->Strings(SortColumn - 1));
                int b = std::stoi(B->SubItems()->Strings(SortColumn - 1));
                Compare = a < b ? -1 : a > b ? 1 : 0;
            }
            if (SortDescending)
                Compare = -Compare;
        };
        PageList->AlphaSort();
    }
    void PagesChange(TObject *) { Log.push_back("page " + std::to_string(Pages->ActivePageIndex())); }
    void NewItemClick(TObject *) { Log.push_back("new"); }
    void OpenItemClick(TObject *) { Log.push_back("open"); }
    void RecentClick(TObject *Sender) { Log.push_back("recent " + static_cast<TMenuItem *>(Sender)->Caption()); }
    void RefreshItemClick(TObject *) { Log.push_back("refresh"); }
    void ScanActionExecute(TObject *) { Log.push_back("scan"); }
    void ScanActionUpdate(TObject *) { ScanAction->SetEnabled(ScanAllowed); }
};

inline const TMetaClass TCommonControlsForm::StaticClass("TCommonControlsForm", &TForm::StaticClass,
                                                  &TCommonControlsForm::Publish,
                                                  &ComponentFactory<TCommonControlsForm>);

using Log = std::vector<std::string>;

class CommonControlsTest : public ::testing::Test {
  public:
    void SetUp() override {
        RegisterStandardControls();
        Application->Initialize();
        Form = CreateForm<TCommonControlsForm>(nullptr);
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override {
        stdctrls::CloseMenus();
        delete Form;
    }
    void Click(TPoint Screen, int Button = 0) {
        Display.MouseMove(Screen);
        Display.Click(Screen, Button);
        Display.ProcessMessages();
    }
    void Press(int Key, TShiftState Shift = {}) {
        Display.PressKey(Key, Shift);
        Display.ProcessMessages();
    }
    // Lets the application idle once, as it does when the queue runs dry.
    void Idle() {
        Display.ProcessMessages();
        Display.Enqueue([] {});
        Application->HandleMessage();
    }
    static TPoint Center(const TRect &R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    TPoint TabPoint(TCustomTabControl *C, int Index) { return C->ClientToScreen(Center(C->TabRect(Index))); }

    THeadlessDisplay Display;
    TCommonControlsForm *Form = nullptr;
};
