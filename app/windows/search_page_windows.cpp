#include "app/windows/search_page_windows.h"

#include "app/common/helpers.h"
#include "app/document/flash_movie.h"
#include "app/windows/small_windows.h"
#include "controls/sx_buttons.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_panels.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/range_controls.h"

namespace windows {
namespace {

// Memos keep line feeds; the document keeps carriage return and line feed pairs.
AnsiString ToCrLf(const AnsiString &Text) {
    AnsiString out;
    for (char c : Text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void SelectText(TSxComboBox *Combo, const AnsiString &Text) { Combo->SetItemIndex(Combo->Items()->IndexOf(Text)); }

// Windows made anew for each opening: made, prepared, shown modally and released on every path.
template <class T, class F> void ShowModalOnce(F Prepare) {
    T *window = CreateForm<T>(Application);
    struct TRelease {
        T *Window;
        ~TRelease() { Window->Release(); }
    } release{window};
    Prepare(window);
    window->ShowModal();
}

TFontStyles StylesOf(int Index) {
    TFontStyles s;
    if (Index == 1 || Index == 3)
        s.Include(fsBold);
    if (Index == 2 || Index == 3)
        s.Include(fsItalic);
    return s;
}

} // namespace
} // namespace windows

// --- TwinSearchPageSettings --------------------------------------------------------------------------

const TMetaClass TwinSearchPageSettings::StaticClass("TwinSearchPageSettings", &TForm::StaticClass,
                                                     &TwinSearchPageSettings::Publish,
                                                     &ComponentFactory<TwinSearchPageSettings>);

void TwinSearchPageSettings::Publish(TPropertyTable &Table) {
    TPublisher<TwinSearchPageSettings> p(Table);
    using T = TwinSearchPageSettings;
#define PAGE_FIELD(Name) p.Field(#Name, &T::Name)
    PAGE_FIELD(SxPageControl1);
    PAGE_FIELD(fontsize);
    PAGE_FIELD(fontface);
    PAGE_FIELD(fontstyle);
    PAGE_FIELD(cBK);
    PAGE_FIELD(cText);
    PAGE_FIELD(cLink);
    PAGE_FIELD(cVlink);
    PAGE_FIELD(SxColorEdit1);
    PAGE_FIELD(bkpanel);
    PAGE_FIELD(lblPlain);
    PAGE_FIELD(lblLink);
    PAGE_FIELD(lblVisited);
    PAGE_FIELD(SxComboBox1);
    PAGE_FIELD(SxFontComboBox1);
    PAGE_FIELD(SxComboBox3);
    PAGE_FIELD(SxColorEdit3);
    PAGE_FIELD(SxCheckBox2);
    PAGE_FIELD(SxComboBox6);
    PAGE_FIELD(SxFontComboBox3);
    PAGE_FIELD(SxComboBox7);
    PAGE_FIELD(SxColorEdit4);
    PAGE_FIELD(SxCheckBox1);
    PAGE_FIELD(SxComboBox4);
    PAGE_FIELD(SxFontComboBox2);
    PAGE_FIELD(SxComboBox5);
    PAGE_FIELD(SxColorEdit2);
    PAGE_FIELD(SxCheckBox3);
    PAGE_FIELD(SxComboBox2);
    PAGE_FIELD(TrackBar2);
    PAGE_FIELD(Label7);
    PAGE_FIELD(header);
    PAGE_FIELD(footer);
    PAGE_FIELD(SxButton1);
    PAGE_FIELD(SxBitBtn1);
#undef PAGE_FIELD
    p.Method("SampleChange", &T::SampleChange);
    p.Method("TrackBar2Change", &T::TrackBar2Change);
    p.Method("SaveClick", &T::SaveClick);
    p.Method("CancelClick", &T::CancelClick);
}

void TwinSearchPageSettings::LoadFromDocument(const FflashMovie &D) {
    using windows::SelectText;
    header->SetText(D.PageHeader());
    footer->SetText(D.PageFooter());
    cBK->SetSelectedColor(D.PageBackColor());
    cText->SetSelectedColor(D.PageTextColor());
    cLink->SetSelectedColor(D.PageLinkColor());
    cVlink->SetSelectedColor(D.PageVisitedLinkColor());
    SxColorEdit1->SetSelectedColor(D.HighlightColor());
    fontface->SetFontName(D.PageFontName());
    SelectText(fontsize, IntToStr(D.PageFontSize()));
    fontstyle->SetItemIndex((D.PageBold() ? 1 : 0) + (D.PageItalic() ? 2 : 0));

    SelectText(SxComboBox1, IntToStr(D.DateFontSize()));
    SxFontComboBox1->SetFontName(D.DateFontName());
    SxComboBox3->SetItemIndex(D.DateFontStyle());
    SxColorEdit3->SetSelectedColor(D.DateFontColor());
    SxCheckBox2->SetChecked(D.ShowDateUrl());
    SelectText(SxComboBox6, IntToStr(D.RelevanceFontSize()));
    SxFontComboBox3->SetFontName(D.RelevanceFontName());
    SxComboBox7->SetItemIndex(D.RelevanceFontStyle());
    SxColorEdit4->SetSelectedColor(D.RelevanceFontColor());
    SxCheckBox1->SetChecked(D.ShowRelevance());
    SelectText(SxComboBox4, IntToStr(D.DefinitionFontSize()));
    SxFontComboBox2->SetFontName(D.DefinitionFontName());
    SxComboBox5->SetItemIndex(D.DefinitionFontStyle());
    SxColorEdit2->SetSelectedColor(D.DefinitionFontColor());
    SxCheckBox3->SetChecked(D.ShowDefinition());
    SelectText(SxComboBox2, D.Language());
    TrackBar2->SetPosition(D.ResultsPerPage());
    Label7->SetCaption(IntToStr(TrackBar2->Position()));
    UpdateSample();
}

void TwinSearchPageSettings::UpdateSample() {
    bkpanel->SetColor(cBK->SelectedColor());
    const TColor colors[] = {cText->SelectedColor(), cLink->SelectedColor(), cVlink->SelectedColor()};
    TLabel *labels[] = {lblPlain, lblLink, lblVisited};
    int size = 0;
    const bool sized = TryStrToInt(fontsize->Text(), size);
    for (int i = 0; i < 3; ++i) {
        TFont *font = labels[i]->Font();
        font->SetColor(colors[i]);
        if (!fontface->FontName().empty())
            font->SetName(fontface->FontName());
        if (sized)
            font->SetSize(size);
        font->SetStyle(windows::StylesOf(fontstyle->ItemIndex()));
    }
}

void TwinSearchPageSettings::WriteToDocument(FflashMovie &D) {
    // A size combo's text as a number; no choice raises the conversion error, and the combo is
    // remembered so that the window can take the user to it.
    auto SizeOf = [this](TSxComboBox *Combo) {
        FUnsizedCombo = Combo;
        int size = StrToInt(Combo->Text());
        FUnsizedCombo = nullptr;
        return size;
    };
    D.SetPageHeader(windows::ToCrLf(header->Text()));
    D.SetPageFooter(windows::ToCrLf(footer->Text()));
    D.SetPageBackColor(cBK->SelectedColor());
    D.SetPageTextColor(cText->SelectedColor());
    D.SetPageLinkColor(cLink->SelectedColor());
    D.SetPageVisitedLinkColor(cVlink->SelectedColor());
    D.SetPageFontName(fontface->FontName());
    D.SetPageFontSize(SizeOf(fontsize));
    D.SetResultsPerPage(TrackBar2->Position());
    D.SetShowDateUrl(SxCheckBox2->Checked());
    D.SetShowDefinition(SxCheckBox3->Checked());
    D.SetShowRelevance(SxCheckBox1->Checked());
    D.SetLanguage(SxComboBox2->ItemIndex() >= 0 ? SxComboBox2->Text() : AnsiString());
    D.SetHighlightColor(SxColorEdit1->SelectedColor());
    D.SetDateFontName(SxFontComboBox1->FontName());
    D.SetDefinitionFontName(SxFontComboBox2->FontName());
    D.SetRelevanceFontName(SxFontComboBox3->FontName());
    D.SetDateFontSize(SizeOf(SxComboBox1));
    D.SetRelevanceFontSize(SizeOf(SxComboBox6));
    D.SetDefinitionFontSize(SizeOf(SxComboBox4));
    // A style combo without a choice leaves its style as it was.
    if (SxComboBox3->ItemIndex() >= 0)
        D.SetDateFontStyle(SxComboBox3->ItemIndex());
    if (SxComboBox5->ItemIndex() >= 0)
        D.SetDefinitionFontStyle(SxComboBox5->ItemIndex());
    if (SxComboBox7->ItemIndex() >= 0)
        D.SetRelevanceFontStyle(SxComboBox7->ItemIndex());
    D.SetDateFontColor(SxColorEdit3->SelectedColor());
    D.SetDefinitionFontColor(SxColorEdit2->SelectedColor());
    D.SetRelevanceFontColor(SxColorEdit4->SelectedColor());
    const int style = fontstyle->ItemIndex();
    if (style >= 0) {
        D.SetPageBold(style == 1 || style == 3);
        D.SetPageItalic(style == 2 || style == 3);
    }
}

void TwinSearchPageSettings::SampleChange(TObject *) { UpdateSample(); }

void TwinSearchPageSettings::TrackBar2Change(TObject *) { Label7->SetCaption(IntToStr(TrackBar2->Position())); }

void TwinSearchPageSettings::SaveClick(TObject *) {
    if (CurrentDocument) {
        try {
            WriteToDocument(*CurrentDocument);
        } catch (const EConvertError &E) {
            // A size combo without a choice: the window stays open, nothing is saved, and the
            // focus goes to the combo that needs one.
            MessageDlg(E.Message(), mtError, {mbOK});
            if (TSxComboBox *combo = FUnsizedCombo) {
                combo->Show(); // brings its page forward
                if (combo->CanFocus())
                    combo->SetFocus();
            }
            return;
        }
        Hide();
        CurrentDocument->SaveAndShowFiles();
    }
    Close();
}

void TwinSearchPageSettings::CancelClick(TObject *) { Close(); }

void ShowSearchPageSettings() {
    if (!CurrentDocument)
        return;
    windows::ShowModalOnce<TwinSearchPageSettings>([](TwinSearchPageSettings *Window) {
        Window->SxPageControl1->SetActivePageIndex(0);
        Window->LoadFromDocument(*CurrentDocument);
    });
}

// --- TwinAdbrite -------------------------------------------------------------------------------------

const TMetaClass TwinAdbrite::StaticClass("TwinAdbrite", &TForm::StaticClass, &TwinAdbrite::Publish,
                                          &ComponentFactory<TwinAdbrite>);

void TwinAdbrite::Publish(TPropertyTable &Table) {
    TPublisher<TwinAdbrite> p(Table);
    using T = TwinAdbrite;
    p.Field("Memo1", &T::Memo1);
    p.Field("rbHorizontal", &T::rbHorizontal);
    p.Field("rbVertical", &T::rbVertical);
    p.Field("rbTop", &T::rbTop);
    p.Field("rbBottom", &T::rbBottom);
    p.Field("rbLeft", &T::rbLeft);
    p.Field("rbRight", &T::rbRight);
    p.Field("btnOk", &T::btnOk);
    p.Field("btnCancel", &T::btnCancel);
    p.Field("btnSignup", &T::btnSignup);
    p.Method("DirectionClick", &T::DirectionClick);
    p.Method("OkClick", &T::OkClick);
    p.Method("CancelClick", &T::CancelClick);
    p.Method("SignupClick", &T::SignupClick);
}

void TwinAdbrite::LoadFromDocument(const FflashMovie &D) {
    Memo1->SetText(D.AdHtml());
    const AnsiString &pos = D.AdPosition();
    if (pos == "top" || pos == "bottom") {
        rbHorizontal->SetChecked(true);
        (pos == "top" ? rbTop : rbBottom)->SetChecked(true);
    } else if (pos == "left" || pos == "right") {
        rbVertical->SetChecked(true);
        (pos == "left" ? rbLeft : rbRight)->SetChecked(true);
    }
    DirectionClick(rbHorizontal);
}

void TwinAdbrite::DirectionClick(TObject *) {
    // Top and Bottom belong to Horizontal, Left and Right to Vertical (also while neither is set).
    const bool horizontal = rbHorizontal->Checked();
    rbTop->SetEnabled(horizontal);
    rbBottom->SetEnabled(horizontal);
    rbLeft->SetEnabled(!horizontal);
    rbRight->SetEnabled(!horizontal);
}

AnsiString TwinAdbrite::CheckedPosition() const {
    if (rbHorizontal->Checked()) {
        if (rbTop->Checked())
            return "top";
        if (rbBottom->Checked())
            return "bottom";
    } else if (rbVertical->Checked()) {
        if (rbLeft->Checked())
            return "left";
        if (rbRight->Checked())
            return "right";
    }
    return AnsiString();
}

void TwinAdbrite::OkClick(TObject *) {
    if (CurrentDocument) {
        CurrentDocument->SetAdHtml(windows::ToCrLf(Memo1->Text()));
        AnsiString pos = CheckedPosition();
        if (!pos.empty())
            CurrentDocument->SetAdPosition(pos);
    }
    Close();
}

void TwinAdbrite::CancelClick(TObject *) { Close(); }

void TwinAdbrite::SignupClick(TObject *) { OpenAddressOrWarn(AdvertisingSignupAddress); }

void ShowAdvertising() {
    if (!CurrentDocument)
        return;
    windows::ShowModalOnce<TwinAdbrite>([](TwinAdbrite *Window) { Window->LoadFromDocument(*CurrentDocument); });
}
