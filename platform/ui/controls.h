// The control framework: TControl (bounds, alignment, anchors, constraints, font, colour, text,
// hints, cursor, mouse events and the replaceable WindowProc), TWinControl (a control with a window:
// handle lifecycle, children, tab order, focus, keyboard and painting of its graphic children),
// TGraphicControl (painted by its parent) and TCustomControl (a window with a canvas).
//
// Messages reach a control through WindowProc, which starts as the control's WndProc; a component
// can put its own method in front (saving the old one and calling it). WndProc handles the messages
// the control knows and passes the rest to the base class's WndProc, down to DefaultHandler.
#pragma once

#include "platform/core/component.h"
#include "platform/core/string_list.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/messages.h"
#include "platform/ui/shift_state.h"
#include "platform/ui/window_manager.h"

#include <functional>
#include <memory>
#include <vector>

class TWinControl;
class TControl;
class TCustomForm;
class TEnumInfo;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// Reading order and alignment for right-to-left languages.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
// Whether dragging a control drops it on another (dkDrag) or docks the control itself (dkDock).
enum TDragKind { dkDrag, dkDock };
struct TDragDockObject;
// A dock drag of the control has started; the handler may hand back an object of its own.
using TStartDockEvent = std::function<void(TObject *Sender, TDragDockObject *&DragObject)>;
// A drag of the control has ended: Target is the site it was dropped on (none when it floats or
// stays), X and Y the drop point in Target's client coordinates (on the screen without one).
using TEndDragEvent = std::function<void(TObject *Sender, TObject *Target, int X, int Y)>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

using TCursor = int;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
    crSize = -22,
};
// The cursor names for published cursor properties ("Cursor = crHandPoint").
const TIdentMap &CursorIdentMap();

enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSet<TControlStateItem>;

using TWndMethod = std::function<void(TMessage &Message)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject *Sender, unsigned short &Key, TShiftState Shift)>;
// Typed characters are Unicode code points; the classic control characters keep their codes (#13, #27...).
using TKeyPressEvent = std::function<void(TObject *Sender, char32_t &Key)>;
using TMouseWheelEvent =
    std::function<void(TObject *Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool &Handled)>;
using TContextPopupEvent = std::function<void(TObject *Sender, TPoint MousePos, bool &Handled)>;

// What CreateParams fills in before a control's window is made.
struct TCreateParams {
    AnsiString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void *Param = nullptr;
    WNDCLASS WindowClass;
    AnsiString WinClassName;
};

class TSizeConstraints : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TSizeConstraints(TControl *Control) : FControl(Control) {}
    void Assign(const TPersistent *Source) override;

    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value);
    TNotifyEvent OnChange;

  private:
    void Changed();
    TControl *FControl;
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// A canvas that draws into a control: pointed at the device context of a paint (Handle) or, on
// first use outside a paint, at the control's own window area.
class TControlCanvas : public TCanvas {
  public:
    AnsiString ClassName() const override { return "TControlCanvas"; }
    TControl *Control() const { return FControl; }
    void SetControl(TControl *Value) { FControl = Value; }
    // Takes the surface, origin and clip of a device context (nullptr lets go).
    void SetHandle(HDC Dc);
    HDC DeviceContext() const { return FDc; }
    // Makes sure the canvas is attached: to the control's window DC when not painting.
    void HandleNeeded();
    void FreeHandle();

  private:
    TControl *FControl = nullptr;
    HDC FDc = nullptr;
    HDC FOwnDc = nullptr;
    HWND FOwnWnd = nullptr;
};

// A weak reference to a control: false once the control is gone. Code that sends a message whose
// handler may free the target checks it afterwards.
class TControlGuard {
  public:
    explicit TControlGuard(const TControl *Control);
    bool Alive() const { return !FToken.expired(); }
    explicit operator bool() const { return Alive(); }

  private:
    std::weak_ptr<int> FToken;
};

class TControl : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    // --- placement ----------------------------------------------------------------------------
    TWinControl *Parent() const { return FParent; }
    virtual void SetParent(TWinControl *AParent);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Scales position and size by M / D (multiply, then divide), as for a form shown at another
    // resolution than it was designed at; windowed controls scale their children too.
    virtual void ChangeScale(int M, int D);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect &R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int Value) { SetClientSize(Value, ClientHeight()); }
    void SetClientHeight(int Value) { SetClientSize(ClientWidth(), Value); }
    virtual void SetClientSize(int AWidth, int AHeight);
    // Screen position of the client area's top left.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints *Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints *Value) { FConstraints->Assign(Value); }
    void BringToFront();
    void SendToBack();

    // --- state ---------------------------------------------------------------------------------
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Asks the parents to bring this control into view (a page control activates the page holding
    // it), then makes it visible.
    void Show();
    void Hide() { SetVisible(false); }
    // Visible, and every parent visible and showing.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor Color() const { return FColor; }
    virtual void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // The parent's mode while ParentBiDiMode; setting a mode clears ParentBiDiMode.
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    bool UseRightToLeftReading() const { return BiDiMode() != bdLeftToRight; }
    // Right-to-left alignment mirrors left and right alignment.
    bool UseRightToLeftAlignment() const { return BiDiMode() == bdRightToLeft; }
    AnsiString Caption() const { return GetText(); }
    void SetCaption(const AnsiString &Value) { SetText(Value); }
    AnsiString Text() const { return GetText(); }
    void SetTextProp(const AnsiString &Value) { SetText(Value); }
    AnsiString Hint() const { return FHint; }
    void SetHint(const AnsiString &Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // The pop-up menu component (a TPopupMenu) shown on a context click.
    TComponent *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent *Value);
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    bool IsControlMouseMsg(TMessage &Message);
    // dkDock: a left press and a drag on the control take the control itself onto a dock site, or
    // out to float where none takes it (see docking.h); dkDrag leaves the mouse to the control.
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }

    // --- painting ------------------------------------------------------------------------------
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }

    // --- messages ------------------------------------------------------------------------------
    const TWndMethod &WindowProc() const { return FWindowProc; }
    void SetWindowProc(TWndMethod Value) { FWindowProc = std::move(Value); }
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage &Message);
    virtual void DefaultHandler(TMessage &Message);
    virtual void Click();
    virtual void DblClick();
    // Window text; controls that keep their text elsewhere override these.
    virtual AnsiString GetText() const;
    virtual void SetText(const AnsiString &Value);
    // The form this control sits on, or nullptr.
    TCustomForm *ParentForm() const;
    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override;
    void SetParentComponent(TComponent *Value) override;
    // The token TControlGuard watches.
    const std::shared_ptr<int> &LifeToken() const { return FLifeToken; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TContextPopupEvent OnContextPopup;
    TStartDockEvent OnStartDock;
    TEndDragEvent OnEndDock;

  protected:
    friend class TWinControl;
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Resize();
    virtual void Loaded() override;
    // Lets the control adjust a requested size (constraints are applied after).
    virtual bool CanResize(int &NewWidth, int &NewHeight);
    void RequestAlign();
    void UpdateAnchorRules();
    // Called on the parent's resize: anchored controls keep their distances.
    void AnchorsToParent(int ParentWidth, int ParentHeight);
    virtual void VisibleChanging() {}
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    void FontChanged();
    void SendCancelMode();

    TWinControl *FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TPoint FAnchorRules; // right and bottom distances kept by anchors
    bool FAnchorsValid = false;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentFont = true;
    bool FParentColor = false;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TColor FColor = clWindow;
    AnsiString FText;
    AnsiString FHint;
    TCursor FCursor = crDefault;
    TDragKind FDragKind = dkDrag;
    TComponent *FPopupMenu = nullptr;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TSizeConstraints> FConstraints;
    TWndMethod FWindowProc;
    std::shared_ptr<int> FLifeToken;
    bool FUpdatingFont = false;

  private:
    void HandleMouseButton(TMessage &Message, TMouseButton Button, bool Down, bool Double);
};

class TWinControl : public TControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TWinControl(TComponent *AOwner);
    ~TWinControl() override;

    // --- window --------------------------------------------------------------------------------
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // A window that is not a control but hosts this one (nullptr: none).
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    void RecreateWnd();
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    bool Showing() const override { return FShowing; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ChangeScale(int M, int D) override;
    void SetEnabled(bool Value) override;
    void Invalidate() override;
    void Update() override;
    // Painted into a memory bitmap first and copied to the window in one transfer.
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    // Makes a child (or a control further down) viewable: by default the request goes on to the
    // parent, so that a container that shows one child at a time can switch to it.
    virtual void ShowControl(TControl *AControl);

    // --- children ------------------------------------------------------------------------------
    int ControlCount() const { return int(FControls.size()); }
    TControl *Controls(int Index) const { return FControls.at(size_t(Index)); }
    void InsertControl(TControl *AControl);
    void RemoveControl(TControl *AControl);
    bool ContainsControl(const TControl *Control) const;
    // The visible child (graphic children first when AllowWinControls is false) at a client point.
    TControl *ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false) const;
    void DisableAlign();
    void EnableAlign();
    void Realign();
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    // Sends the message to every child control until one answers non-zero.
    void Broadcast(TMessage &Message);
    void NotifyControls(UINT Msg);

    // --- focus and tab order -------------------------------------------------------------------
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    void GetTabOrderList(std::vector<TWinControl *> &List) const;
    TWinControl *FindNextControl(TWinControl *CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    void SelectNext(TWinControl *CurControl, bool GoForward, bool CheckTabStop);
    void SelectFirst();

    void WndProc(TMessage &Message) override;
    void DefaultHandler(TMessage &Message) override;
    void SetText(const AnsiString &Value) override;
    AnsiString GetText() const override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;

  protected:
    friend class TControl;
    friend class TCustomForm;
    virtual void CreateParams(TCreateParams &Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams &Params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void CreateHandle();
    void DestroyHandle();
    // Shows or hides the window (creating it when needed) after visibility changed.
    virtual void UpdateShowing();
    // Whether the place this control sits in is showing (a top-level form decides for itself).
    virtual bool ParentShowing() const;
    // Shows or hides this control's own window once it is known whether it shows.
    virtual void ShowHandle(bool Show);
    void UpdateControlState();
    virtual void AlignControls(TControl *AControl, TRect &Rect);
    virtual void AdjustClientRect(TRect &Rect) { (void)Rect; }
    virtual void PaintWindow(HDC Dc);
    void PaintHandler(TMessage &Message);
    void PaintControls(HDC Dc, TControl *First);
    virtual void KeyDown(unsigned short &Key, TShiftState Shift);
    virtual void KeyUp(unsigned short &Key, TShiftState Shift);
    virtual void KeyPress(char32_t &Key);
    bool DoKeyDown(TMessage &Message);
    bool DoKeyUp(TMessage &Message);
    bool DoKeyPress(TMessage &Message);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    // DoMouseWheel for a WM_MOUSEWHEEL message: whether the program's handler took the turn.
    bool WheelHandled(const TMessage &Message);
    virtual void DoEnter();
    virtual void DoExit();
    // Reads the window's position back after the window manager moved or resized it.
    void UpdateBounds();
    void Loaded() override;

    HWND FHandle = nullptr;
    HWND FParentWindow = nullptr;
    std::vector<TControl *> FControls;   // every child, back to front
    std::vector<TWinControl *> FTabList; // windowed children in tab order
    bool FTabStop = false;
    bool FShowing = false;
    int FAlignLevel = 0;
    bool FInAlign = false;
    bool FDoubleBuffered = false;

  private:
    void PaintBuffered();
    static LRESULT MainWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void DialogKey(TMessage &Message);
    void DialogChar(TMessage &Message);
    void SetCursorMessage(TMessage &Message);
};

// A control without a window of its own, painted by its parent.
class TGraphicControl : public TControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TGraphicControl(TComponent *AOwner);
    ~TGraphicControl() override;
    TCanvas *Canvas() { return FCanvas.get(); }
    void WndProc(TMessage &Message) override;

  protected:
    virtual void Paint() {}
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomControl(TComponent *AOwner);
    ~TCustomControl() override;
    TCanvas *Canvas() { return FCanvas.get(); }

  protected:
    void PaintWindow(HDC Dc) override;
    virtual void Paint() {}
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The control a window belongs to, or nullptr.
TWinControl *FindControl(HWND Wnd);
// The innermost control at a screen point (graphic controls included).
TControl *FindDragTarget(TPoint ScreenPos, bool AllowDisabled);
// The graphic or windowed control that holds the mouse capture.
TControl *GetCaptureControl();
void SetCaptureControl(TControl *Control);
TShiftState KeysToShiftState(unsigned Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The whole notches of a wheel turn, positive away from the user; a part of one counts as one.
int WheelNotches(int WheelDelta);
// The first part of a hint ("short|long" gives "short"), and the second (or the whole hint).
AnsiString GetShortHint(const AnsiString &Hint);
AnsiString GetLongHint(const AnsiString &Hint);
// The form a control sits on (nullptr when none).
TCustomForm *GetParentForm(const TControl *Control);

// Shows a TPopupMenu at a screen point; installed by the menus once they exist.
using TPopupMenuHandler = void (*)(TComponent *PopupMenu, TControl *Control, TPoint Screen);
void SetPopupMenuHandler(TPopupMenuHandler Handler);

// A hidden window whose messages go to Method, for components that need to receive messages.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// Enumeration names for form files.
extern const TEnumInfo AlignInfo;
extern const TEnumInfo BiDiModeInfo;
extern const TEnumInfo AnchorKindInfo;
extern const TEnumInfo DragKindInfo;
