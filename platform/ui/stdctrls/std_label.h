// TLabel: a caption painted on its parent, with alignment, word wrap, auto size and an accelerator
// that moves the focus to FocusControl.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

class TCustomLabel : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomLabel(TComponent *AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TWinControl *FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl *Value);

    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    unsigned TextFormat() const;
    void AdjustBounds();

  private:
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl *FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomLabel::TCustomLabel;
};
