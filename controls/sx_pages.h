// The suite's page control and its tab sheets as the program's windows use them: the standard
// page control with the suite's published tab properties kept and streamed.
#pragma once

#include "controls/sx_tab_layout.h"
#include "platform/ui/stdctrls/tab_controls.h"

class TSxTabSheet : public TTabSheet {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxTabSheet(TComponent *AOwner);

    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int Value) { FDisabledIndex = Value; }
    bool TabEnabled() const { return FTabEnabled; }
    void SetTabEnabled(bool Value) { FTabEnabled = Value; }
    // Moves the page to position Value; a position outside the pages is refused with EListError.
    void SetPageIndex(int Value);

  private:
    int FDisabledIndex = -1;
    bool FTabEnabled = true;
};

enum TSxTabStyle { tsClassic, tsModern, tsFlat, tsTransitional };

class TSxPageControl : public TPageControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPageControl(TComponent *AOwner);

    TSxTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(TSxTabStyle Value);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value) { FHotTrack = Value; }
    bool ShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool Value) { FShowShadow = Value; }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int Value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value);
    bool SaveResources() const { return FSaveResources; }
    void SetSaveResources(bool Value) { FSaveResources = Value; }

    TRect TabRect(int Index) const override;
    int IndexOfTabAt(int X, int Y) const override;
    // Single-row scrolling: the first tab shown, and the scroller at the strip's end.
    int FirstShownTab() const { return FFirstShown; }
    bool ScrollingNeeded() const;
    TRect ScrollerRect() const;
    // Steps the first shown tab back or forward as the scroller's arrows do.
    void ScrollTabs(bool Forward);
    int RowCount() const;

  protected:
    int RowHeight() const override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void SelectTab(int Index) override;
    void Resize() override;

  private:
    void Layout(TSxTabLayoutInput &In, TSxTabLayout &Out) const;
    int FFirstShown = 0;
    TSxTabStyle FTabStyle = tsModern;
    bool FHotTrack = false;
    bool FShowShadow = true;
    bool FMultiLine = false;
    int FTabHeight = 0;
    int FTabWidth = 0;
    bool FSaveResources = false;
};
