// Small in-place value editors for one property value inside a grid-like host: border-less text
// edits, drop-down lists that pick a colour, a pen style or a brush style, owner-drawn controls
// that show such a value with a sample, and a Boolean check editor. Every editor exchanges its
// value as text through the window text, so a host can treat them alike; the graphic editors and
// the check editor also paint their value on a canvas the host gives (CM_PAINTVALUE).
//
// The host is optional: an editor tells it of changes only when one is set.
#pragma once

#include "editor/foundation/class_registries.h"
#include "editor/valueedit/popup_list_box.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/mask_edit.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <memory>

class TCanvas;

// WParam: the TCanvas; LParam: x in the low word, y in the high word. Answered 1.
inline constexpr UINT CM_PAINTVALUE = CM_BASE + 200;

// What the editors ask of the in-place editor host.
class TEdValueHost {
  public:
    virtual ~TEdValueHost() = default;
    virtual AnsiString ValueText() const = 0;
    virtual bool RefuseChange() { return false; } // blocks the check editor's toggle
    virtual void Changed() {}
    virtual void Apply() {}
    virtual bool Active() const { return false; } // with the editor's focus: focus rectangles
    virtual AnsiString Caption() const { return AnsiString(); }
    virtual int LeftMargin() const { return 2; }
};

class TEdSimpleEdit : public TCustomEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TEdSimpleEdit(TComponent *AOwner);
    // Kept for forms: text here is Unicode already, so there is nothing to convert.
    bool OEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value) { FOEMConvert = Value; }

  protected:
    void DoEnter() override;

  private:
    bool FOEMConvert = false;
};

// A text source that keeps its text in itself.
class TDummyEditSource : public TEditSource {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TEditSource::TEditSource;
    AnsiString GetText() const override { return FText; }
    void SetText(const AnsiString &Value) override { FText = Value; }

  private:
    AnsiString FText;
};

// A windowed control with no behaviour of its own: a stand-in popup for hosts that need one.
class TDummyPopup : public TWinControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TWinControl::TWinControl;
};

// The border-less edit for string values that follow an edit mask (the registration's name).
class TEdMaskEdit : public TCustomMaskEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TEdMaskEdit(TComponent *AOwner);

  protected:
    void DoEnter() override;
};

// ---- Drop-down lists

class TPopupValueBox : public TPopupListBox {
  public:
    explicit TPopupValueBox(TComponent *AOwner);
    bool DisplayNames() const { return FDisplayNames; }
    void SetDisplayNames(bool Value);
    // Re-reads the host's value.
    void SetText(const AnsiString &Value) override;
    void FillItems() override = 0;

  protected:
    // The user picked an item: it becomes the value and the host hears of it.
    void Picked() override;
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    // Draws the sample of item Index in Box.
    virtual void DrawSample(TCanvas *C, int Index, const TRect &Box) = 0;
    virtual const char *WidthSample() const = 0;
    virtual AnsiString HostMatchText(int Index) const { return Items()->Get(Index); }
    virtual void TakeSelection() = 0;
    void Select(const AnsiString &HostText);
    bool FDisplayNames = true;
};

class TPopupColorBox : public TPopupValueBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPopupColorBox(TComponent *AOwner);
    TColor ColorValue() const { return FValue; }
    void SetColorValue(TColor Value);
    void FillItems() override;
    void SetText(const AnsiString &Value) override;

  protected:
    void DrawSample(TCanvas *C, int Index, const TRect &Box) override;
    const char *WidthSample() const override { return "clInactiveCaptionText"; }
    void TakeSelection() override;

  private:
    TColor FValue = clBlack;
};

class TPopupPenBox : public TPopupValueBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPopupPenBox(TComponent *AOwner);
    TPenStyle PenStyle() const { return FValue; }
    void FillItems() override;

  protected:
    void DrawSample(TCanvas *C, int Index, const TRect &Box) override;
    const char *WidthSample() const override { return "InsideFrame"; }
    void TakeSelection() override;

  private:
    TPenStyle FValue = psSolid;
};

class TPopupBrushBox : public TPopupValueBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPopupBrushBox(TComponent *AOwner);
    TBrushStyle BrushStyle() const { return FValue; }
    void FillItems() override;
    AnsiString GetText() const override;

  protected:
    void DrawSample(TCanvas *C, int Index, const TRect &Box) override;
    const char *WidthSample() const override { return "Horizontal"; }
    AnsiString HostMatchText(int Index) const override { return "bs" + Items()->Get(Index); }
    void TakeSelection() override;

  private:
    TBrushStyle FValue = bsSolid;
};

// ---- Graphic edits

class TGraphicEdit : public TCustomControl {
  public:
    explicit TGraphicEdit(TComponent *AOwner);
    TEdValueHost *Host = nullptr;
    virtual void PaintValue(TCanvas *Canvas, int X, int Y) = 0;
    virtual void SetValueText(const AnsiString &Text) { FValue = Text; }
    virtual AnsiString GetValueText() const { return FValue; }
    AnsiString GetText() const override { return GetValueText(); }
    void SetText(const AnsiString &Value) override;
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    bool HostFocused() const;
    AnsiString FValue;
};

class TColorEdit : public TGraphicEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TColorEdit(TComponent *AOwner);
    // Raises EConvertError for a text that is not a colour; the old value stays.
    void SetValueText(const AnsiString &Text) override;
    void PaintValue(TCanvas *Canvas, int X, int Y) override;
};

class TPenStyleEdit : public TGraphicEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPenStyleEdit(TComponent *AOwner);
    void PaintValue(TCanvas *Canvas, int X, int Y) override;
};

class TBrushStyleEdit : public TGraphicEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TBrushStyleEdit(TComponent *AOwner);
    void PaintValue(TCanvas *Canvas, int X, int Y) override;
};

// ---- Check editor

// The side of the system's check box (its height).
int GetCheckBoxSize();

class TCheckEdit : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCheckEdit(TComponent *AOwner);
    TEdValueHost *Host = nullptr;
    bool Checked() const { return FChecked; }
    bool Modified() const { return FModified; }
    // "True"/"False"; checked by a text starting with T or Y (either case).
    AnsiString GetText() const override { return FChecked ? "True" : "False"; }
    void SetText(const AnsiString &Value) override;
    void Toggle();
    virtual void PaintValue(TCanvas *Canvas, int X, int Y);
    virtual unsigned GetFrameState() const { return 0; }
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    bool FChecked = false;
    bool FModified = false;
};

// Registers, per property type, the popup and edit classes above (String, TColor, TPenStyle,
// TBrushStyle, Boolean); once.
void RegisterValueEditors();

// Names of the value lists.
extern const char *const PenStyleNames[7];
extern const char *const BrushStyleNames[8];
