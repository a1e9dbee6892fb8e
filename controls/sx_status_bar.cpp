// The grip is drawn as six raised dots in the bottom-right corner and hands a press there to the form
// as a system sizing command; panes are the bar's child controls.
#include "controls/sx_status_bar.h"

#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <cmath>

const TMetaClass TSxStatusBar::StaticClass("TSxStatusBar", &TSxPanel::StaticClass, &TSxStatusBar::Publish,
                                           &ComponentFactory<TSxStatusBar>);

void TSxStatusBar::Publish(TPropertyTable &Table) {
    TPublisher<TSxStatusBar> p(Table);
    using T = TSxStatusBar;
    p.Boolean("AutoStyle", &T::AutoStyle, &T::SetAutoStyle).Default(true);
    p.Boolean("AutoScalePanes", &T::AutoScalePanes, &T::SetAutoScalePanes).Default(false);
    p.Boolean("ShowSizeGrip", &T::ShowSizeGrip, &T::SetShowSizeGrip).Default(true);
    p.Boolean("SimpleStatus", &T::SimpleStatus, &T::SetSimpleStatus).Default(false);
    p.String("SimpleCaption", &T::SimpleCaption, &T::SetSimpleCaption);
    p.Enumeration("SimpleFrameStyle", FrameStyleInfo, &T::SimpleFrameStyle, &T::SetSimpleFrameStyle).Default(fsFlat);
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsNone);
}

TSxStatusBar::TSxStatusBar(TComponent *AOwner) : TSxPanel(AOwner) {
    TControl::SetAlign(alBottom);
    ApplyStatusStyle();
}

void TSxStatusBar::ApplyStatusStyle() {
    // The automatic style keeps AutoStyle as it was.
    FStylingBorders = true;
    SetBorderInner(fsNone);
    SetBorderOuter(fsNone);
    SetBorderSides(AllSides);
    SetBorderWidth(0);
    SetHeight(19);
    FStylingBorders = false;
}

void TSxStatusBar::Loaded() {
    TSxPanel::Loaded();
    if (FAutoStyle)
        ApplyStatusStyle();
}

bool TSxStatusBar::GripValid() {
    auto *form = dynamic_cast<TCustomForm *>(Parent());
    if (!form)
        return false;
    const TFormBorderStyle border = form->BorderStyle();
    return (border == bsSizeable || border == bsSizeToolWin) && form->WindowState() != wsMaximized;
}

void TSxStatusBar::SetShowSizeGrip(bool Value) {
    FShowSizeGrip = Value;
    Invalidate();
}

void TSxStatusBar::SetSimpleCaption(const AnsiString &Value) {
    if (FSimpleCaption == Value)
        return;
    FSimpleCaption = Value;
    Invalidate();
}

void TSxStatusBar::SetSimpleFrameStyle(TFrameStyle Value) {
    if (FSimpleFrameStyle == Value)
        return;
    FSimpleFrameStyle = Value;
    Invalidate();
}

void TSxStatusBar::SetSimpleStatus(bool Value) {
    FSimpleStatus = Value;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->SetVisible(!Value);
    EnableAlign();
    Invalidate();
}

void TSxStatusBar::AdjustClientRect(TRect &Rect) {
    TSxPanel::AdjustClientRect(Rect);
    // Without a theme library: one more pixel at the bottom, and a row at the top.
    Rect.Bottom += 1;
    if (FSimpleStatus) {
        Rect.Top = 2;
    } else {
        Rect.Top = 1;
        Rect.Left -= 1;
        Rect.Right += 1;
    }
}

void TSxStatusBar::Resize() {
    TSxPanel::Resize();
    if (FFirstResize) {
        FFirstResize = false;
        FLastWidth = Width();
        return;
    }
    const int change = Width() - FLastWidth;
    if (FAutoScalePanes && ControlCount() > 0 && FLastWidth > 0 && change != 0) {
        DisableAlign();
        for (int i = 0; i < ControlCount(); ++i) {
            TControl *c = Controls(i);
            const float ratio = float(c->Width()) / float(FLastWidth);
            c->SetWidth(c->Width() + int(std::nearbyint(change * ratio)));
        }
        EnableAlign();
    }
    FLastWidth = Width();
}

void TSxStatusBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FShowSizeGrip && GripValid() && GripRect().Contains({X, Y})) {
        SetCaptureControl(nullptr);
        if (TCustomForm *form = GetParentForm(this))
            form->Perform(WM_SYSCOMMAND, SC_SIZE + 8, 0); // size from the bottom-right corner
        return;
    }
    TSxPanel::MouseDown(Button, Shift, X, Y);
}

void TSxStatusBar::MouseMove(TShiftState Shift, int X, int Y) {
    SetCursor(FShowSizeGrip && GripValid() && GripRect().Contains({X, Y}) ? crSizeNWSE : crDefault);
    TSxPanel::MouseMove(Shift, X, Y);
}

void TSxStatusBar::PaintSimpleFrame(TRect Rect) {
    TCanvas *c = Canvas();
    FillRect(c, Rect, Color());
    if (FSimpleFrameStyle == fsFlat) {
        const TColor flat = ShiftColorLightness(FlatColor(), FlatColorAdjustment());
        PaintCutCornerFrame(c, Rect, flat, flat);
    } else {
        PaintFrameStyle(c, Rect, FSimpleFrameStyle);
    }
}

void TSxStatusBar::Paint() {
    TSxPanel::Paint();
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    r.Bottom -= 1;
    if (FSimpleStatus) {
        PaintSimpleFrame(r);
        InflateRect(r, -1, -1);
        if (!FSimpleCaption.empty()) {
            c->SetFont(Font());
            c->Brush()->SetColor(Color());
            const int y = r.Top + (r.Height() - c->TextHeight("Pp")) / 2;
            c->TextOut(r.Left + 2, y, FSimpleCaption);
        }
    }
    if (FShowSizeGrip && GripValid()) {
        const TRect g = ClientRect();
        const int right = g.Right, bottom = g.Bottom - 1;
        const TPoint dots[] = {{5, 12}, {5, 8}, {5, 4}, {9, 8}, {9, 4}, {13, 4}};
        for (TPoint d : dots) {
            const int x = right - d.x, y = bottom - d.y;
            FillRect(c, {x - 1, y - 1, x + 1, y + 1}, clBtnShadow);
            FillRect(c, {x, y, x + 2, y + 2}, clBtnHighlight);
        }
    }
}
