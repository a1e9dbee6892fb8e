#include "app/windows/add_page_window.h"

#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "platform/core/properties.h"

TaddPagewin *addPagewin = nullptr;

const TMetaClass TaddPagewin::StaticClass("TaddPagewin", &TForm::StaticClass, &TaddPagewin::Publish,
                                          &ComponentFactory<TaddPagewin>);

void TaddPagewin::Publish(TPropertyTable &Table) {
    TPublisher<TaddPagewin> p(Table);
    p.Field("SxEdit1", &TaddPagewin::SxEdit1);
    p.Field("SxEdit2", &TaddPagewin::SxEdit2);
    p.Field("SxEdit3", &TaddPagewin::SxEdit3);
    p.Field("SxButton1", &TaddPagewin::SxButton1);
    p.Field("SxButton2", &TaddPagewin::SxButton2);
    p.Method("SxButton1Click", &TaddPagewin::SxButton1Click);
    p.Method("SxButton2Click", &TaddPagewin::SxButton2Click);
}

void TaddPagewin::ShowAddPage() {
    SxEdit1->SetText("");
    SxEdit2->SetText("");
    SxEdit3->SetText("");
    ShowModal();
}

void TaddPagewin::SxButton1Click(TObject *) {
    // Taken as typed: the owner may enter any address, and the scan fetches it if it lies in the site.
    if (CurrentDocument && CurrentDocument->PageDatabase())
        CurrentDocument->PageDatabase()->AddOrUpdatePage(AnsiToWide(SxEdit1->Text()), AnsiToWide(SxEdit2->Text()),
                                                         SxEdit3->Text(), WideString(), WideString(), WideString(),
                                                         WideString(), 1, 1);
    Close();
}

void TaddPagewin::SxButton2Click(TObject *) { Close(); }
