// Rich hints: TEdHintWindow shows several lines with one bold stretch per line ("~" opens and
// closes it); TEdHint shows one near the mouse or at a point with the application's hint pauses
// and hides it when the mouse leaves or the hide pause passes. A 50 ms timer drives the states.
#pragma once

#include "editor/valueedit/rich_text.h"
#include "platform/core/component.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/controls.h"

#include <memory>
#include <vector>

class TCanvas;
class TTimer;

class TEdHintWindow {
  public:
    TEdHintWindow();
    ~TEdHintWindow();
    TEdHintWindow(const TEdHintWindow &) = delete;
    TEdHintWindow &operator=(const TEdHintWindow &) = delete;

    TFont *Font() const { return FFont.get(); }
    TFont *BoldFont() const { return FBold.get(); }
    // The size the text needs; with several lines each line's height is kept for painting.
    TSize CalcHintSize(const AnsiString &Text);
    // Shows the text in the rectangle (screen coordinates, kept on screen) without taking the focus.
    void ActivateHint(TRect R, const AnsiString &Text);
    void Hide();
    bool Visible() const;
    TRect BoundsRect() const { return FBounds; }
    const AnsiString &Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    const std::vector<std::pair<AnsiString, int>> &Lines() const { return FLines; }
    HWND Handle() const { return FWnd; }

  private:
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Paint(TCanvas &C);
    HWND FWnd = nullptr;
    TRect FBounds;
    AnsiString FCaption;
    std::unique_ptr<TFont> FFont, FBold;
    std::vector<std::pair<AnsiString, int>> FLines; // text and pixel height
};

class TEdHint : public TComponent {
  public:
    enum THintState : std::uint8_t { hsShown, hsHiding, hsWaiting };
    explicit TEdHint(TComponent *AOwner);
    ~TEdHint() override;

    void ShowHintAtCursor(const AnsiString &Text);
    void ShowHintAt(TPoint P, const AnsiString &Text);
    TSize CalcSize(const AnsiString &Text);
    void CancelHint();
    void HideHintWindow();
    void ShowHintWindow();
    bool Visible() const { return FWindow->Visible(); }
    void SetVisible(bool Value);
    const AnsiString &Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    unsigned Interval() const;
    void SetInterval(unsigned Value);
    bool AutoHide = true;
    bool Immediate = true;
    TFont *BoldFont() const { return FWindow->BoldFont(); }
    TEdHintWindow &Window() { return *FWindow; }
    THintState State() const { return FState; }
    bool TimerEnabled() const;
    TNotifyEvent OnVisibleChanged;

    virtual void TimerTick();
    virtual void VisibleChanged();
    // The rectangle extended upward by its own height.
    virtual bool CursorInHintArea(const TRect &R, TPoint P) const;

  private:
    std::unique_ptr<TEdHintWindow> FWindow;
    TTimer *FTimer;
    TRect FRect;
    AnsiString FCaption;
    THintState FState = hsShown;
    int FTicks = 0;
    int FOffset = 0;
};
