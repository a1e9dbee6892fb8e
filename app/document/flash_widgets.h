// The objects of the design surface: a base for everything on it (the document included), and the
// two widgets a search widget is made of, the search text field and the search button.
//
// Each is a control that paints a preview of itself, moves with the mouse, resizes by its borders,
// keeps its own "modified" flag and writes its own block of project-file attributes. The platform
// has no modal move or sizing loop, so the base class runs both itself: a left-button drag inside
// the control moves it, a drag that starts in a border zone resizes it.
#pragma once

#include "platform/core/strings.h"
#include "platform/ui/controls.h"

#include <memory>

class TPicture;
class FflashMovie;

class FflashObjectBaseClass : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit FflashObjectBaseClass(TComponent *AOwner);
    ~FflashObjectBaseClass() override;

    bool Draggable() const { return FDraggable; }
    void SetDraggable(bool Value) { FDraggable = Value; }
    bool Resizable() const { return FResizable; }
    void SetResizable(bool Value) { FResizable = Value; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // The object's part of the project file as UTF-8 (empty for the base).
    virtual AnsiString BuildXml();
    // The project's files for upload; nullptr for none. The caller owns the list.
    virtual std::unique_ptr<TStringList> GetUploadFiles();
    // Takes the control's place into the object's own fields.
    virtual void UpdatePosition() {}
    // Fills the main window's editors for this object.
    virtual void LoadEditors() {}
    virtual void SelectSelf() {}

    // The non-client hit test of a resizable object: its five-pixel border zones (left and top
    // zones are five pixels wide, right and bottom four). HTNOWHERE when inside.
    int BorderHitTest(int X, int Y) const;

  protected:
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void PaintSelectionMark();

  private:
    void DragMove(int X, int Y);
    void SizeMove(TPoint Screen);
    TPoint HeldInParent(TPoint Screen) const;
    void EndDrag();

    bool FDraggable = true;
    bool FSelected = false;
    bool FModified = false;
    bool FResizable = true;

    enum TTracking { trNone, trPressed, trMoving, trSizing };
    TTracking FTracking = trNone;
    TPoint FGrab;       // where the left button went down, client coordinates
    int FSizeZone = 0;  // hit code of the border being dragged
    TRect FStartBounds; // bounds when a sizing drag began
    TPoint FStartScreen;
};

// A widget that can be selected on the surface.
class FflashComponentBaseClass : public FflashObjectBaseClass {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit FflashComponentBaseClass(TComponent *AOwner);

    void SelectSelf() override;
    // The widget's block, rebuilt only when the widget changed or nothing is cached.
    AnsiString BuildXml() override;
    // The widget's last built block of project-file attributes.
    const AnsiString &XmlCache() const { return FXmlCache; }

  protected:
    virtual AnsiString BuildBlock() const { return AnsiString(); }
    // Raises the widget's flag and, on a document's surface, the document's; then repaints.
    void Changed(bool Repaint = true);
    AnsiString FXmlCache;
};

// A widget with a text and a font.
class FflashLabelBase : public FflashComponentBaseClass {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit FflashLabelBase(TComponent *AOwner);
    ~FflashLabelBase() override;

    int Alpha() const { return FAlpha; }
    int X() const { return FX; }
    int Y() const { return FY; }
    const AnsiString &FontWeight() const { return FFontWeight; }
    const AnsiString &Text() const { return FLabelText; }
    AnsiString GetText() const override { return FLabelText; }
    const AnsiString &FontStyle() const { return FFontStyle; }
    const AnsiString &FontName() const { return FFontName; }
    TColor FontColor() const { return FFontColor; }
    int FontSize() const { return FFontSize; }
    // The font the widget paints with, kept in step with the font fields.
    TFont *WidgetFont() const { return FWidgetFont.get(); }
    // 0 regular, 1 bold, 2 italic, 3 bold and italic: the style of WidgetFont.
    int FontStyleIndex() const;

    void SetAlpha(int Value);
    void SetText(const AnsiString &Value) override;
    void SetFontName(const AnsiString &Value);
    void SetFontSize(int Value);
    void SetFontColor(TColor Value);
    // Italic exactly when the text is "italic", bold exactly when it is "bold".
    void SetFontStyle(const AnsiString &Value);
    void SetFontWeight(const AnsiString &Value);
    void SetX(int Value);
    void SetY(int Value);
    void UpdatePosition() override;

  protected:
    int FAlpha = 100;
    int FX = 0;
    int FY = 0;
    AnsiString FFontWeight = "normal";
    AnsiString FLabelText = "Search";
    AnsiString FFontStyle = "normal";
    AnsiString FFontName = "Arial";
    TColor FFontColor = clBlack;
    int FFontSize = 10;
    std::unique_ptr<TFont> FWidgetFont;
};

// The search text field.
class FflashTextField : public FflashLabelBase {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit FflashTextField(TComponent *AOwner);

    TColor BackColor() const { return FBackColor; }
    int MaxChars() const { return FMaxChars; }
    // The stored size; it follows the control's size through the resize event.
    int FieldWidth() const { return FFieldWidth; }
    int FieldHeight() const { return FFieldHeight; }

    void SetBackColor(TColor Value);
    void SetMaxChars(int Value);
    // Store, and resize the control when it differs (hides the control's own setters on purpose:
    // the size of a widget is a setting of the project).
    void SetWidth(int Value);
    void SetHeight(int Value);

    void LoadEditors() override;

  protected:
    void Paint() override;
    void Resize() override;
    void PaintFieldBox();
    AnsiString BuildBlock() const override;

    TColor FBackColor = clWhite;
    int FFieldWidth = 0;
    int FFieldHeight = 0;
    int FMaxChars = 0;
};

// The search button; shares the text field's size fields and colour.
class FflashButton : public FflashTextField {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit FflashButton(TComponent *AOwner);
    ~FflashButton() override;

    const AnsiString &ImageName() const { return FImageName; }
    const AnsiString &ImageFile() const { return FImageFile; }
    const AnsiString &SoundFile() const { return FSoundFile; }
    const AnsiString &SoundName() const { return FSoundName; }
    TPicture *Image() const { return FImage.get(); }

    void SetImageName(const AnsiString &Value);
    // Loads an existing image and sizes the button to it (then it no longer resizes by its
    // borders); a path naming no file keeps the old picture and makes the button resizable.
    void SetImageFile(const AnsiString &Path);
    void SetSoundName(const AnsiString &Value);
    void SetSoundFile(const AnsiString &Path);

    void LoadEditors() override;

    // The painting size of the design view for a font size (the preview runs a little smaller).
    static int PaintingFontSize(int FontSize);

  protected:
    void Paint() override;
    AnsiString BuildBlock() const override;

    AnsiString FImageName;
    AnsiString FImageFile;
    AnsiString FSoundFile;
    AnsiString FSoundName;
    std::unique_ptr<TPicture> FImage;
};

// The file-name part of a path (after the last "/" or "\").
AnsiString ExtractFileNamePart(const AnsiString &Path);
