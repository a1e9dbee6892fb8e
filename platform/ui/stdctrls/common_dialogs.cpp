// The common dialogs are ordinary forms built in code from the standard controls. Each runs modally
// and is freed when it closes; the component keeps only the values the caller reads back.
#include "platform/ui/stdctrls/common_dialogs.h"

#include "platform/core/files.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/list_view.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tree_view.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const TEnumInfo OpenOptionInfo(
    "TOpenOption",
    {"ofReadOnly",        "ofOverwritePrompt",  "ofHideReadOnly",       "ofNoChangeDir",         "ofShowHelp",
     "ofNoValidate",      "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",       "ofFileMustExist",
     "ofCreatePrompt",    "ofShareAware",       "ofNoReadOnlyReturn",   "ofNoTestFileCreate",    "ofNoNetworkButton",
     "ofNoLongNames",     "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
     "ofDontAddToRecent", "ofForceShowHidden"});

namespace stdctrls {

namespace {

TForm *GActiveDialogForm = nullptr;

// A dialog form with the font and placement every dialog shares.
TForm *NewDialogForm(const AnsiString &Caption, int Width, int Height) {
    auto *form = new TForm(Application);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(Caption);
    form->Font()->SetName("MS Sans Serif");
    form->Font()->SetHeight(-11);
    form->SetClientWidth(Width);
    form->SetClientHeight(Height);
    return form;
}

template <class T> T *Place(TForm *Form, const char *Name, int Left, int Top, int Width, int Height) {
    auto *c = new T(Form);
    c->SetName(Name);
    c->SetBounds(Left, Top, Width, Height);
    c->SetParent(Form);
    return c;
}

TLabel *PlaceLabel(TForm *Form, const char *Caption, int Left, int Top, TWinControl *FocusControl) {
    auto *l = new TLabel(Form);
    l->SetCaption(Caption);
    l->SetLeft(Left);
    l->SetTop(Top);
    l->SetParent(Form);
    l->SetFocusControl(FocusControl);
    return l;
}

// OK and Cancel at the bottom right (or where given); OK is the default button.
std::pair<TButton *, TButton *> PlaceButtons(TForm *Form, const AnsiString &OkCaption, int Left, int Top,
                                             bool Stacked) {
    auto *ok = Place<TButton>(Form, "OKButton", Left, Top, 80, 25);
    ok->SetCaption(OkCaption);
    ok->SetDefault(true);
    auto *cancel = Place<TButton>(Form, "CancelButton", Stacked ? Left : Left + 86, Stacked ? Top + 30 : Top, 80, 25);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    return {ok, cancel};
}

AnsiString Trim(const AnsiString &S) {
    size_t a = S.find_first_not_of(" \t"), b = S.find_last_not_of(" \t");
    return a == AnsiString::npos ? AnsiString() : S.substr(a, b - a + 1);
}

AnsiString Lower(AnsiString S) {
    for (char &c : S)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return S;
}

// --- the file dialog --------------------------------------------------------------------------------

// The "Look in" field: a folder typed there and Enter go to that folder; Enter is the field's own,
// not the dialog's default button.
class TFolderPathEdit : public TEdit {
  public:
    using TEdit::TEdit;
    std::function<void()> OnEnter;

    void WndProc(TMessage &Message) override {
        if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_RETURN) {
            Message.Result = 1;
            return;
        }
        if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_RETURN && OnEnter) {
            OnEnter();
            return;
        }
        if (Message.Msg == WM_CHAR && Message.WParam == '\r')
            return;
        TEdit::WndProc(Message);
    }
};

class TFileDialogForm {
  public:
    TFileDialogForm(TOpenDialog *Dialog, bool Save, const AnsiString &Folder, const AnsiString &Name)
        : FDialog(Dialog), FSave(Save), FFilters(ParseFilter(Dialog->Filter())) {
        AnsiString title = Dialog->Title().empty() ? AnsiString(Save ? "Save As" : "Open") : Dialog->Title();
        Form = NewDialogForm(title, 440, 290);
        FFolderEdit = Place<TFolderPathEdit>(Form, "FolderEdit", 70, 8, 300, 21);
        FFolderEdit->OnEnter = [this] {
            AnsiString typed = Trim(FFolderEdit->Text());
            if (DirectoryExists(typed)) {
                Navigate(typed);
                FFolderEdit->SelectAll();
            } else {
                MessageBeep(0);
                FFolderEdit->SetText(FFolder);
            }
        };
        PlaceLabel(Form, "Look in:", 8, 12, nullptr);
        auto *up = Place<TButton>(Form, "UpButton", 376, 7, 56, 23);
        up->SetCaption("&Up");
        up->OnClick = [this](TObject *) { Navigate(fs::path(FFolder).parent_path().string()); };
        FList = Place<TListView>(Form, "FileList", 8, 36, 424, 176);
        FList->SetViewStyle(vsReport);
        FList->SetRowSelect(true);
        FList->SetHideSelection(false);
        FList->SetMultiSelect(Dialog->Options().Contains(ofAllowMultiSelect));
        const std::pair<const char *, int> columns[] = {{"Name", 260}, {"Size", 80}, {"Type", 60}};
        for (auto [caption, width] : columns) {
            TListColumn *c = FList->Columns()->Add();
            c->SetCaption(caption);
            c->SetWidth(width);
        }
        FList->Columns()->Items(1)->SetAlignment(taRightJustify);
        FList->OnSelectItem = [this](TObject *, TListItem *, bool) { SelectionChanged(); };
        FList->OnDblClick = [this](TObject *) { Activate(); };
        FList->OnKeyDown = [this](TObject *, unsigned short &Key, TShiftState) {
            if (Key == VK_BACK) {
                Navigate(fs::path(FFolder).parent_path().string());
                Key = 0;
            }
        };
        FNameEdit = Place<TEdit>(Form, "FileNameEdit", 90, 222, 250, 21);
        FNameEdit->SetText(Name);
        PlaceLabel(Form, "File &name:", 8, 226, FNameEdit);
        FFilterCombo = Place<TComboBox>(Form, "FilterCombo", 90, 252, 250, 21);
        FFilterCombo->SetStyle(csDropDownList);
        for (const TFilterPair &f : FFilters)
            FFilterCombo->Items()->Add(f.Description);
        if (FFilters.empty())
            FFilterCombo->Items()->Add("All files");
        int index = std::clamp(Dialog->FilterIndex(), 1, std::max(1, int(FFilters.size()))) - 1;
        FFilterCombo->SetItemIndex(index);
        FFilterCombo->OnChange = [this](TObject *) {
            FMask.clear();
            FDialog->SetFilterIndex(FFilterCombo->ItemIndex() + 1);
            Fill();
            if (FDialog->OnTypeChange)
                FDialog->OnTypeChange(FDialog);
        };
        PlaceLabel(Form, "Files of &type:", 8, 256, FFilterCombo);
        auto [ok, cancel] = PlaceButtons(Form, Save ? "&Save" : "&Open", 352, 220, true);
        ok->OnClick = [this](TObject *) { Accept(); };
        (void)cancel;
        Form->SetActiveControl(FNameEdit);
        Navigate(Folder);
    }

    TForm *Form;

  private:
    AnsiString Masks() const {
        if (!FMask.empty())
            return FMask;
        int i = FFilterCombo->ItemIndex();
        return i >= 0 && size_t(i) < FFilters.size() ? FFilters[size_t(i)].Masks : AnsiString("*");
    }

    void Navigate(const AnsiString &Folder) {
        if (Folder.empty() || !DirectoryExists(Folder))
            return;
        FFolder = fs::path(Folder).lexically_normal().string();
        if (FFolder.size() > 1 && FFolder.back() == '/')
            FFolder.pop_back();
        FFolderEdit->SetText(FFolder);
        Fill();
        if (FDialog->OnFolderChange)
            FDialog->OnFolderChange(FDialog);
    }

    // Folders first, then the files the filter shows; names compare as users read them.
    void Fill() {
        struct TEntry {
            AnsiString Name;
            bool Folder;
            int64_t Size;
        };
        std::vector<TEntry> entries;
        bool hidden = FDialog->Options().Contains(ofForceShowHidden);
        std::error_code ec;
        for (fs::directory_iterator it(FFolder, ec), end; !ec && it != end; it.increment(ec)) {
            AnsiString name = it->path().filename().string();
            if (!hidden && !name.empty() && name[0] == '.')
                continue;
            std::error_code typeError;
            bool folder = it->is_directory(typeError);
            if (!folder && !MatchesFilterMasks(name, Masks()))
                continue;
            std::error_code sizeError;
            int64_t size = folder ? 0 : int64_t(it->file_size(sizeError));
            entries.push_back({name, folder, sizeError ? 0 : size});
        }
        std::sort(entries.begin(), entries.end(), [](const TEntry &A, const TEntry &B) {
            if (A.Folder != B.Folder)
                return A.Folder;
            int c = AnsiCompareText(A.Name, B.Name);
            return c != 0 ? c < 0 : A.Name < B.Name;
        });
        FList->Items()->BeginUpdate();
        FList->Items()->Clear();
        for (const TEntry &e : entries) {
            TListItem *item = FList->Items()->Add();
            item->SetCaption(e.Name);
            item->SubItems()->Add(e.Folder ? AnsiString() : IntToStr((e.Size + 1023) / 1024) + " KB");
            item->SubItems()->Add(e.Folder ? "Folder" : "File");
            item->SetData(e.Folder ? this : nullptr);
        }
        FList->Items()->EndUpdate();
    }

    static bool IsFolder(const TListItem *Item) { return Item->Data() != nullptr; }

    void SelectionChanged() {
        AnsiString text;
        int files = 0;
        for (int i = 0; i < FList->Items()->Count(); ++i) {
            TListItem *item = FList->Items()->Item(i);
            if (!item->Selected() || IsFolder(item))
                continue;
            ++files;
            text += (text.empty() ? "" : " ") + ("\"" + item->Caption() + "\"");
        }
        if (files == 1)
            text = text.substr(1, text.size() - 2);
        if (files > 0)
            FNameEdit->SetText(text);
        if (FDialog->OnSelectionChange)
            FDialog->OnSelectionChange(FDialog);
    }

    // A double click or Enter on the list: into a folder, or accept a file.
    void Activate() {
        TListItem *item = FList->Selected();
        if (!item)
            return;
        if (IsFolder(item))
            Navigate(FFolder + "/" + item->Caption());
        else
            Accept();
    }

    // "a.txt" "b.txt" as several names, else the whole text as one.
    std::vector<AnsiString> TypedNames() const {
        AnsiString text = Trim(FNameEdit->Text());
        std::vector<AnsiString> names;
        if (FDialog->Options().Contains(ofAllowMultiSelect) && !text.empty() && text[0] == '"') {
            size_t i = 0;
            while ((i = text.find('"', i)) != AnsiString::npos) {
                size_t end = text.find('"', i + 1);
                if (end == AnsiString::npos)
                    break;
                if (end > i + 1)
                    names.push_back(text.substr(i + 1, end - i - 1));
                i = end + 1;
            }
        } else if (!text.empty()) {
            names.push_back(text);
        }
        return names;
    }

    AnsiString FullPath(const AnsiString &Name) const {
        fs::path p(Name);
        if (p.is_relative())
            p = fs::path(FFolder) / p;
        return p.lexically_normal().string();
    }

    bool Warn(const AnsiString &Text) {
        MessageDlg(Text, mtWarning, {mbOK});
        return false;
    }

    // Checks one chosen name; the full path comes back through Path.
    bool CheckName(const AnsiString &Name, AnsiString &Path) {
        Path = FullPath(Name);
        bool noExtension = fs::path(Path).extension().empty();
        if (noExtension && !FDialog->DefaultExt().empty() && (FSave || !FileExists(Path))) {
            AnsiString ext = FDialog->DefaultExt();
            Path += (ext[0] == '.' ? "" : ".") + ext;
        }
        AnsiString folder = fs::path(Path).parent_path().string();
        TOpenOptions o = FDialog->Options();
        if ((FSave || o.Contains(ofPathMustExist)) && !DirectoryExists(folder))
            return Warn(Path + "\nThe folder does not exist.\nCheck the path and try again.");
        if (!FSave && o.Contains(ofFileMustExist) && !FileExists(Path))
            return Warn(Path + "\nFile not found.\nCheck the file name and try again.");
        if (FSave && o.Contains(ofOverwritePrompt) && FileExists(Path))
            return MessageDlg(Path + " already exists.\nDo you want to replace it?", mtWarning, {mbYes, mbNo}) == mrYes;
        return true;
    }

    void Accept() {
        std::vector<AnsiString> names = TypedNames();
        if (names.empty()) {
            Activate();
            return;
        }
        if (names.size() == 1) {
            AnsiString full = FullPath(names[0]);
            // A folder typed or chosen: go there.
            if (DirectoryExists(full)) {
                Navigate(full);
                FNameEdit->SetText("");
                return;
            }
            // A mask typed: show what it matches.
            if (names[0].find_first_of("*?") != AnsiString::npos) {
                FMask = names[0];
                Fill();
                return;
            }
        }
        std::vector<AnsiString> paths;
        for (const AnsiString &name : names) {
            AnsiString path;
            if (!CheckName(name, path))
                return;
            paths.push_back(path);
        }
        FDialog->SetFileName(paths.front());
        FDialog->Files()->Clear();
        for (const AnsiString &p : paths)
            FDialog->Files()->Add(p);
        bool canClose = true;
        if (FDialog->OnCanClose)
            FDialog->OnCanClose(FDialog, canClose);
        if (canClose)
            Form->SetModalResult(mrOk);
    }

    TOpenDialog *FDialog;
    bool FSave;
    std::vector<TFilterPair> FFilters;
    AnsiString FFolder;
    AnsiString FMask;
    TFolderPathEdit *FFolderEdit;
    TListView *FList;
    TEdit *FNameEdit;
    TComboBox *FFilterCombo;
};

// --- the colour grid --------------------------------------------------------------------------------

constexpr int GridColumns = 8, GridRows = 6, CellWidth = 22, CellHeight = 20;

TColor BasicColor(int Index) {
    // Six rows of eight: the classic dialog's basic colours.
    static const unsigned rgb[GridColumns * GridRows] = {
        0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF, 0xFF0000, 0xFFFF00,
        0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF, 0x804040, 0xFF8040, 0x00FF00, 0x008080,
        0x004080, 0x8080FF, 0x800040, 0xFF0080, 0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0,
        0x800080, 0x8000FF, 0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
        0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF};
    unsigned v = rgb[Index];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

class TColorGrid : public TCustomControl {
  public:
    explicit TColorGrid(TComponent *AOwner) : TCustomControl(AOwner) { FTabStop = true; }
    int Selected = -1;
    std::function<void(TColor)> OnPick;
    static TRect CellRect(int Index) {
        return Bounds((Index % GridColumns) * CellWidth, (Index / GridColumns) * CellHeight, CellWidth, CellHeight);
    }

  protected:
    void Paint() override {
        TCanvas *c = Canvas();
        stdctrls::FillBackground(c, ClientRect(), clBtnFace);
        for (int i = 0; i < GridColumns * GridRows; ++i) {
            TRect r = CellRect(i);
            InflateRect(r, -2, -2);
            if (i == Selected) {
                TRect f = r;
                InflateRect(f, 2, 2);
                c->Brush()->SetColor(clBlack);
                c->FrameRect(f);
            }
            TRect e = r;
            DrawEdge(c, e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            c->Brush()->SetColor(BasicColor(i));
            c->FillRect(e);
        }
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        if (CanFocus() && !Focused())
            SetFocus();
        for (int i = 0; i < GridColumns * GridRows; ++i)
            if (PtInRect(CellRect(i), {X, Y}))
                Pick(i);
        TCustomControl::MouseDown(Button, Shift, X, Y);
    }
    void KeyDown(unsigned short &Key, TShiftState Shift) override {
        int step = Key == VK_LEFT    ? -1
                   : Key == VK_RIGHT ? 1
                   : Key == VK_UP    ? -GridColumns
                   : Key == VK_DOWN  ? GridColumns
                                     : 0;
        if (step) {
            Pick(std::clamp(std::max(Selected, 0) + step, 0, GridColumns * GridRows - 1));
            Key = 0;
            return;
        }
        TCustomControl::KeyDown(Key, Shift);
    }
    void WndProc(TMessage &Message) override {
        if (Message.Msg == WM_GETDLGCODE) {
            Message.Result = DLGC_WANTARROWS;
            return;
        }
        TCustomControl::WndProc(Message);
    }

  private:
    void Pick(int Index) {
        Selected = Index;
        Invalidate();
        if (OnPick)
            OnPick(BasicColor(Index));
    }
};

// --- the folder tree --------------------------------------------------------------------------------

AnsiString NodePath(TTreeNode *Node, const AnsiString &Root) {
    AnsiString path;
    for (TTreeNode *n = Node; n && n->Parent(); n = n->Parent())
        path = "/" + n->Text() + path;
    if (Root == "/")
        return path.empty() ? AnsiString("/") : path;
    return Root + path;
}

bool HasSubFolder(const AnsiString &Folder) {
    std::error_code ec;
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && it->path().filename().string()[0] != '.')
            return true;
    }
    return false;
}

void FillFolderNode(TTreeView *Tree, TTreeNode *Node, const AnsiString &Root) {
    if (Node->Count() > 0)
        return;
    AnsiString folder = NodePath(Node, Root);
    std::vector<AnsiString> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        AnsiString name = it->path().filename().string();
        if (it->is_directory(typeError) && !name.empty() && name[0] != '.')
            names.push_back(name);
    }
    Tree->Items()->BeginUpdate();
    for (const AnsiString &name : names) {
        TTreeNode *child = Tree->Items()->AddChild(Node, name);
        child->SetHasChildren(HasSubFolder(folder + (folder == "/" ? "" : "/") + name));
    }
    Tree->Items()->EndUpdate();
}

} // namespace

std::vector<TFilterPair> ParseFilter(const AnsiString &Filter) {
    std::vector<TFilterPair> out;
    std::vector<AnsiString> parts;
    size_t start = 0;
    while (start <= Filter.size() && !Filter.empty()) {
        size_t bar = Filter.find('|', start);
        parts.push_back(Filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
        if (bar == AnsiString::npos)
            break;
        start = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        out.push_back({parts[i], parts[i + 1].empty() ? AnsiString("*") : parts[i + 1]});
    // A lone description without masks shows everything.
    if (parts.size() % 2 == 1 && !parts.back().empty())
        out.push_back({parts.back(), "*"});
    return out;
}

bool MatchesFilterMasks(const AnsiString &Name, const AnsiString &Masks) {
    AnsiString lower = Lower(Name);
    size_t start = 0;
    while (start <= Masks.size()) {
        size_t semi = Masks.find(';', start);
        AnsiString mask = Trim(Masks.substr(start, semi == AnsiString::npos ? AnsiString::npos : semi - start));
        // "*.*" means every file, with or without a dot, as users have always read it.
        if (mask == "*.*" || mask == "*" || (!mask.empty() && MatchesMask(lower, Lower(mask))))
            return true;
        if (semi == AnsiString::npos)
            break;
        start = semi + 1;
    }
    return false;
}

TForm *ActiveCommonDialogForm() { return GActiveDialogForm; }

} // namespace stdctrls

// --- TCommonDialog ----------------------------------------------------------------------------------

const TMetaClass TCommonDialog::StaticClass("TCommonDialog", &TComponent::StaticClass);

TCommonDialog::TCommonDialog(TComponent *AOwner) : TComponent(AOwner) {}
TCommonDialog::~TCommonDialog() = default;

void TCommonDialog::SetRunningForm(TForm *Form) {
    if (Form) {
        FOuterActive = stdctrls::GActiveDialogForm;
        stdctrls::GActiveDialogForm = Form;
    } else {
        stdctrls::GActiveDialogForm = FOuterActive;
        FOuterActive = nullptr;
    }
    FForm = Form;
}

bool TCommonDialog::Run(TForm *Form) {
    TControlGuard guard(Form);
    TForm *outer = stdctrls::GActiveDialogForm;
    FForm = Form;
    stdctrls::GActiveDialogForm = Form;
    if (OnShow)
        OnShow(this);
    TModalResult result = mrCancel;
    try {
        result = Form->ShowModal();
    } catch (...) {
        FForm = nullptr;
        stdctrls::GActiveDialogForm = outer;
        if (guard)
            delete Form;
        throw;
    }
    if (OnClose)
        OnClose(this);
    FForm = nullptr;
    stdctrls::GActiveDialogForm = outer;
    if (guard)
        delete Form;
    return result == mrOk;
}

// --- TOpenDialog, TSaveDialog -----------------------------------------------------------------------

const TMetaClass TOpenDialog::StaticClass("TOpenDialog", &TCommonDialog::StaticClass, &TOpenDialog::Publish,
                                          &ComponentFactory<TOpenDialog>);
const TMetaClass TSaveDialog::StaticClass("TSaveDialog", &TOpenDialog::StaticClass, &TOpenDialog::Publish,
                                          &ComponentFactory<TSaveDialog>);

void TOpenDialog::Publish(TPropertyTable &Table) {
    TPublisher<TOpenDialog> p(Table);
    p.String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    p.String("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    p.String("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    p.Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    p.String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    p.Set("Options", OpenOptionInfo, &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    p.String("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
    p.Event("OnCanClose", &TOpenDialog::OnCanClose);
    p.Event("OnClose", &TOpenDialog::OnClose);
    p.Event("OnFolderChange", &TOpenDialog::OnFolderChange);
    p.Event("OnSelectionChange", &TOpenDialog::OnSelectionChange);
    p.Event("OnShow", &TOpenDialog::OnShow);
    p.Event("OnTypeChange", &TOpenDialog::OnTypeChange);
}

TOpenDialog::TOpenDialog(TComponent *AOwner) : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
    fs::path current(FFileName);
    AnsiString folder = FInitialDir;
    if (folder.empty() || !DirectoryExists(folder))
        folder = current.has_parent_path() && DirectoryExists(current.parent_path().string())
                     ? current.parent_path().string()
                     : GetCurrentDir();
    stdctrls::TFileDialogForm dialog(this, IsSaveDialog(), folder, current.filename().string());
    return Run(dialog.Form);
}

// --- TColorDialog -----------------------------------------------------------------------------------

const TMetaClass TColorDialog::StaticClass("TColorDialog", &TCommonDialog::StaticClass, &TColorDialog::Publish,
                                           &ComponentFactory<TColorDialog>);

void TColorDialog::Publish(TPropertyTable &Table) {
    TPublisher<TColorDialog> p(Table);
    p.Integer("Color", &TColorDialog::Color, &TColorDialog::SetColor).Default(int(clBlack)).Idents(ColorIdentMap());
    p.Strings("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
    p.Event("OnClose", &TColorDialog::OnClose);
    p.Event("OnShow", &TColorDialog::OnShow);
}

TColorDialog::TColorDialog(TComponent *AOwner)
    : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

void TColorDialog::SetCustomColors(const TStrings *Value) { FCustomColors->Assign(Value); }

bool TColorDialog::Execute() {
    using namespace stdctrls;
    TForm *form = NewDialogForm(Title().empty() ? AnsiString("Color") : Title(), 276, 200);
    auto *grid = Place<TColorGrid>(form, "ColorGrid", 8, 8, GridColumns * CellWidth, GridRows * CellHeight);
    auto *preview = Place<TPanel>(form, "Preview", 192, 8, 76, 60);
    preview->SetBevelOuter(bvLowered);
    preview->SetParentColor(false);
    TColor start = ColorToRGB(FColor);
    const char *names[] = {"RedEdit", "GreenEdit", "BlueEdit"};
    const char *captions[] = {"&Red:", "&Green:", "&Blue:"};
    int values[] = {GetRValue(start), GetGValue(start), GetBValue(start)};
    TEdit *edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = Place<TEdit>(form, names[i], 44 + i * 70, 136, 30, 21);
        edits[i]->SetText(IntToStr(values[i]));
        PlaceLabel(form, captions[i], 8 + i * 70, 140, edits[i]);
    }
    // The colour the edits describe; numbers out of range are clamped, text that is not a number is 0.
    auto current = [edits] {
        int v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = 0;
            TryStrToInt(Trim(edits[i]->Text()), v[i]);
            v[i] = std::clamp(v[i], 0, 255);
        }
        return RGB(v[0], v[1], v[2]);
    };
    for (TEdit *e : edits)
        e->OnChange = [preview, current](TObject *) { preview->SetColor(current()); };
    preview->SetColor(current());
    for (int i = 0; i < GridColumns * GridRows; ++i)
        if (BasicColor(i) == start)
            grid->Selected = i;
    grid->OnPick = [edits](TColor C) {
        edits[0]->SetText(IntToStr(GetRValue(C)));
        edits[1]->SetText(IntToStr(GetGValue(C)));
        edits[2]->SetText(IntToStr(GetBValue(C)));
    };
    auto [ok, cancel] = PlaceButtons(form, "OK", 104, 168, false);
    (void)cancel;
    ok->SetModalResult(mrOk);
    form->SetActiveControl(grid);
    TColor chosen = start;
    ok->OnClick = [&chosen, current](TObject *) { chosen = current(); };
    if (!Run(form))
        return false;
    FColor = chosen;
    return true;
}

// --- TFontDialog ------------------------------------------------------------------------------------

const TMetaClass TFontDialog::StaticClass("TFontDialog", &TCommonDialog::StaticClass, &TFontDialog::Publish,
                                          &ComponentFactory<TFontDialog>);

void TFontDialog::Publish(TPropertyTable &Table) {
    TPublisher<TFontDialog> p(Table);
    p.Object("Font", &TFontDialog::Font, &TFontDialog::SetFont);
    p.Integer("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
    p.Integer("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
    p.Event("OnClose", &TFontDialog::OnClose);
    p.Event("OnShow", &TFontDialog::OnShow);
}

TFontDialog::TFontDialog(TComponent *AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

void TFontDialog::SetFont(const TFont *Value) { FFont->Assign(Value); }

bool TFontDialog::Execute() {
    using namespace stdctrls;
    TForm *form = NewDialogForm(Title().empty() ? AnsiString("Font") : Title(), 400, 260);
    auto *names = Place<TListBox>(form, "NameList", 8, 24, 160, 120);
    names->Items()->Assign(Screen->Fonts());
    names->SetSorted(true);
    PlaceLabel(form, "&Font:", 8, 6, names);
    auto *styles = Place<TListBox>(form, "StyleList", 176, 24, 100, 120);
    for (const char *s : {"Regular", "Italic", "Bold", "Bold Italic"})
        styles->Items()->Add(s);
    PlaceLabel(form, "Font st&yle:", 176, 6, styles);
    auto *sizeEdit = Place<TEdit>(form, "SizeEdit", 284, 24, 56, 21);
    auto *sizes = Place<TListBox>(form, "SizeList", 284, 48, 56, 96);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        if ((FMinFontSize <= 0 || s >= FMinFontSize) && (FMaxFontSize <= 0 || s <= FMaxFontSize))
            sizes->Items()->Add(IntToStr(s));
    PlaceLabel(form, "&Size:", 284, 6, sizeEdit);
    TCheckBox *underline = nullptr, *strike = nullptr;
    if (FOptions.Contains(fdEffects)) {
        strike = Place<TCheckBox>(form, "StrikeOutCheck", 8, 156, 100, 17);
        strike->SetCaption("Stri&keout");
        strike->SetChecked(FFont->Style().Contains(fsStrikeOut));
        underline = Place<TCheckBox>(form, "UnderlineCheck", 8, 178, 100, 17);
        underline->SetCaption("&Underline");
        underline->SetChecked(FFont->Style().Contains(fsUnderline));
    }
    auto *sample = Place<TPanel>(form, "Sample", 120, 156, 156, 60);
    sample->SetCaption("AaBbYyZz");
    sample->SetBevelOuter(bvLowered);
    sample->SetParentFont(false);
    names->SetItemIndex(names->Items()->IndexOf(FFont->Name()));
    TFontStyles style = FFont->Style();
    styles->SetItemIndex((style.Contains(fsBold) ? 2 : 0) + (style.Contains(fsItalic) ? 1 : 0));
    sizeEdit->SetText(IntToStr(FFont->Size()));
    sizes->SetItemIndex(sizes->Items()->IndexOf(IntToStr(FFont->Size())));

    // What the controls describe, as a font.
    auto describe = [=, this](TFont *Font) {
        Font->Assign(FFont.get());
        if (names->ItemIndex() >= 0)
            Font->SetName(names->Items()->Strings(names->ItemIndex()));
        int size = 0;
        if (TryStrToInt(Trim(sizeEdit->Text()), size) && size > 0) {
            if (FMinFontSize > 0)
                size = std::max(size, FMinFontSize);
            if (FMaxFontSize > 0)
                size = std::min(size, FMaxFontSize);
            Font->SetSize(size);
        }
        TFontStyles s;
        int st = std::max(0, styles->ItemIndex());
        if (st & 1)
            s.Include(fsItalic);
        if (st & 2)
            s.Include(fsBold);
        if (underline && underline->Checked())
            s.Include(fsUnderline);
        if (strike && strike->Checked())
            s.Include(fsStrikeOut);
        Font->SetStyle(s);
    };
    auto refresh = [sample, describe](TObject *) {
        TFont f;
        describe(&f);
        sample->SetFont(&f);
    };
    names->OnClick = refresh;
    styles->OnClick = refresh;
    sizes->OnClick = [sizeEdit, sizes, refresh](TObject *S) {
        if (sizes->ItemIndex() >= 0)
            sizeEdit->SetText(sizes->Items()->Strings(sizes->ItemIndex()));
        refresh(S);
    };
    sizeEdit->OnChange = refresh;
    if (underline)
        underline->OnClick = refresh;
    if (strike)
        strike->OnClick = refresh;
    refresh(nullptr);
    auto [ok, cancel] = PlaceButtons(form, "OK", 312, 160, true);
    (void)cancel;
    ok->SetModalResult(mrOk);
    auto chosen = std::make_unique<TFont>();
    ok->OnClick = [&chosen, describe](TObject *) { describe(chosen.get()); };
    form->SetActiveControl(names);
    if (!Run(form))
        return false;
    FFont->Assign(chosen.get());
    return true;
}

// --- the folder chooser -----------------------------------------------------------------------------

namespace {
class TFolderChooser : public TCommonDialog {
  public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override { return Run(Form); }
    TForm *Form = nullptr;
};
} // namespace

bool SelectDirectory(const AnsiString &Caption, const AnsiString &Root, AnsiString &Directory) {
    using namespace stdctrls;
    AnsiString root = Root.empty() ? AnsiString("/") : fs::path(Root).lexically_normal().string();
    if (root.size() > 1 && root.back() == '/')
        root.pop_back();
    TForm *form = NewDialogForm(Caption.empty() ? AnsiString("Select Folder") : Caption, 300, 300);
    auto *tree = Place<TTreeView>(form, "FolderTree", 8, 8, 284, 220);
    tree->SetHideSelection(false);
    tree->SetSortType(stText);
    tree->SetReadOnly(true);
    auto *edit = Place<TEdit>(form, "FolderEdit", 8, 236, 284, 21);
    edit->SetReadOnly(true);
    tree->OnExpanding = [tree, root](TObject *, TTreeNode *Node, bool &) { FillFolderNode(tree, Node, root); };
    tree->OnChange = [edit, root](TObject *, TTreeNode *Node) {
        if (Node)
            edit->SetText(NodePath(Node, root));
    };
    TTreeNode *top = tree->Items()->Add(nullptr, root);
    top->SetHasChildren(true);
    // Open the way down to the folder chosen at the start.
    TTreeNode *node = top;
    fs::path start = fs::path(Directory).lexically_normal();
    fs::path base(root);
    if (!Directory.empty() && start.string().rfind(root, 0) == 0) {
        fs::path rest = start.lexically_relative(base);
        for (const fs::path &part : rest) {
            if (part == "." || part.empty())
                continue;
            node->Expand(false);
            TTreeNode *next = nullptr;
            for (int i = 0; i < node->Count(); ++i)
                if (node->Item(i)->Text() == part.string())
                    next = node->Item(i);
            if (!next)
                break;
            node = next;
        }
    }
    top->Expand(false);
    tree->SetSelected(node);
    edit->SetText(NodePath(node, root));
    auto [ok, cancel] = PlaceButtons(form, "OK", 126, 266, false);
    (void)cancel;
    ok->SetModalResult(mrOk);
    form->SetActiveControl(tree);
    AnsiString chosen;
    ok->OnClick = [&chosen, tree, root](TObject *) {
        if (tree->Selected())
            chosen = NodePath(tree->Selected(), root);
    };
    TFolderChooser runner(nullptr);
    runner.Form = form;
    if (!runner.Execute() || chosen.empty())
        return false;
    Directory = chosen;
    return true;
}
