// TSxFramed puts the framing block on a windowed control: the shown colour follows the state
// (normal, focused, disabled), a custom frame is painted over the window's border in the non-client
// paint, the frame turns hot while the control has the focus or the mouse, and a frame controller
// can set all of it for a group of controls.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_frame_controller.h"
#include "controls/sx_framing.h"
#include "platform/core/text_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

template <class Base> class TSxFramed : public Base {
  public:
    using Base::Base;
    ~TSxFramed() override {
        if (FFrameController)
            FFrameController->UnregisterControl(this);
    }

    TSxFraming &Framing() { return FFraming; }
    const TSxFraming &Framing() const { return FFraming; }
    TSxFrameController *FrameController() const { return FFrameController; }
    void SetFrameController(TSxFrameController *Value) {
        sxcontrols::LinkFrameController(this, FFrameController, Value);
    }
    // The colour the user set; shown while enabled and unfocused.
    TColor NormalColor() const { return FNormalColor; }
    bool MouseOverFlag() const { return FMouseOver; }
    bool InControlFlag() const { return FInControl; }
    bool IsHot() const { return FFraming.FrameHotTrack && (FInControl || FMouseOver); }
    // Visual styles are off here, so the custom frame is always ours to paint.
    bool UsesThemedFrame() const { return false; }

    void SetColor(TColor Value) override {
        if (Value == this->Color())
            return;
        Base::SetColor(Value);
        if (!FUpdatingColor) {
            if (FFraming.FocusColor == FNormalColor)
                FFraming.FocusColor = Value;
            FNormalColor = Value;
        }
        if (FFraming.FrameVisible && !UsesThemedFrame())
            RepaintFrame();
    }

    virtual void ApplyStateColor() {
        if (this->ComponentState().Contains(csLoading))
            return;
        struct TGuard {
            bool &Flag;
            explicit TGuard(bool &f) : Flag(f) { Flag = true; }
            ~TGuard() { Flag = false; }
        } guard(FUpdatingColor);
        if (!this->Enabled())
            SetColor(FFraming.DisabledColor);
        else if (FInControl)
            SetColor(FFraming.FocusColor);
        else
            SetColor(FNormalColor);
    }

    // MouseOver true: the mouse-over half of the hot state, false: the focus half.
    virtual void SetHotState(bool MouseOver, bool Value) {
        (MouseOver ? FMouseOver : FInControl) = Value;
        if (FFraming.FrameHotTrack)
            RepaintFrame();
        ApplyStateColor();
    }

    void RepaintFrame() {
        if (this->HandleAllocated())
            RedrawWindow(this->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    }

    // The framing setters, reached from the published properties.
    void SetFramingValue(TColor TSxFraming::*Member, TColor Value) {
        if (Member == &TSxFraming::DisabledColor) {
            FFraming.DisabledColor = Value;
            if (!this->Enabled())
                ApplyStateColor();
        } else if (Member == &TSxFraming::FocusColor) {
            FFraming.FocusColor = Value;
            if (FInControl)
                ApplyStateColor();
        } else if (FFraming.*Member != Value) {
            FFraming.*Member = Value;
            RepaintFrame();
        }
    }
    void SetFramingValue(bool TSxFraming::*Member, bool Value) {
        if (FFraming.*Member == Value)
            return;
        FFraming.*Member = Value;
        if (Member == &TSxFraming::FrameHotTrack && Value) {
            FFraming.FrameVisible = true;
            if (!this->ComponentState().Contains(csLoading))
                FFraming.FrameSides = AllSides;
        }
        if (Member != &TSxFraming::TabOnEnter) {
            RepaintFrame();
            this->Invalidate();
        }
    }
    template <class V> void SetFramingValue(V TSxFraming::*Member, V Value) {
        if (FFraming.*Member == Value)
            return;
        FFraming.*Member = Value;
        RepaintFrame();
    }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void WndProc(TMessage &Message) override {
        switch (Message.Msg) {
        case WM_NCPAINT:
            Base::WndProc(Message);
            if (FFraming.FrameVisible && !UsesThemedFrame() && this->HandleAllocated()) {
                HDC dc = GetWindowDC(this->Handle());
                const bool hot = IsHot();
                PaintControlFrame(dc, this->Width(), this->Height(), FFraming.FrameSides,
                                  hot ? FFraming.FrameHotColor : FFraming.FrameColor, this->Color(),
                                  hot ? FFraming.FrameHotStyle : FFraming.FrameStyle);
                ReleaseDC(this->Handle(), dc);
            }
            Message.Result = 0;
            return;
        case CM_ENTER:
            SetHotState(false, true);
            Base::WndProc(Message);
            return;
        case CM_EXIT:
            Base::WndProc(Message);
            SetHotState(false, false);
            return;
        case CM_MOUSEENTER:
            Base::WndProc(Message);
            if (this->ComponentState().Contains(csDesigning))
                return;
            SetHotState(true, true);
            if (OnMouseEnter)
                OnMouseEnter(this);
            return;
        case CM_MOUSELEAVE:
            Base::WndProc(Message);
            SetHotState(true, false);
            if (OnMouseLeave)
                OnMouseLeave(this);
            return;
        case CM_ENABLEDCHANGED:
            Base::WndProc(Message);
            ApplyStateColor();
            return;
        case CM_PARENTCOLORCHANGED:
        case WM_SIZE:
            Base::WndProc(Message);
            if (FFraming.FrameVisible && !UsesThemedFrame())
                RepaintFrame();
            return;
        case WM_CHAR:
            // Enter moves on as Tab does.
            if (FFraming.TabOnEnter && Message.WParam == '\r') {
                PostMessage(this->Handle(), WM_KEYDOWN, VK_TAB, 0);
                return;
            }
            break;
        default:
            break;
        }
        Base::WndProc(Message);
    }
    // An older forms' identifier with no meaning left: read and dropped, never written.
    void DefineProperties(TFiler *Filer) override {
        Base::DefineProperties(Filer);
        Filer->DefineProperty(
            "FrameFlatStyle", [](TReader *Reader) { Reader->ReadIdent(); }, nullptr, false);
    }
    void Loaded() override {
        Base::Loaded();
        ApplyStateColor();
        SetHotState(false, false);
    }
    void Notification(TComponent *AComponent, TOperation Operation) override {
        Base::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FFrameController)
            FFrameController = nullptr;
    }

    TSxFraming FFraming;

  private:
    TColor FNormalColor = clWindow;
    bool FUpdatingColor = false;
    bool FMouseOver = false, FInControl = false;
    TSxFrameController *FFrameController = nullptr;
};
