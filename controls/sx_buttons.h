// The suite's buttons, check boxes and radio buttons as the program's windows use them: the standard
// controls with the suite's published properties (text style, images, framing) kept and streamed.
#pragma once

#include "controls/sx_framing.h"
#include "platform/ui/stdctrls/buttons.h"

class TCustomImageList;

enum TTextStyle { tsNormal, tsRaised, tsRecessed, tsShadow };
extern const TEnumInfo TextStyleInfo;

class TSxButton : public TButton {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxButton(TComponent *AOwner);

    TTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TTextStyle Value) { FTextStyle = Value; }
    bool ThemeAware() const { return FThemeAware; }
    void SetThemeAware(bool Value) { FThemeAware = Value; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  private:
    TTextStyle FTextStyle = tsNormal;
    bool FThemeAware = true;
};

class TSxBitBtn : public TBitBtn {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxBitBtn(TComponent *AOwner);

    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value) { FNumGlyphs = Value < 1 || Value > 4 ? 1 : Value; }
    int Margin() const { return FMargin; }
    void SetMargin(int Value) { FMargin = Value; }
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    bool ThemeAware() const { return FThemeAware; }
    void SetThemeAware(bool Value) { FThemeAware = Value; }

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    int FNumGlyphs = 1;
    int FMargin = 2;
    TCustomImageList *FImages = nullptr;
    int FImageIndex = -1;
    bool FThemeAware = true;
};

// What the suite's check box and radio button add to the standard ones.
struct TSxCheckOptions {
    bool AutoSize = false;
    bool WordWrap = false;
    bool ThemeAware = true;
};

class TSxCheckBox : public TCheckBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxCheckBox(TComponent *AOwner);

    TSxCheckOptions &Options() { return FOptions; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  private:
    TSxCheckOptions FOptions;
};

class TSxRadioButton : public TRadioButton {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxRadioButton(TComponent *AOwner);

    TSxCheckOptions &Options() { return FOptions; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  private:
    TSxCheckOptions FOptions;
};
