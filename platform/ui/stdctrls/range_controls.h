// Controls over a range of numbers, and the splitter: TScrollBar, TTrackBar, TProgressBar, TUpDown
// (which shows its position in an associated edit) and TSplitter (which resizes the control it
// borders by dragging).
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <vector>

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto };
enum TProgressBarOrientation { pbHorizontal, pbVertical };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDAlignButton { udLeft, udRight };
enum TUDBtnType { btNext, btPrev };
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

using TScrollEvent = std::function<void(TObject *Sender, TScrollCode ScrollCode, int &ScrollPos)>;

// A scroll bar control: its window is all standard scroll bar (no client area).
class TScrollBar : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TScrollBar(TComponent *AOwner);

    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    int Min() const { return FMin; }
    void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
    int Max() const { return FMax; }
    void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
    int Position() const { return FPosition; }
    void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
    void SetParams(int APosition, int AMin, int AMax);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int Value) { FSmallChange = Value; }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int Value) { FLargeChange = Value; }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    void WndProc(TMessage &Message) override;

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

  protected:
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void Paint() override {}

  private:
    void Scroll(TScrollCode Code, int Pos);
    void UpdateBar();
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0, FMax = 100, FPosition = 0, FSmallChange = 1, FLargeChange = 1, FPageSize = 0;
};

class TTrackBar : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TTrackBar(TComponent *AOwner);

    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int Value);
    int LineSize() const { return FLineSize; }
    void SetLineSize(int Value) { FLineSize = Value; }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value) { FPageSize = Value; }
    TTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle Value);
    // The thumb in client coordinates.
    TRect ThumbRect() const;
    void WndProc(TMessage &Message) override;

    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    // The channel the thumb's centre travels along, in pixels along the bar.
    int TrackStart() const;
    int TrackLength() const;
    int PositionAt(int X, int Y) const;
    TTrackBarOrientation FOrientation = trHorizontal;
    int FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
    TTickStyle FTickStyle = tsAuto;
    bool FDragging = false;
};

class TProgressBar : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TProgressBar(TComponent *AOwner);

    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TProgressBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation Value);
    void StepIt();
    void StepBy(int Delta);
    // The filled part, in client coordinates.
    TRect BarRect() const;

  protected:
    void Paint() override;

  private:
    int FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
    bool FSmooth = false;
    TProgressBarOrientation FOrientation = pbHorizontal;
};

using TUDClickEvent = std::function<void(TObject *Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject *Sender, bool &AllowChange)>;

class TUpDown : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TUpDown(TComponent *AOwner);

    // The control that shows the position (an edit); the up-down places itself beside it.
    TWinControl *Associate() const { return FAssociate; }
    void SetAssociate(TWinControl *Value);
    TUDAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const;
    void SetPosition(int Value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value) { FWrap = Value; }
    bool Thousands() const { return FThousands; }
    void SetThousands(bool Value);
    // Up and Down pressed in the associate step the position.
    bool ArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool Value) { FArrowKeys = Value; }
    TUDOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation Value);
    // Steps as a click on one of the arrows does.
    void ClickButton(TUDBtnType Button);

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Loaded() override;

  private:
    void UpdateAssociate();
    void PlaceBesideAssociate();
    void HookAssociateKeys();
    TWinControl *FAssociate = nullptr;
    std::vector<const TWinControl *> FHooked; // associates whose keys come here first (compared only)
    TUDAlignButton FAlignButton = udRight;
    TUDOrientation FOrientation = udVertical;
    int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FWrap = false;
    bool FThousands = true;
    bool FArrowKeys = true;
    int FPressed = -1; // the arrow held down (a TUDBtnType), or -1
};

using TCanResizeEvent = std::function<void(TObject *Sender, int &NewSize, bool &Accept)>;

class TSplitter : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSplitter(TComponent *AOwner);

    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool Value) { FAutoSnap = Value; }
    // The control the splitter resizes: the one aligned the same way just before it.
    TControl *FindControl() const;

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Loaded() override;

  private:
    void UpdateCursor();
    int FMinSize = 30;
    TResizeStyle FResizeStyle = rsUpdate;
    bool FAutoSnap = true;
    TControl *FControl = nullptr;
    TPoint FDownPos;
    int FStartSize = 0;
};

extern const TEnumInfo ScrollBarKindInfo;
extern const TEnumInfo TrackBarOrientationInfo;
extern const TEnumInfo TickStyleInfo;
extern const TEnumInfo ProgressBarOrientationInfo;
extern const TEnumInfo UDOrientationInfo;
extern const TEnumInfo UDAlignButtonInfo;
extern const TEnumInfo ResizeStyleInfo;
