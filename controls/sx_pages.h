// The suite's page control and its tab sheets as the program's windows use them: the standard
// page control with the suite's published tab properties kept and streamed.
#pragma once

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
    void SetMultiLine(bool Value) { FMultiLine = Value; }
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int Value) { FTabHeight = Value; }
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value) { FTabWidth = Value; }
    bool SaveResources() const { return FSaveResources; }
    void SetSaveResources(bool Value) { FSaveResources = Value; }

  private:
    TSxTabStyle FTabStyle = tsModern;
    bool FHotTrack = false;
    bool FShowShadow = true;
    bool FMultiLine = false;
    int FTabHeight = 0;
    int FTabWidth = 0;
    bool FSaveResources = false;
};
