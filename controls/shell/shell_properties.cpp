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

TSxShellPropertiesForm::TSxShellPropertiesForm(TComponent *AOwner, const TItemIdList &Item)
    : TForm(AOwner), FRows(ShellPropertyRows(Item)) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(GetIdListDisplayName(&Item) + " Properties");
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

void ShowShellProperties(const TItemIdList &Item) {
    auto form = std::make_unique<TSxShellPropertiesForm>(nullptr, Item);
    form->ShowModal();
}
