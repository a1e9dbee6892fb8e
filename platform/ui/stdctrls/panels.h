// Containers and decorations: TPanel, TGroupBox, TRadioGroup, TScrollBox, TBevel, TShape, TImage.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <memory>
#include <vector>

class TPicture;
class TRadioButton;

class TCustomPanel : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomPanel(TComponent *AOwner);

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void AdjustClientRect(TRect &Rect) override;

  private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNoBorder;
    TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomPanel::TCustomPanel;
};

class TCustomGroupBox : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomGroupBox(TComponent *AOwner);
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void AdjustClientRect(TRect &Rect) override;
};

class TGroupBox : public TCustomGroupBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomGroupBox::TCustomGroupBox;
};

// A group box of radio buttons made from Items; ItemIndex is the checked one.
class TRadioGroup : public TCustomGroupBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TRadioGroup(TComponent *AOwner);
    ~TRadioGroup() override;

    TStrings *Items() const { return FItems.get(); }
    void SetItems(const TStrings *Value);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    TRadioButton *Buttons(int Index) const { return FButtons.at(size_t(Index)); }

  protected:
    void Loaded() override;
    void Resize() override;

  private:
    void UpdateButtons();
    void ArrangeButtons();
    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton *> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

// A container that scrolls its children when they do not fit.
class TScrollBox : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TScrollBox(TComponent *AOwner);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TPoint ScrollPos() const { return FScroll; }
    // Scrolls so that Control is visible.
    void ScrollInView(TControl *Control);
    void ScrollBy(int DeltaX, int DeltaY);
    void WndProc(TMessage &Message) override;

  protected:
    void CreateParams(TCreateParams &Params) override;
    void Resize() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    // A child that moved or changed its size changes what there is to scroll.
    void AlignControls(TControl *AControl, TRect &Rect) override;

  private:
    void UpdateScrollBars();
    TSize ContentSize() const;
    TBorderStyle FBorderStyle = bsSingleBorder;
    TPoint FScroll;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TBevel(TComponent *AOwner);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

  protected:
    void Paint() override;

  private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TShape(TComponent *AOwner);
    ~TShape() override;
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);
    TPen *Pen() const { return FPen.get(); }
    void SetPen(const TPen *Value);
    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value);

  protected:
    void Paint() override;

  private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

class TImage : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TImage(TComponent *AOwner);
    ~TImage() override;
    TPicture *Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture *Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // The canvas of the picture's bitmap (made when the picture is empty).
    TCanvas *Canvas();
    // Where the picture is drawn in the control.
    TRect DestRect() const;

  protected:
    void Paint() override;

  private:
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};

extern const TEnumInfo BevelShapeInfo;
extern const TEnumInfo BevelStyleInfo;
extern const TEnumInfo ShapeTypeInfo;
