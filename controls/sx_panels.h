// The suite's panel and group box: an outer and an inner border of the suite's frame styles on
// chosen sides, a caption placed by horizontal and vertical alignment, a design grid, transparency,
// a frame-controller link and memory of the children's enabled states. The group box draws its
// frame and caption in one of four styles.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_frame_controller.h"
#include "controls/sx_framing.h"
#include "controls/sx_label.h"
#include "platform/ui/docking.h"
#include "platform/ui/stdctrls/panels.h"

#include <map>
#include <memory>
#include <vector>

class TSxPanelDockManager;

enum TAlignmentVertical { avTop, avCenter, avBottom };
extern const TEnumInfo AlignmentVerticalInfo;
enum TSxGridStyle { gsDots, gsDottedLines, gsSolidLines };

class TSxPanel : public TPanel, public IFrameControllerClient, public IDockSite {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxPanel(TComponent *AOwner);
    ~TSxPanel() override;

    TFrameStyleEx BorderOuter() const { return FBorderOuter; }
    virtual void SetBorderOuter(TFrameStyleEx Value);
    TFrameStyleEx BorderInner() const { return FBorderInner; }
    virtual void SetBorderInner(TFrameStyleEx Value);
    TSides BorderSides() const { return FBorderSides; }
    virtual void SetBorderSides(TSides Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
    TColor BorderHighlight() const { return FBorderHighlight; }
    void SetBorderHighlight(TColor Value) { Change(FBorderHighlight, Value); }
    TColor BorderShadow() const { return FBorderShadow; }
    void SetBorderShadow(TColor Value) { Change(FBorderShadow, Value); }
    TColor FlatColor() const { return FFlatColor; }
    void SetFlatColor(TColor Value) { Change(FFlatColor, Value); }
    int FlatColorAdjustment() const { return FFlatColorAdjustment; }
    void SetFlatColorAdjustment(int Value) { Change(FFlatColorAdjustment, Value); }
    TAlignmentVertical AlignmentVertical() const { return FAlignmentVertical; }
    void SetAlignmentVertical(TAlignmentVertical Value) { Change(FAlignmentVertical, Value); }
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value) { Change(FShowGrid, Value); }
    TColor GridColor() const { return FGridColor; }
    void SetGridColor(TColor Value) { Change(FGridColor, Value); }
    TSxGridStyle GridStyle() const { return FGridStyle; }
    void SetGridStyle(TSxGridStyle Value) { Change(FGridStyle, Value); }
    int GridXSize() const { return FGridXSize; }
    void SetGridXSize(int Value) { Change(FGridXSize, Value); }
    int GridYSize() const { return FGridYSize; }
    void SetGridYSize(int Value) { Change(FGridYSize, Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ThemeAware() const { return FThemeAware; }
    void SetThemeAware(bool Value) { Change(FThemeAware, Value); }
    TSxFrameController *FrameController() const { return FFrameController; }
    void SetFrameController(TSxFrameController *Value);
    void ApplyFrameController() override;

    // The border look as the painters take it.
    TSxBorderLook BorderLook() const;
    TRect AdjustRectForBorders(const TRect &Rect, bool IncludeBorderWidth) const;
    TRect GetPanelRect() const { return {0, 0, Width(), Height()}; }

    // A bottom- or right-aligned panel keeps its outer edge when it grows.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // Repaint the whole panel when it is resized, not only the strips its borders move over.
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    // Docking: a dock site takes controls dragged onto it; with the dock manager each docked
    // control gets a caption bar (its grip) with a close button.
    bool DockSite() const { return FDockSite; }
    virtual void SetDockSite(bool Value);
    bool UseDockManager() const { return FUseDockManager; }
    void SetUseDockManager(bool Value);
    bool ShowDockClientCaptions() const { return FShowDockClientCaptions; }
    void SetShowDockClientCaptions(bool Value);
    TSxPanelDockManager *DockManager() const { return FDockManager.get(); }
    int DockClientCount() const { return int(FDockClients.size()); }
    TControl *DockClients(int Index) const { return FDockClients.at(size_t(Index)); }

    TWinControl *SiteControl() override { return this; }
    bool IsDockSite() const override { return FDockSite; }
    bool AcceptsDock(TDragDockObject &Source, TPoint Screen) override;
    void DockDrop(TDragDockObject &Source, TPoint Screen) override;
    bool AllowUndock(TControl *Client, TWinControl *NewTarget) override;
    void RemoveDockClient(TControl *Client) override;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnPaint;

  protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void AdjustClientRect(TRect &Rect) override;
    // The window keeps its picture when resized; the panel decides what to repaint.
    void CreateParams(TCreateParams &Params) override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    virtual void PaintCaptionText(TRect Rect);
    virtual void PaintGrid(const TRect &Rect);
    template <class V> void Change(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        Invalidate();
    }
    void BordersChanged();
    // A border setter ran outside a styling of the panel's own (FStylingBorders): bars that style
    // their border automatically stop doing so.
    virtual void BorderSetByHand() {}
    bool FStylingBorders = false;

  private:
    TFrameStyleEx FBorderOuter = fsRaised;
    TFrameStyleEx FBorderInner = fsNone;
    TSides FBorderSides = AllSides;
    TColor FBorderColor = clBtnFace;
    TColor FBorderHighlight = clBtnHighlight;
    TColor FBorderShadow = clBtnShadow;
    TColor FFlatColor = clBtnShadow;
    int FFlatColorAdjustment = 30;
    TAlignmentVertical FAlignmentVertical = avCenter;
    bool FShowGrid = false;
    TColor FGridColor = clBtnShadow;
    TSxGridStyle FGridStyle = gsDots;
    int FGridXSize = 8, FGridYSize = 8;
    bool FTransparent = false;
    bool FThemeAware = true;
    TSxFrameController *FFrameController = nullptr;
    // The children's enabled states when the panel was disabled.
    std::map<TControl *, bool> FEnabledStates;
    bool FFullRepaint = true, FLocked = false;
    TPoint FLastSize{-1, -1};
    void RepaintAfterResize();
    bool FDockSite = false, FUseDockManager = true, FShowDockClientCaptions = true;
    std::unique_ptr<TSxPanelDockManager> FDockManager;
    std::vector<TControl *> FDockClients;
    void UpdateDockManager();
};

class TSxGroupBox : public TSxPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxGroupBox(TComponent *AOwner);

    enum TGroupStyle { gsStandard, gsCustom, gsTopLine, gsFlat };
    TGroupStyle GroupStyle() const { return FGroupStyle; }
    void SetGroupStyle(TGroupStyle Value);
    void ApplyFrameController() override;

  protected:
    void Paint() override;
    void AdjustClientRect(TRect &Rect) override;
    void WndProc(TMessage &Message) override;

  private:
    TRect CaptionRect();
    TGroupStyle FGroupStyle = gsFlat;
};
