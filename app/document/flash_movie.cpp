#include "app/document/flash_movie.h"

#include "app/common/helpers.h"
#include "app/document/page_database.h"
#include "controls/gradient.h"
#include "platform/core/files.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"

FflashMovie *CurrentDocument = nullptr;
bool UpdatingUI = false;
FflashEditorHost *EditorHost = nullptr;

const TMetaClass FflashMovie::StaticClass{"FflashMovie", &FflashObjectBaseClass::StaticClass};

namespace document {
namespace {
constexpr int DefaultWidth = 235;
constexpr int DefaultHeight = 40;
// Longest folder path the document keeps.
constexpr size_t MaxFolderPath = 260;
} // namespace
} // namespace document

FflashMovie::FflashMovie(TComponent *AOwner) : FflashObjectBaseClass(AOwner) {
    SetDraggable(false);
    SetBounds(Left(), Top(), document::DefaultWidth, document::DefaultHeight);
    FLastWidth = document::DefaultWidth;
    FLastHeight = document::DefaultHeight;
    ApplyDefaults();
    FOffscreen = std::make_unique<TBitmap>();
    FConstructing = false;
    SelectWidget(FButton, true);
    ShowEditorPanel();
    if (EditorHost)
        EditorHost->RenewScanWindow();
    ClearModified();
}

FflashMovie::~FflashMovie() {
    if (CurrentDocument == this)
        CurrentDocument = nullptr;
}

void FflashMovie::ApplyDefaults() {
    TUpdatingUIGuard updating;
    // Widgets and page database are made anew: nothing of an earlier project can linger in them.
    FSelectedWidget = nullptr;
    FWidgets.clear();
    delete FTextField;
    delete FButton;
    FBackgroundPicture.reset();
    if (!FPageDatabase) {
        FPageDatabase = new SpiderDocument(this);
        FPageDatabase->OnModified = [this](TObject *) { SetModified(true); };
    } else {
        while (FPageDatabase->PageCount() > 0)
            FPageDatabase->DeletePage(FPageDatabase->PageCount() - 1);
        while (FPageDatabase->IgnoreFiles().Count() > 0)
            FPageDatabase->RemoveIgnoredFile(FPageDatabase->IgnoreFiles().Strings(0));
        while (FPageDatabase->IgnoreFolders().Count() > 0)
            FPageDatabase->RemoveIgnoredFolder(FPageDatabase->IgnoreFolders().Strings(0));
    }
    FProjectName.clear();
    FProjectFolder.clear();
    FSnippet.clear();
    FSnippetWidth.clear();
    FSnippetHeight.clear();
    FSnippetMovie.clear();

    SetBounds(Left(), Top(), document::DefaultWidth, document::DefaultHeight);
    SetSolidFill(true);
    SetGradientFill(false);
    SetImageFill(false);
    SetFillColor(clWhite);
    SetGradientColor(clWhite);
    SetFillAlpha(100);
    SetGradientAlpha(100);
    SetGradientAngle(70);
    SetShowBorder(true);
    SetBorderSolid(true);
    SetBorderColor(clBlack);
    FBackgroundImageFile.clear();
    FBackgroundImageName.clear();
    SetSiteUrl("");
    SetResultsPerPage(10);
    SetShowDateUrl(true);
    SetShowDefinition(true);
    SetShowRelevance(true);
    SetLanguage("English");
    SetHighlightColor(clWhite);
    SetAdHtml("");
    SetAdPosition("right");
    SetDateFontName("Arial");
    SetDateFontSize(12);
    SetDateFontStyle(pfsRegular);
    SetDateFontColor(clGreen);
    SetRelevanceFontName("Arial");
    SetRelevanceFontSize(12);
    SetRelevanceFontStyle(pfsRegular);
    SetRelevanceFontColor(clBlack);
    SetDefinitionFontName("Arial");
    SetDefinitionFontSize(12);
    SetDefinitionFontStyle(pfsRegular);
    SetDefinitionFontColor(clGreen);
    SetPageBackColor(clWhite);
    SetPageTextColor(clBlack);
    SetPageLinkColor(clBlue);
    SetPageVisitedLinkColor(clRed);
    SetPageFontName("Arial");
    SetPageFontSize(12);
    SetPageBold(false);
    SetPageItalic(false);
    SetPageHeader("");
    SetPageFooter("");
    LoadEditors();

    FTextField = new FflashTextField(this);
    FTextField->SetParent(this);
    FWidgets.push_back(FTextField);
    FButton = new FflashButton(this);
    FButton->SetParent(this);
    FWidgets.push_back(FButton);
    if (!FConstructing) {
        SelectWidget(FButton, true);
        ShowEditorPanel();
    }
    Invalidate();
}

void FflashMovie::CloseDocument() {
    FOffscreen.reset();
    if (CurrentDocument == this)
        CurrentDocument = nullptr;
    delete this;
}

void FflashMovie::Touch(bool Repaint) {
    SetModified(true);
    if (Repaint)
        Invalidate();
}

bool FflashMovie::AnyModified() const {
    if (Modified())
        return true;
    for (const FflashComponentBaseClass *w : FWidgets)
        if (w->Modified())
            return true;
    return false;
}

void FflashMovie::ClearModified() {
    SetModified(false);
    for (FflashComponentBaseClass *w : FWidgets)
        w->SetModified(false);
}

// --- settings -------------------------------------------------------------------------------------

void FflashMovie::SetSolidFill(bool Value) {
    FSolidFill = Value;
    if (Value)
        FGradientFill = FImageFill = false;
    Touch(true);
}

void FflashMovie::SetGradientFill(bool Value) {
    FGradientFill = Value;
    if (Value)
        FSolidFill = FImageFill = false;
    Touch(true);
}

void FflashMovie::SetImageFill(bool Value) {
    FImageFill = Value;
    if (Value)
        FSolidFill = FGradientFill = false;
    Touch(true);
}

#define DOCUMENT_SETTER(Setter, Field, Type, Repaint)                                                                  \
    void FflashMovie::Setter(Type Value) {                                                                             \
        Field = Value;                                                                                                 \
        Touch(Repaint);                                                                                                \
    }

DOCUMENT_SETTER(SetFillColor, FFillColor, TColor, true)
DOCUMENT_SETTER(SetGradientColor, FGradientColor, TColor, true)
DOCUMENT_SETTER(SetFillAlpha, FFillAlpha, int, true)
DOCUMENT_SETTER(SetGradientAlpha, FGradientAlpha, int, true)
DOCUMENT_SETTER(SetGradientAngle, FGradientAngle, int, true)
DOCUMENT_SETTER(SetShowBorder, FShowBorder, bool, true)
DOCUMENT_SETTER(SetBorderSolid, FBorderSolid, bool, true)
DOCUMENT_SETTER(SetBorderColor, FBorderColor, TColor, true)
DOCUMENT_SETTER(SetSiteUrl, FSiteUrl, const AnsiString &, false)
DOCUMENT_SETTER(SetResultsPerPage, FResultsPerPage, int, false)
DOCUMENT_SETTER(SetShowDateUrl, FShowDateUrl, bool, false)
DOCUMENT_SETTER(SetShowDefinition, FShowDefinition, bool, false)
DOCUMENT_SETTER(SetShowRelevance, FShowRelevance, bool, false)
DOCUMENT_SETTER(SetLanguage, FLanguage, const AnsiString &, false)
DOCUMENT_SETTER(SetHighlightColor, FHighlightColor, TColor, false)
DOCUMENT_SETTER(SetAdHtml, FAdHtml, const AnsiString &, false)
DOCUMENT_SETTER(SetAdPosition, FAdPosition, const AnsiString &, false)
DOCUMENT_SETTER(SetDateFontName, FDateFontName, const AnsiString &, false)
DOCUMENT_SETTER(SetDateFontSize, FDateFontSize, int, false)
DOCUMENT_SETTER(SetDateFontStyle, FDateFontStyle, int, false)
DOCUMENT_SETTER(SetDateFontColor, FDateFontColor, TColor, false)
DOCUMENT_SETTER(SetRelevanceFontName, FRelevanceFontName, const AnsiString &, false)
DOCUMENT_SETTER(SetRelevanceFontSize, FRelevanceFontSize, int, false)
DOCUMENT_SETTER(SetRelevanceFontStyle, FRelevanceFontStyle, int, false)
DOCUMENT_SETTER(SetRelevanceFontColor, FRelevanceFontColor, TColor, false)
DOCUMENT_SETTER(SetDefinitionFontName, FDefinitionFontName, const AnsiString &, false)
DOCUMENT_SETTER(SetDefinitionFontSize, FDefinitionFontSize, int, false)
DOCUMENT_SETTER(SetDefinitionFontStyle, FDefinitionFontStyle, int, false)
DOCUMENT_SETTER(SetDefinitionFontColor, FDefinitionFontColor, TColor, false)

#undef DOCUMENT_SETTER

void FflashMovie::SetBackgroundImage(const AnsiString &Path) {
    FBackgroundImageFile = Path;
    AnsiString name = ExtractFileNamePart(Path);
    if (name != FBackgroundImageName)
        FBackgroundImageName = name;
    if (FileExists(Path)) {
        if (!FBackgroundPicture) {
            FBackgroundPicture = std::make_unique<TPicture>();
            // An animated picture changes on its own; each new frame repaints the design view.
            FBackgroundPicture->OnChange = [this](TObject *) { Invalidate(); };
        }
        FBackgroundPicture->LoadFromFile(Path);
    }
    Touch(true);
}

void FflashMovie::SetProjectName(const AnsiString &Value) {
    AnsiString name = BaseFileName(CleanFileName(Value));
    if (!name.empty())
        FProjectName = name;
}

AnsiString FflashMovie::FolderRefusal(const AnsiString &Folder) {
    const AnsiString folder = IncludeTrailingSlash(Folder);
    if (folder == IncludeTrailingSlash(CleanFolderPath(Folder)) && folder.size() < document::MaxFolderPath)
        return AnsiString();
    return "The folder \"" + folder +
           "\" cannot hold a project: a project folder's path must be shorter than 260 characters and hold none "
           "of * < > ? |.";
}

void FflashMovie::SetProjectFolder(const AnsiString &Value) {
    AnsiString folder = IncludeTrailingSlash(CleanFolderPath(Value));
    if (folder.size() < document::MaxFolderPath)
        FProjectFolder = folder;
}

// --- size, selection, editors ---------------------------------------------------------------------

void FflashMovie::Resize() {
    SizeChanged();
    FflashObjectBaseClass::Resize();
}

void FflashMovie::SizeChanged() {
    if (Width() == FLastWidth && Height() == FLastHeight)
        return;
    FLastWidth = Width();
    FLastHeight = Height();
    LoadEditors();
    SetModified(true);
}

void FflashMovie::SelectWidget(FflashComponentBaseClass *Widget, bool Select) {
    if (FSelectedWidget)
        FSelectedWidget->SetSelected(false);
    if (Widget) {
        FSelectedWidget = Select ? Widget : nullptr;
        Widget->SetSelected(Select);
    } else {
        FSelectedWidget = nullptr;
    }
    ShowEditorPanel();
}

void FflashMovie::ShowEditorPanel() {
    if (!FSelectedWidget)
        return;
    if (EditorHost) {
        if (dynamic_cast<FflashButton *>(FSelectedWidget))
            EditorHost->ShowWidgetPanel(FflashEditorHost::wpButton);
        else if (dynamic_cast<FflashTextField *>(FSelectedWidget))
            EditorHost->ShowWidgetPanel(FflashEditorHost::wpTextField);
    }
    FSelectedWidget->LoadEditors();
}

void FflashMovie::LoadEditors() {
    TUpdatingUIGuard updating;
    if (EditorHost)
        EditorHost->LoadDocumentEditors(*this);
}

// --- design view ----------------------------------------------------------------------------------

void FflashMovie::Paint() {
    const int w = Width(), h = Height();
    if (!FOffscreen)
        FOffscreen = std::make_unique<TBitmap>();
    if (FOffscreen->Width() != w || FOffscreen->Height() != h)
        FOffscreen->SetSize(w, h);
    TCanvas *c = FOffscreen->Canvas();
    const TRect all = Bounds(0, 0, w, h);
    if (FSolidFill && !FGradientFill) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(FFillColor);
        c->FillRect(all);
    }
    // The gradient colour lies at the upper left, the fill colour at the lower right. Angle and
    // alphas belong to the movie; the design view ignores them.
    if (FGradientFill)
        FillGradientArea(c, all, gdDiagonalDown, FGradientColor, FFillColor, 1);
    if (FImageFill && FBackgroundPicture && FBackgroundPicture->Graphic())
        c->Draw(0, 0, FBackgroundPicture->Graphic());
    if (FShowBorder) {
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(FBorderColor);
        c->Pen()->SetStyle(FBorderSolid ? psSolid : psDot);
        c->Brush()->SetStyle(bsClear);
        c->MoveTo(0, h);
        c->LineTo(0, 0);
        c->LineTo(w - 1, 0);
        c->LineTo(w - 1, h - 1);
        c->LineTo(0, h - 1);
        c->Pen()->SetStyle(psSolid);
        c->Brush()->SetStyle(bsSolid);
    }
    Canvas()->Draw(0, 0, FOffscreen.get());
}
