// TStatusBar: panels of text along the bottom of a window (or one simple text), each sunken, the last
// one taking what is left; owner-drawn panels call OnDrawPanel. A size grip sits in the corner.
#pragma once

#include "platform/core/collection.h"
#include "platform/ui/stdctrls/std_common.h"

#include <memory>

class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCollectionItem::TCollectionItem;
    void Assign(const TPersistent *Source) override;

    AnsiString Text() const { return FText; }
    void SetText(const AnsiString &Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TStatusPanelStyle Style() const { return FStyle; }
    void SetStyle(TStatusPanelStyle Value);
    TStatusPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel Value);

  private:
    AnsiString FText;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelStyle FStyle = psText;
    TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels : public TOwnedCollection {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TStatusPanels(TStatusBar *Bar);
    TStatusPanel *Items(int Index) const { return static_cast<TStatusPanel *>(TCollection::Items(Index)); }
    TStatusPanel *Add() { return static_cast<TStatusPanel *>(TCollection::Add()); }

  protected:
    void Update(TCollectionItem *Item) override;

  private:
    TStatusBar *FBar;
};

using TDrawPanelEvent = std::function<void(TStatusBar *StatusBar, TStatusPanel *Panel, const TRect &Rect)>;

class TStatusBar : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TStatusBar(TComponent *AOwner);
    ~TStatusBar() override;

    TStatusPanels *Panels() const { return FPanels.get(); }
    void SetPanels(TStatusPanels *Value) { FPanels->Assign(Value); }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    AnsiString SimpleText() const { return FSimpleText; }
    void SetSimpleText(const AnsiString &Value);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    // Where a panel is drawn, in client coordinates (the last panel takes the rest of the bar).
    TRect PanelRect(int Index) const;

    TDrawPanelEvent OnDrawPanel;

  protected:
    void Paint() override;

  private:
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    AnsiString FSimpleText;
    bool FSizeGrip = true;
};

extern const TEnumInfo StatusPanelStyleInfo;
extern const TEnumInfo StatusPanelBevelInfo;
