#include "controls/shell/shell_properties.h"

#include "controls/shell/named_control.h"
#include "controls/shell/shell_list.h"
#include "controls/shell/shell_text.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/std_label.h"

#include <memory>

std::vector<std::pair<AnsiString, AnsiString>> ShellPropertyRows(const TItemIdList &Item) {
    TSxIdListArray chain(&Item);
    const int count = chain.Count();
    const TItemIdList parent = count > 0 ? *chain.GetAncestor(1) : TItemIdList{};
    const TItemIdList relative = count > 0 ? *chain.GetItem(count - 1) : TItemIdList{};
    const TSxShellListData data(parent, relative);
    std::vector<std::pair<AnsiString, AnsiString>> rows{{"Name:", GetIdListDisplayName(&Item)},
                                                        {"Type:", count > 0 ? data.GetDetailText(2) : "System Folder"}};
    const AnsiString location = IdListToPath(&parent);
    rows.emplace_back("Location:", location.empty() ? GetIdListDisplayName(&parent) : location);
    if (IdListIsFolder(&Item)) {
        int files = 0, folders = 0;
        for (const TItemIdList &child : ListFolder(Item, true))
            ++(IdListIsFolder(&child) ? folders : files);
        rows.emplace_back("Contains:", FormatStrPos("%1 Files, %2 Folders", {IntToStr(files), IntToStr(folders)}));
    } else {
        rows.emplace_back("Size:", WithThousands(data.Size()) + " bytes");
    }
    if (const AnsiString modified = data.GetDetailText(3); !modified.empty())
        rows.emplace_back("Modified:", modified);
    return rows;
}

std::vector<std::pair<AnsiString, AnsiString>> ShellPropertyRows(const std::vector<TItemIdList> &Items) {
    if (Items.size() == 1)
        return ShellPropertyRows(Items.front());
    int files = 0, folders = 0;
    std::int64_t size = 0;
    AnsiString type, location;
    bool oneType = true, onePlace = true;
    for (size_t i = 0; i < Items.size(); ++i) {
        TSxIdListArray chain(&Items[i]);
        const int count = chain.Count();
        const TItemIdList parent = count > 0 ? *chain.GetAncestor(1) : TItemIdList{};
        const TSxShellListData data(parent, count > 0 ? *chain.GetItem(count - 1) : TItemIdList{});
        if (IdListIsFolder(&Items[i]))
            ++folders;
        else {
            ++files;
            size += data.Size();
        }
        const AnsiString itemType = count > 0 ? data.GetDetailText(2) : "System Folder";
        AnsiString place = IdListToPath(&parent);
        if (place.empty())
            place = GetIdListDisplayName(&parent);
        if (i == 0) {
            type = itemType;
            location = place;
        }
        oneType = oneType && itemType == type;
        onePlace = onePlace && place == location;
    }
    std::vector<std::pair<AnsiString, AnsiString>> rows{
        {"Contains:", FormatStrPos("%1 Files, %2 Folders", {IntToStr(files), IntToStr(folders)})},
        {"Type:", oneType ? "All of type " + type : AnsiString("Multiple Types")},
        {"Location:", onePlace ? "All in " + location : AnsiString("Various Folders")}};
    // What the folders hold is not walked: the size is the chosen files' own.
    if (files > 0)
        rows.emplace_back("Size:", WithThousands(size) + " bytes");
    return rows;
}

AnsiString ShellPropertiesCaption(const std::vector<TItemIdList> &Items) {
    AnsiString names;
    for (size_t i = 0; i < Items.size() && i < 2; ++i)
        names += (i ? ", " : "") + GetIdListDisplayName(&Items[i]);
    if (Items.size() > 2)
        names += ", ...";
    return names + " Properties";
}

TSxShellPropertiesForm::TSxShellPropertiesForm(TComponent *AOwner, const TItemIdList &Item)
    : TSxShellPropertiesForm(AOwner, std::vector<TItemIdList>{Item}) {}

TSxShellPropertiesForm::TSxShellPropertiesForm(TComponent *AOwner, const std::vector<TItemIdList> &Items)
    : TForm(AOwner), FRows(ShellPropertyRows(Items)) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(ShellPropertiesCaption(Items));
    constexpr int Margin = 12, RowHeight = 22, CaptionWidth = 80, ValueWidth = 260;
    int top = Margin;
    for (const auto &[caption, value] : FRows) {
        auto *name = new TLabel(this);
        name->SetParent(this);
        name->SetCaption(caption);
        name->SetBounds(Margin, top, CaptionWidth, RowHeight);
        auto *text = new TLabel(this);
        text->SetParent(this);
        text->SetShowAccelChar(false);
        text->SetCaption(value);
        text->SetBounds(Margin + CaptionWidth, top, ValueWidth, RowHeight);
        top += RowHeight;
    }
    TButton *ok = MakeNamedControl<TButton>(this, "OkBtn");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetCancel(true);
    ok->SetModalResult(mrOk);
    const int width = 2 * Margin + CaptionWidth + ValueWidth;
    ok->SetBounds(width - Margin - 75, top + 8, 75, 23);
    SetClientWidth(width);
    SetClientHeight(top + 8 + 23 + Margin);
}

void ShowShellProperties(const TItemIdList &Item) { ShowShellProperties(std::vector<TItemIdList>{Item}); }

void ShowShellProperties(const std::vector<TItemIdList> &Items) {
    if (Items.empty())
        return;
    auto form = std::make_unique<TSxShellPropertiesForm>(nullptr, Items);
    form->ShowModal();
}
