// FflashMovie: the one open document and, at the same time, the design surface that shows it. It
// holds the widget's size, background and border, the look of the results page, the advertising
// block, the project's folder and name and the site address; it owns the search text field, the
// search button and the page database.
//
// The class is split by topic: this file's .cpp holds the settings, the design view and the
// selection; project_file.cpp reads and writes the project file; output_files.cpp writes the
// project's file set and builds the pages around the snippet.
#pragma once

#include "app/document/flash_widgets.h"

#include <functional>
#include <memory>
#include <vector>

class SpiderDocument;
class TBitmap;
class FflashMovie;

// The one open document; nullptr until the main window makes the first one.
extern FflashMovie *CurrentDocument;
// Raised while program code writes document values into editor controls, so that their change
// handlers do not write them back. Set it through TUpdatingUIGuard only.
extern bool UpdatingUI;

// Raises UpdatingUI for its lifetime and puts back the value it found, whatever path leaves.
class TUpdatingUIGuard {
  public:
    TUpdatingUIGuard() : FOld(UpdatingUI) { UpdatingUI = true; }
    ~TUpdatingUIGuard() { UpdatingUI = FOld; }
    TUpdatingUIGuard(const TUpdatingUIGuard &) = delete;
    TUpdatingUIGuard &operator=(const TUpdatingUIGuard &) = delete;

  private:
    bool FOld;
};

// What the main window does for the document: its editor panels, the scan window, the
// files-to-upload window and the preview. The document calls the loaders only while UpdatingUI is
// raised.
class FflashEditorHost {
  public:
    enum TWidgetPanel { wpTextField, wpButton };
    virtual ~FflashEditorHost() = default;
    // Width, height, fill kind with its colour panel, border check boxes and colour.
    virtual void LoadDocumentEditors(FflashMovie &Document) = 0;
    // Background colour, font face, font colour, font style index.
    virtual void LoadTextFieldEditors(FflashTextField &Field) = 0;
    // Label, font face, colour, style index and size.
    virtual void LoadButtonEditors(FflashButton &Button) = 0;
    // Shows that widget's panel and hides the other one.
    virtual void ShowWidgetPanel(TWidgetPanel Panel) = 0;
    // The Build Search command: the scan window, modal.
    virtual void RunSiteScan() = 0;
    virtual void ShowFilesToUpload() = 0;
    // Each document gets a fresh scan window.
    virtual void RenewScanWindow() = 0;
    // The preview window showing PageFile, sized for a widget of Width x Height.
    virtual void ShowPreview(const AnsiString &PageFile, int Width, int Height) = 0;
};
extern FflashEditorHost *EditorHost;

// Results-page font styles.
enum : int { pfsRegular = 0, pfsBold = 1, pfsItalic = 2, pfsBoldItalic = 3 };

class FflashMovie : public FflashObjectBaseClass {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit FflashMovie(TComponent *AOwner);
    ~FflashMovie() override;

    // --- widget, background and border ----------------------------------------------------------
    bool SolidFill() const { return FSolidFill; }
    bool GradientFill() const { return FGradientFill; }
    bool ImageFill() const { return FImageFill; }
    TColor FillColor() const { return FFillColor; }
    TColor GradientColor() const { return FGradientColor; }
    int FillAlpha() const { return FFillAlpha; }
    int GradientAlpha() const { return FGradientAlpha; }
    int GradientAngle() const { return FGradientAngle; }
    bool ShowBorder() const { return FShowBorder; }
    bool BorderSolid() const { return FBorderSolid; }
    TColor BorderColor() const { return FBorderColor; }
    const AnsiString &BackgroundImageFile() const { return FBackgroundImageFile; }
    const AnsiString &BackgroundImageName() const { return FBackgroundImageName; }
    TPicture *BackgroundPicture() const { return FBackgroundPicture.get(); }

    // Turning one fill on turns the other two off; turning one off leaves the others.
    void SetSolidFill(bool Value);
    void SetGradientFill(bool Value);
    void SetImageFill(bool Value);
    void SetFillColor(TColor Value);
    void SetGradientColor(TColor Value);
    void SetFillAlpha(int Value);
    void SetGradientAlpha(int Value);
    void SetGradientAngle(int Value);
    void SetShowBorder(bool Value);
    void SetBorderSolid(bool Value);
    void SetBorderColor(TColor Value);
    // Stores the path and its file name; loads the picture when the file exists, otherwise keeps
    // the one loaded before. A picture the format registry cannot read raises its error.
    void SetBackgroundImage(const AnsiString &Path);
    void SetBackgroundImageName(const AnsiString &Value) { FBackgroundImageName = Value; }

    // --- results page and advertising -----------------------------------------------------------
    const AnsiString &SiteUrl() const { return FSiteUrl; }
    int ResultsPerPage() const { return FResultsPerPage; }
    bool ShowDateUrl() const { return FShowDateUrl; }
    bool ShowDefinition() const { return FShowDefinition; }
    bool ShowRelevance() const { return FShowRelevance; }
    const AnsiString &Language() const { return FLanguage; }
    TColor HighlightColor() const { return FHighlightColor; }
    const AnsiString &AdHtml() const { return FAdHtml; }
    const AnsiString &AdPosition() const { return FAdPosition; }
    const AnsiString &DateFontName() const { return FDateFontName; }
    int DateFontSize() const { return FDateFontSize; }
    int DateFontStyle() const { return FDateFontStyle; }
    TColor DateFontColor() const { return FDateFontColor; }
    const AnsiString &RelevanceFontName() const { return FRelevanceFontName; }
    int RelevanceFontSize() const { return FRelevanceFontSize; }
    int RelevanceFontStyle() const { return FRelevanceFontStyle; }
    TColor RelevanceFontColor() const { return FRelevanceFontColor; }
    const AnsiString &DefinitionFontName() const { return FDefinitionFontName; }
    int DefinitionFontSize() const { return FDefinitionFontSize; }
    int DefinitionFontStyle() const { return FDefinitionFontStyle; }
    TColor DefinitionFontColor() const { return FDefinitionFontColor; }
    TColor PageBackColor() const { return FPageBackColor; }
    TColor PageTextColor() const { return FPageTextColor; }
    TColor PageLinkColor() const { return FPageLinkColor; }
    TColor PageVisitedLinkColor() const { return FPageVisitedLinkColor; }
    const AnsiString &PageFontName() const { return FPageFontName; }
    int PageFontSize() const { return FPageFontSize; }
    bool PageBold() const { return FPageBold; }
    bool PageItalic() const { return FPageItalic; }
    const AnsiString &PageHeader() const { return FPageHeader; }
    const AnsiString &PageFooter() const { return FPageFooter; }

    void SetSiteUrl(const AnsiString &Value);
    void SetResultsPerPage(int Value);
    void SetShowDateUrl(bool Value);
    void SetShowDefinition(bool Value);
    void SetShowRelevance(bool Value);
    void SetLanguage(const AnsiString &Value);
    void SetHighlightColor(TColor Value);
    void SetAdHtml(const AnsiString &Value);
    void SetAdPosition(const AnsiString &Value);
    void SetDateFontName(const AnsiString &Value);
    void SetDateFontSize(int Value);
    void SetDateFontStyle(int Value);
    void SetDateFontColor(TColor Value);
    void SetRelevanceFontName(const AnsiString &Value);
    void SetRelevanceFontSize(int Value);
    void SetRelevanceFontStyle(int Value);
    void SetRelevanceFontColor(TColor Value);
    void SetDefinitionFontName(const AnsiString &Value);
    void SetDefinitionFontSize(int Value);
    void SetDefinitionFontStyle(int Value);
    void SetDefinitionFontColor(TColor Value);
    // The results page's appearance is changed only by its own window, whose Save saves the
    // project: these setters leave the modified flag alone.
    void SetPageBackColor(TColor Value) { FPageBackColor = Value; }
    void SetPageTextColor(TColor Value) { FPageTextColor = Value; }
    void SetPageLinkColor(TColor Value) { FPageLinkColor = Value; }
    void SetPageVisitedLinkColor(TColor Value) { FPageVisitedLinkColor = Value; }
    void SetPageFontName(const AnsiString &Value) { FPageFontName = Value; }
    void SetPageFontSize(int Value) { FPageFontSize = Value; }
    void SetPageBold(bool Value) { FPageBold = Value; }
    void SetPageItalic(bool Value) { FPageItalic = Value; }
    void SetPageHeader(const AnsiString &Value) { FPageHeader = Value; }
    void SetPageFooter(const AnsiString &Value) { FPageFooter = Value; }

    // --- project ---------------------------------------------------------------------------------
    const AnsiString &ProjectFolder() const { return FProjectFolder; }
    AnsiString GetProjectFolder() const { return FProjectFolder; }
    const AnsiString &ProjectName() const { return FProjectName; }
    // The name cleaned and cut before its first "."; unchanged when nothing is left.
    void SetProjectName(const AnsiString &Value);
    // The path cleaned, with a trailing "/"; ignored when 260 characters or longer.
    void SetProjectFolder(const AnsiString &Value);
    // Why Folder cannot be a project's folder as it stands (SetProjectFolder would store another
    // path, or none); empty when it can.
    static AnsiString FolderRefusal(const AnsiString &Folder);

    // --- the surface -----------------------------------------------------------------------------
    SpiderDocument *PageDatabase() const { return FPageDatabase; }
    FflashTextField *TextField() const { return FTextField; }
    FflashButton *Button() const { return FButton; }
    // The text field, then the button.
    const std::vector<FflashComponentBaseClass *> &Widgets() const { return FWidgets; }
    FflashComponentBaseClass *SelectedWidget() const { return FSelectedWidget; }
    void SelectWidget(FflashComponentBaseClass *Widget, bool Select);
    void ShowEditorPanel();
    void LoadEditors() override;
    // Any flag of the document or of a widget.
    bool AnyModified() const;
    void ClearModified();

    // --- project file (project_file.cpp) ----------------------------------------------------------
    AnsiString BuildXml() override;
    // Reads a project and the page database beside it. A file that cannot be read is reported and
    // leaves a fresh untitled document; false then. A missing file changes nothing (true).
    bool LoadFromFile(const AnsiString &Path);

    // --- output file set (output_files.cpp) -------------------------------------------------------
    std::unique_ptr<TStringList> GetUploadFiles() override;
    // Writes the whole set for Folder and Name; false when a file could not be written (reported
    // by a numbered message) or the owner declined to overwrite. A missing template is reported
    // but does not fail the set.
    bool WriteFileSet(const AnsiString &Folder, const AnsiString &Name, bool Preview);
    // The set into the project folder; clears every modified flag when it succeeds. An empty
    // project name or folder is refused with a message.
    bool SaveFiles();
    bool WritePreviewFiles();
    // Ending on a signal: the project file and page database of a modified document, as
    // "<name>-recovery.xml" and ".txt" in its project folder (Fallback for an untitled one), with
    // nothing asked, and where its pictures and sound are in ".media"; the copy is listed in Index
    // so that the next start offers it. False when it could not be written.
    bool SaveRecoveryCopy(const AnsiString &Fallback, const AnsiString &Index);
    // At start: each listed copy that is still there is offered; Yes opens it as the document it
    // was made from (modified, with its pictures and sound from where they were picked), No
    // deletes it. The list goes.
    void OfferRecoveryCopies(const AnsiString &Index);
    // The preview set into the temp folder, then the preview window.
    void Preview();
    // Ask for a file (OnChooseSaveFile), take its folder and name, write the set. The scan
    // question comes first when the site address or the page database is empty.
    bool SaveAs();
    // As SaveAs, but No to the scan question ends the save.
    bool SaveWithScanPrompt();
    // As SaveAs without the scan question, then the files-to-upload window.
    bool SaveAndShowFiles();
    // The snippet of the saved project (saving first when it has no name); empty when unsaved.
    AnsiString GetCode();
    // The object/embed snippet for a movie file name, cached by width, height and name.
    AnsiString Snippet(const AnsiString &MovieName);
    AnsiString BuildSnippetPage(const AnsiString &MovieName);
    AnsiString BuildPreviewPage(const AnsiString &MovieName);
    WideString BuildResultsCss() const;
    static AnsiString MakeFilePath(const AnsiString &Folder, const AnsiString &Name, const AnsiString &Extension);

    // The save dialog: given the initial folder and file name, puts the chosen path into Chosen
    // and returns true, or false when cancelled. Without a handler every save is cancelled.
    std::function<bool(const AnsiString &InitialFolder, const AnsiString &FileName, AnsiString &Chosen)>
        OnChooseSaveFile;

    // Frees the document and clears CurrentDocument.
    void CloseDocument();
    // Every setting back to a new document's, the page database emptied, no project.
    void ApplyDefaults();

  protected:
    void Paint() override;
    void Resize() override;

  private:
    void SizeChanged();
    void Touch(bool Repaint);
    bool SaveThrough(bool AskScan, bool NoStopsSave);
    bool ReadProject(const AnsiString &Path, AnsiString &Warnings);
    void CheckSavedPair(const AnsiString &Path);
    // The pictures and sound the document uses, as ("<setting>", "<file>"), and taking them back
    // from where they are (each whose name the document still gives, when the file is there).
    std::vector<std::pair<AnsiString, AnsiString>> PickedMedia() const;
    void TakePickedMedia(const std::vector<std::pair<AnsiString, AnsiString>> &Media);

    bool FSolidFill = true;
    bool FGradientFill = false;
    bool FImageFill = false;
    TColor FFillColor = clWhite;
    TColor FGradientColor = clWhite;
    int FFillAlpha = 100;
    int FGradientAlpha = 100;
    int FGradientAngle = 70;
    bool FShowBorder = true;
    bool FBorderSolid = true;
    TColor FBorderColor = clBlack;
    AnsiString FBackgroundImageFile;
    AnsiString FBackgroundImageName;
    AnsiString FSiteUrl;
    int FResultsPerPage = 10;
    bool FShowDateUrl = true;
    bool FShowDefinition = true;
    bool FShowRelevance = true;
    AnsiString FLanguage = "English";
    TColor FHighlightColor = clWhite;
    AnsiString FAdHtml;
    AnsiString FAdPosition = "right";
    AnsiString FDateFontName = "Arial";
    int FDateFontSize = 12;
    int FDateFontStyle = 0;
    TColor FDateFontColor = clGreen;
    AnsiString FRelevanceFontName = "Arial";
    int FRelevanceFontSize = 12;
    int FRelevanceFontStyle = 0;
    TColor FRelevanceFontColor = clBlack;
    AnsiString FDefinitionFontName = "Arial";
    int FDefinitionFontSize = 12;
    int FDefinitionFontStyle = 0;
    TColor FDefinitionFontColor = clGreen;
    TColor FPageBackColor = clWhite;
    TColor FPageTextColor = clBlack;
    TColor FPageLinkColor = clBlue;
    TColor FPageVisitedLinkColor = clRed;
    AnsiString FPageFontName = "Arial";
    int FPageFontSize = 12;
    bool FPageBold = false;
    bool FPageItalic = false;
    AnsiString FPageHeader;
    AnsiString FPageFooter;
    AnsiString FProjectFolder;
    AnsiString FProjectName;

    int FLastWidth = 235;
    int FLastHeight = 40;
    bool FConstructing = true;
    std::unique_ptr<TPicture> FBackgroundPicture;
    std::unique_ptr<TBitmap> FOffscreen;
    SpiderDocument *FPageDatabase = nullptr; // owned as a component
    AnsiString FPageDataDigest;              // of the page database the project file goes with
    FflashTextField *FTextField = nullptr;   // owned as components
    FflashButton *FButton = nullptr;
    std::vector<FflashComponentBaseClass *> FWidgets;
    FflashComponentBaseClass *FSelectedWidget = nullptr;

    // The snippet cache: the text and what it was built for.
    AnsiString FSnippet;
    AnsiString FSnippetWidth, FSnippetHeight, FSnippetMovie;
};
